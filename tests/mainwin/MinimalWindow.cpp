// The yardstick for start-up time and memory: a Qt Widgets program that shows one window.
// With "--rss-after-ms N" it prints its resident memory (kB) N ms after showing and ends.
// With "--with-text" the window, titled "minimal text", holds a line edit with a line of
// Chinese text: what any window that shows text pays for the font system.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(270, 586);
    if (arguments.contains(QStringLiteral("--with-text"))) {
        window.setWindowTitle(QStringLiteral("minimal text"));
        auto *edit = new QLineEdit(&window);
        edit->setGeometry(35, 60, 200, 24);
        edit->setText(QStringLiteral("您的邮箱/昵称"));
    }
    window.show();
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
