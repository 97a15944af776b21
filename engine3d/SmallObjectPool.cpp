#include "SmallObjectPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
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

struct FreeBlock
{
    FreeBlock* next; // the next free block of the same size class
    FreeBlock* nextList; // among the lists of ended threads: the next list of the same class
};
static_assert(sizeof(FreeBlock) <= granularity);

// Size class of a request of 1 to largestBlock bytes; blocks of class c have (c + 1) granules.
inline size_t sizeClass(size_t size)
{
    return (size - 1) / granularity;
}

// Zero-initialised and trivially destructible, so that access needs no initialisation guard and
// the lists stay usable while static objects are destroyed at exit.
struct ThreadLists
{
    FreeBlock* free[classCount];
    char* fresh; // the untouched rest of this thread's newest chunk
    char* freshEnd;
    std::ptrdiff_t blocksInUse;
    bool watchingThreadEnd;
};
constinit thread_local ThreadLists lists {};

// Free lists left by threads that ended, one stack of lists per size class. Touched only when a
// thread runs out of its chunk or ends, so a spin lock suffices.
struct EndedThreads
{
    std::atomic_flag busy;
    FreeBlock* lists[classCount];
};
constinit EndedThreads ended {};
constinit std::atomic<size_t> bytesHeld { 0 };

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

inline void push(ThreadLists& t, size_t c, void* p)
{
    auto* b = static_cast<FreeBlock*>(p);
    b->next = t.free[c];
    t.free[c] = b;
}

// Cuts the rest of the current chunk into free blocks; the rest is always whole granules.
void retireFresh(ThreadLists& t)
{
    while (t.fresh != t.freshEnd) {
        const size_t bytes = std::min(size_t(t.freshEnd - t.fresh), largestBlock);
        push(t, sizeClass(bytes), t.fresh);
        t.fresh += bytes;
    }
    t.fresh = t.freshEnd = nullptr;
}

void handOverToOtherThreads()
{
    ThreadLists& t = lists;
    retireFresh(t);
    SpinGuard guard(ended.busy);
    for (size_t c = 0; c < classCount; ++c) {
        if (FreeBlock* head = t.free[c]) {
            head->nextList = ended.lists[c];
            ended.lists[c] = head;
            t.free[c] = nullptr;
        }
    }
}

struct ThreadEndWatcher
{
    ~ThreadEndWatcher() { handOverToOtherThreads(); }
};

// Once per thread, when it first holds pool memory. Blocks freed by a thread after its end has
// been handled (by destructors running later at its exit) stay unused.
void watchThreadEnd(ThreadLists& t)
{
    t.watchingThreadEnd = true;
    static thread_local ThreadEndWatcher watcher;
    (void)watcher;
}

char* mapChunk()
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
    auto* chunk = reinterpret_cast<char*>(aligned);
    madvise(chunk, chunkBytes, MADV_HUGEPAGE); // only a hint; 4 KiB pages work as well
    return chunk;
#else
    return static_cast<char*>(::operator new(chunkBytes));
#endif
}

void unmapChunk(char* chunk)
{
#if defined(__linux__)
    munmap(chunk, chunkBytes);
#else
    ::operator delete(chunk);
#endif
}

// Chunks mapped and faulted in ahead by a helper thread, so that building a large first scene
// does not wait for the system to provide each page: while one core fills a chunk, the other
// prepares the next. The state is never destroyed, as the helper may still wait for work while
// the program exits; the helper owns no resource that needs releasing.
class ChunkSupply
{
public:
    static ChunkSupply& instance()
    {
        static ChunkSupply* const supply = new ChunkSupply;
        return *supply;
    }

    // A chunk the helper prepared if one is ready, else one mapped here (and faulted in by its
    // first use); either way the helper is asked to prepare more.
    char* take()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            startHelper();
            if (extra > 0)
                --extra;
            if (readyCount > 0) {
                char* chunk = ready[--readyCount];
                wake.notify_one();
                return chunk;
            }
            wake.notify_one();
        }
        return mapChunk();
    }

    // Lets the helper keep up to `chunks` more chunks ready than usual, until that many more
    // have been taken.
    void prepareExtra(int chunks)
    {
        std::lock_guard<std::mutex> lock(mutex);
        extra = std::clamp(chunks, 0, maxExtra);
        startHelper();
        wake.notify_one();
    }

    // Stops preparing beyond the usual lead and gives the chunks beyond it back to the system.
    void releaseExtra()
    {
        char* surplus[maxExtra] = {};
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            extra = 0;
            while (readyCount > aheadCount)
                surplus[count++] = ready[--readyCount];
        }
        for (int i = 0; i < count; ++i)
            unmapChunk(surplus[i]);
    }

    size_t readyBytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return size_t(readyCount) * chunkBytes;
    }

