/*
 * Defines the logging categories the header declares, each under a dotted name that
 * QT_LOGGING_RULES can switch off per layer.
 */
#include "VelmorLog.h"

namespace velmor {

Q_LOGGING_CATEGORY(lcService, "velmor.service")
Q_LOGGING_CATEGORY(lcPush, "velmor.push")
Q_LOGGING_CATEGORY(lcFeed, "velmor.feed")
Q_LOGGING_CATEGORY(lcWindows, "velmor.windows")
Q_LOGGING_CATEGORY(lcPlayback, "velmor.playback")
Q_LOGGING_CATEGORY(lcShell, "velmor.shell")
Q_LOGGING_CATEGORY(lcControls, "velmor.controls")

} // namespace velmor
