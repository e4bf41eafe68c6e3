#pragma once
// The launcher and the client process: the only process the launcher ever waits for or ends
// is the one whose id it was handed or that it started itself, and only while that process
// runs a program file from the launcher's own installation folder. Names are never used:
// a same-named program elsewhere on the machine is none of its business.

#include "uUpdateFolder.h"

#include <QString>

namespace velmor {

// True while `pid` runs a program file inside `appDir`.
bool ClientRuns(const QString &appDir, qint64 pid);

// Waits for the ending client (100 ms steps, at most `checks`); ends it when it is still
// there after the last check.
void WaitForClientToEnd(const QString &appDir, qint64 pid, int checks = 20);

// Starts appDir's client; its process id, or 0 when it could not start.
qint64 StartClient(const QString &appDir);

// True when the client confirmed a good start within `timeoutMs`; a client that ended first
// has failed, and one that is still silent at the deadline is ended.
bool AwaitGoodStart(const TUpdateFolder &folder, qint64 pid, int timeoutMs);

} // namespace velmor
