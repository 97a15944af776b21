#pragma once

// The bytes of an open file for the readers, read into memory with plain reads. The file
// is not mapped: a mapped file that another program shortens while it is read kills the
// reader (SIGBUS), where a read only returns fewer bytes.

#include "io/ByteBuffer.h"
#include "io/TableReadResult.h"
#include "io/TextBlocks.h"

class QFile;
class ReadProgress;

class FileBytes
{
public:
    // Takes the bytes from the file's current position to its end as it was when the read
    // began, as they are on disk (a text-mode file is read without its line-end translation;
    // the readers do that): bytes appended meanwhile are left out, and a file shortened
    // meanwhile gives what it still holds.
    // Returns None; TooLarge when they do not fit into memory (or exceed memoryLimit());
    // ReadFailed when the file reports a read error. The file stays open.
    // With progress, the bytes read are reported to it as the File stage (of the size the file
    // had at the start), and a cancelled read ends with Cancelled.
    TableReadError load(QFile& file, ReadProgress* progress = nullptr) noexcept;

    // Replaces the bytes by their gzip decompression (gunzip(), within memoryLimit()).
    TableReadError decompress(ReadProgress* progress = nullptr) noexcept;
    // Replaces a text in UTF-16 or with carriage returns alone for line ends by the text that the
    // readers take (TextSource); UnknownEncoding for a text in UTF-32. Other bytes stay as they are.
    TableReadError decodeText() noexcept;

    const char* begin() const { return m_bytes.begin(); }
    const char* end() const { return m_bytes.end(); }

    // The most bytes a file may take in memory: the machine's physical memory. A file (or
    // a decompressed stream) beyond it cannot be loaded, and growing a buffer towards it
    // would only have the system end the program.
    static size_t memoryLimit() noexcept;

private:
    ByteBuffer m_bytes;
};

// An open file as a source for a streamed read, from its current position to its end as it
// was when the stream was made (the same bytes that FileBytes::load() takes), read as they
// are on disk: the file's text mode is off until the stream is gone. The file stays open.
class FileStream : public ByteSource
{
public:
    explicit FileStream(QFile& file) noexcept;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The bytes that the file held after its position when the stream was made.
    size_t size() const noexcept { return m_size; }
    ptrdiff_t read(char* into, size_t size) noexcept override;
    bool restart() noexcept override;

private:
    QFile& m_file;
    long long m_start;
    size_t m_size;
    size_t m_left;
    bool m_textMode;
};
