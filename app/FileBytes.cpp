/*
 * Gives the readers one contiguous range over the rest of a file, mapped if possible, otherwise
 * buffered; release() undoes either before the next load and at destruction. A mapping is removed
 * through the QFile given to load(), so that object must outlive this one.
 */
#include "app/FileBytes.h"

#include <QFile>

FileBytes::~FileBytes()
{
    release();
}

void FileBytes::release() noexcept
{
    if (m_map && m_file)
        m_file->unmap(m_map);
    m_map = nullptr;
    m_file = nullptr;
    m_buffer = QByteArray();
    m_begin = m_end = nullptr;
}

bool FileBytes::load(QFile& file) noexcept
{
    release();
    const qint64 start = file.pos();
    const qint64 size = file.size() - start;
    // With nothing left to map, readAll() below yields an empty range, and load() still succeeds.
    if (!file.isSequential() && size > 0) {
        if (uchar* map = file.map(start, size)) {
            m_file = &file;
            m_map = map;
            m_begin = reinterpret_cast<const char*>(map);
            m_end = m_begin + size;
            return true;
        }
    }

    // Text mode would drop every "\r", not only the one before "\n".
    const bool textMode = file.isTextModeEnabled();
    file.setTextModeEnabled(false);
    bool ok = true;
    try {
        m_buffer = file.readAll();
    } catch (...) {
        // std::bad_alloc: the file is larger than the memory left.
        m_buffer = QByteArray();
        ok = false;
    }
    file.setTextModeEnabled(textMode);
    m_begin = m_buffer.constData();
    m_end = m_begin + m_buffer.size();
    return ok;
}
