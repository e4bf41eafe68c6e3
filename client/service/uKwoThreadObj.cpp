#include "uKwoThreadObj.h"

#include <QCoreApplication>

#include <atomic>

namespace velmor {
namespace {

std::atomic<int> g_running{0};

// Starts a worker that frees itself once its procedure has returned. The thread object
// moves to the UI thread so that its deferred deletion runs whichever thread started it.
TWorkerObj *launch(TWorkerObj *worker)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        worker->moveToThread(app->thread());
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    ++g_running;
    worker->start();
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
    --g_running;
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
