#include <QApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Starts a private Xvfb server and returns its display name ("" when none could start).
QString startXvfb(QProcess &server)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    server.setProgram(QStringLiteral("Xvfb"));
    server.setArguments({QStringLiteral("-displayfd"), QString::number(pipeFds[1]),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
    server.setChildProcessModifier([fd = pipeFds[0]] { ::close(fd); });
    server.start();
    ::close(pipeFds[1]);
    QByteArray number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(pipeFds[0]);
    return number.isEmpty() ? QString() : QLatin1Char(':') + QString::fromLatin1(number);
}

} // namespace

// For tests that need a real X server (global hot keys, screenshots): each program gets its
// own Xvfb, so such tests may run side by side.
int main(int argc, char **argv)
{
    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    if (display.isEmpty()) {
        fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return result;
}
