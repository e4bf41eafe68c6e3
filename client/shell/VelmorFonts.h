#pragma once
// The designed font names ("宋体", "黑体") are Windows fonts; on Linux they resolve through
// font substitutions to the CJK fonts that scripts/deps installs.

#include <QString>

#include <thread>

namespace velmor {

inline const QString kFontSongTi = QStringLiteral("宋体");
inline const QString kFontHeiTi = QStringLiteral("黑体");

// Registers the substitutions. Call once after the QApplication exists and before any
// window is built (program entry and the GUI test main do so).
void RegisterVelmorFonts();

// Reads the font configuration and its caches on a thread of its own: milliseconds that the
// first text laid out would otherwise wait for. Call first thing in the program, before the
// QApplication (whose connection to the display the reading then overlaps); the thread
// ends with the reading, and the returned handle joins it.
[[nodiscard]] std::jthread PreloadFontConfiguration();

} // namespace velmor
