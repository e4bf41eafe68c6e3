#include "MainWinTestSupport.h"

#include "AppSettings.h"
#include "HttpClient.h"
#include "UserProtocol.h"
#include "uIMProc.h"
#include "uPublicData.h"

#include <QProcess>
#include <QRandomGenerator>

#include "TestEnv.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace velmor::test {

void UseStackSettings()
{
    AppSettings::load(stackDir() + u"/velmorfm.ini"_s);
    AppSettings settings = AppSettings::get();
    settings.VlcOptions = {u"--aout=dummy"_s};
    AppSettings::set(settings);
}

bool LogInSeededUser()
{
    HttpClient::clearCookies();
    TUserLoginRequest request;
    request.loginname = kLoginName;
    request.password = kPassword;
    auto response = std::make_unique<TUserLoginResponse>();
    QString text;
    UserLogin(request, *response, text);
    if (text.isEmpty() || response->status != kStatusSuccess) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(text));
        return false;
    }
    DataModule1().LoginResponse = std::move(response);
    return true;
}

::testing::AssertionResult RunOperator(const QStringList &arguments, QString *output)
{
    // A command connects to the broker and waits for it to take what it pushes.
    constexpr int kOperatorMs = 60000;
    QProcess process;
    process.start(binaryDir() + u"/devservice/velmor-devservice"_s,
                  QStringList{u"--data"_s, stackDir() + u"/devservice"_s} + arguments);
    const bool finished = process.waitForFinished(kOperatorMs);
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "operator command " << qPrintable(arguments.join(u' '))
           << (finished ? " ended with status " + std::to_string(process.exitCode()) : std::string(" did not end"))
           << ": " << process.readAllStandardError().toStdString() << qPrintable(process.errorString());
}

QString FirstNoteOfSeededUser()
{
    QString notes;
    if (!RunOperator({u"notes"_s}, &notes))
        return {};
    for (const QString &line : notes.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 1 && fields.at(1) == u"小明"_s)
            return fields.at(0);
    }
    return {};
}

// Subscriptions are not acknowledged and topics keep nothing for a late subscriber, so a
// reply to the seeded user's note (pushed on the user's own topic, which the session
// subscribes after the public one) is published until one comes through. A command returns
// once the broker has taken its push, so a probe that is not seen within kProbeMs was
// dropped before the subscription, not delayed: the next one is sent.
::testing::AssertionResult WaitUntilPushSubscribed()
{
    constexpr int kProbeMs = 5000;
    constexpr int kAttempts = 12;
    static QString subscribedSession;
    TDMIMProc *session = DMIMProc();
    if (!session || session->SessionId().isEmpty())
        return ::testing::AssertionFailure() << "no push session";
    if (session->SessionId() == subscribedSession)
        return ::testing::AssertionSuccess();
    const QString note = FirstNoteOfSeededUser();
    if (note.isEmpty())
        return ::testing::AssertionFailure() << "the seeded user has no note";
    const QString probe = u"probe "_s + QString::number(QRandomGenerator::global()->generate());
    TIMDataQueue received;
    session->setReceiver(&received);
    auto probeArrived = [&] {
        for (const TIMData &item : received.takeAll()) {
            if (item.MsgType == u"user_piece"_s && item.Body.contains(probe))
                return true;
        }
        return false;
    };
    bool arrived = false;
    for (int attempt = 0; attempt < kAttempts && !arrived; ++attempt) {
        const ::testing::AssertionResult sent = RunOperator({u"reply-note"_s, note, probe});
        if (!sent) {
            session->setReceiver(nullptr);
            return sent;
        }
        arrived = waitUntil(probeArrived, kProbeMs);
    }
    session->setReceiver(nullptr);
    if (!arrived)
        return ::testing::AssertionFailure() << "no probe arrived on the user's topic";
    subscribedSession = session->SessionId();
    return ::testing::AssertionSuccess();
}

} // namespace velmor::test

namespace velmor::test {

::testing::AssertionResult StartSeededUserPush()
{
    if (!DMIMProc()) {
        const TUserLoginData &user = DataModule1().LoginResponse->data;
        if (user.push_token.isEmpty())
            return ::testing::AssertionFailure() << "the stack's service issued no push token";
        if (!StartPush(UserBrokerConnectionString(user.ui_id, user.push_token), user.ui_id))
            return ::testing::AssertionFailure() << "the push session did not start";
    }
    if (!waitUntil([] { return !DMIMProc()->SessionId().isEmpty(); }, 15000))
        return ::testing::AssertionFailure() << "no broker session within 15 s";
    return WaitUntilPushSubscribed();
}

} // namespace velmor::test
