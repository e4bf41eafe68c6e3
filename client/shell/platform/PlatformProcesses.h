#pragma once
// Platform layer: the running processes and ending them.

#include <QList>
#include <QString>

namespace velmor::platform {

struct ProcessInfo
{
    qint64 pid = 0;
    QString executablePath; // full path of the program file; may be empty when hidden from us
};

QList<ProcessInfo> runningProcesses();
qint64 currentProcessId();
// The program file of one running process as the system itself reports it (never what the
// process claims on its command line); empty when the process is gone, a zombie or hidden.
QString programFileOf(qint64 pid);
// Ends the process at once; true when the system accepted the request.
bool terminateProcess(qint64 pid);

} // namespace velmor::platform
