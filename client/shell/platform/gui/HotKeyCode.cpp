/*
 * Converts between Qt key combinations and the stored boss-key code in both directions. virtualKey
 * and qtKey map a key alone through the same three ranges: ASCII letters and digits, twelve
 * function keys, and the named table. The two public functions add or read the Shift, Ctrl and Alt
 * bits around that mapping. A key that neither mapping knows yields 0 or an empty combination.
 */
#include "HotKeyCode.h"

#include <array>
#include <utility>

namespace velmor {
namespace {

// Virtual-key codes of the keys that are not letters, digits or function keys.
constexpr std::array<std::pair<int, quint8>, 24> kNamedKeys{{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},   {Qt::Key_multiply, 0x6A},
    {Qt::Key_Plus, 0x6B},      {Qt::Key_Minus, 0x6D},    {Qt::Key_Slash, 0x6F},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Comma, 0xBC},    {Qt::Key_Period, 0xBE},
}};

constexpr quint8 kVkF1 = 0x70;
constexpr int kFunctionKeys = 12;

quint8 virtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return quint8(key); // Qt and the virtual-key table share ASCII here
    // Twelve keys start at F1, so F5 is F1 + 4 and becomes 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + kFunctionKeys)
        return quint8(kVkF1 + (key - Qt::Key_F1));
    for (const auto &[qtKey, vk] : kNamedKeys) {
        if (qtKey == key)
            return vk;
    }
    return 0;
}

int qtKey(quint8 vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= kVkF1 && vk < kVkF1 + kFunctionKeys)
        return Qt::Key_F1 + (vk - kVkF1);
    for (const auto &[key, code] : kNamedKeys) {
        if (code == vk)
            return key;
    }
    return 0;
}

} // namespace

quint16 HotKeyCodeFromKey(QKeyCombination key)
{
    const quint8 vk = virtualKey(key.key());
    if (vk == 0)
        return 0;
    quint16 code = vk;
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    // Only Shift, Ctrl and Alt leave a bit. For example, Ctrl+Shift+F5 gives 0x74 | 0x2000 |
    // 0x4000 = 0x6074.
    if (mods & Qt::ShiftModifier)
        code |= kHotKeyShift;
    if (mods & Qt::ControlModifier)
        code |= kHotKeyCtrl;
    if (mods & Qt::AltModifier)
        code |= kHotKeyAlt;
    return code;
}

QKeyCombination KeyFromHotKeyCode(quint16 code)
{
    // Only the low byte names the key; bits 0x0100 to 0x1FFF are not read.
    const int key = qtKey(quint8(code & 0xFF));
    if (key == 0)
        return QKeyCombination();
    Qt::KeyboardModifiers mods;
    if (code & kHotKeyShift)
        mods |= Qt::ShiftModifier;
    if (code & kHotKeyCtrl)
        mods |= Qt::ControlModifier;
    if (code & kHotKeyAlt)
        mods |= Qt::AltModifier;
    return QKeyCombination(mods, Qt::Key(key));
}

} // namespace velmor
