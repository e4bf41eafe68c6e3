#include "VelmorFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace velmor {
namespace {

// The mainland variant of UMing carries the simplified glyphs the texts use; the others
// follow as fall-backs for machines where only one face of the collection is present.
const QStringList &songTiStandIns()
{
    static const QStringList standIns{QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                      QStringLiteral("WenQuanYi Micro Hei")};
    return standIns;
}

const QStringList &heiTiStandIns()
{
    static const QStringList standIns{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing CN")};
    return standIns;
}

QString installedFace(const QString &designed, const QStringList &standIns)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : QStringList{designed} + standIns) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return designed;
}

} // namespace

const QString &SongTi()
{
    static const QString face = installedFace(kFontSongTi, songTiStandIns());
    return face;
}

const QString &HeiTi()
{
    static const QString face = installedFace(kFontHeiTi, heiTiStandIns());
    return face;
}

QFont VelmorBaseFont()
{
    QFont font(SongTi());
    font.setPixelSize(12);
    return font;
}

void RegisterVelmorFonts()
{
    QFont::insertSubstitutions(kFontSongTi, songTiStandIns());
    QFont::insertSubstitutions(kFontHeiTi, heiTiStandIns());
    QApplication::setFont(VelmorBaseFont());
}

std::jthread PreloadFontConfiguration()
{
    // fontconfig's set-up is thread-safe: Qt's own first call finds it done, or does it again.
    return std::jthread([] { FcInit(); });
}

} // namespace velmor
