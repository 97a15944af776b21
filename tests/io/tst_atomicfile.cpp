// AtomicFile: a file written whole or not at all, beside its target under a short temporary
// name; the target's permissions and links kept; every failed step reported, the old file
// untouched and nothing left behind. A named pipe is written into, not replaced; what is neither
// a file nor a stream is refused.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "io/AtomicFile.h"
#include "tests/common/FailingDisk.h"
#include "tests/common/TestHelpers.h"

using testhelpers::entriesOf;
using testhelpers::readFile;
using testhelpers::writeFile;

namespace {

constexpr rlim_t kWriteLimit = 4096;

// Writes bytes in pieces of various sizes, as the image writers do, and commits.
bool writeWhole(AtomicFile& file, const QByteArray& bytes)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qsizetype at = 0;
    for (qsizetype piece = 1; at < bytes.size(); piece = piece * 3 + 1) {
        const qsizetype n = std::min(piece, bytes.size() - at);
        file.write(bytes.constData() + at, n);
        at += n;
    }
    return file.commit();
}

QByteArray someBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7) % 26);
    return bytes;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesNewFile();
    void replacesFileKeepingPermissions();
    void uncommittedLeavesNothing();
    void failedWritesKeepOldFile_data();
    void failedWritesKeepOldFile();
    void cannotOpen_data();
    void cannotOpen();
    void writesThroughLink();
    void longestNameFits();
    void writesIntoPipe_data();
    void writesIntoPipe();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAtomicFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAtomicFile::writesNewFile()
{
    const QString name = m_dir->filePath("new.bin");
    const QByteArray bytes = someBytes(300000); // more than one buffer
    AtomicFile file(name);
    QVERIFY(writeWhole(file, bytes));
    QCOMPARE(file.written(), qint64(bytes.size()));
    QCOMPARE(readFile(name), bytes);
    QCOMPARE(entriesOf(m_dir->path()), QStringList { "new.bin" });

    // Created as any new file: what the umask leaves of rw-rw-rw-.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0666 & ~mask));
}

void TestAtomicFile::replacesFileKeepingPermissions()
{
    const QString name = m_dir->filePath("old.txt");
    QVERIFY(writeFile(name, "old contents"));
    QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0640), 0);
    AtomicFile file(name);
    QVERIFY(writeWhole(file, "new"));
    QCOMPARE(readFile(name), QByteArray("new"));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}

void TestAtomicFile::uncommittedLeavesNothing()
{
    const QString name = m_dir->filePath("kept.txt");
    QVERIFY(writeFile(name, "kept"));
    {
        AtomicFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(someBytes(100000)), qint64(100000));
        // While it is written, the temporary file is beside the target, hidden, with a short name.
        const QStringList during = entriesOf(m_dir->path());
        QCOMPARE(during.size(), 2);
        const QString temporary = during.at(during.at(0) == "kept.txt" ? 1 : 0);
        QVERIFY2(temporary.startsWith('.') && temporary.size() <= 9, qPrintable(temporary));
    }
    QCOMPARE(readFile(name), QByteArray("kept"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList { "kept.txt" });
}

void TestAtomicFile::failedWritesKeepOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("size");
    QTest::newRow("full disk, at the commit's flush") << true << 6000;
    QTest::newRow("full disk, in a large write") << true << 300000;
    QTest::newRow("file size limit, at the commit's flush") << false << 6000;
    QTest::newRow("file size limit, in a large write") << false << 300000;
}

