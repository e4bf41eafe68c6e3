// Linked into every test program of a thread-sanitizer build (see tests/support/CMakeLists.txt):
// two places where the sanitizer, next to a Qt that is not built for it, reports what cannot
// be a fault of ours.
//
// 1. Qt starts child processes (QProcess) with clone(CLONE_VM | CLONE_VFORK): the child runs on
// the parent's memory until it calls exec. This compiler's sanitizer takes every clone for a
// fork and runs its after-fork code in that child, which then marks the *parent* as a forked
// process and switches off lock and interceptor tracking for the thread that started the
// child: afterwards that thread's locks are invisible (false races on data it guards with a
// mutex) and a new thread kills the program ("starting new threads after multi-threaded
// fork"). Later sanitizers leave clone with CLONE_VM alone; this does the same by sending
// such a clone straight to the C library.
//
// 2. and 3. Qt's image thread pool and Qt's D-Bus thread, below.

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>
#include <cstring>
#include <latch>
#include <memory>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace {

using CloneFn = int (*)(int (*)(void *), void *, int, void *, ...);

CloneFn symbolIn(void *library, const char *name)
{
    return reinterpret_cast<CloneFn>(dlsym(library, name));
}

} // namespace

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) __THROW
{
    va_list rest;
    va_start(rest, arg);
    auto *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    auto *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    static const CloneFn sanitizerClone = symbolIn(RTLD_NEXT, "clone");
    static const CloneFn libcClone = symbolIn(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD), "clone");
    const CloneFn target = (flags & CLONE_VM) ? libcClone : sanitizerClone;
    return target(fn, stack, flags, arg, parentTid, tls, childTid);
}

// 2. QtGui converts and scales large images in slices on Qt's global thread pool, handing the
// slices over and waiting for them with a QSemaphore and the pool's QMutex inside QtCore, which
// the sanitizer cannot see: every picture test reported the pool thread's copies and frees
// against the UI thread's. Our code never runs on that pool (workers are std::thread), so its
// threads ignore their memory accesses from the application's start to its end. One task per
// pool thread, each held until all have started, lands one on every thread; the threads never
// expire, so no unmarked one appears in between. A thread must end its ignoring before it
// ends, which the pool's threads do after the application object is gone.
namespace {

// Orders each task after its start, which goes through the pool's own lock.
int g_taskHandOff;

void runOnEveryPoolThread(void (*step)())
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto allStarted = std::make_shared<std::latch>(threads);
    for (int i = 0; i < threads; ++i) {
        // Made before the hand-off: a pool thread that no longer ignores its accesses frees
        // it after the task, and must see it made before its start.
        QRunnable *task = QRunnable::create([allStarted, step] {
            __tsan_acquire(&g_taskHandOff);
            step();
            allStarted->arrive_and_wait();
        });
        __tsan_release(&g_taskHandOff);
        pool->start(task);
    }
    allStarted->wait();
}

void ignoreQtPoolThreads()
{
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    runOnEveryPoolThread(__tsan_ignore_thread_begin);
    qAddPostRoutine([] { runOnEveryPoolThread(__tsan_ignore_thread_end); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ignoreQtPoolThreads)

// 3. Qt's D-Bus thread (one per program, started by the first D-Bus call) runs only Qt and
// libdbus code, handing messages and events to and from the UI thread under locks inside
// those libraries. It ignores its memory accesses from its first object (its event
// dispatcher, created as it starts) to that object's end (as it stops), through Qt's object
// hooks, which every QObject constructor and destructor calls on its own thread.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace {

enum QtHook { kAddQObject = 3, kRemoveQObject = 4 };
using ObjectHook = void (*)(QObject *);

ObjectHook g_previousAdd;
ObjectHook g_previousRemove;
thread_local QObject *t_ignoringSince;

bool onTheDBusThread()
{
    const QThread *thread = QThread::currentThread();
    return thread && std::strcmp(thread->metaObject()->className(), "QDBusConnectionManager") == 0;
}

void objectAdded(QObject *object)
{
    if (!t_ignoringSince && onTheDBusThread()) {
        t_ignoringSince = object;
        __tsan_ignore_thread_begin();
    }
    if (g_previousAdd)
        g_previousAdd(object);
}

void objectRemoved(QObject *object)
{
    if (g_previousRemove)
        g_previousRemove(object);
    if (object == t_ignoringSince) {
        t_ignoringSince = nullptr;
        __tsan_ignore_thread_end();
    }
}

const bool g_dbusHooksInstalled = [] {
    g_previousAdd = reinterpret_cast<ObjectHook>(qtHookData[kAddQObject]);
    g_previousRemove = reinterpret_cast<ObjectHook>(qtHookData[kRemoveQObject]);
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
    return true;
}();

} // namespace
