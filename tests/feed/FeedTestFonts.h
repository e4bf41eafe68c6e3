#pragma once
// The text font of the message views ("宋体" 9 pt), resolved through the installed CJK fonts.

#include "VelmorFonts.h"

#include <QFont>

namespace velmor::test {

inline QFont songFont()
{
    static const bool registered = [] {
        RegisterVelmorFonts();
        return true;
    }();
    Q_UNUSED(registered);
    return QFont(kFontSongTi, 9);
}

} // namespace velmor::test
