#pragma once
// A client started by the launcher right after an update confirms that it runs well: its
// home window was shown and its event loop kept running for a while. Until then the launcher
// keeps the previous version ready to put back.

class QWidget;
class QString;

namespace velmor {

// How long the event loop must run after the home window was shown.
inline constexpr int kGoodStartMs = 3000;

// When the launcher waits for a confirmation in appDir's update folder, confirms once `home`
// was shown and kGoodStartMs passed; otherwise does nothing.
void ConfirmGoodStartWhenShown(QWidget *home, const QString &appDir);

} // namespace velmor
