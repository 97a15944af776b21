#pragma once

#include <cstddef>
#include <new>

// Memory for the 3D library's many small objects: a scene holds one object, four vertices and
// four triangles per data row, and a rebuild deletes and recreates all of them. Blocks come in
// size classes of `granularity` bytes up to `largestBlock`, cut from chunks of `chunkBytes` and
// kept on free lists. Chunks are never given back while the program runs, so that the next
// scene reuses memory that is already mapped instead of paying the system for fresh pages.
//
// A helper thread maps and faults in the next chunks ahead of need, so that a large first
// scene is not built one page fault at a time.
//
// Every thread has its own free lists, so the common path takes no lock. A block may be freed
// by another thread than the one that took it; it then joins the freeing thread's lists. When a
// thread ends, its free blocks go to the next thread that runs short.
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

    // A scene of about `bytes` of blocks is about to be built. Since chunks are kept, the pool
    // has room for as much as it already holds; for the rest the helper starts mapping and
    // faulting in chunks now (up to 1 GiB), while the caller does other work.
    static void prepareFor(std::size_t bytes);
    // The scene is built (or will not be): chunks still prepared beyond the usual lead go back
    // to the system.
    static void releasePrepared();

    struct Stats
    {
        std::size_t bytesHeld; // chunk memory handed to all threads (not the chunks prepared ahead)
        std::ptrdiff_t blocksInUse; // blocks the calling thread took minus those it gave back
        std::size_t bytesReady; // chunk memory the helper holds ready
    };
    static Stats stats();
    // False when every request goes straight to ::operator new (AddressSanitizer builds).
    static bool pooling();
};

// Standard allocator over the pool, for the short lists that every scene object keeps: their
// buffers then come and go with the objects at the cost of a free-list push and pop.
template<class T> struct PoolAllocator
{
    using value_type = T;

    PoolAllocator() noexcept = default;
    template<class U> PoolAllocator(const PoolAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(SmallObjectPool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { SmallObjectPool::deallocate(p, n * sizeof(T)); }

    template<class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};
