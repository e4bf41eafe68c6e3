#include "VelmorFonts.h"

#include <QFont>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace velmor {

void RegisterVelmorFonts()
{
    // The mainland variant of UMing carries the simplified glyphs the texts use; the others
    // follow as fall-backs for machines where only one face of the collection is present.
    QFont::insertSubstitutions(kFontSongTi, QStringList{QStringLiteral("AR PL UMing CN"),
                                             QStringLiteral("AR PL UMing TW"),
                                             QStringLiteral("WenQuanYi Micro Hei")});
    QFont::insertSubstitutions(kFontHeiTi, QStringList{QStringLiteral("WenQuanYi Micro Hei"),
                                            QStringLiteral("AR PL UMing CN")});
}

std::jthread PreloadFontConfiguration()
{
    // fontconfig's set-up is thread-safe: Qt's own first call finds it done, or does it again.
    return std::jthread([] { FcInit(); });
}

} // namespace velmor
