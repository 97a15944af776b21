#include "SmallObjectPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KESTROV_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROV_POOL_BYPASS 1
#endif
#endif

#if !defined(KESTROV_POOL_BYPASS)
namespace {

using std::size_t;

constexpr size_t granularity = SmallObjectPool::granularity;
constexpr size_t largestBlock = SmallObjectPool::largestBlock;
constexpr size_t chunkBytes = SmallObjectPool::chunkBytes;
constexpr size_t classCount = largestBlock / granularity;

static_assert(largestBlock % granularity == 0 && chunkBytes % largestBlock == 0);

// The start of every chunk. Chunks are aligned to their size, so a block finds its chunk by
// rounding its address down.
struct Chunk
{
    std::uint64_t owner; // id of the thread that cuts blocks from this chunk
    Chunk* next; // the owner's next chunk, in the order taken
};
constexpr size_t chunkHeaderBytes = granularity;
static_assert(sizeof(Chunk) <= chunkHeaderBytes);

inline Chunk* chunkOf(const void* p)
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(chunkBytes - 1));
}

struct FreeBlock
{
    FreeBlock* next; // the block freed after this one, of the same size class
};
static_assert(sizeof(FreeBlock) <= granularity);

// Free blocks of one size class, handed out in the order in which they were freed. A scene
// deleted object by object and built again then gets its blocks back in the same order, so the
// engine walks memory forwards. (Handed out last-freed first, every second rebuild would lie
// backwards, which makes each frame's calculation up to 2.5 times slower.) `last` is
// meaningful only while `first` is not null.
struct FreeList
{
    FreeBlock* first;
    FreeBlock* last;

    void append(void* p)
    {
        auto* b = static_cast<FreeBlock*>(p);
        b->next = nullptr;
        if (first)
            last->next = b;
        else
            first = b;
        last = b;
    }
    // Appends all of `other`, leaving it empty.
    void splice(FreeList& other)
    {
        if (!other.first)
            return;
        if (first)
            last->next = other.first;
        else
            first = other.first;
        last = other.last;
        other.first = nullptr;
    }
};

// Size class of a request of 1 to largestBlock bytes; blocks of class c have (c + 1) granules.
inline size_t sizeClass(size_t size)
{
    return (size - 1) / granularity;
}

// Zero-initialised and trivially destructible, so that access needs no initialisation guard and
// the lists stay usable while static objects are destroyed at exit.
struct ThreadLists
{
    FreeList free[classCount];
    char* fresh; // the part of `current` not cut into blocks yet
    char* freshEnd;
    Chunk* first; // this thread's chunks, in the order taken
    Chunk* current;
    Chunk* last;
    std::uint64_t id; // 0 until the thread takes its first chunk
    // Blocks taken minus blocks given back. While the thread is not `shared`, zero means that
    // every block of its chunks is free.
    std::ptrdiff_t blocksInUse;
    size_t startOvers;
    // The thread freed a block of another thread's chunk, took free blocks of ended threads,
    // or has ended: its lists may hold blocks of other chunks, or another thread may hold
    // blocks of its chunks, so it must never start over.
    bool shared;
    bool watchingThreadEnd;
};
constinit thread_local ThreadLists lists {};

// What ended threads left: whole chunks that none of their blocks is cut from any more, and
// free lists. Touched only when a thread runs out of its chunks or ends, so a spin lock suffices.
struct EndedThreads
{
    std::atomic_flag busy;
    Chunk* spare;
    FreeList free[classCount];
};
constinit EndedThreads ended {};
constinit std::atomic<size_t> bytesHeld { 0 };
constinit std::atomic<std::uint64_t> lastThreadId { 0 };

