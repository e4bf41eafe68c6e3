/*
 * Exercises TDataModule1, which holds the tray icon and menu, the flashing tray picture, the set
 * of unread private-message senders and the boss-key window list. Each test gets a fresh module
 * from the fixture. Tests read its menu actions, wire its main and mini window references by hand,
 * and call its click and hot-key handlers directly. The BossKey tests register a real global key
 * and press it through the XTest extension on the test's X display. They then wait for the
 * module's BossKeyShown state to flip.
 */
#include "uKwoBaseFrm.h"
#include "uPublicData.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "TestEnv.h"

using namespace velmor;

class DataModule : public ::testing::Test
{
protected:
    TDataModule1 dm;
};

TEST_F(DataModule, TrayMenuHasTheDesignedItemsDisabledUntilLogin)
{
    QStringList texts;
    // Separators are written as "-" so the list can be compared with the designed menu, separator
    // included.
    for (QAction *a : dm.TrayMenu->actions())
        texts << (a->isSeparator() ? u"-"_qs : a->text());
    EXPECT_EQ(texts, (QStringList{u"打开主面板"_qs, u"关闭信息提示音"_qs, u"置顶显示"_qs, u"-"_qs, u"退出"_qs}));
    dm.ShowTrayIcon();
    // CoolTrayIcon1 exists only once ShowTrayIcon has been called.
    ASSERT_NE(dm.CoolTrayIcon1, nullptr);
    EXPECT_EQ(dm.CoolTrayIcon1->toolTip(), u"Velmor社交电台"_qs);
    EXPECT_EQ(dm.CoolTrayIcon1->contextMenu(), dm.TrayMenu);
    EXPECT_TRUE(dm.TrayMenu->styleSheet().contains(u"rgb(176,176,255)"_qs));  // the designed highlight
    // Before EnableLoggedInItems, N4, N5 and N2 are disabled while N1 stays enabled.
    EXPECT_FALSE(dm.N4->isEnabled() || dm.N5->isEnabled() || dm.N2->isEnabled());
    EXPECT_TRUE(dm.N1->isEnabled());

    dm.EnableLoggedInItems();
    EXPECT_TRUE(dm.N4->isEnabled() && dm.N5->isEnabled() && dm.N2->isEnabled());
}

// The icon costs the first window nothing: it is made only when asked for.
TEST_F(DataModule, TheTrayIconWaitsToBeAskedFor)
{
    // A turn of the event loop alone must not create the icon.
    QCoreApplication::processEvents();
    EXPECT_EQ(dm.CoolTrayIcon1, nullptr);
    dm.ShowTrayIcon();
    ASSERT_NE(dm.CoolTrayIcon1, nullptr);
    EXPECT_FALSE(dm.CoolTrayIcon1->icon().isNull());
}

TEST_F(DataModule, StoppingTheFlashBringsTheNormalPictureBack)
{
    dm.StartFlash(true);
    // The test waits up to 2 s for the blank picture to be sure the flash cycle is running.
    // Stopping must then leave the normal picture showing.
    ASSERT_TRUE(test::waitUntil([&] { return dm.IsBlankShowing(); }, 2000));
    dm.StartFlash(false);
    EXPECT_FALSE(dm.IsFlashing());
    EXPECT_FALSE(dm.IsBlankShowing());
}

TEST_F(DataModule, OpenMainPanelBeforeLoginDoesNothingAfterLoginRaisesTheCurrentView)
{
    // With no main or mini window set, the click must return quietly.
    dm.N4Click(); // no main window yet: nothing to crash on

    TfrmKwoBase main, mini;
    dm.MainFormRef = &main;
    dm.MiniFormRef = &mini;
    // Mini is tagged as the current view, so the click must show mini, leave main hidden and stop
    // the flashing.
    mini.setTag(kCurrentViewTag);
    dm.AddBossKeyWindow(&main);
    dm.AddBossKeyWindow(&mini);
    dm.StartFlash(true);

    dm.N4Click();
    EXPECT_FALSE(dm.IsFlashing());
    EXPECT_TRUE(mini.isVisible());
    EXPECT_FALSE(main.isVisible());
}

TEST_F(DataModule, MuteNoticesReachesThePlayerSwitch)
{
    QList<bool> calls;
    // MuteNotices records each call. Enabling the logged-in items first makes N5 usable, and two
    // triggers must pass true and then false.
    dm.MuteNotices = [&](bool muted) { calls << muted; };
    dm.EnableLoggedInItems();
    dm.N5->trigger();
    dm.N5->trigger();
    EXPECT_EQ(calls, (QList<bool>{true, false}));
}

