#include "platform/app/heap_policy.h"

#include <cstdlib>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using namespace velmorant::platform;

TEST(HeapPolicy, APictureSizedBlockGetsAMappingOfItsOwnEvenAfterALargerOneWasFreed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the C library's allocator is not the one in use";
#else
    heap_policy::keepLargeBlocksOutOfTheHeap();
    // Kept where the compiler cannot see them unused, so that it leaves the allocations be.
    static void *volatile block = nullptr;
    // A decoded photo freed: by default it would raise the threshold to its size.
    const std::size_t photo = 12 * 1024 * 1024;
    block = std::malloc(photo);
    std::free(block);
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    const std::size_t picture = 2 * 1024 * 1024;
    block = std::malloc(picture);
    ASSERT_TRUE(block);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + picture) << "the block comes from a mapping";
    std::free(block);
    EXPECT_LT(mallinfo2().hblkhd, mappedBefore + picture) << "and freeing it returns the mapping";
#endif
}

} // namespace
