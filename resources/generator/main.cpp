// velmor-resgen: draws every picture of the client at 1x and at 2x ("name@2x"), writes the
// notice sound (with sox) and the city table, and lists them all in a .qrc under the prefix
// "/res". With --icons it also writes the program's icon in the XDG icon-theme sizes.

#include "ResourceSink.h"
#include "Skin.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStringEncoder>

#include <cstdio>

namespace {

// The notice chime: two soft sine tones a fifth apart, the second entering a moment later.
bool makeChime(const QString &sox, const QString &path)
{
    const QStringList args = {
        QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-b"),
        QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), path,
        QStringLiteral("synth"), QStringLiteral("0.7"), QStringLiteral("sine"), QStringLiteral("1318.5"),
        QStringLiteral("sine"), QStringLiteral("1975.5"), QStringLiteral("channels"), QStringLiteral("1"),
        QStringLiteral("fade"), QStringLiteral("q"), QStringLiteral("0.005"), QStringLiteral("0.7"),
        QStringLiteral("0.6"), QStringLiteral("gain"), QStringLiteral("-8"),
    };
    QProcess process;
    process.start(sox, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The table is kept as UTF-8 text in the sources and shipped in the GBK code page.
QByteArray cityTable(const QString &sourcePath)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringEncoder gbk("GBK");
    return gbk.encode(QString::fromUtf8(file.readAll()));
}

void drawPictures(ResourceSink &sink, int scale)
{
    skin::setScale(scale);
    sink.setPictureSuffix(scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale));
    skin::drawWindows(sink);
    skin::drawButtons(sink);
    skin::drawMisc(sink);
    skin::drawFaces(sink);
    skin::setScale(1);
    sink.setPictureSuffix({});
}

// <dir>/hicolor/<n>x<n>/apps/velmorfm.png, each size drawn anew rather than scaled.
bool writeAppIcons(const QString &dir)
{
    constexpr int kBaseSize = 16;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        skin::setScale(size / kBaseSize);
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dir).arg(size);
        if (!QDir().mkpath(folder) || !skin::appIcon().save(folder + QStringLiteral("/velmorfm.png"), "png"))
            return false;
    }
    skin::setScale(1);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("output folder"), QStringLiteral("dir"));
    const QCommandLineOption qrc(QStringLiteral("qrc"), QStringLiteral("qrc file to write"), QStringLiteral("file"));
    const QCommandLineOption city(QStringLiteral("city"), QStringLiteral("city table source"), QStringLiteral("file"));
    const QCommandLineOption sox(QStringLiteral("sox"), QStringLiteral("sox program"), QStringLiteral("path"),
                                 QStringLiteral("sox"));
    const QCommandLineOption icons(QStringLiteral("icons"), QStringLiteral("folder for the program's icon theme"),
                                   QStringLiteral("dir"));
    parser.addOptions({out, qrc, city, sox, icons});
    parser.process(app);
    if (!parser.isSet(out) || !parser.isSet(qrc) || !parser.isSet(city)) {
        std::fprintf(stderr, "usage: velmor-resgen --out DIR --qrc FILE --city FILE [--sox PATH] [--icons DIR]\n");
        return 2;
    }

    ResourceSink sink(parser.value(out));
    for (const int scale : {1, 2})
        drawPictures(sink, scale);
    if (parser.isSet(icons) && !writeAppIcons(parser.value(icons))) {
        std::fprintf(stderr, "velmor-resgen: cannot write the program's icons\n");
        return 1;
    }

    const QByteArray table = cityTable(parser.value(city));
    if (table.isEmpty())
        std::fprintf(stderr, "velmor-resgen: city table source is missing\n");
    else
        sink.raw(QStringLiteral("city_tb"), QStringLiteral("city_tb.txt"), table);

    if (!makeChime(parser.value(sox), sink.filePath(QStringLiteral("msghint.wav"))))
        std::fprintf(stderr, "velmor-resgen: sox could not make the notice sound\n");
    sink.adopt(QStringLiteral("msghint"), QStringLiteral("msghint.wav"));

    if (!sink.ok() || table.isEmpty() || !sink.writeQrc(parser.value(qrc)))
        return 1;
    std::printf("velmor-resgen: %lld resources\n", static_cast<long long>(sink.count()));
    return 0;
}
