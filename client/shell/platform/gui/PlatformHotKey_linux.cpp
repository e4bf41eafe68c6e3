/*
 * Implements the global hot key on X11 by grabbing the key on the root window and watching raw key
 * presses. Impl takes the X display from Qt's X11 native interface; without one it installs no
 * filter and every registration fails. registerHotKey turns the code's low byte into a keysym and
 * keycode and its modifier bits into X masks, and tryGrab grabs that key once per lock variant.
 * Accepted grabs are kept by code in m_grabs, which the event filter matches and the destructor
 * releases.
 */
#include "PlatformHotKey.h"

#include "HotKeyCode.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <utility>

namespace velmor::platform {
namespace {

// A grab must hold whatever the state of Caps Lock and Num Lock.
constexpr std::array<unsigned, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kModifierMask = ShiftMask | ControlMask | Mod1Mask;

constexpr std::array<std::pair<quint8, KeySym>, 24> kNamedKeySyms{{
    {0x08, XK_BackSpace}, {0x09, XK_Tab},      {0x0D, XK_Return},   {0x13, XK_Pause},
    {0x1B, XK_Escape},    {0x20, XK_space},    {0x21, XK_Prior},    {0x22, XK_Next},
    {0x23, XK_End},       {0x24, XK_Home},     {0x25, XK_Left},     {0x26, XK_Up},
    {0x27, XK_Right},     {0x28, XK_Down},     {0x2C, XK_Print},    {0x2D, XK_Insert},
    {0x2E, XK_Delete},    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6D, XK_KP_Subtract},
    {0x6F, XK_KP_Divide}, {0xBA, XK_semicolon}, {0xBC, XK_comma},   {0xBE, XK_period},
}};

KeySym keySymOf(quint8 vk)
{
    // Letters map to the lower-case keysyms, so 'A' (0x41) gives XK_a.
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    // Twelve codes, 0x70 to 0x7B, map in order onto XK_F1 onward.
    if (vk >= 0x70 && vk <= 0x7B)
        return XK_F1 + (vk - 0x70);
    for (const auto &[code, sym] : kNamedKeySyms) {
        if (code == vk)
            return sym;
    }
    return NoSymbol;
}

unsigned modifiersOf(quint16 code)
{
    unsigned mods = 0;
    if (code & kHotKeyShift)
        mods |= ShiftMask;
    if (code & kHotKeyCtrl)
        mods |= ControlMask;
    if (code & kHotKeyAlt)
        mods |= Mod1Mask;
    return mods;
}

// X reports a refused grab asynchronously; this catches it during one synchronous round.
bool g_grabRefused = false;
int recordGrabError(Display *, XErrorEvent *event)
{
    // Only these two errors mark the grab refused; any other error raised while this handler is
    // installed is dropped.
    if (event->error_code == BadAccess || event->error_code == BadValue)
        g_grabRefused = true;
    return 0;
}

struct Grab
{
    KeyCode keyCode = 0;
    unsigned modifiers = 0;
};

} // namespace

class HotKeyGrabber::Impl : public QAbstractNativeEventFilter
{
public:
    explicit Impl(HotKeyGrabber *owner)
        : m_owner(owner)
    {
        if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            m_display = x11->display();
        if (m_display)
            qGuiApp->installNativeEventFilter(this);
    }

    ~Impl() override
    {
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it)
            ungrab(it.value());
        if (m_display)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool registerHotKey(quint16 code)
    {
        // A code that is already held is refused rather than grabbed a second time.
        if (!m_display || m_grabs.contains(code))
            return false;
        const KeySym sym = keySymOf(quint8(code & 0xFF));
        const KeyCode keyCode = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
        if (keyCode == 0)
            return false;
        const Grab grab{keyCode, modifiersOf(code)};
        if (!tryGrab(grab))
            return false;
        m_grabs.insert(code, grab);
        return true;
    }

    void unregisterHotKey(quint16 code)
    {
        const auto it = m_grabs.constFind(code);
        if (it == m_grabs.cend())
            return;
        ungrab(it.value());
        m_grabs.erase(it);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit of response_type marks an event sent by another client; masking it lets
        // such key presses match too.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        const auto *key = static_cast<const xcb_key_press_event_t *>(message);
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
            // Lock bits are masked out of the state, so a press under any of the four lock
            // variants matches the plain modifiers.
            if (it->keyCode == key->detail && it->modifiers == (key->state & kModifierMask)) {
                Q_EMIT m_owner->hotKeyPressed(it.key());
                // Returning true consumes the press, so Qt does not deliver it to a widget.
                return true;
            }
        }
        return false;
    }

private:
    bool tryGrab(const Grab &grab)
    {
        // Syncing first lets errors of earlier requests reach the previous handler instead of
        // recordGrabError.
        XSync(m_display, False);
        g_grabRefused = false;
        const auto previous = XSetErrorHandler(recordGrabError);
        for (unsigned lock : kLockVariants) {
            XGrabKey(m_display, grab.keyCode, grab.modifiers | lock, DefaultRootWindow(m_display),
                     False, GrabModeAsync, GrabModeAsync);
        }
        // This sync waits for the server, so any refusal is recorded before the old handler is
        // restored.
        XSync(m_display, False);
        XSetErrorHandler(previous);
        if (g_grabRefused) {
            // Some of the four variants may have been granted before the refusal; releasing all of
            // them leaves no partial grab behind.
            ungrab(grab);
            return false;
        }
        return true;
    }

    void ungrab(const Grab &grab)
    {
        for (unsigned lock : kLockVariants)
            XUngrabKey(m_display, grab.keyCode, grab.modifiers | lock, DefaultRootWindow(m_display));
        XSync(m_display, False);
    }

    HotKeyGrabber *m_owner;
    Display *m_display = nullptr;
    QHash<quint16, Grab> m_grabs;
};

HotKeyGrabber::HotKeyGrabber(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this))
{
}

HotKeyGrabber::~HotKeyGrabber() = default;

bool HotKeyGrabber::registerHotKey(quint16 code)
{
    return d->registerHotKey(code);
}

void HotKeyGrabber::unregisterHotKey(quint16 code)
{
    d->unregisterHotKey(code);
}

} // namespace velmor::platform
