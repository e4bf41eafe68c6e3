#include "uKwoThreadObj.h"

#include <atomic>
#include <thread>

namespace velmor {
namespace {

std::atomic<int> g_running{0};

// Starts the worker's thread; the thread frees the worker when its procedure returned.
TWorkerObj *launch(TWorkerObj *worker)
{
    ++g_running;
    std::thread([worker] {
        worker->run();
        delete worker;
        --g_running;
    }).detach();
    return worker;
}

} // namespace

void TWorkerObj::run()
{
    try {
        if (RequestProc)
            RequestProc(this, Request, Response);
        else if (Proc)
            Proc(ObjArg);
        else if (TextProc)
            TextProc(TextArg);
    } catch (...) {
        // Swallowed: a worker never takes the program down; nothing is handed back.
    }
}

TWorkerObj *StartWorker(TBaseRequest *Request, TBaseResponse *Response, TWorkerRequestProc Proc)
{
    auto *worker = new TWorkerObj;
    worker->Request = Request;
    worker->Response = Response;
    worker->RequestProc = std::move(Proc);
    return launch(worker);
}

TWorkerObj *StartWorker(TRecord *Obj, TWorkerProc Proc)
{
    auto *worker = new TWorkerObj;
    worker->ObjArg = Obj;
    worker->Proc = std::move(Proc);
    return launch(worker);
}

TWorkerObj *StartWorker(const QString &Text, TWorkerTextProc Proc)
{
    auto *worker = new TWorkerObj;
    worker->TextArg = Text;
    worker->TextProc = std::move(Proc);
    return launch(worker);
}

int RunningWorkerCount()
{
    return g_running.load();
}

} // namespace velmor
