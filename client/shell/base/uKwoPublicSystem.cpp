/*
 * Forwards system queries to the platform layer. RefreshTrayArea moves the mouse over every
 * interior point of the tray toolbar.
 */
#include "uKwoPublicSystem.h"

#include "PlatformTray.h"

namespace velmor {

int GetWinVersionClass()
{
    return platform::winVersionClass();
}

quintptr GetTrayToolbar()
{
    return platform::trayToolbar();
}

void RefreshTrayArea()
{
    const quintptr toolbar = GetTrayToolbar();
    if (!toolbar)
        return;
    const QSize client = platform::windowClientSize(toolbar);
    if (client.width() <= 1)
        return;
    // Both axes start at 1, so a width of 0 or 1 leaves nothing to sweep.
    for (int x = 1; x < client.width(); ++x) {
        for (int y = 1; y < client.height(); ++y)
            platform::sendMouseMove(toolbar, x, y);
    }
}

} // namespace velmor
