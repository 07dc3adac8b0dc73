#include "platform/app/heap_policy.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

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

TEST(HeapPolicy, ThreadsShareTheFewHeaps)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the C library's allocator is not the one in use";
#else
    heap_policy::keepLargeBlocksOutOfTheHeap();
    // Threads that each allocate while the others hold their blocks: by default each gets a heap.
    std::vector<void *> blocks(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        threads.emplace_back([&blocks, i] { blocks[i] = std::malloc(1024); });
    for (std::thread &thread : threads)
        thread.join();
    char *report = nullptr;
    std::size_t size = 0;
    FILE *stream = open_memstream(&report, &size);
    ASSERT_TRUE(stream);
    malloc_info(0, stream);
    std::fclose(stream);
    const int heaps = int(QString::fromUtf8(report, qsizetype(size)).count(QStringLiteral("<heap nr=")));
    std::free(report);
    for (void *block : blocks)
        std::free(block);
    EXPECT_GE(heaps, 1);
    EXPECT_LE(heaps, heap_policy::heaps);
#endif
}

} // namespace
