#pragma once
// Happens-before marks for data that a worker (or libVLC) thread hands to the UI thread
// through Qt's queued events. Qt's event queue orders the hand-back with a lock that a
// thread sanitizer cannot see into (Qt is not built for it), so in such a build the hand-off
// is stated here: the sender releases a key before it posts, the delivered code acquires
// the same key first thing. In every other build these cost nothing.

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
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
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

// Releases `key`, then runs `post` (the call that queues the event) without recording its
// memory accesses: the event and the functor it carries are built inside Qt's post call and
// only become visible to the receiver under Qt's own queue lock, after the release above.
template <typename Post>
void handOffPost(const void *key, Post &&post)
{
    struct Unrecorded
    {
        Unrecorded() { __tsan_ignore_thread_begin(); }
        ~Unrecorded() { __tsan_ignore_thread_end(); }
    };
    handOffRelease(key);
    const Unrecorded unrecorded;
    post();
}
#else
inline void handOffRelease(const void *) {}
inline void handOffAcquire(const void *) {}
template <typename Post>
void handOffPost(const void *, Post &&post)
{
    post();
}
#endif

} // namespace velmor
