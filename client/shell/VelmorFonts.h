#pragma once
// The designed font names ("宋体", "黑体") are Windows fonts; on Linux they stand for the CJK
// fonts that scripts/deps installs.

#include <QFont>
#include <QString>

#include <thread>

namespace velmor {

inline const QString kFontSongTi = QStringLiteral("宋体");
inline const QString kFontHeiTi = QStringLiteral("黑体");

// The installed face for "宋体" and for "黑体": the designed name where the machine has it,
// else the first installed of its stand-ins (the name itself when none is). The client's
// fonts name the face directly: a family the database lacks, or one with substitutes, costs
// each first text layout fontconfig searches for fall-backs. After the QApplication exists.
const QString &SongTi();
const QString &HeiTi();

// The windows' text font, "宋体" 12 pixels.
QFont VelmorBaseFont();

// Registers the designed names as substitutions (for texts that name them, such as rich
// text) and makes the base font the application's, so that a control's first text layout,
// which Qt does in the application font, needs no face of its own. Call once after the
// QApplication exists and before any window is built (program entry and the GUI test main
// do so).
void RegisterVelmorFonts();

// Reads the font configuration and its caches on a thread of its own: milliseconds that the
// first text laid out would otherwise wait for. Call first thing in the program, before the
// QApplication (whose connection to the display the reading then overlaps); the thread
// ends with the reading, and the returned handle joins it.
[[nodiscard]] std::jthread PreloadFontConfiguration();

} // namespace velmor
