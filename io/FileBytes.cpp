#include "io/FileBytes.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/Gunzip.h"
#include "io/ReadProgress.h"
#include "io/TextSource.h"

namespace {

// Reads ask for at most this much at once when the progress is reported, which it is after
// every read.
constexpr size_t kReportedRead = ReadProgress::reportInterval;

} // namespace

size_t FileBytes::memoryLimit() noexcept
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    size_t limit = pages > 0 && pageSize > 0 ? size_t(pages) * size_t(pageSize) : SIZE_MAX;
    if (std::FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kilobytes = 0;
        while (std::fgets(line, sizeof line, info)) {
            if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
                limit = std::min<size_t>(limit, size_t(kilobytes) * 1024);
                break;
            }
        }
        std::fclose(info);
    }
    rlimit space {};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        size_t mapped = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            unsigned long long mappedPages = 0;
            if (std::fscanf(statm, "%llu", &mappedPages) == 1 && pageSize > 0)
                mapped = size_t(mappedPages) * size_t(pageSize);
            std::fclose(statm);
        }
        const size_t room = size_t(space.rlim_cur) > mapped ? size_t(space.rlim_cur) - mapped : 0;
        limit = std::min(limit, room);
    }
    return limit;
}

TableReadError FileBytes::load(QFile& file, ReadProgress* progress) noexcept
{
    m_bytes.clear();
    FileStream stream(file);
    const size_t stated = stream.size();
    if (progress && !progress->start(ReadProgress::Stage::File, stated))
        return TableReadError::Cancelled;
    // One byte at least, so that even an empty file's bytes are never a null range.
    if (stated > memoryLimit() || !m_bytes.reserve(std::max<size_t>(stated, 1)))
        return TableReadError::TooLarge;

    size_t size = 0;
    while (size < stated) {
        const size_t wanted = progress ? std::min(stated - size, kReportedRead) : stated - size;
        const ptrdiff_t got = stream.read(m_bytes.data() + size, wanted);
        if (got < 0) {
            m_bytes.clear();
            return stream.failure();
        }
        size += size_t(got);
        if (progress && !progress->report(size)) {
            m_bytes.clear();
            return TableReadError::Cancelled;
        }
    }
    if (!stream.unchanged()) {
        m_bytes.clear();
        return TableReadError::FileChanged;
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

TableReadError FileBytes::decodeText() noexcept
{
    MemorySource bytes(m_bytes.begin(), m_bytes.end(), m_bytes.size());
    TextSource text(bytes);
    if (!text.start())
        return text.failure();
    if (!text.converts())
        return TableReadError::None;
    ByteBuffer decoded;
    size_t size = 0;
    while (true) {
        // UTF-16 turns into at most one and a half times its bytes of UTF-8.
        const size_t wanted
            = std::max<size_t>(m_bytes.size() / 2 * 3 + 16, size + ReadProgress::reportInterval);
        if (wanted > memoryLimit() || !decoded.reserve(wanted))
            return TableReadError::TooLarge;
        const ptrdiff_t got = text.read(decoded.data() + size, decoded.capacity() - size);
        if (got < 0)
            return text.failure();
        if (got == 0)
            break;
        size += size_t(got);
    }
    decoded.setSize(size);
    m_bytes = std::move(decoded);
    return TableReadError::None;
}

FileStream::FileStream(QFile& file) noexcept
    : m_file(file)
    , m_start(file.pos())
    , m_size(size_t(std::max<qint64>(file.size() - file.pos(), 0)))
    , m_left(m_size)
    , m_stamp(stamp())
    , m_textMode(file.isTextModeEnabled())
{
    // Text mode would drop every "\r", not only the one before "\n".
    file.setTextModeEnabled(false);
}

FileStream::~FileStream()
{
    m_file.setTextModeEnabled(m_textMode);
}

bool FileStream::restart() noexcept
{
    if (!m_file.seek(m_start))
        return false;
    m_left = m_size;
    return true;
}

ptrdiff_t FileStream::read(char* into, size_t size) noexcept
{
    // Nothing past the size the file had is read, so that a file that grows without end cannot
    // keep the read going; a file that grew is told at its end.
    const size_t wanted = std::min(size, m_left);
    if (wanted == 0)
        return size == 0 || unchanged() ? 0 : -1;
    const qint64 got = m_file.read(into, qint64(wanted));
    if (got < 0) {
        m_failure = TableReadError::ReadFailed;
        return -1;
    }
    if (got == 0) {
        // Shortened meanwhile: its last bytes read may end in the middle of a value.
        m_failure = TableReadError::FileChanged;
        return -1;
    }
    m_left -= size_t(got);
    return ptrdiff_t(got);
}

bool FileStream::unchanged() noexcept
{
    if (stamp() == m_stamp)
        return true;
    m_failure = TableReadError::FileChanged;
    return false;
}

FileStream::Stamp FileStream::stamp() const noexcept
{
    struct stat status;
    const int handle = m_file.handle();
    if (handle < 0 || fstat(handle, &status) != 0)
        return {};
    return { static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtim.tv_sec),
        status.st_mtim.tv_nsec };
}
