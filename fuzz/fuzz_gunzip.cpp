// The gzip decompression of ".gz" files against zlib's: any bytes give the same output, or
// fail alike. zlib reads the members one after the other here, under the same rules of what
// may follow the last one (zero bytes of padding, nothing else). Then the same bytes under
// a small limit of the output: what fits is the same, what does not is too large. Then as the
// source of a streamed read, in small pieces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "fuzz/FuzzCheck.h"
#include "io/ByteBuffer.h"
#include "io/Gunzip.h"

namespace {

// Far above what any input of a few kilobytes decompresses to (DEFLATE's best ratio is
// about 1032 to 1): no output reaches it.
constexpr size_t kLimit = size_t(1) << 26;
// Small enough that inputs reach it. Damaged data may be reported as too large under it
// rather than as damaged: a block that does not fit is not decoded far enough to see the
// damage.
constexpr size_t kSmallLimit = size_t(1) << 12;
constexpr unsigned char kFlagHeaderCrc = 0x02;
constexpr unsigned char kFlagExtra = 0x04;
constexpr unsigned char kFlagName = 0x08;
constexpr unsigned char kFlagComment = 0x10;

struct Expected
{
    TableReadError error = TableReadError::None;
    std::vector<unsigned char> bytes;
};

// The end of the gzip header at p, or null when it is cut short.
const unsigned char* headerEnd(const unsigned char* p, const unsigned char* end)
{
    if (end - p < 10)
        return nullptr;
    const unsigned char flags = p[3];
    p += 10;
    if (flags & kFlagExtra) {
        if (end - p < 2)
            return nullptr;
        const size_t length = size_t(p[0]) | size_t(p[1]) << 8;
        if (size_t(end - p - 2) < length)
            return nullptr;
        p += 2 + length;
    }
    for (unsigned char flag : { kFlagName, kFlagComment }) {
        if (flags & flag) {
            p = static_cast<const unsigned char*>(std::memchr(p, 0, size_t(end - p)));
            if (!p)
                return nullptr;
            ++p;
        }
    }
    return p;
}

// zlib checks the optional CRC of a member's header, which the decompressor under test
// skips, as gzip's own tool does; the copy gets the right one, so that zlib skips it too.
void mendHeaderCrc(std::vector<unsigned char>& bytes, size_t member)
{
    const unsigned char* begin = bytes.data() + member;
    const unsigned char* end = bytes.data() + bytes.size();
    if (end - begin < 10 || !(begin[3] & kFlagHeaderCrc))
        return;
    const unsigned char* crcAt = headerEnd(begin, end);
    if (!crcAt || end - crcAt < 2)
        return;
    const uLong crc = crc32(crc32(0, nullptr, 0), begin, uInt(crcAt - begin));
    bytes[size_t(crcAt - bytes.data())] = static_cast<unsigned char>(crc & 0xff);
    bytes[size_t(crcAt - bytes.data()) + 1] = static_cast<unsigned char>((crc >> 8) & 0xff);
}

Expected byZlib(const uint8_t* data, size_t size)
{
    Expected expected;
    std::vector<unsigned char> in(data, data + size);
    size_t at = 0;
    while (at < in.size()) {
        if (std::all_of(in.begin() + ptrdiff_t(at), in.end(), [](unsigned char b) { return b == 0; }))
            break;
        if (in.size() - at < 2 || in[at] != 0x1f || in[at + 1] != 0x8b)
            return { TableReadError::BadCompression, {} };
        mendHeaderCrc(in, at);
        z_stream stream {};
        if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
            std::abort();
        stream.next_in = in.data() + at;
        stream.avail_in = uInt(in.size() - at);
        unsigned char chunk[4096];
        // Z_BUF_ERROR ends it too: no progress, the input is cut short.
        int status = Z_OK;
        while (status == Z_OK) {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            status = inflate(&stream, Z_NO_FLUSH);
            const size_t got = sizeof chunk - stream.avail_out;
            expected.bytes.insert(expected.bytes.end(), chunk, chunk + got);
            if (expected.bytes.size() > kLimit) {
                inflateEnd(&stream);
                return { TableReadError::TooLarge, {} };
            }
        }
        at = in.size() - stream.avail_in;
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            return { TableReadError::BadCompression, {} };
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    ByteBuffer out;
    const TableReadError error = gunzip(begin, begin + size, out, kLimit);
    const Expected expected = byZlib(data, size);
    FUZZ_CHECK(error == expected.error);
    FUZZ_CHECK(out.size() == expected.bytes.size());
    FUZZ_CHECK(out.size() == 0 || std::memcmp(out.begin(), expected.bytes.data(), out.size()) == 0);

    ByteBuffer small;
    const TableReadError smallError = gunzip(begin, begin + size, small, kSmallLimit);
    if (expected.error == TableReadError::BadCompression) {
        FUZZ_CHECK(smallError == TableReadError::BadCompression || smallError == TableReadError::TooLarge);
    } else if (expected.bytes.size() > kSmallLimit) {
        FUZZ_CHECK(smallError == TableReadError::TooLarge);
    } else {
        FUZZ_CHECK(smallError == TableReadError::None);
        FUZZ_CHECK(small.size() == out.size());
        FUZZ_CHECK(small.size() == 0 || std::memcmp(small.begin(), out.begin(), out.size()) == 0);
    }
    if (smallError != TableReadError::None)
        FUZZ_CHECK(small.size() == 0);

    // As the source of a streamed read, in pieces cut by the input's own length: the same
    // bytes up to where it fails, and the same failure.
    GunzipSource source(begin, begin + size);
    std::vector<char> streamed;
    std::vector<char> piece(1 + size % 61);
    ptrdiff_t got = 0;
    while ((got = source.read(piece.data(), piece.size())) > 0)
        streamed.insert(streamed.end(), piece.data(), piece.data() + got);
    if (got < 0) {
        FUZZ_CHECK(source.failure() == expected.error);
    } else {
        FUZZ_CHECK(expected.error == TableReadError::None);
        FUZZ_CHECK(streamed.size() == out.size());
        FUZZ_CHECK(out.size() == 0 || std::memcmp(streamed.data(), out.begin(), out.size()) == 0);
    }
    return 0;
}
