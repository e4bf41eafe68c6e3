// Desktop notifications on a private session bus with a small notification server of the
// test's own: which pushes notify and when, a flood gathered into one or a few, a click that
// opens the window for the latest push, and the user's option.

#include "DesktopIntegration.h"
#include "DesktopOptions.h"
#include "PrivateSessionBus.h"
#include "TestNotificationServer.h"
#include "TestEnv.h"
#include "uIMProc.h"
#include "uPublicData.h"

#include <QDBusMessage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// App name of the marker Notify call, which tells it apart from every call the notifier makes.
const QString kMarker = QStringLiteral("marker");

// Builds a push of the given type, body and count type; the names are plain ASCII, so Latin-1
// decoding is enough.
TIMData push(const char *type, const QString &body = {}, const char *countType = "")
{
    return TIMData{QString::fromLatin1(type), body, QString::fromLatin1(countType)};
}

// One private bus serves the whole suite. Each test gets its own notification server and notifier
// on two named connections, options stored in a temporary folder, and an Open hook that only
// records which kind was asked for.
class DesktopNotifierTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { bus = new PrivateSessionBus; }
    static void TearDownTestSuite() { delete bus; }

    void SetUp() override
    {
        ASSERT_TRUE(bus->IsUp()) << "dbus-daemon did not start";
        server = std::make_unique<TestNotificationServer>(bus->Connect(QStringLiteral("server")));
        module.MainFormRef = &mainWindow;
        module.LoginResponse->data.ui_loginname = QStringLiteral("xiaoming@velmor.local");
        notifier = std::make_unique<TDesktopNotifier>(GlobalClientContext(), bus->Connect(QStringLiteral("client")));
        // The option is read for the current login from the temporary folder on each check, so a
        // test can switch it off before pushing.
        notifier->Enabled = [this] { return TDesktopOptions(records.path()).NotificationsOn(loginName()); };
        notifier->Open = [this](TPushNotice kind) { opened.append(kind); };
    }

    void TearDown() override
    {
        notifier.reset();
        server.reset();
        // The named connections are released after the objects using them are gone, so the next
        // test connects under the same names afresh.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    QString loginName() const { return module.LoginResponse->data.ui_loginname; }
    // Waits up to 15 s for at least n Notify calls to reach the server.
    bool shownCount(qsizetype n) { return waitUntil([&] { return server->Calls.size() >= n; }, 15000); }
    // The calls the notifier made, known once a marker call sent afterwards on the same
    // connection (the bus keeps one sender's messages in order) has arrived.
    qsizetype callsBeforeMarker()
    {
        QDBusMessage marker = QDBusMessage::createMethodCall(TDesktopNotifier::kServiceName, TDesktopNotifier::kObjectPath,
                                                             TDesktopNotifier::kServiceName, QStringLiteral("Notify"));
        // Arguments in the order of the notification Notify call: app name, id to replace (0 for
        // none), icon, summary, body, actions, hints and timeout -1.
        marker << kMarker << 0u << QString() << QString() << QString() << QStringList() << QVariantMap() << -1;
        // NoBlock sends without waiting for the reply; the wait below only looks for the marker's
        // arrival.
        QDBusConnection(QStringLiteral("client")).call(marker, QDBus::NoBlock);
        EXPECT_TRUE(waitUntil([&] { return !server->Calls.isEmpty() && server->Calls.last().app == kMarker; }, 15000));
        // The marker itself is the last call and is not counted.
        return server->Calls.size() - 1;
    }

    static inline PrivateSessionBus *bus = nullptr;
    QTemporaryDir records;
    TDataModule1 module;
    QWidget mainWindow;
    std::unique_ptr<TestNotificationServer> server;
    std::unique_ptr<TDesktopNotifier> notifier;
    QList<TPushNotice> opened;
};

TEST_F(DesktopNotifierTest, APrivateMessageWhileHiddenShowsOneNotificationThatOpensThePrivateMessages)
{
    mainWindow.hide();
    notifier->PushHandled(push("user_occasionally", QStringLiteral("{}")));
    ASSERT_TRUE(shownCount(1));
    // A replace id of 0 asks the server for a new notification.
    EXPECT_EQ(server->Calls.first().replaces, 0u);
    EXPECT_EQ(server->Calls.first().body, QStringLiteral("你收到了新的私信"));
    // A "default" action is what lets the click below reach the notifier.
    EXPECT_TRUE(server->Calls.first().actions.contains(QStringLiteral("default")));
    // ShownId is known only once the server's reply to Notify has come back.
    ASSERT_TRUE(waitUntil([&] { return notifier->ShownId() != 0; }));

    server->Click(notifier->ShownId());
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<TPushNotice>{TPushNotice::PrivateMessage});
    // The click opens the view without sending another notification.
    EXPECT_EQ(callsBeforeMarker(), 1);
}

