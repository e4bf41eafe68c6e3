#include "MainWinTestSupport.h"

#include "AppSettings.h"
#include "HttpClient.h"
#include "UserProtocol.h"
#include "uPublicData.h"

#include <QProcess>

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
    return LogInAs(kLoginName);
}

bool LogInAs(const QString &loginName)
{
    HttpClient::clearCookies();
    TUserLoginRequest request;
    request.loginname = loginName;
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

QString RunOperator(const QStringList &arguments)
{
    QProcess process;
    process.start(binaryDir() + u"/devservice/velmor-devservice"_s,
                  QStringList{u"--data"_s, stackDir() + u"/devservice"_s} + arguments);
    process.waitForFinished(15000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString FirstNoteOfSeededUser()
{
    for (const QString &line : RunOperator({u"notes"_s}).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 1 && fields.at(1) == u"小明"_s)
            return fields.at(0);
    }
    return {};
}

} // namespace velmor::test
