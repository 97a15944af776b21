#include "io/FileBytes.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

#include "io/Gunzip.h"
#include "io/ReadProgress.h"

namespace {

// Room beyond the stated size, so that the read that finds the end needs no new buffer;
// a file that grows while it is read gets more in steps of at least this.
constexpr size_t kReadSlack = size_t(1) << 16;
// Reads ask for at most this much at once when the progress is reported, which it is after
// every read.
constexpr size_t kReportedRead = ReadProgress::reportInterval;

} // namespace

size_t FileBytes::memoryLimit() noexcept
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return SIZE_MAX;
    return size_t(pages) * size_t(pageSize);
}

TableReadError FileBytes::load(QFile& file, ReadProgress* progress) noexcept
{
    m_bytes.clear();
    const size_t limit = memoryLimit();
    const qint64 stated = std::max<qint64>(file.size() - file.pos(), 0);
    if (progress && !progress->start(ReadProgress::Stage::File, size_t(stated)))
        return TableReadError::Cancelled;
    if (size_t(stated) > limit)
        return TableReadError::TooLarge;
    if (!m_bytes.reserve(size_t(stated) + kReadSlack))
        return TableReadError::TooLarge;

    // Text mode would drop every "\r", not only the one before "\n".
    const bool textMode = file.isTextModeEnabled();
    file.setTextModeEnabled(false);
    TableReadError error = TableReadError::None;
    size_t size = 0;
    while (true) {
        if (size == m_bytes.capacity()) {
            const size_t grown = std::min(limit, size + std::max(size / 2, kReadSlack));
            if (size >= limit || !m_bytes.reserve(grown)) {
                error = TableReadError::TooLarge;
                break;
            }
        }
        const size_t room = m_bytes.capacity() - size;
        const qint64 got = file.read(m_bytes.data() + size, qint64(progress ? std::min(room, kReportedRead) : room));
        if (got < 0) {
            error = TableReadError::ReadFailed;
            break;
        }
        if (got == 0)
            break;
        size += size_t(got);
        if (progress && !progress->report(size)) {
            error = TableReadError::Cancelled;
            break;
        }
    }
    file.setTextModeEnabled(textMode);
    if (error != TableReadError::None) {
        m_bytes.clear();
        return error;
    }
    m_bytes.setSize(size);
    return TableReadError::None;
}

TableReadError FileBytes::decompress(ReadProgress* progress) noexcept
{
    ByteBuffer plain;
    const TableReadError error = gunzip(m_bytes.begin(), m_bytes.end(), plain, memoryLimit(), progress);
    m_bytes = std::move(plain);
    return error;
}
