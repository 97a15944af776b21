#include "io/TextBlocks.h"

#include <algorithm>
#include <cstring>

#include "io/FileBytes.h"

ptrdiff_t MemorySource::read(char* into, size_t size) noexcept
{
    const size_t count = std::min({ size, m_piece, size_t(m_end - m_pos) });
    if (count == 0) // an empty source may hold no bytes at all (a null pointer)
        return 0;
    std::memcpy(into, m_pos, count);
    m_pos += count;
    return ptrdiff_t(count);
}

TextBlocks::TextBlocks(const char* begin, const char* end, size_t step, ReadProgress* progress) noexcept
    : m_progress(progress)
    , m_data(begin)
    , m_held(end)
    , m_chunkEnd(begin)
    , m_total(size_t(end - begin))
    , m_step(std::max<size_t>(step, 1))
    , m_through(true)
{ }

TextBlocks::TextBlocks(ByteSource& source, size_t total, size_t blockSize, ReadProgress* progress) noexcept
    : m_source(&source)
    , m_progress(progress)
    , m_total(total)
    , m_step(std::max<size_t>(blockSize, 1))
{ }

bool TextBlocks::start(size_t prefix) noexcept
{
    const bool started = !m_progress
        || (m_source ? m_progress->start(m_source->stage(), m_source->progressTotal(m_total))
                     : m_progress->start(ReadProgress::Stage::Table, m_total));
    if (!started) {
        m_error = TableReadError::Cancelled;
        return false;
    }
    const char* keep = m_data;
    if (m_source) {
        // Room for a block at least, so that even an empty file's bytes are never a null range.
        if (!m_buffer.reserve(m_step)) {
            m_error = TableReadError::TooLarge;
            return false;
        }
        keep = m_data = m_held = m_chunkEnd = m_buffer.data();
        while (!m_through && size_t(m_held - m_data) <= prefix) {
            if (!readMore(keep))
                return false;
        }
    }
    return nextChunk(keep);
}

const char* TextBlocks::more(const char* keep) noexcept
{
    if (last() || m_error != TableReadError::None)
        return nullptr;
    const size_t done = m_source ? m_source->progressAt(offsetOf(keep)) : offsetOf(keep);
    if (m_progress && !m_progress->report(done)) {
        m_error = TableReadError::Cancelled;
        return nullptr;
    }
    return nextChunk(keep) ? keep : nullptr;
}

// After the last line end within a step from `from`, or the first one beyond; nullptr when the
// bytes held after from hold none. The bytes before searchFrom are known to hold none.
const char* TextBlocks::cut(const char* from, const char* searchFrom) const noexcept
{
    if (from == m_held)
        return nullptr;
    const char* near = size_t(m_held - from) > m_step ? from + m_step : m_held;
    if (searchFrom < near) {
        if (const void* lineEnd = memrchr(searchFrom, '\n', size_t(near - searchFrom)))
            return static_cast<const char*>(lineEnd) + 1;
    }
    const char* rest = std::max(searchFrom, near);
    if (const void* lineEnd = std::memchr(rest, '\n', size_t(m_held - rest)))
        return static_cast<const char*>(lineEnd) + 1;
    return nullptr;
}

bool TextBlocks::nextChunk(const char*& keep) noexcept
{
    size_t searched = 0; // bytes after the chunk's end that hold no line end
    while (true) {
        if (const char* chunkEnd = cut(m_chunkEnd, m_chunkEnd + searched)) {
            m_chunkEnd = chunkEnd;
            return true;
        }
        if (m_through) {
            m_chunkEnd = m_held;
            return true;
        }
        searched = size_t(m_held - m_chunkEnd);
        if (!readMore(keep))
            return false;
    }
}

// Moves the bytes from keep on to the buffer's front and reads after them, the buffer grown
// when they leave less than half a block of room.
bool TextBlocks::readMore(const char*& keep) noexcept
{
    char* front = m_buffer.data();
    const size_t kept = size_t(m_held - keep);
    const size_t chunked = size_t(m_chunkEnd - keep);
    m_base += size_t(keep - m_data);
    if (keep != front)
        std::memmove(front, keep, kept);
    if (m_buffer.capacity() - kept < std::max<size_t>(m_step / 2, 1)) {
        const size_t wanted = std::max(m_buffer.capacity() * 2, kept + m_step);
        if (wanted > FileBytes::memoryLimit() || !m_buffer.reserve(wanted)) {
            m_error = TableReadError::TooLarge;
            return false;
        }
        front = m_buffer.data();
    }
    const ptrdiff_t got = m_source->read(front + kept, m_buffer.capacity() - kept);
    if (got < 0) {
        m_error = m_source->failure();
        return false;
    }
    if (got == 0)
        m_through = true;
    keep = m_data = front;
    m_chunkEnd = front + chunked;
    m_held = front + kept + size_t(got);
    return true;
}
