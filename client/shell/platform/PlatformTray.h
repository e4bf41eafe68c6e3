#pragma once
// Platform layer: the notification area and the system version.

#include <QSize>

namespace velmor::platform {

// The Windows version class of the running system; 0 where it is not Windows.
int winVersionClass();
// The toolbar window holding the notification icons; 0 when there is none.
quintptr trayToolbar();
QSize windowClientSize(quintptr window);
void sendMouseMove(quintptr window, int x, int y);

} // namespace velmor::platform
