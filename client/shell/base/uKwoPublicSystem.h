#pragma once
// Notification area and system of uKwoPublic (shared with the launcher).

#include <QtGlobal>

namespace velmor {

// The Windows version class 1..10 of the running system; 0 for anything else, which is
// what every Linux system is.
int GetWinVersionClass();

// The toolbar window of the notification area, 0 when there is none (always on X11).
quintptr GetTrayToolbar();

// Sweeps the notification area so that icons of processes that ended without removing
// them disappear. Nothing to do on X11: a tray drops the icons of dead clients itself.
void RefreshTrayArea();

} // namespace velmor
