#include "io/Gunzip.h"

#include <algorithm>
#include <libdeflate.h>

#include "io/ReadProgress.h"

namespace {

// DEFLATE cannot compress better than about 1032 to 1, so a member's stated size above
// that ratio is damaged, and is not trusted for the first allocation.
constexpr size_t kMostRatio = 1032;
constexpr unsigned char kMagic0 = 0x1f;
constexpr unsigned char kMagic1 = 0x8b;
// A member that does not fit is decompressed again into a buffer grown by half, and by at
// least this.
constexpr size_t kGrowthStep = size_t(1) << 20;

// The size of the output to allocate first: the uncompressed size that the last member's
// trailer states (modulo 2^32), which for a single member below 4 GiB is the exact size.
size_t firstCapacity(const unsigned char* begin, const unsigned char* end, size_t limit)
{
    const size_t inSize = size_t(end - begin);
    size_t guess = inSize * 4;
    if (inSize >= 18) { // header 10, trailer 8
        const unsigned char* t = end - 4;
        const size_t stated = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
        if (stated / kMostRatio <= inSize)
            guess = stated;
    }
    return std::min(limit, guess);
}

class Decompressor
{
public:
    Decompressor()
        : m_d(libdeflate_alloc_decompressor())
    { }
    ~Decompressor() { libdeflate_free_decompressor(m_d); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    libdeflate_decompressor* get() const { return m_d; }

private:
    libdeflate_decompressor* m_d;
};

TableReadError decompressAll(
    const unsigned char* in, const unsigned char* inEnd, ByteBuffer& out, size_t limit, ReadProgress* progress)
{
    out.setSize(0);
    const unsigned char* const start = in;
    if (progress && !progress->start(ReadProgress::Stage::Decompression, size_t(inEnd - in)))
        return TableReadError::Cancelled;
    if (in == inEnd)
        return TableReadError::None;
    // One byte at least, so that the output pointer is never null.
    if (!out.reserve(std::max<size_t>(firstCapacity(in, inEnd, limit), 1)))
        return TableReadError::TooLarge;
    Decompressor decompressor;
    if (!decompressor.get())
        return TableReadError::TooLarge;

    size_t produced = 0;
    while (in < inEnd) {
        if (std::all_of(in, inEnd, [](unsigned char b) { return b == 0; }))
            break; // padding after the last member
        if (inEnd - in < 2 || in[0] != kMagic0 || in[1] != kMagic1)
            return TableReadError::BadCompression;
        while (true) {
            size_t used = 0;
            size_t got = 0;
            const libdeflate_result result = libdeflate_gzip_decompress_ex(decompressor.get(), in,
                size_t(inEnd - in), out.data() + produced, out.capacity() - produced, &used, &got);
            if (result == LIBDEFLATE_SUCCESS) {
                produced += got;
                in += used;
                break;
            }
            if (progress && progress->cancelled())
                return TableReadError::Cancelled; // rather than decompress the member again
            if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
                return TableReadError::BadCompression; // corrupt, or cut short
            if (out.capacity() >= limit)
                return TableReadError::TooLarge;
            const size_t grown = std::min(limit, out.capacity() + std::max(out.capacity() / 2, kGrowthStep));
            if (!out.reserve(grown))
                return TableReadError::TooLarge;
        }
        if (progress && !progress->report(size_t(in - start)))
            return TableReadError::Cancelled;
    }
    out.setSize(produced);
    return TableReadError::None;
}

} // namespace

TableReadError gunzip(
    const char* begin, const char* end, ByteBuffer& out, size_t limit, ReadProgress* progress) noexcept
{
    const auto* in = reinterpret_cast<const unsigned char*>(begin);
    const auto* inEnd = reinterpret_cast<const unsigned char*>(end);
    const TableReadError error = decompressAll(in, inEnd, out, limit, progress);
    if (error != TableReadError::None)
        out.clear();
    return error;
}
