// A stand-in for the client in launcher tests: notes its version in runs.log beside itself,
// then behaves as built: a good client confirms its start when the launcher waits for it,
// a crashing one aborts, a hanging one never answers.

#include "uKwoPublicFiles.h"
#include "uUpdateFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdlib>

using namespace velmor;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString appDir = GetAppPath();
    QFile log(appDir + QStringLiteral("runs.log"));
    if (log.open(QIODevice::Append))
        log.write(QByteArrayLiteral(FAKE_CLIENT_VERSION "\n"));
    log.close();
#if defined(FAKE_CLIENT_CRASHES)
    std::abort();
#elif defined(FAKE_CLIENT_HANGS)
    for (;;)
        QThread::sleep(1);
#else
    const TUpdateFolder folder(appDir);
    if (!folder.StartConfirmationExpected())
        return 0;
    QTimer::singleShot(100, &app, [&] {
        folder.ConfirmStart(QCoreApplication::applicationPid());
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
#endif
}
