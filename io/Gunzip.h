#pragma once

// Decompression of gzip files (name.ext.gz), which are then read as name.ext.

#include <cstddef>

#include <memory>

#include "io/ByteBuffer.h"
#include "io/TableReadResult.h"
#include "io/TextBlocks.h"

class ReadProgress;

// Decompresses the gzip data [begin, end) into out, replacing what it held. The data may
// be several gzip members one after the other (as concatenated .gz files are); zero bytes
// after the last member are padding. No input gives no output.
// Returns None; BadCompression when the stream is corrupt, cut short, fails its check sum
// or length, or is followed by bytes that are neither a member nor padding; TooLarge when
// the output would exceed limit bytes or memory runs out. After a failure out is empty.
// The output grows as it is filled, whatever sizes the members' trailers state (a damaged or
// made-up trailer may claim gigabytes), and ends no larger than the bytes it holds.
// Allocates only out's bytes and the decompressor's state; never throws.
// The data is decompressed by a GunzipSource in reads of at most ReadProgress::reportInterval
// bytes given, however far a member expands. With progress, the compressed bytes taken are
// reported to it as the Decompression stage after every read, and a cancelled decompression
// ends with Cancelled at the next one.
TableReadError gunzip(const char* begin, const char* end, ByteBuffer& out, size_t limit,
    ReadProgress* progress = nullptr) noexcept;

// The decompression of gzip data [begin, end) as a source for a streamed read: each read
// inflates as many bytes as it asks for, member after member, so that the decompressed stream
// is never held whole. It gives what gunzip() gives, and fails where gunzip() fails:
// failure() is then BadCompression, or TooLarge when zlib runs out of memory. No step takes
// or gives more than ReadProgress::reportInterval bytes. The progress counts the compressed
// bytes taken, as the Decompression stage. The bytes must outlive the source.
class GunzipSource : public ByteSource
{
public:
    GunzipSource(const char* begin, const char* end) noexcept;
    ~GunzipSource() override;
    GunzipSource(const GunzipSource&) = delete;
    GunzipSource& operator=(const GunzipSource&) = delete;

    ptrdiff_t read(char* into, size_t size) noexcept override;
    TableReadError failure() const noexcept override { return m_error; }
    bool restart() noexcept override;
    ReadProgress::Stage stage() const noexcept override { return ReadProgress::Stage::Decompression; }
    size_t progressTotal(size_t) const noexcept override { return size_t(m_end - m_begin); }
    size_t progressAt(size_t) const noexcept override;

    // The decompressed size that the last member's trailer states (modulo 4 GiB, as gzip
    // keeps it), never more than `most`: a guess for reserving room, not to be trusted.
    static size_t statedSize(const char* begin, const char* end, size_t most) noexcept;

private:
    class State;
    const unsigned char* m_begin;
    const unsigned char* m_end;
    const unsigned char* m_in; // the next member's header, when none is being inflated
    std::unique_ptr<State> m_state;
    TableReadError m_error = TableReadError::None;
};
