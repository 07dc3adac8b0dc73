#pragma once

#include <cstddef>

namespace velmorant::platform {

/// How the C library's allocator treats the app's large blocks (decoded pictures, drawing buffers).
namespace heap_policy {

/// Blocks of this size and above each get a mapping of their own.
inline constexpr std::size_t largeBlockBytes = 256 * 1024;
/// The heaps the threads share.
inline constexpr int heaps = 2;

/// Gives every block of `largeBlockBytes` or more a mapping of its own, for the life of the process, so
/// that freeing one returns its memory to the system at once, and has the threads share `heaps` heaps. By
/// default glibc raises that threshold to the largest block freed so far (up to 32 MB): after the first
/// decoded photo goes, later pictures come from the heaps of the threads that decode them, and the memory
/// they leave when they go stays resident, scattered between smaller blocks; and each of the threads that
/// decode and draw in the background gets a heap of its own (up to eight a core), each keeping its own
/// free memory. Does nothing with another C library. Call before other threads start.
void keepLargeBlocksOutOfTheHeap();

} // namespace heap_policy

} // namespace velmorant::platform
