#pragma once

// The bytes of an open file for the readers: mapped into memory when the file allows it
// (no copy), read into a buffer otherwise (pipes and other files that cannot be mapped).

#include <QByteArray>

class QFile;

class FileBytes
{
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Takes the bytes from the file's current position to its end, as they are on disk
    // (a text-mode file is read without its line-end translation; the readers do that).
    // Returns false when they do not fit into memory; the file stays open.
    bool load(QFile& file) noexcept;

    const char* begin() const { return m_begin; }
    const char* end() const { return m_end; }

private:
    void release() noexcept;

    QFile* m_file = nullptr;
    uchar* m_map = nullptr;
    QByteArray m_buffer;
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};
