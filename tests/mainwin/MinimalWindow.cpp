// The yardstick for start-up time and memory: a Qt Widgets program that shows one window.
// With "--rss-after-ms N" it prints its resident memory (kB) N ms after showing and ends.

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(270, 586);
    window.show();
    const QStringList arguments = QApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--rss-after-ms"));
    if (at >= 0 && at + 1 < arguments.size()) {
        QTimer::singleShot(arguments.at(at + 1).toInt(), [] {
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmRSS:"))
                        std::printf("%s\n", line.mid(6).trimmed().constData());
                }
            }
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return QApplication::exec();
}
