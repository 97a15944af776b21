#include "io/Gunzip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
// next_in points to const bytes.
#define ZLIB_CONST
#include <zlib.h>

#include "io/ReadProgress.h"

namespace {

// The member's header (RFC 1952): magic, method, flags, time, extra flags, system.
constexpr unsigned char kMagic0 = 0x1f;
constexpr unsigned char kMagic1 = 0x8b;
constexpr unsigned char kMethodDeflate = 8;
constexpr size_t kHeaderSize = 10;
constexpr unsigned char kFlagHeaderCrc = 0x02;
constexpr unsigned char kFlagExtra = 0x04;
constexpr unsigned char kFlagName = 0x08;
constexpr unsigned char kFlagComment = 0x10;
constexpr unsigned char kFlagsReserved = 0xe0;
// The trailer: CRC-32 of the member's output, then its length modulo 2^32.
constexpr size_t kTrailerSize = 8;

// Bytes taken and given by one step of the decompressor: a cancel waits for one step at most.
constexpr size_t kStep = ReadProgress::reportInterval;
// The output grows by half, and by at least this; it starts at twice the input, which a
// table compressed by gzip usually exceeds only a few times.
constexpr size_t kGrowthStep = size_t(1) << 20;
constexpr size_t kFirstRatio = 2;

uint32_t littleEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the member's compressed data begins after its header at p, or null when the header
// is damaged or cut short. The header's own check sum, where it has one, is skipped, as
// gzip's tool has long done.
const unsigned char* memberData(const unsigned char* p, const unsigned char* end)
{
    if (size_t(end - p) < kHeaderSize || p[0] != kMagic0 || p[1] != kMagic1 || p[2] != kMethodDeflate
        || (p[3] & kFlagsReserved))
        return nullptr;
    const unsigned char flags = p[3];
    p += kHeaderSize;
    if (flags & kFlagExtra) {
        if (end - p < 2)
            return nullptr;
        const size_t length = size_t(p[0]) | size_t(p[1]) << 8;
        if (size_t(end - p) - 2 < length)
            return nullptr;
        p += 2 + length;
    }
    for (const unsigned char flag : { kFlagName, kFlagComment }) {
        if (flags & flag) {
            p = static_cast<const unsigned char*>(std::memchr(p, 0, size_t(end - p)));
            if (!p)
                return nullptr;
            ++p;
        }
    }
    if (flags & kFlagHeaderCrc) {
        if (end - p < 2)
            return nullptr;
        p += 2;
    }
    return p;
}

// zlib's decompressor of raw DEFLATE data, for one member after another.
class Inflater
{
public:
    Inflater() { m_ok = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return m_ok; }
    z_stream& stream() { return m_stream; }
    bool restart() { return inflateReset(&m_stream) == Z_OK; }

private:
    z_stream m_stream {};
    bool m_ok = false;
};

} // namespace

namespace {

// Room for more output, or none at the limit; false when memory runs out.
bool grow(ByteBuffer& out, size_t limit)
{
    const size_t capacity = out.capacity();
    if (capacity >= limit)
        return true;
    return out.reserve(std::min(limit, capacity + std::max(capacity / 2, kGrowthStep)));
}

TableReadError decompressInto(
    const char* begin, const char* end, ByteBuffer& out, size_t limit, ReadProgress* progress)
{
    out.setSize(0);
    if (progress && !progress->start(ReadProgress::Stage::Decompression, size_t(end - begin)))
        return TableReadError::Cancelled;
    if (begin == end)
        return TableReadError::None;
    GunzipSource source(begin, end);
    if (!out.reserve(std::min(limit, std::max(size_t(end - begin) * kFirstRatio, kGrowthStep))))
        return TableReadError::TooLarge;
    size_t produced = 0;
    while (true) {
        if (produced == out.capacity() && !grow(out, limit))
            return TableReadError::TooLarge;
        const size_t room = std::min(out.capacity() - produced, kStep);
        if (room == 0) {
            // At the limit only the end of the stream may still come.
            char beyond = 0;
            const ptrdiff_t got = source.read(&beyond, 1);
            if (got < 0)
                return source.failure();
            if (got > 0)
                return TableReadError::TooLarge;
            break;
        }
        const ptrdiff_t got = source.read(out.data() + produced, room);
        if (got < 0)
            return source.failure();
        if (got == 0)
            break;
        produced += size_t(got);
        if (progress && !progress->report(source.progressAt(produced)))
            return TableReadError::Cancelled;
    }
    if (progress && !progress->report(source.progressAt(produced)))
        return TableReadError::Cancelled;
    out.setSize(produced);
    out.shrinkToFit();
    return TableReadError::None;
}

} // namespace

