// velmor-shot: saves the whole X screen as a PNG, for README screenshots of the client
// running under Xvfb. Usage: velmor-shot <file.png> [delay ms]

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: velmor-shot <file.png> [delay ms]\n", stderr);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int delayMs = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    int result = 1;
    QTimer::singleShot(delayMs, &app, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        result = shot.save(file, "PNG") ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