class SpinGuard
{
public:
    explicit SpinGuard(std::atomic_flag& flag)
        : flag(flag)
    {
        while (flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~SpinGuard() { flag.clear(std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    std::atomic_flag& flag;
};

void cutFrom(ThreadLists& t, Chunk* chunk)
{
    t.current = chunk;
    t.fresh = reinterpret_cast<char*>(chunk) + chunkHeaderBytes;
    t.freshEnd = reinterpret_cast<char*>(chunk) + chunkBytes;
}

// Cuts the rest of the current chunk into free blocks; the rest is always whole granules.
void retireFresh(ThreadLists& t)
{
    while (t.fresh != t.freshEnd) {
        const size_t bytes = std::min(size_t(t.freshEnd - t.fresh), largestBlock);
        t.free[sizeClass(bytes)].append(t.fresh);
        t.fresh += bytes;
    }
}

void dropFreeLists(ThreadLists& t)
{
    for (FreeList& list : t.free)
        list.first = nullptr;
}

// Called with the lock of `ended` held.
void giveChunksAway(Chunk* from, Chunk* to)
{
    to->next = ended.spare;
    ended.spare = from;
}

void handOverToOtherThreads()
{
    ThreadLists& t = lists;
    SpinGuard guard(ended.busy);
    if (!t.shared && t.blocksInUse == 0) {
        // Nothing of this thread's chunks is in use: they go whole.
        if (t.first)
            giveChunksAway(t.first, t.last);
        dropFreeLists(t);
        t.first = t.current = t.last = nullptr;
        t.fresh = t.freshEnd = nullptr;
    } else {
        // Chunks after the current one have not been cut since the last start-over.
        if (t.current && t.current != t.last) {
            giveChunksAway(t.current->next, t.last);
            t.current->next = nullptr;
            t.last = t.current;
        }
        retireFresh(t);
        for (size_t c = 0; c < classCount; ++c)
            ended.free[c].splice(t.free[c]);
    }
    // Destructors that run later at this thread's exit may still free blocks; those stay unused.
    t.shared = true;
}

struct ThreadEndWatcher
{
    ~ThreadEndWatcher() { handOverToOtherThreads(); }
};

// Once per thread, when it first takes or frees a block.
void watchThreadEnd(ThreadLists& t)
{
    t.watchingThreadEnd = true;
    static thread_local ThreadEndWatcher watcher;
    (void)watcher;
}

Chunk* mapChunk()
{
#if defined(__linux__)
    // Map twice the size and keep the aligned middle, so that the chunk can be one huge page:
    // faulting in 4 KiB pages one by one is what makes a first scene slow.
    const size_t span = 2 * chunkBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + chunkBytes - 1) & ~std::uintptr_t(chunkBytes - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (aligned + chunkBytes < start + span)
        munmap(reinterpret_cast<void*>(aligned + chunkBytes), start + span - (aligned + chunkBytes));
    void* chunk = reinterpret_cast<void*>(aligned);
    madvise(chunk, chunkBytes, MADV_HUGEPAGE); // only a hint; 4 KiB pages work as well
#else
    void* chunk = ::operator new(chunkBytes, std::align_val_t(chunkBytes));
#endif
    bytesHeld.fetch_add(chunkBytes, std::memory_order_relaxed);
    return static_cast<Chunk*>(chunk);
}

// The slow path of allocate: the thread's list for class c is empty and the current chunk too
// short. Moves on to the thread's next chunk, else takes a chunk or the free blocks of class c
// that ended threads left, else maps a new chunk.
[[gnu::noinline]] void refill(ThreadLists& t, size_t c)
{
    if (!t.watchingThreadEnd)
        watchThreadEnd(t);
    retireFresh(t);
    if (t.current && t.current->next) {
        cutFrom(t, t.current->next);
        return;
    }
    Chunk* chunk = nullptr;
    {
        SpinGuard guard(ended.busy);
        chunk = ended.spare;
        if (chunk)
            ended.spare = chunk->next;
        else
            t.free[c].splice(ended.free[c]);
    }
    if (!chunk && t.free[c].first) {
        t.shared = true;
        return;
    }
    if (!chunk)
        chunk = mapChunk();
    if (t.id == 0)
        t.id = lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1;
    chunk->owner = t.id;
    chunk->next = nullptr;
    if (t.last)
        t.last->next = chunk;
    else
        t.first = chunk;
    t.last = chunk;
    cutFrom(t, chunk);
}

// Every block of this thread's chunks is free: cut the next scene from the first chunk again.
[[gnu::noinline]] void startOver(ThreadLists& t)
{
    dropFreeLists(t);
    cutFrom(t, t.first);
    ++t.startOvers;
}

} // namespace
#endif

void* SmallObjectPool::allocate(std::size_t size)
{
#if defined(KESTROV_POOL_BYPASS)
    return ::operator new(size);
#else
    if (size - 1 >= largestBlock) [[unlikely]] // also size 0, which wraps around
        return ::operator new(size);
    const size_t c = sizeClass(size);
    ThreadLists& t = lists;
    FreeList& list = t.free[c];
    const size_t bytes = (c + 1) * granularity;
    if (!list.first && size_t(t.freshEnd - t.fresh) < bytes) [[unlikely]]
        refill(t, c);
    ++t.blocksInUse;
    if (FreeBlock* b = list.first) {
        list.first = b->next;
        return b;
    }
    void* p = t.fresh;
    t.fresh += bytes;
    return p;
#endif
}

void SmallObjectPool::deallocate(void* p, std::size_t size) noexcept
{
#if defined(KESTROV_POOL_BYPASS)
    ::operator delete(p, size); // AddressSanitizer checks the size against the allocation
#else
    if (!p)
        return;
    if (size - 1 >= largestBlock) [[unlikely]] {
        ::operator delete(p, size);
        return;
    }
    ThreadLists& t = lists;
    if (!t.watchingThreadEnd) [[unlikely]]
        watchThreadEnd(t);
    if (!t.shared && chunkOf(p)->owner != t.id) [[unlikely]]
        t.shared = true;
    t.free[sizeClass(size)].append(p);
    if (--t.blocksInUse == 0 && !t.shared) [[unlikely]]
        startOver(t);
#endif
}

std::size_t SmallObjectPool::freeBlocks(std::size_t size)
{
#if defined(KESTROV_POOL_BYPASS)
    (void)size;
    return 0;
#else
    if (size - 1 >= largestBlock)
        return 0;
    const FreeList& list = lists.free[sizeClass(size)];
    std::size_t n = 0;
    for (const FreeBlock* b = list.first; b; b = b->next)
        ++n;
    return n;
#endif
}

SmallObjectPool::Stats SmallObjectPool::stats()
{
#if defined(KESTROV_POOL_BYPASS)
    return { 0, 0, 0 };
#else
    return { bytesHeld.load(std::memory_order_relaxed), lists.blocksInUse, lists.startOvers };
#endif
}

bool SmallObjectPool::pooling()
{
#if defined(KESTROV_POOL_BYPASS)
    return false;
#else
    return true;
#endif
}