void TestAtomicFile::failedWritesKeepOldFile()
{
    QFETCH(bool, fullDisk);
    QFETCH(int, size);
    std::unique_ptr<testhelpers::SmallDisk> disk;
    QString folder = m_dir->path();
    if (fullDisk) {
        disk = std::make_unique<testhelpers::SmallDisk>();
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        folder = disk->path();
    }
    const QString name = folder + "/old.txt";
    QVERIFY(writeFile(name, "old contents"));

    AtomicFile file(name);
    bool committed = true;
    {
        const auto limit = fullDisk ? nullptr : std::make_unique<testhelpers::FileSizeLimit>(kWriteLimit);
        committed = writeWhole(file, someBytes(size));
    }
    QVERIFY(!committed);
    QVERIFY(file.hasFailed());
    QCOMPARE(file.errorString(), QString::fromLocal8Bit(std::strerror(fullDisk ? ENOSPC : EFBIG)));
    QCOMPARE(readFile(name), QByteArray("old contents"));
    QCOMPARE(entriesOf(folder), QStringList { "old.txt" });
}

void TestAtomicFile::cannotOpen_data()
{
    const auto system = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "no/such/file.txt" << system(ENOENT);
    QTest::newRow("a folder") << "folder" << system(EISDIR);
    QTest::newRow("a loop of links") << "loop" << system(ELOOP);
    QTest::newRow("a socket") << "socket"
                              << "Is a socket, not a file";
}

// Nothing is made, and what was there stays: the folder, the loop, the socket.
void TestAtomicFile::cannotOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QVERIFY(QFile::link("loop", m_dir->filePath("loop")));
    const QByteArray socketName = QFile::encodeName(m_dir->filePath("socket"));
    sockaddr_un address {};
    QVERIFY(socketName.size() < qsizetype(sizeof address.sun_path));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    const QStringList before = entriesOf(m_dir->path());

    AtomicFile file(m_dir->filePath(name));
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QCOMPARE(file.errorString(), reason);
    QVERIFY(!file.commit());
    QCOMPARE(entriesOf(m_dir->path()), before);
    QVERIFY(QFileInfo(m_dir->filePath("loop")).isSymLink());
}

// A link stays a link, and the file it points to gets the new contents.
void TestAtomicFile::writesThroughLink()
{
    QVERIFY(QDir(m_dir->path()).mkdir("real"));
    const QString target = m_dir->filePath("real/target.txt");
    QVERIFY(writeFile(target, "old"));
    const QString link = m_dir->filePath("link.txt");
    QVERIFY(QFile::link("real/target.txt", link));
    AtomicFile file(link);
    QVERIFY(writeWhole(file, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), QByteArray("new"));
    QCOMPARE(entriesOf(m_dir->filePath("real")), QStringList { "target.txt" });
}

void TestAtomicFile::longestNameFits()
{
    const QString name = QString(251, 'n') + ".txt";
    const QString path = m_dir->filePath(name);
    QVERIFY(writeFile(path, "old"));
    AtomicFile file(path);
    QVERIFY2(writeWhole(file, "new"), qPrintable(file.errorString()));
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList { name });
}

void TestAtomicFile::writesIntoPipe_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("the pipe") << false;
    QTest::newRow("a link to the pipe") << true;
}

// The bytes go into the pipe as they are written; the pipe stays, and no temporary file is made.
void TestAtomicFile::writesIntoPipe()
{
    QFETCH(bool, throughLink);
    const QString fifo = m_dir->filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString name = throughLink ? m_dir->filePath("link.txt") : fifo;
    if (throughLink)
        QVERIFY(QFile::link("pipe", name));
    // A reader that is there already, so that opening for writing does not wait.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const QByteArray bytes = someBytes(1000); // within the pipe's buffer
    AtomicFile file(name);
    QVERIFY2(writeWhole(file, bytes), qPrintable(file.errorString()));
    QVERIFY(file.isStream());
    QByteArray carried(4096, '\0');
    const ssize_t n = ::read(reader, carried.data(), std::size_t(carried.size()));
    ::close(reader);
    QCOMPARE(carried.left(qsizetype(n)), bytes);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(
        entriesOf(m_dir->path()), throughLink ? QStringList({ "link.txt", "pipe" }) : QStringList { "pipe" });
}

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
