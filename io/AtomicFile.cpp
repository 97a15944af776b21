#include "io/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes collected before they go to the file: writers such as the SVG and PDF ones hand over
// many small pieces.
constexpr qsizetype kBufferBytes = 64 * 1024;
// The temporary file's name: a dot, a letter and this many random letters and digits.
constexpr int kRandomChars = 6;
// Tries to find a free temporary name before giving up.
constexpr int kNameTries = 100;
// Links followed from the name given to the file written; more is a loop (as the kernel's own
// limit says).
constexpr int kMaxLinks = 40;

// Where a name that does not exist yet is created: at the end of its chain of symbolic links
// (a link to a file yet to be written stays a link), or the name itself.
QString endOfLinks(const QString& fileName)
{
    QFileInfo info(fileName);
    for (int i = 0; i < kMaxLinks && info.isSymLink(); ++i)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// Why a target that is neither a regular file nor a stream is not written, in the words of
// the system's own messages.
QString refusal(mode_t mode)
{
    if (S_ISBLK(mode))
        return QStringLiteral("Is a block device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a file");
    return QStringLiteral("Is not a file");
}

bool isStreamMode(mode_t mode)
{
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

// A pipe whose reader has gone would end the process with SIGPIPE at the next write; ignored,
// the write fails with EPIPE, which is reported like any other failure.
void ignoreBrokenPipeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

QByteArray temporaryName(const QString& folder)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QFile::encodeName(folder) + "/.k";
    for (int i = 0; i < kRandomChars; ++i)
        name.append(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return name;
}

} // namespace

void AtomicFile::ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

AtomicFile::AtomicFile(const QString& fileName)
    : m_name(fileName)
{ }

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

void AtomicFile::fail(int error)
{
    if (m_error == 0)
        fail(error, QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

void AtomicFile::fail(int error, const QString& reason)
{
    if (m_error != 0)
        return;
    m_error = error != 0 ? error : EIO;
    setErrorString(reason);
}

bool AtomicFile::open(OpenMode mode)
{
    if (isOpen() || m_fd >= 0 || m_committed || !(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        setErrorString(QStringLiteral("The file cannot be opened that way"));
        return false;
    }
    ignoreFileSizeSignal();
    m_error = 0;
    m_stream = false;
    m_keepMode = false;

    bool opened = false;
    const QByteArray name = QFile::encodeName(m_name);
    struct stat existing;
    if (m_name == QLatin1String("-")) {
        opened = openStream(QByteArray());
    } else if (::stat(name.constData(), &existing) == 0) {
        // What the name stands for in the end, through links of any kind (/dev/stdout ends in
        // one of /proc's, which is no path).
        if (S_ISREG(existing.st_mode)) {
            char* real = ::realpath(name.constData(), nullptr);
            if (!real) {
                fail(errno);
                return false;
            }
            m_target = QFile::decodeName(real);
            std::free(real);
            m_keepMode = true;
            m_mode = existing.st_mode & mode_t(07777);
            opened = openTemporary();
        } else if (isStreamMode(existing.st_mode)) {
            opened = openStream(name);
        } else if (S_ISDIR(existing.st_mode)) {
            fail(EISDIR);
        } else {
            fail(EINVAL, refusal(existing.st_mode));
        }
    } else if (errno == ENOENT) {
        // Nothing there yet, or a link to a file yet to be made.
        m_target = endOfLinks(m_name);
        opened = openTemporary();
    } else {
        fail(errno); // a loop of links (ELOOP), a part of the path that is no folder, no access
    }
    if (!opened)
        return false;
    m_buffer.reserve(kBufferBytes);
    return QIODevice::open(mode);
}

bool AtomicFile::openStream(const QByteArray& name)
{
    ignoreBrokenPipeSignal();
    if (name.isEmpty()) {
        // A copy of standard output, which closing leaves open.
        m_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    } else {
        // A pipe waits here until someone reads it, as for any writer.
        do
            m_fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (m_fd < 0 && errno == EINTR);
    }
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    struct stat opened;
    if (!name.isEmpty() && (::fstat(m_fd, &opened) != 0 || !isStreamMode(opened.st_mode))) {
        // Something else took the name after it was looked at.
        fail(EINVAL, QStringLiteral("Was replaced while it was opened"));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_stream = true;
    return true;
}

bool AtomicFile::openTemporary()
{
    // A new file gets what the umask leaves of rw-rw-rw-, as any new file; a file that replaces
    // another is kept to its owner until commit() gives it the old file's permissions.
    const mode_t createMode = m_keepMode ? mode_t(0600) : mode_t(0666);
    const QString folder = QFileInfo(m_target).absolutePath();
    for (int i = 0; i < kNameTries && m_fd < 0; ++i) {
        m_temporary = temporaryName(folder);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (m_fd < 0 && errno != EEXIST) {
            fail(errno);
            m_temporary.clear();
            return false;
        }
    }
    if (m_fd < 0) {
        fail(EEXIST);
        m_temporary.clear();
        return false;
    }
    return true;
}

bool AtomicFile::writeAll(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        if (n == 0) {
            fail(EIO);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool AtomicFile::flushBuffer()
{
    if (m_error != 0)
        return false;
    const bool ok = m_buffer.isEmpty() || writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

qint64 AtomicFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0)
        return -1;
    // After a failure the bytes are taken and dropped: the writer ends its work quietly (some,
    // such as libpng's, would print their own complaint), and commit() reports the failure.
    if (m_error == 0) {
        if (m_buffer.size() + size > kBufferBytes)
            flushBuffer();
        if (m_error == 0 && size >= kBufferBytes)
            writeAll(data, size);
        else if (m_error == 0)
            m_buffer.append(data, qsizetype(size));
    }
    m_written += size;
    return size;
}

qint64 AtomicFile::readData(char*, qint64)
{
    return -1;
}

void AtomicFile::close()
{
    if (!isOpen())
        return;
    flushBuffer();
    QIODevice::close();
}

bool AtomicFile::commit()
{
    if (m_committed)
        return true;
    if (m_fd < 0) {
        if (m_error == 0)
            fail(EBADF);
        return false;
    }
    close();
    if (m_stream) {
        const bool closed = ::close(m_fd) == 0;
        if (!closed)
            fail(errno);
        m_fd = -1;
        m_committed = m_error == 0;
        return m_committed;
    }
    // The close runs in any case, the other steps only while all before them succeeded; the
    // first that fails records its errno.
    bool ok = m_error == 0;
    const auto step = [this, &ok](bool succeeded) {
        if (ok && !succeeded)
            fail(errno);
        ok = ok && succeeded;
    };
    if (ok && m_keepMode)
        step(::fchmod(m_fd, m_mode) == 0);
    // The bytes reach the disk before the name does: after a crash the target holds either
    // its old contents or all of the new ones.
    if (ok)
        step(::fsync(m_fd) == 0);
    step(::close(m_fd) == 0);
    m_fd = -1;
    // Only a regular file is replaced, also when something else took its name meanwhile.
    struct stat now;
    const QByteArray target = QFile::encodeName(m_target);
    if (ok && ::lstat(target.constData(), &now) == 0 && !S_ISREG(now.st_mode)) {
        fail(EINVAL,
            S_ISDIR(now.st_mode) ? QString::fromLocal8Bit(std::strerror(EISDIR)) : refusal(now.st_mode));
        ok = false;
    }
    if (ok)
        step(std::rename(m_temporary.constData(), target.constData()) == 0);
    if (!ok) {
        removeTemporary();
        return false;
    }
    m_temporary.clear();
    m_committed = true;
    // The rename itself reaches the disk with the folder; the file is in place whether or not
    // this succeeds.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void AtomicFile::discard()
{
    if (isOpen())
        QIODevice::close();
    m_buffer.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    removeTemporary();
}

void AtomicFile::removeTemporary()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}
