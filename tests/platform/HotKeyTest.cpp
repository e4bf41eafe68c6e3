/*
 * Checks the two-way mapping between Qt key combinations and 16-bit hot-key codes, and a grabber
 * that claims such codes on the X server. In the code table, Ctrl pairs with 0x4000, Alt with
 * 0x8000 and Shift with 0x2000, combined with a key code in the low byte. The grab tests need the
 * xcb platform. A second X connection plays the part of another program: it presses keys through
 * XTest and holds grabs, while QSignalSpy counts what the grabber reports.
 */
#include "HotKeyCode.h"
#include "PlatformHotKey.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "TestEnv.h"

using namespace velmor;
using velmor::platform::HotKeyGrabber;

struct CodeCase
{
    QKeyCombination key;
    quint16 code;
};

// Lets gtest show a failing case as its key sequence and hex code instead of raw bytes.
void PrintTo(const CodeCase &c, std::ostream *out)
{
    *out << QKeySequence(c.key).toString().toStdString() << " = 0x" << std::hex << c.code << std::dec;
}

class HotKeyCodeTable : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(HotKeyCodeTable, TranslatesBothWays)
{
    // A row passes only if the mapping round-trips, from combination to code and back again.
    EXPECT_EQ(HotKeyCodeFromKey(GetParam().key), GetParam().code);
    EXPECT_EQ(KeyFromHotKeyCode(GetParam().code), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, HotKeyCodeTable,
    ::testing::Values(CodeCase{Qt::CTRL | Qt::ALT | Qt::Key_Z, 0x4000 | 0x8000 | 0x5A},
                      CodeCase{Qt::SHIFT | Qt::Key_F5, 0x2000 | 0x74},
                      CodeCase{Qt::CTRL | Qt::Key_7, 0x4000 | 0x37},
                      CodeCase{Qt::ALT | Qt::Key_Space, 0x8000 | 0x20},
                      CodeCase{QKeyCombination(Qt::Key_Home), 0x24}));

// 0 stands for no code. A lone modifier or a key the mapping lacks gives 0, and 0 maps back to an
// empty combination.
TEST(HotKeyCode, UnknownKeysAndLoneModifiersHaveNoCode)
{
    EXPECT_EQ(HotKeyCodeFromKey(QKeyCombination(Qt::Key_Control)), 0);
    EXPECT_EQ(HotKeyCodeFromKey(Qt::CTRL | Qt::Key_VolumeUp), 0);
    EXPECT_EQ(KeyFromHotKeyCode(0), QKeyCombination());
}

// The grab itself, against the private X server of this test program.
class HotKeyGrab : public ::testing::Test
{
protected:
    // 'B' is 0x42, the upper-case letter, just as Key_Z pairs with 0x5A in the table.
    static constexpr quint16 kCtrlAltB = 0x4000 | 0x8000 | 'B';

    void SetUp() override
    {
        // The grabber works on X, so the test refuses any other platform.
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_qs);
        m_other = XOpenDisplay(nullptr);
        ASSERT_NE(m_other, nullptr);
    }
    void TearDown() override { XCloseDisplay(m_other); }

    // Modifiers go down before the key and come up after it. XTest requests are buffered, so
    // XFlush sends them before the test starts waiting.
    void pressWithTest(KeySym key, const std::initializer_list<KeySym> &mods)
    {
        for (KeySym m : mods)
            XTestFakeKeyEvent(m_other, XKeysymToKeycode(m_other, m), True, CurrentTime);
        XTestFakeKeyEvent(m_other, XKeysymToKeycode(m_other, key), True, CurrentTime);
        XTestFakeKeyEvent(m_other, XKeysymToKeycode(m_other, key), False, CurrentTime);
        for (KeySym m : mods)
            XTestFakeKeyEvent(m_other, XKeysymToKeycode(m_other, m), False, CurrentTime);
        XFlush(m_other);
    }

    Display *m_other = nullptr; // another X client on the same desktop
};

TEST_F(HotKeyGrab, ReportsThePressWhateverWindowHasTheFocus)
{
    HotKeyGrabber grabber;
    QSignalSpy pressed(&grabber, &HotKeyGrabber::hotKeyPressed);
    ASSERT_TRUE(grabber.registerHotKey(kCtrlAltB));

    pressWithTest(XK_b, {XK_Control_L, XK_Alt_L});
    ASSERT_TRUE(test::waitUntil([&] { return pressed.count() == 1; }));
    EXPECT_EQ(pressed.first().first().value<quint16>(), kCtrlAltB);

    // Ctrl+B without Alt, and Ctrl+Alt+B after unregistering, must both go unreported. The 200 ms
    // wait gives any such event time to arrive before the count is checked.
    pressWithTest(XK_b, {XK_Control_L}); // not the registered combination
    grabber.unregisterHotKey(kCtrlAltB);
    pressWithTest(XK_b, {XK_Control_L, XK_Alt_L});
    QTest::qWait(200);
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(HotKeyGrab, RefusesAKeyThatAnotherProgramHolds)
{
    const KeyCode b = XKeysymToKeycode(m_other, XK_b);
    // XSync waits until the server has processed the grab, so it is in place before the grabber
    // asks for the same key and modifiers.
    XGrabKey(m_other, b, ControlMask | Mod1Mask, DefaultRootWindow(m_other), False, GrabModeAsync, GrabModeAsync);
    XSync(m_other, False);

    HotKeyGrabber grabber;
    EXPECT_FALSE(grabber.registerHotKey(kCtrlAltB));
    // A different letter still registers, so the refusal applies to the held combination alone.
    EXPECT_TRUE(grabber.registerHotKey(0x4000 | 0x8000 | 'N'));
}

TEST_F(HotKeyGrab, SameCodeTwiceOrInvalidCodeIsRefused)
{
    HotKeyGrabber grabber;
    EXPECT_TRUE(grabber.registerHotKey(kCtrlAltB));
    EXPECT_FALSE(grabber.registerHotKey(kCtrlAltB));
    // Ctrl with a key byte of 0xFF is expected to be refused as an invalid code.
    EXPECT_FALSE(grabber.registerHotKey(0x4000 | 0xFF));
}
