#include "PlatformProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <unistd.h>

namespace velmor::platform {
namespace {

// The program file of a process: the /proc link, or the first word of its command line
// where the link is hidden from us (another user's process).
QString executableOf(const QString &procDir)
{
    QString path = QFileInfo(procDir + QStringLiteral("/exe")).symLinkTarget();
    if (path.isEmpty()) {
        QFile cmdline(procDir + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly))
            path = QFile::decodeName(cmdline.read(4096).split('\0').constFirst());
    }
    // A program file replaced while running (an update) still names the running program.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

} // namespace

QList<ProcessInfo> runningProcesses()
{
    QList<ProcessInfo> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid)
            processes.append({pid, executableOf(QStringLiteral("/proc/") + entry)});
    }
    return processes;
}

qint64 currentProcessId()
{
    return ::getpid();
}

QString programFileOf(qint64 pid)
{
    QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

bool terminateProcess(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace velmor::platform
