#pragma once

// The bytes of a text file for a reader that walks them line by line, handed out in chunks
// that end at a line end: from a source that is read a block at a time, so that a large file
// never lies in memory as a whole, or from bytes already in memory (a decompressed file).
// A reader parses the chunk it holds and asks for more where it ends; only the bytes from
// the place it names onwards are kept across a read, so a record that a chunk cuts (a quoted
// field with line breaks in it) is read again from its start.

#include <cstddef>

#include "io/ByteBuffer.h"
#include "io/ReadProgress.h"
#include "io/TableReadResult.h"

// Where a streamed read takes its bytes from.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads at most size bytes into `into`: the count read, 0 at the end, -1 when the bytes
    // cannot be had (failure() says why).
    virtual ptrdiff_t read(char* into, size_t size) noexcept = 0;
    virtual TableReadError failure() const noexcept { return TableReadError::ReadFailed; }
    // Starts again from the first byte, for a second read of the same bytes: false when the
    // source cannot.
    virtual bool restart() noexcept { return false; }

    // What the progress counts: the bytes given, of the size the read was given; a source that
    // makes its bytes from others (a decompression) counts those instead.
    virtual ReadProgress::Stage stage() const noexcept { return ReadProgress::Stage::Table; }
    virtual size_t progressTotal(size_t size) const noexcept { return size; }
    virtual size_t progressAt(size_t given) const noexcept { return given; }
};

// Bytes already in memory handed out as a source, at most `piece` bytes per read, so that
// the readers' tests can cut a file anywhere.
class MemorySource : public ByteSource
{
public:
    MemorySource(const char* begin, const char* end, size_t piece) noexcept
        : m_begin(begin)
        , m_pos(begin)
        , m_end(end)
        , m_piece(piece ? piece : 1)
    { }
    ptrdiff_t read(char* into, size_t size) noexcept override;
    bool restart() noexcept override
    {
        m_pos = m_begin;
        return true;
    }

private:
    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    size_t m_piece;
};

class TextBlocks
{
public:
    // Bytes in memory, handed out in chunks of about step bytes.
    TextBlocks(const char* begin, const char* end, size_t step, ReadProgress* progress) noexcept;
    // A source of about total bytes (for estimates, and for the progress as the source counts
    // it), read in blocks of blockSize bytes; a chunk is at most a block, unless a line is
    // longer.
    TextBlocks(ByteSource& source, size_t total, size_t blockSize, ReadProgress* progress) noexcept;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // Begins the read: the progress's stage starts (Table, or the source's), more than `prefix` bytes are
    // held (or the whole file, when it is not longer), and the first chunk is ready. False on an error().
    bool start(size_t prefix) noexcept;

    // The held bytes: [data(), held()), the first chunk starting at data() after start().
    const char* data() const noexcept { return m_data; }
    const char* held() const noexcept { return m_held; }
    // The end of the chunk: just after a line end, or the end of the file.
    const char* end() const noexcept { return m_chunkEnd; }
    // Whether every byte of the file is held.
    bool through() const noexcept { return m_through; }
    // Whether the chunk ends at the end of the file.
    bool last() const noexcept { return m_through && m_chunkEnd == m_held; }

    // The next chunk, where the reader stands at keep (in the chunk held; nothing before it is
    // needed any more): returns where keep's byte now lies, and end() lies further than
    // before. Reports keep's place to the progress. nullptr on an error() or at last().
    const char* more(const char* keep) noexcept;

    // The place of p (in the bytes held) in the file.
    size_t offsetOf(const char* p) const noexcept { return m_base + size_t(p - m_data); }
    size_t total() const noexcept { return m_total; }
    // None, or why the bytes stopped: the source's failure(), TooLarge (a line beyond memory),
    // Cancelled.
    TableReadError error() const noexcept { return m_error; }

private:
    const char* cut(const char* from, const char* searchFrom) const noexcept;
    bool nextChunk(const char*& keep) noexcept;
    bool readMore(const char*& keep) noexcept;

    ByteSource* m_source = nullptr;
    ReadProgress* m_progress;
    ByteBuffer m_buffer; // a source's bytes
    const char* m_data = nullptr;
    const char* m_held = nullptr;
    const char* m_chunkEnd = nullptr;
    size_t m_base = 0; // the file's bytes before data()
    size_t m_total = 0;
    size_t m_step;
    bool m_through = false;
    TableReadError m_error = TableReadError::None;
};
