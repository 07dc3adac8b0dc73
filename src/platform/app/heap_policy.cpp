#include "heap_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmorant::platform::heap_policy {

void keepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // Setting the threshold also turns off its raising, and ties the heap's trimming to it.
    mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes));
    mallopt(M_ARENA_MAX, heaps);
#endif
}

} // namespace velmorant::platform::heap_policy
