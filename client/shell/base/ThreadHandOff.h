#pragma once
// Happens-before marks for data that a worker (or libVLC) thread hands to the UI thread
// through Qt's queued events. Qt's event queue orders the hand-back with a lock that a
// thread sanitizer cannot see into (Qt is not built for it), so in such a build the hand-off
// is stated here: the sender writes what it hands over, releases a key, then posts; the
// delivered code acquires the same key first thing. The post itself must build nothing in
// our (instrumented) code after the release: post by slot name with plain arguments, which
// Qt copies inside its own library, or a functor without captures. In every other build
// these cost nothing.

#if defined(__SANITIZE_THREAD__)
#define VELMOR_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMOR_TSAN 1
#endif
#endif

#ifdef VELMOR_TSAN
extern "C" {
void __tsan_acquire(void *addr);
void __tsan_release(void *addr);
}
#endif

namespace velmor {

#ifdef VELMOR_TSAN
// Everything this thread wrote before is visible to the thread that acquires `key` next.
inline void handOffRelease(const void *key)
{
    __tsan_release(const_cast<void *>(key));
}
inline void handOffAcquire(const void *key)
{
    __tsan_acquire(const_cast<void *>(key));
}
#else
inline void handOffRelease(const void *) {}
inline void handOffAcquire(const void *) {}
#endif

} // namespace velmor
