// velmor-gallery [--screenshot file.png]: shows the skin; with --screenshot it writes the
// whole gallery into a picture once the animations have started, and ends.

#include "Gallery.h"
#include "VelmorFonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("write the gallery to a PNG and quit"),
                                  QStringLiteral("file"));
    const QCommandLineOption crop(QStringLiteral("crop"), QStringLiteral("with --screenshot: only x,y,w,h, scaled by --zoom"),
                                  QStringLiteral("x,y,w,h"));
    const QCommandLineOption zoom(QStringLiteral("zoom"), QStringLiteral("scale of the cropped part"), QStringLiteral("factor"),
                                  QStringLiteral("1"));
    parser.addOptions({shot, crop, zoom});
    parser.process(app);
    // The fonts are registered after parsing, which ends the program on --help, and before the
    // gallery is built, so every label is created with them available.
    velmor::RegisterVelmorFonts();

    velmor::gallery::GalleryWindow window;
    window.show();
    if (parser.isSet(shot)) {
        // The shot is taken 700 ms after the window is shown.
        QTimer::singleShot(700, &window, [&] {
            QImage image = window.renderAll();
            if (parser.isSet(crop)) {
                // The crop is used only when it has exactly four comma-separated numbers;
                // otherwise the whole image is kept, but the zoom is still applied.
                const QStringList v = parser.value(crop).split(u',');
                if (v.size() == 4)
                    image = image.copy(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
                const double factor = parser.value(zoom).toDouble();
                // A zoom of "2" turns a 100×50 crop into 200×100. Text that is not a number parses
                // to 0 and is skipped. The zoom applies only when --crop is given.
                if (factor > 0 && factor != 1)
                    image = image.scaled(image.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation);
            }
            const bool ok = image.save(parser.value(shot));
            std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(parser.value(shot)));
            // The event loop ends with exit code 0 when the file was written and 1 when it was
            // not.
            app.exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