TableReadError gunzip(
    const char* begin, const char* end, ByteBuffer& out, size_t limit, ReadProgress* progress) noexcept
{
    const TableReadError error = decompressInto(begin, end, out, limit, progress);
    if (error != TableReadError::None)
        out.clear();
    return error;
}

// The member being inflated.
class GunzipSource::State
{
public:
    Inflater inflater;
    bool inMember = false;
    uLong crc = 0;
    size_t memberOut = 0;
};

GunzipSource::GunzipSource(const char* begin, const char* end) noexcept
    : m_begin(reinterpret_cast<const unsigned char*>(begin))
    , m_end(reinterpret_cast<const unsigned char*>(end))
    , m_in(m_begin)
{
    try {
        m_state = std::make_unique<State>();
    } catch (...) { }
    if (!m_state || !m_state->inflater.ok())
        m_error = TableReadError::TooLarge;
}

GunzipSource::~GunzipSource() = default;

bool GunzipSource::restart() noexcept
{
    if (m_error != TableReadError::None)
        return false;
    m_in = m_begin;
    m_state->inMember = false;
    return true;
}

size_t GunzipSource::progressAt(size_t) const noexcept
{
    if (!m_state || !m_state->inMember)
        return size_t(m_in - m_begin);
    return size_t(m_state->inflater.stream().next_in - m_begin);
}

size_t GunzipSource::statedSize(const char* begin, const char* end, size_t most) noexcept
{
    if (end - begin < ptrdiff_t(kHeaderSize + kTrailerSize))
        return 0;
    // Padding of zero bytes may follow the last member.
    const char* last = end;
    while (last > begin && last[-1] == 0)
        --last;
    if (last - begin < ptrdiff_t(kHeaderSize + kTrailerSize))
        return 0;
    return std::min(most, size_t(littleEndian32(reinterpret_cast<const unsigned char*>(last) - 4)));
}

ptrdiff_t GunzipSource::read(char* into, size_t size) noexcept
{
    if (m_error != TableReadError::None)
        return -1;
    State& state = *m_state;
    z_stream& stream = state.inflater.stream();
    size_t given = 0;
    while (given < size) {
        if (!state.inMember) {
            if (std::all_of(m_in, m_end, [](unsigned char b) { return b == 0; }))
                break; // the end, or padding after the last member
            const unsigned char* data = memberData(m_in, m_end);
            if (!data || !state.inflater.restart()) {
                m_error = TableReadError::BadCompression;
                return -1;
            }
            stream.next_in = data;
            state.inMember = true;
            state.crc = crc32(0, nullptr, 0);
            state.memberOut = 0;
        }
        const size_t room = std::min(size - given, kStep);
        auto* next = reinterpret_cast<unsigned char*>(into + given);
        stream.next_out = next;
        stream.avail_out = uInt(room);
        stream.avail_in = uInt(std::min(size_t(m_end - stream.next_in), kStep));
        const int status = inflate(&stream, Z_NO_FLUSH);
        const size_t got = room - stream.avail_out;
        state.crc = crc32_z(state.crc, next, got);
        state.memberOut += got;
        given += got;
        if (status == Z_STREAM_END) {
            const unsigned char* trailer = stream.next_in;
            if (size_t(m_end - trailer) < kTrailerSize || littleEndian32(trailer) != uint32_t(state.crc)
                || littleEndian32(trailer + 4) != uint32_t(state.memberOut)) {
                m_error = TableReadError::BadCompression;
                return -1;
            }
            m_in = trailer + kTrailerSize;
            state.inMember = false;
            continue;
        }
        if (status == Z_MEM_ERROR) {
            m_error = TableReadError::TooLarge;
            return -1;
        }
        if (status != Z_OK) {
            m_error = TableReadError::BadCompression; // damaged, or cut short
            return -1;
        }
    }
    return ptrdiff_t(given);
}
