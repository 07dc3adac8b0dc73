#pragma once

// ThreadSanitizer orders what it sees: mutexes, atomics, thread starts. Qt is not built with it, so the order
// that Qt's queues give (a runnable started on a pool, an event posted to another thread) is invisible to
// it, and whatever crosses threads that way looks raced. Where our work crosses threads through Qt, the
// hand-off is marked with these: what the handing thread did before handedOver(token) happens before what
// the receiving thread does after takenOver(token). In a build without the sanitizer they are nothing.

#if defined(__SANITIZE_THREAD__)
#define VELMORANT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORANT_THREAD_SANITIZER 1
#endif
#endif

#ifdef VELMORANT_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace velmorant::platform {

/// The token is any address that stays unique while the hand-off is under way (the handed object's own).
inline void handedOver([[maybe_unused]] const void *token)
{
#ifdef VELMORANT_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(token));
#endif
}

/// Called before the receiving thread reads anything of what was handed over, the object itself included.
inline void takenOver([[maybe_unused]] const void *token)
{
#ifdef VELMORANT_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(token));
#endif
}

} // namespace velmorant::platform