private:
    static constexpr int aheadCount = 2;
    static constexpr int maxExtra = 512; // 1 GiB

    void startHelper()
    {
        if (helperStarted)
            return;
        helperStarted = true;
        try {
            std::thread([this] { prepareChunks(); }).detach();
        } catch (const std::system_error&) {
            // No helper: every chunk is mapped by the thread that needs it.
        }
    }

    [[noreturn]] void prepareChunks()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return readyCount < aheadCount + extra; });
            }
            char* chunk = nullptr;
            try {
                chunk = mapChunk();
            } catch (const std::bad_alloc&) {
                std::unique_lock<std::mutex> lock(mutex);
                extra = 0; // no memory to prepare ahead
                wake.wait(lock); // out of memory: try again when the next chunk is taken
                continue;
            }
            // One write per small page faults the chunk in (a huge page at the first write).
            for (size_t offset = 0; offset < chunkBytes; offset += 4096)
                static_cast<volatile char*>(chunk)[offset] = 0;
            std::lock_guard<std::mutex> lock(mutex);
            ready[readyCount++] = chunk;
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    char* ready[aheadCount + maxExtra] = {};
    int readyCount = 0;
    int extra = 0; // chunks to keep ready beyond aheadCount
    bool helperStarted = false;
};

// The slow path of allocate: the thread's list for class c is empty and its chunk too short.
// Adopts a list left by an ended thread if there is one (returning its first block), else
// starts a new chunk (returning null).
[[gnu::noinline]] void* refill(ThreadLists& t, size_t c)
{
    if (!t.watchingThreadEnd)
        watchThreadEnd(t);
    FreeBlock* adopted = nullptr;
    {
        SpinGuard guard(ended.busy);
        adopted = ended.lists[c];
        if (adopted)
            ended.lists[c] = adopted->nextList;
    }
    if (adopted) {
        t.free[c] = adopted->next;
        return adopted;
    }
    char* chunk = ChunkSupply::instance().take();
    bytesHeld.fetch_add(chunkBytes, std::memory_order_relaxed);
    retireFresh(t);
    t.fresh = chunk;
    t.freshEnd = chunk + chunkBytes;
    return nullptr;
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
    void* p = t.free[c];
    if (p) {
        t.free[c] = t.free[c]->next;
    } else {
        const size_t bytes = (c + 1) * granularity;
        if (size_t(t.freshEnd - t.fresh) < bytes) [[unlikely]]
            p = refill(t, c);
        if (!p) {
            p = t.fresh;
            t.fresh += bytes;
        }
    }
    ++t.blocksInUse;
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
    if (!t.watchingThreadEnd) [[unlikely]] // a thread that frees blocks it never took
        watchThreadEnd(t);
    push(t, sizeClass(size), p);
    --t.blocksInUse;
#endif
}

void SmallObjectPool::prepareFor(std::size_t bytes)
{
#if defined(KESTROV_POOL_BYPASS)
    (void)bytes;
#else
    const size_t held = bytesHeld.load(std::memory_order_relaxed);
    if (bytes <= held)
        return;
    const size_t missing = bytes - held;
    const size_t chunks = std::min<size_t>(missing / chunkBytes + 1, size_t(1) << 20);
    ChunkSupply::instance().prepareExtra(int(chunks));
#endif
}

void SmallObjectPool::releasePrepared()
{
#if !defined(KESTROV_POOL_BYPASS)
    ChunkSupply::instance().releaseExtra();
#endif
}

SmallObjectPool::Stats SmallObjectPool::stats()
{
#if defined(KESTROV_POOL_BYPASS)
    return { 0, 0, 0 };
#else
    return { bytesHeld.load(std::memory_order_relaxed), lists.blocksInUse,
        ChunkSupply::instance().readyBytes() };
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
