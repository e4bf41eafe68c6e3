#pragma once
// The designed font names ("宋体", "黑体") are Windows fonts; on Linux they resolve through
// font substitutions to the CJK fonts that scripts/deps installs.

#include <QString>

namespace velmor {

inline const QString kFontSongTi = QStringLiteral("宋体");
inline const QString kFontHeiTi = QStringLiteral("黑体");

// Registers the substitutions. Call once after the QApplication exists and before any
// window is built (program entry and the GUI test main do so).
void RegisterVelmorFonts();

} // namespace velmor
