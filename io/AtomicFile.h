#pragma once

// A file written whole or not at all. The bytes go to a temporary file beside the target (same
// folder, so that the rename stays on one file system; a short hidden name, so that a target
// name near the file system's limit still leaves room for it). commit() flushes the bytes,
// forces them to the disk, closes the file and only then renames it onto the target: an existing
// file keeps its old contents until that moment, and after any failure (a write cut short by a
// full disk or a file size limit, a failed flush, sync or close) it is untouched and the
// temporary file is removed.
//
// Only a regular file (or a name not taken yet) is replaced. A named pipe or a character device
// (/dev/null, a terminal, /dev/stdout) is written into as it is, and so is standard output, for
// which the name "-" stands: there is nothing to replace, and a reader may already be waiting.
// Such a stream takes the bytes as they come, so a failure part way leaves what went before it.
// Anything else (a folder, a block device, a socket, a loop of symbolic links) is refused by
// open(), with the reason in errorString(), and nothing is written.
//
// A writer that was given this device (QImageWriter, QSvgGenerator, QPdfWriter, a plain loop)
// need not check its writes: the device remembers the first failure, takes and drops whatever
// comes after it, and commit() reports it.

#include <QIODevice>
#include <QString>
#include <sys/types.h>

class AtomicFile : public QIODevice
{
public:
    // The file to write; a symbolic link is written through, so that the link stays a link.
    // "-" is standard output.
    explicit AtomicFile(const QString& fileName);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile() override;

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file, or opens the stream (a pipe waits here for its reader). mode
    // must hold WriteOnly (Text is allowed) and no reading. False when the file cannot be
    // created there (a missing folder, no permission) or the target is refused (see above);
    // errorString() says why.
    bool open(OpenMode mode) override;
    // Flushes what is buffered; the temporary file stays until commit() or destruction.
    void close() override;
    bool isSequential() const override { return true; }

    // Ends the writing and puts the file in place, with the permissions of the file it
    // replaces (or those of any new file). False, with the reason in errorString(), when any
    // step failed: the target is then as it was and no temporary file is left. A stream gets
    // the rest of its bytes and is closed.
    bool commit();
    // Gives up: removes the temporary file; the target stays as it was. A stream is closed with
    // what it has already taken.
    void discard();

    // Whether the bytes go straight into a pipe, a device or standard output (known once open()
    // succeeded).
    bool isStream() const { return m_stream; }

    // Whether a step has failed so far; errorString() then says why.
    bool hasFailed() const { return m_error != 0; }
    // Bytes accepted so far.
    qint64 written() const { return m_written; }

    // A process whose file size limit is reached gets SIGXFSZ, which ends it by default before
    // the write could fail and be reported. Ignoring it turns the limit into a write error
    // (EFBIG) like a full disk's. Called by open(); the program calls it at its start as well.
    static void ignoreFileSizeSignal();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool openStream(const QByteArray& name);
    bool openTemporary();
    bool writeAll(const char* data, qint64 size);
    bool flushBuffer();
    void fail(int error);
    void fail(int error, const QString& reason);
    void removeTemporary();

    QString m_name; // as given
    QString m_target; // the file that commit() replaces (a link's target)
    QByteArray m_temporary; // encoded name of the temporary file
    QByteArray m_buffer;
    int m_fd = -1;
    int m_error = 0; // errno of the first failure
    qint64 m_written = 0;
    bool m_keepMode = false; // the target exists: the new file takes its permissions
    mode_t m_mode = 0;
    bool m_committed = false;
    bool m_stream = false; // m_fd is the target itself
};
