#pragma once
// One logging category per layer of the client, for the failures a layer handles by
// carrying on (an answer dropped, a file not written, a picture not decoded). Messages
// name the operation and the cause, never a password, token or session id. Turn a layer
// on or off with QT_LOGGING_RULES, e.g. "velmor.feed.warning=false".

#include <QLoggingCategory>

namespace velmor {

Q_DECLARE_LOGGING_CATEGORY(lcService)   // velmor.service: workers and service calls
Q_DECLARE_LOGGING_CATEGORY(lcPush)      // velmor.push: the push session
Q_DECLARE_LOGGING_CATEGORY(lcFeed)      // velmor.feed: feed loading and message panels
Q_DECLARE_LOGGING_CATEGORY(lcWindows)   // velmor.windows: the program's windows
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)  // velmor.playback: players and the programme strip
Q_DECLARE_LOGGING_CATEGORY(lcShell)     // velmor.shell: pictures, resources, configuration
Q_DECLARE_LOGGING_CATEGORY(lcControls)  // velmor.controls: the shared controls

} // namespace velmor
