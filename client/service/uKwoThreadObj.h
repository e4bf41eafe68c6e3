#pragma once
// Workers: one short-lived thread per service call, never a pool a call could wait for.

#include "KwoTimer.h"

#include <QString>

#include <functional>

namespace velmor {

class TWorkerObj;

using TWorkerTextProc = std::function<void(const QString &Text)>;
using TWorkerRequestProc =
    std::function<void(TWorkerObj *Worker, TBaseRequest *Request, TBaseResponse *Response)>;

// Runs one procedure on a thread of its own and frees itself, on that thread, when it has
// returned: no event loop is needed to clean up after it, whichever thread started it. An
// exception that escapes the procedure ends the worker quietly; nothing is handed back then.
class TWorkerObj
{
public:
    QString TextArg;
    TRecord *ObjArg = nullptr;          // not owned
    TBaseRequest *Request = nullptr;    // not owned
    TBaseResponse *Response = nullptr;  // not owned
    TWorkerProc Proc;
    TWorkerTextProc TextProc;
    TWorkerRequestProc RequestProc;

    // The thread's body: runs the assigned procedure, if any.
    void run();
};

// Each creates a worker that starts at once; the caller neither keeps nor frees it (it may
// be gone by the time the call returns).
TWorkerObj *StartWorker(TBaseRequest *Request, TBaseResponse *Response, TWorkerRequestProc Proc);
TWorkerObj *StartWorker(TRecord *Obj, TWorkerProc Proc);
TWorkerObj *StartWorker(const QString &Text, TWorkerTextProc Proc);

// Workers whose procedure has not returned yet (tests, orderly shut-down).
int RunningWorkerCount();

} // namespace velmor
