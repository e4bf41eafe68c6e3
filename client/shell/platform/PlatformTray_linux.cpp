#include "PlatformTray.h"

namespace velmor::platform {

// An X11 tray (XEmbed or StatusNotifier) drops the icons of clients that went away by
// itself, so there is no toolbar to sweep.

int winVersionClass()
{
    return 0;
}

quintptr trayToolbar()
{
    return 0;
}

QSize windowClientSize(quintptr)
{
    return {};
}

void sendMouseMove(quintptr, int, int)
{
}

} // namespace velmor::platform
