/*
 * Gives every caller the same link set, created on first use.
 */
#include "uMainFrmLinks.h"

namespace velmor {

TMainWindowLinks &MainWindowLinks()
{
    static TMainWindowLinks links;
    return links;
}

} // namespace velmor
