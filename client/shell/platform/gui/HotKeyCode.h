#pragma once
// The stored boss-key code: a virtual-key code in the low byte, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt; 0 means none. It travels between the settings record, the hot-key edit and
// the system grab, so both directions to Qt's key combinations live here.

#include <QKeyCombination>

namespace velmor {

inline constexpr quint16 kHotKeyShift = 0x2000;
inline constexpr quint16 kHotKeyCtrl = 0x4000;
inline constexpr quint16 kHotKeyAlt = 0x8000;

// 0 when the key has no virtual-key code (e.g. a lone modifier).
quint16 HotKeyCodeFromKey(QKeyCombination key);
// An empty combination for 0 or a code whose key is unknown.
QKeyCombination KeyFromHotKeyCode(quint16 code);

} // namespace velmor
