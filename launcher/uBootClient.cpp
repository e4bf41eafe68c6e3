/*
 * Finds, waits for, starts and ends the client process by its process id, and accepts a process
 * only while its program file lies inside the installation folder. WaitForClientToEnd and
 * AwaitGoodStart poll in 100 ms steps. When they give up, they fall back to endClient, which asks
 * the process to terminate and then waits up to five seconds for it to go.
 */
#include "uBootClient.h"

#include "PlatformProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

namespace velmor {
namespace {

constexpr unsigned long kPollMs = 100;
constexpr int kEndWaitMs = 5000;

void endClient(const QString &appDir, qint64 pid)
{
    // Nothing is waited for when the process is not ours or when the terminate request fails.
    if (!ClientRuns(appDir, pid) || !platform::terminateProcess(pid))
        return;
    const QDeadlineTimer deadline(kEndWaitMs);
    while (ClientRuns(appDir, pid) && !deadline.hasExpired())
        QThread::msleep(kPollMs);
}

} // namespace

bool ClientRuns(const QString &appDir, qint64 pid)
{
    if (pid <= 0)
        return false;
    const QString program = platform::programFileOf(pid);
    // The trailing slash keeps a sibling folder such as "app2" from matching "app".
    const QString folder = QDir(appDir).canonicalPath() + u'/';
    return !program.isEmpty() && program.startsWith(folder);
}

void WaitForClientToEnd(const QString &appDir, qint64 pid, int checks)
{
    for (int i = 0; i < checks; ++i) {
        if (!ClientRuns(appDir, pid))
            return;
        QThread::msleep(kPollMs);
    }
    endClient(appDir, pid);
}

qint64 StartClient(const QString &appDir)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(TUpdateFolder(appDir).AppDir() + kClientProgram, {}, appDir, &pid))
        return 0;
    return pid;
}

bool AwaitGoodStart(const TUpdateFolder &folder, qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (folder.StartConfirmedBy(pid))
            return true;
        if (!ClientRuns(folder.AppDir(), pid))
            return folder.StartConfirmedBy(pid);
        if (deadline.hasExpired()) {
            endClient(folder.AppDir(), pid);
            return false;
        }
        QThread::msleep(kPollMs);
    }
}

} // namespace velmor
