#pragma once

#include <cstddef>

// Memory for the 3D library's many small objects: a scene holds one object, four vertices and
// four triangles per data row, and a rebuild deletes and recreates all of them. Blocks come in
// size classes of `granularity` bytes up to `largestBlock`, cut in order from chunks of
// `chunkBytes`. Chunks are never given back while the program runs, so that the next scene
// reuses memory that is already mapped instead of paying the system for fresh pages.
//
// Freed blocks go onto free lists and are handed out again in the order in which they were
// freed. When a thread has given back every block it took (the scene was cleared), it starts
// over: it drops its free lists and cuts blocks from its first chunk again, so that the next
// scene lies in memory exactly as a first one, each object next to its vertices and triangles,
// whatever sizes the previous scenes used.
//
// Every thread has its own lists, so the common path takes no lock. A block may be freed by
// another thread than the one that took it; it then joins the freeing thread's lists, and
// neither thread starts over any more. When a thread ends, its unused chunks and free blocks go
// to the threads that need memory later.
//
// Larger sizes go to ::operator new. In AddressSanitizer builds every request goes to
// ::operator new, so that a use after free is still caught.
class SmallObjectPool
{
public:
    SmallObjectPool() = delete;

    static constexpr std::size_t granularity = alignof(std::max_align_t);
    static constexpr std::size_t largestBlock = 256;
    // One transparent huge page on x86-64 Linux: a chunk is then faulted in at once.
    static constexpr std::size_t chunkBytes = std::size_t(2) << 20;

    // A block of at least `size` bytes aligned to `granularity`. Throws std::bad_alloc when the
    // system has no memory left.
    static void* allocate(std::size_t size);
    // Takes back a block of allocate(size); `size` must be the same, which the sized delete of
    // a class with a virtual destructor guarantees for derived classes too. Ignores null.
    static void deallocate(void* p, std::size_t size) noexcept;

    // For tests and benchmarks.
    struct Stats
    {
        std::size_t bytesHeld; // chunk memory taken from the system by all threads
        std::ptrdiff_t blocksInUse; // blocks the calling thread took minus those it gave back
        std::size_t startOvers; // how often the calling thread started over
    };
    static Stats stats();
    // The number of free blocks on the calling thread's list for requests of `size` bytes.
    // Walks the list; for tests.
    static std::size_t freeBlocks(std::size_t size);
    // False when every request goes straight to ::operator new (AddressSanitizer builds).
    static bool pooling();
};
