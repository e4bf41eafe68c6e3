// Linked into every test program of a thread-sanitizer build (see tests/support/CMakeLists.txt).
//
// Qt starts child processes (QProcess) with clone(CLONE_VM | CLONE_VFORK): the child runs on
// the parent's memory until it calls exec. This compiler's sanitizer takes every clone for a
// fork and runs its after-fork code in that child, which then marks the *parent* as a forked
// process and switches off lock and interceptor tracking for the thread that started the
// child: afterwards that thread's locks are invisible (false races on data it guards with a
// mutex) and a new thread kills the program ("starting new threads after multi-threaded
// fork"). Later sanitizers leave clone with CLONE_VM alone; this does the same by sending
// such a clone straight to the C library.

#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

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
