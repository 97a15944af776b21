#pragma once

// Places where writes fail, for tests of what a writer does then: a file system that is full
// almost at once (a small tmpfs mounted for the test, which takes root), and a limit on the
// size of the files that a process may write (`ulimit -f`), in this process or in a child.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>

namespace testhelpers {

// A tmpfs of a few pages, mounted on a temporary folder while alive.
class SmallDisk
{
public:
    static constexpr int kDefaultBytes = 8192; // two pages: one for an earlier file, one free

    explicit SmallDisk(int bytes = kDefaultBytes)
    {
        if (!m_dir.isValid()) {
            m_whyNot = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount(
                "kestrov-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData())
            != 0) {
            m_whyNot = QStringLiteral("a full disk is a small tmpfs mounted for the test, and mounting one "
                                      "needs root (here: %1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Why the disk could not be made, for QSKIP.
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

// While alive, files of this process cannot grow beyond the given size: a write past it fails
// (with EFBIG once SIGXFSZ is ignored; the program under test must see to that itself, so the
// signal keeps the disposition it had).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
};

// Starts the process's child with such a limit and SIGXFSZ at its default, which ends a
// process that does not ignore it, as `ulimit -f` in a shell does.
inline void limitFileSizeOfChild(QProcess& process, rlim_t bytes)
{
    process.setChildProcessModifier([bytes] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

// The entries of a folder, hidden ones too: what a failed write may not leave behind.
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace testhelpers