TEST_F(DesktopNotifierTest, TwentyPushesInASecondShowOneOrAFewNotifications)
{
    mainWindow.hide();
    for (int i = 0; i < 20; ++i)
        notifier->PushHandled(push("user_occasionally", QStringLiteral("{}")));
    ASSERT_TRUE(shownCount(2));
    // The first at once, the other nineteen gathered into the same notification.
    EXPECT_EQ(server->Calls.at(1).replaces, 1u);
    // The follow-up body carries the number of pushes it gathers, here 19.
    EXPECT_EQ(server->Calls.at(1).body, QStringLiteral("你收到了新的私信（19）"));
    // Three at most in all, however the twenty pushes fall in time.
    EXPECT_LE(callsBeforeMarker(), 3);
}

TEST_F(DesktopNotifierTest, NothingWhileTheWindowIsShown)
{
    mainWindow.show();
    notifier->PushHandled(push("user_occasionally", QStringLiteral("{}")));
    // Neither a private message nor a mention notifies while the window is shown.
    notifier->PushHandled(push("user_count", QStringLiteral("3"), "0"));
    EXPECT_EQ(callsBeforeMarker(), 0);
}

TEST_F(DesktopNotifierTest, NothingWithTheOptionOff)
{
    TDesktopOptions(records.path()).SetNotificationsOn(loginName(), false);
    mainWindow.hide();
    notifier->PushHandled(push("user_occasionally", QStringLiteral("{}")));
    EXPECT_EQ(callsBeforeMarker(), 0);
    // Switching the option off for one login leaves it on for any other.
    EXPECT_TRUE(TDesktopOptions(records.path()).NotificationsOn(QStringLiteral("xiaohong@velmor.local")));
}

TEST_F(DesktopNotifierTest, NothingWhileTheBossKeyHidesTheClient)
{
    mainWindow.hide();
    // BossKeyShown set to false stands for the boss key having hidden the client, which silences
    // notifications even though the window is already hidden.
    module.BossKeyShown = false;
    notifier->PushHandled(push("user_occasionally", QStringLiteral("{}")));
    EXPECT_EQ(callsBeforeMarker(), 0);
}

TEST(DesktopNotifierWithoutBus, StaysSilent)
{
    TDataModule1 module;
    const QStringList said = saidWithoutBus([](QDBusConnection bus) {
        // The window check and the option are forced to allow a notification, so only the missing
        // bus keeps it from being shown.
        TDesktopNotifier notifier(GlobalClientContext(), bus);
        notifier.ClientInSight = [] { return false; };
        notifier.Enabled = [] { return true; };
        notifier.PushHandled(push("user_occasionally", QStringLiteral("{}")));
        EXPECT_EQ(notifier.ShownId(), 0u);
    });
    // The collected lines are printed when the check fails.
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

// Pushes are fed in order; notices is the expected number of Notify calls and body the text of the
// first.
struct KindCase
{
    const char *name;
    QList<TIMData> pushes;
    qsizetype notices;
    QString body;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const KindCase &c, std::ostream *out) { *out << c.name; }

class PushKinds : public DesktopNotifierTest, public ::testing::WithParamInterface<KindCase>
{};

TEST_P(PushKinds, NotifyOnlyWhatTheUserActsOn)
{
    mainWindow.hide();
    for (const TIMData &data : GetParam().pushes)
        notifier->PushHandled(data);
    const qsizetype calls = callsBeforeMarker();
    EXPECT_EQ(calls, GetParam().notices);
    // The body is checked only when a notification was expected and shown.
    if (calls > 0) {
        EXPECT_EQ(server->Calls.first().body, GetParam().body);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, PushKinds,
    ::testing::Values(
        KindCase{"mention", {push("user_count", QStringLiteral("2"), "0")}, 1, QStringLiteral("有人@了你")},
        KindCase{"same mention count twice", {push("user_count", QStringLiteral("2"), "0"), push("user_count", QStringLiteral("2"), "0")}, 1,
                 QStringLiteral("有人@了你")},
        KindCase{"mentions read", {push("user_count", QStringLiteral("0"), "0")}, 0, {}},
        KindCase{"new fan", {push("user_count", QStringLiteral("1"), "3")}, 1, QStringLiteral("你有新的粉丝")},
        KindCase{"comment count", {push("user_count", QStringLiteral("5"), "1")}, 0, {}},
        KindCase{"followed feed count", {push("user_count", QStringLiteral("5"), "4")}, 0, {}},
        KindCase{"chat-room line", {push("chat_room", QStringLiteral("{}"))}, 0, {}},
        KindCase{"note reply that is not one", {push("user_piece", QStringLiteral("not json"))}, 0, {}}),
    [](const ::testing::TestParamInfo<KindCase> &info) {
        // gtest names allow only letters, digits and underscores, so "chat-room line" becomes
        // "chat_room_line".
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

} // namespace
