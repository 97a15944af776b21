#include "app/Gunzip.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <zlib.h>

namespace {

// zlib counts its input and output in unsigned ints; larger ranges go in by parts.
constexpr size_t kMostPerCall = size_t(1) << 30;
// DEFLATE cannot compress better than about 1032 to 1, so a member's stated size above
// that ratio is damaged, and is not trusted for the first allocation.
constexpr size_t kMostRatio = 1032;
constexpr unsigned char kMagic0 = 0x1f;
constexpr unsigned char kMagic1 = 0x8b;
// The output grows by half of itself, and by at least this.
constexpr size_t kGrowthStep = size_t(1) << 20;
// gzip's header says "gzip format" to inflate with this window size (15 bits + 16).
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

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
    return std::max<size_t>(std::min(limit, guess + 1), 1); // + 1: the end shows without growing
}

class Inflater
{
public:
    Inflater() { m_ok = inflateInit2(&m_stream, kGzipWindowBits) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream {};
    bool m_ok = false;
};

TableReadError inflateAll(const unsigned char* in, const unsigned char* inEnd, ByteBuffer& out, size_t limit)
{
    out.setSize(0);
    if (in == inEnd)
        return TableReadError::None;
    if (!out.reserve(firstCapacity(in, inEnd, limit)))
        return TableReadError::TooLarge;

    Inflater inflater;
    if (!inflater.ok())
        return TableReadError::TooLarge; // zlib's only reason: no memory for its state
    z_stream& zs = inflater.stream();
    size_t produced = 0;
    while (true) {
        if (zs.avail_in == 0 && in < inEnd) {
            const size_t part = std::min(size_t(inEnd - in), kMostPerCall);
            zs.next_in = const_cast<unsigned char*>(in); // zlib does not write its input
            zs.avail_in = unsigned(part);
            in += part;
        }
        // At the limit inflate still runs without room: the member's trailer needs none.
        if (produced == out.capacity() && produced < limit) {
            const size_t grown = std::min(limit, produced + std::max(produced / 2, kGrowthStep));
            if (!out.reserve(grown))
                return TableReadError::TooLarge;
        }
        const size_t room = std::min(out.capacity() - produced, kMostPerCall);
        zs.next_out = reinterpret_cast<unsigned char*>(out.data() + produced);
        zs.avail_out = unsigned(room);
        const int status = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;

        if (status == Z_STREAM_END) {
            // The member is complete; another may follow, or padding, or nothing. What is
            // left is the rest of the part fed to zlib and then the part not fed yet.
            const unsigned char* rest = zs.avail_in ? zs.next_in : in;
            if (std::all_of(rest, inEnd, [](unsigned char b) { return b == 0; }))
                break;
            if (inEnd - rest < 2 || rest[0] != kMagic0 || rest[1] != kMagic1)
                return TableReadError::BadCompression;
            if (inflateReset(&zs) != Z_OK)
                return TableReadError::BadCompression;
            zs.next_in = nullptr;
            zs.avail_in = 0;
            in = rest;
            continue;
        }
        if (status == Z_OK)
            continue;
        if (status == Z_BUF_ERROR) {
            // No progress: the output is full (it grows above), or there is input not fed
            // yet, or the input ended before the member did.
            if (zs.avail_out == 0) {
                if (produced >= limit)
                    return TableReadError::TooLarge;
                continue;
            }
            if (zs.avail_in == 0 && in < inEnd)
                continue;
            return TableReadError::BadCompression;
        }
        if (status == Z_MEM_ERROR)
            return TableReadError::TooLarge;
        return TableReadError::BadCompression; // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
    }
    out.setSize(produced);
    return TableReadError::None;
}

} // namespace

TableReadError gunzip(const char* begin, const char* end, ByteBuffer& out, size_t limit) noexcept
{
    const auto* in = reinterpret_cast<const unsigned char*>(begin);
    const auto* inEnd = reinterpret_cast<const unsigned char*>(end);
    const TableReadError error = inflateAll(in, inEnd, out, limit);
    if (error != TableReadError::None)
        out.clear();
    return error;
}
