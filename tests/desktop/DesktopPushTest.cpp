// The whole way of a push to the desktop: the host replies to the seeded user's note on the
// local stack, the broker pushes it to the real main window, which is hidden to the tray,
// and a notification server on a private session bus gets one notification; clicking it
// opens the main window's note strip.

#include "DesktopIntegration.h"
#include "MainWinTestSupport.h"
#include "PrivateSessionBus.h"
#include "TestNotificationServer.h"
#include "TestEnv.h"
#include "VelmorFonts.h"
#include "uClientConfig.h"
#include "uIMProc.h"
#include "uMainFrm.h"
#include "uPublicData.h"

#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

// One queue tick plus the way through the broker, on a loaded machine.
constexpr int kPushArrivesMs = 15000;

TEST(DesktopPush, HostsNoteReplyWhileHiddenNotifiesOnceAndTheClickOpensTheNoteStrip)
{
    test::UseStackSettings();
    RegisterVelmorFonts();
    test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.IsUp());
    TDataModule1 dataModule;
    ASSERT_TRUE(test::LogInSeededUser());
    ASSERT_TRUE(test::StartSeededUserPush());

    test::TestNotificationServer server(bus.Connect(u"server"_s));
    QTemporaryDir records;
    TClientConfigOpt clientConfig(records.path() + u"/"_s);
    TDesktopIntegration desktop(GlobalClientContext(&clientConfig), bus.Connect(u"client"_s));
    desktop.Notifier().Enabled = [] { return true; };
    QPointer<TfrmMain> main = new TfrmMain(&clientConfig);
    desktop.AttachMainWindow(main);
    ASSERT_FALSE(main->isVisible()); // hidden to the tray

    const QString note = test::FirstNoteOfSeededUser();
    ASSERT_FALSE(note.isEmpty());
    test::RunOperator({u"reply-note"_s, note, u"收到 desktop %1"_s.arg(QRandomGenerator::global()->generate())});
    ASSERT_TRUE(test::waitUntil([&] { return !server.Calls.isEmpty(); }, kPushArrivesMs));
    ASSERT_EQ(server.Calls.size(), 1);
    EXPECT_EQ(server.Calls.first().body, u"主持人回复了你的小纸条"_s);
    ASSERT_TRUE(test::waitUntil([&] { return desktop.Notifier().ShownId() != 0; }));

    server.Click(desktop.Notifier().ShownId());
    EXPECT_TRUE(test::waitUntil([&] { return main->lblNoteKK->property("Tag").toInt() == 1; }));
    delete main.data();
}

} // namespace
