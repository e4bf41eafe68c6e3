#include "uKwoThreadObj.h"

#include "VelmorLog.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace velmor {
namespace {

// How long the end of the program waits for workers that are still inside a call: longer
// than a refused or answered call takes, short enough that a call hanging on the network
// does not keep an ended program around.
constexpr auto kProgramEndWait = std::chrono::seconds(5);

std::mutex g_runningLock;
std::condition_variable g_runningChanged;
int g_running = 0;

// Runs when the application object goes, before the program's exit handlers: a worker still
// inside a call would otherwise meet libcurl's and OpenSSL's global state (which a worker
// may even be setting up at that moment) while the exit handlers tear it down.
void waitForWorkersAtProgramEnd()
{
    std::unique_lock lock(g_runningLock);
    g_runningChanged.wait_for(lock, kProgramEndWait, [] { return g_running == 0; });
}

// Starts the worker's thread; the thread frees the worker when its procedure returned.
TWorkerObj *launch(TWorkerObj *worker)
{
    static std::once_flag registered;
    std::call_once(registered, [] { qAddPostRoutine(waitForWorkersAtProgramEnd); });
    {
        std::lock_guard lock(g_runningLock);
        ++g_running;
    }
    std::thread([worker] {
        worker->run();
        delete worker;
        std::lock_guard lock(g_runningLock);
        --g_running;
        g_runningChanged.notify_all();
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
    } catch (const std::exception &error) {
        // A worker never takes the program down; nothing is handed back.
        qCWarning(lcService) << "worker ended by an exception, nothing handed back:" << error.what();
    } catch (...) {
        qCWarning(lcService) << "worker ended by an exception, nothing handed back";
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
    std::lock_guard lock(g_runningLock);
    return g_running;
}

} // namespace velmor
