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
    // the readers do that).
    // Returns None; TooLarge when they do not fit into memory (or exceed memoryLimit());
    // ReadFailed when the file reports a read error; FileChanged when the file was shortened,
    // grew or was written to while it was read (its last bytes may then be cut in the middle of
    // a value). The file stays open.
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

    // The most bytes the process can still take: the lower of the memory the system has
    // available (MemAvailable; the physical memory where that cannot be read) and the room left
    // under the process's address-space limit (RLIMIT_AS) beside what it has mapped. A file (or
    // a decompressed stream, or a table) beyond it cannot be loaded, and growing a buffer
    // towards it would only have the system end the program, or an allocation fail.
    static size_t memoryLimit() noexcept;

private:
    ByteBuffer m_bytes;
};

// An open file as a source for a streamed read, from its current position to its end as it
// was when the stream was made (the same bytes that FileBytes::load() takes), read as they
// are on disk: the file's text mode is off until the stream is gone. The file stays open.
// A file that another program changes meanwhile fails the read with FileChanged: one that
// gives fewer bytes than it held, and, once its bytes are through, one whose size or time of
// last change is no longer what it was when the stream was made.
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
    TableReadError failure() const noexcept override { return m_failure; }
    bool restart() noexcept override;

    // Whether the file still has the size and time of last change it had when the stream was
    // made; sets failure() to FileChanged when not.
    bool unchanged() noexcept;

private:
    // The size and time of last change of the open file; false when it cannot be asked.
    struct Stamp
    {
        long long size = -1;
        long long seconds = 0;
        long nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const noexcept;

    QFile& m_file;
    long long m_start;
    size_t m_size;
    size_t m_left;
    Stamp m_stamp;
    TableReadError m_failure = TableReadError::ReadFailed;
    bool m_textMode;
};
