#pragma once
// Happens-before marks for data that a worker (or libVLC) thread hands to the UI thread
// through Qt's queued events. Qt's event queue orders the hand-back with a lock that a
// thread sanitizer cannot see into (Qt is not built for it), so in such a build the hand-off
// is stated here: the sender writes what it hands over, releases a key, then posts; the
// delivered code acquires the same key first thing. The post goes through handOffPost, and
// carries nothing that moc code would read before the acquire: post by slot name without
// arguments and hand data over under a lock or the marks. In every other build these cost
// nothing.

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
#else
inline void handOffRelease(const void *) {}
inline void handOffAcquire(const void *) {}
#endif

// Runs `post`, a queued call from a worker or libVLC thread to the UI thread, with this
// thread's memory accesses hidden from the sanitizer. The post writes only Qt's event and
// the UI thread's posted-event queue, both ordered by a lock inside QtCore that the sanitizer
// cannot see: seen unordered, every post raced with the UI thread's own posts and with the
// deletion of the event after delivery. What the post carries still needs a lock or the
// release and acquire marks above.
template <typename Post>
void handOffPost(Post &&post)
{
#ifdef VELMOR_TSAN
    __tsan_ignore_thread_begin();
    post();
    __tsan_ignore_thread_end();
#else
    post();
#endif
}

} // namespace velmor
