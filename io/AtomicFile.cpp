#include "io/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

// The file the name stands for: the end of a chain of symbolic links, or the name itself.
QString resolvedTarget(const QString& fileName)
{
    QFileInfo info(fileName);
    for (int i = 0; i < kMaxLinks && info.isSymLink(); ++i)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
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
    : m_target(resolvedTarget(fileName))
{ }

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

void AtomicFile::fail(int error)
{
    if (m_error != 0)
        return;
    m_error = error != 0 ? error : EIO;
    setErrorString(QString::fromLocal8Bit(std::strerror(m_error)));
}

bool AtomicFile::open(OpenMode mode)
{
    if (isOpen() || m_fd >= 0 || m_committed || !(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        setErrorString(QStringLiteral("The file cannot be opened that way"));
        return false;
    }
    ignoreFileSizeSignal();
    m_error = 0;

    struct stat existing;
    const QByteArray target = QFile::encodeName(m_target);
    if (::stat(target.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            fail(EISDIR);
            return false;
        }
        m_keepMode = S_ISREG(existing.st_mode);
        m_mode = existing.st_mode & mode_t(07777);
    }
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
    m_buffer.reserve(kBufferBytes);
    return QIODevice::open(mode);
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
    if (ok)
        step(std::rename(m_temporary.constData(), QFile::encodeName(m_target).constData()) == 0);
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