TEST_F(DataModule, UnreadSendersAndBossKeyWindowsAreSets)
{
    // One removal after two adds leaves no entry, so each sender is held at most once. The windows
    // are checked the same way.
    dm.AddUnreadPmUser(u"12"_qs);
    dm.AddUnreadPmUser(u"12"_qs);
    EXPECT_TRUE(dm.HasUnreadPmUser(u"12"_qs));
    dm.RemoveUnreadPmUser(u"12"_qs);
    EXPECT_FALSE(dm.HasUnreadPmUser(u"12"_qs));

    QWidget w;
    dm.AddBossKeyWindow(&w);
    dm.AddBossKeyWindow(&w);
    dm.RemoveBossKeyWindow(&w);
    EXPECT_FALSE(dm.HasBossKeyWindow(&w));
}

// A window that leaves the boss-key list as it is hidden.
class LeavesOnHide : public QWidget
{
public:
    explicit LeavesOnHide(TDataModule1 &dm)
        : m_dm(dm)
    {
    }

protected:
    // Removing itself while hiding changes the list during the boss-key pass. The test that
    // follows checks that every window still gets hidden.
    void hideEvent(QHideEvent *event) override
    {
        m_dm.RemoveBossKeyWindow(this);
        QWidget::hideEvent(event);
    }

private:
    TDataModule1 &m_dm;
};

TEST_F(DataModule, BossKeyHidesEveryWindowWhenOneLeavesTheListAsItIsHidden)
{
    LeavesOnHide settings(dm);
    QWidget conversation, composer;
    for (QWidget *w : {static_cast<QWidget *>(&settings), &conversation, &composer}) {
        w->show();
        dm.AddBossKeyWindow(w);
    }
    dm.HotKeyManager1HotKeyPressed();
    EXPECT_FALSE(settings.isVisible());
    EXPECT_FALSE(conversation.isVisible());
    EXPECT_FALSE(composer.isVisible());
    EXPECT_FALSE(dm.HasBossKeyWindow(&settings));
    // The other windows stay registered after the boss key hides them.
    EXPECT_TRUE(dm.HasBossKeyWindow(&conversation));
}

// The boss key against the private X server: a real grab and a real key press.
class BossKey : public DataModule
{
protected:
    static constexpr quint16 kCtrlAltQ = 0x4000 | 0x8000 | 'Q';

    void press()
    {
        // Opens its own display connection, then presses Control, Alt and q and releases them in
        // reverse order. XCloseDisplay flushes the fake events to the server.
        Display *d = XOpenDisplay(nullptr);
        for (KeySym k : {XK_Control_L, XK_Alt_L, XK_q})
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, CurrentTime);
        for (KeySym k : {XK_q, XK_Alt_L, XK_Control_L})
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), False, CurrentTime);
        XCloseDisplay(d);
    }
};

TEST_F(BossKey, TogglesExactlyTheRegisteredWindowsAndTheCurrentViewOnly)
{
    TfrmKwoBase main, mini;
    QWidget other, unregistered;
    dm.MainFormRef = &main;
    dm.MiniFormRef = &mini;
    main.setTag(kCurrentViewTag);
    // main, other and unregistered are shown. mini is registered but stays hidden.
    for (QWidget *w : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&other), static_cast<QWidget *>(&unregistered)})
        w->show();
    for (QWidget *w : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&mini), &other})
        dm.AddBossKeyWindow(w);
    ASSERT_TRUE(dm.RegisterBossKey(kCtrlAltQ));

    press();
    // The first press hides the registered windows and leaves the unregistered one visible.
    ASSERT_TRUE(test::waitUntil([&] { return !dm.BossKeyShown; }));
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(unregistered.isVisible());

    press();
    ASSERT_TRUE(test::waitUntil([&] { return dm.BossKeyShown; }));
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(other.isVisible());
    EXPECT_FALSE(mini.isVisible()); // the view that is not current stays hidden
}

TEST_F(BossKey, RegisteringTheSameKeyAgainKeepsTheCurrentOne)
{
    ASSERT_TRUE(dm.RegisterBossKey(kCtrlAltQ));
    // Registering the key already held returns false and keeps it as the current key. A different
    // key returns true and replaces it.
    EXPECT_FALSE(dm.RegisterBossKey(kCtrlAltQ));
    EXPECT_EQ(dm.CurrentBossKey, kCtrlAltQ);

    const quint16 ctrlAltW = 0x4000 | 0x8000 | 'W';
    EXPECT_TRUE(dm.RegisterBossKey(ctrlAltW));
    EXPECT_EQ(dm.CurrentBossKey, ctrlAltW);
    // The old key is free again for other programs and for us.
    EXPECT_TRUE(dm.RegisterBossKey(kCtrlAltQ));
}
