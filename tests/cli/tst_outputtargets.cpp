// Where a picture or the rows may go: a regular file is replaced whole, a named pipe or a
// character device (straight or through a link) is written into and stays what it is, "-" is
// standard output, and anything else (a folder, a loop of links, a socket, a block device) is
// refused with its reason, leaving it as it was. Through the real executable, and through the
// window's "Save Visible Data" and "Export Diagram".

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "dialogs/ExportWidget.h"
#include "tests/common/FailingDisk.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::MessageBoxRecord;

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
const QString kTable = QStringLiteral(KESTROV_TEST_DATA_DIR "/cli_table.txt");
// The character device of /dev/null, and a block device that no machine has (a loop device of
// a number far beyond those in use), so that nothing could reach a disk.
constexpr unsigned kNullMajor = 1, kNullMinor = 3;
constexpr unsigned kLoopMajor = 7, kUnusedLoopMinor = 250;

QByteArray encoded(const QString& name)
{
    return QFile::encodeName(name);
}

using Run = testhelpers::ProgramRun;

// The program run to its end without a display, its standard output kept.
Run runProgram(const QStringList& arguments)
{
    return testhelpers::runWithoutDisplay(kProgram, arguments);
}

// Reads a named pipe on a thread of its own until its writer closes it, or until finish() finds
// that no writer came (a pipe that was replaced, a writer that refused): it never waits for ever.
class PipeReader
{
public:
    explicit PipeReader(const QString& fifo)
        : m_fd(::open(encoded(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
        , m_thread([this] { read(); })
    { }
    ~PipeReader()
    {
        finish();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Everything the pipe carried, once the writer is done.
    QByteArray finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    void read()
    {
        if (m_fd < 0)
            return;
        char buffer[65536];
        for (;;) {
            // Linux reports the writer's end only after a writer came, so a quiet pipe is polled
            // until the test is done with it.
            pollfd p { m_fd, POLLIN, 0 };
            const int ready = ::poll(&p, 1, kPollMs);
            if (ready > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    m_bytes.append(buffer, n);
                    continue;
                }
                if (n == 0)
                    return;
            } else if (ready > 0 && (p.revents & POLLHUP)) {
                return;
            }
            if (m_stop && ready == 0)
                return;
        }
    }

    static constexpr int kPollMs = 50;
    int m_fd;
    QByteArray m_bytes;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// What a name is, without following a link: the type bits and, for a device, its number.
struct Node
{
    mode_t type = 0;
    dev_t device = 0;
    QString linkTarget;
    bool operator==(const Node&) const = default;
};

Node nodeOf(const QString& name)
{
    struct stat info;
    Node node;
    if (::lstat(encoded(name).constData(), &info) != 0)
        return node;
    node.type = info.st_mode & S_IFMT;
    node.device = info.st_rdev;
    if (S_ISLNK(info.st_mode))
        node.linkTarget = QFileInfo(name).symLinkTarget();
    return node;
}

bool makeFifo(const QString& name)
{
    return ::mkfifo(encoded(name).constData(), 0600) == 0;
}

bool makeDevice(const QString& name, mode_t type, unsigned major, unsigned minor)
{
    return ::mknod(encoded(name).constData(), type | 0600, makedev(major, minor)) == 0;
}

// A socket bound to name; closing the descriptor leaves the socket file behind.
bool makeSocket(const QString& name)
{
    const QByteArray path = encoded(name);
    sockaddr_un address {};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

const char* const kNeedsRoot = "making a device node needs root";

} // namespace

class TestOutputTargets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The command line
    void streamsAreWrittenInto_data();
    void streamsAreWrittenInto();
    void standardOutput_data();
    void standardOutput();
    void devicesAreWrittenInto();
    void whatIsNoFileIsRefused_data();
    void whatIsNoFileIsRefused();
    void linkToAFileYetToBeMade();

    // The window
    void saveVisibleDataIntoAPipe();
    void saveVisibleDataRefusesALinkLoop();
    void exportDiagramIntoAPipe();
    void exportDiagramRefusesAFolder();

private:
    // The bytes that a regular file gets for the same export.
    QByteArray fileExport(const QString& name, const QStringList& format = {});
    QTemporaryDir m_dir;
};

void TestOutputTargets::initTestCase()
{
    QVERIFY(QFileInfo(kProgram).isExecutable());
    QVERIFY(m_dir.isValid());
    testhelpers::useWidgetFileDialogs();
}

QByteArray TestOutputTargets::fileExport(const QString& name, const QStringList& format)
{
    const QString file = m_dir.filePath(QStringLiteral("plain_") + name);
    const Run r = runProgram(QStringList { "--export", file } + format + QStringList { "--x", "1", kTable });
    return r.status == 0 ? testhelpers::readFile(file) : QByteArray();
}

void TestOutputTargets::streamsAreWrittenInto_data()
{
    QTest::addColumn<QString>("name"); // the output's name in the test's folder
    QTest::addColumn<bool>("throughLink"); // the name is a link to the pipe
    QTest::newRow("rows into a pipe") << "rows.tsv" << false;
    QTest::newRow("picture into a pipe") << "picture.png" << false;
    QTest::newRow("vector picture into a pipe") << "picture.svg" << false;
    QTest::newRow("PDF into a pipe") << "picture.pdf" << false;
    QTest::newRow("rows through a link to a pipe") << "rows.tsv" << true;
    QTest::newRow("picture through a link to a pipe") << "picture.bmp" << true;
}

// A named pipe, also behind a link, gets the bytes that a file would get and stays a pipe (the
// link a link); nothing is put in its place.
void TestOutputTargets::streamsAreWrittenInto()
{
    QFETCH(QString, name);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(throughLink ? "pipe" : name);
    QVERIFY(makeFifo(fifo));
    const QString out = dir.filePath(name);
    if (throughLink)
        QVERIFY(QFile::link("pipe", out));
    const Node before = nodeOf(out);
    const QStringList entries = testhelpers::entriesOf(dir.path());

    PipeReader reader(fifo);
    const Run r = runProgram({ "--export", out, "--x", "1", kTable });
    const QByteArray carried = reader.finish();
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    QVERIFY(!carried.isEmpty());
    if (name.endsWith(".pdf")) {
        // A PDF carries the time it was made; the rest is alike.
        QVERIFY(carried.startsWith("%PDF"));
        QCOMPARE(carried.size(), fileExport(name).size());
    } else {
        QCOMPARE(carried, fileExport(name));
    }
    QCOMPARE(nodeOf(out), before);
    QVERIFY(S_ISFIFO(nodeOf(fifo).type));
    QCOMPARE(testhelpers::entriesOf(dir.path()), entries);
}

void TestOutputTargets::standardOutput_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("format");
    QTest::newRow("- as rows") << "-"
                               << "tsv";
    QTest::newRow("- as a picture") << "-"
                                    << "png";
    QTest::newRow("/dev/stdout as rows") << "/dev/stdout"
                                         << "txt";
    QTest::newRow("/dev/stdout as a picture") << "/dev/stdout"
                                              << "svg";
}

// A picture as it looks: its pixels (PNG), or its vector text without the view it carries (SVG),
// whose data path is relative to the picture's folder and so differs between two outputs.
QByteArray withoutView(const QByteArray& picture, const QString& format)
{
    if (format == "png") {
        const QImage image = QImage::fromData(picture, "PNG").convertToFormat(QImage::Format_ARGB32);
        return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    }
    if (format == "svg") {
        static const QRegularExpression view(
            QStringLiteral("<metadata[^>]*>.*</metadata>"), QRegularExpression::DotMatchesEverythingOption);
        return QString::fromUtf8(picture).remove(view).toUtf8();
    }
    return picture;
}

// "-" is standard output, and so is /dev/stdout (a link into /proc that ends in the pipe the
// program writes to); --format says what to write there.
void TestOutputTargets::standardOutput()
{
    QFETCH(QString, out);
    QFETCH(QString, format);
    const Run r = runProgram({ "--export", out, "--format", format, "--x", "1", kTable });
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    const QByteArray inFile = fileExport("stdout." + format, { "--format", format });
    QVERIFY(!r.out.isEmpty());
    QCOMPARE(withoutView(r.out, format), withoutView(inFile, format));
    if (format == "png" || format == "svg") {
        QVERIFY(r.out.size() > 100 && !withoutView(r.out, format).isEmpty());
        QVERIFY(r.out.contains("kestrov-view")); // the view travels on standard output too
    }
}

// A character device (a node of /dev/null's own, so that the machine's is never at stake) takes
// the bytes, straight or through a link, and stays the device it was.
void TestOutputTargets::devicesAreWrittenInto()
{
    if (!isRoot())
        QSKIP(kNeedsRoot);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath("null.png");
    QVERIFY(makeDevice(device, S_IFCHR, kNullMajor, kNullMinor));
    const QString link = dir.filePath("rows.tsv");
    QVERIFY(QFile::link("null.png", link));
    const Node deviceBefore = nodeOf(device);
    const Node linkBefore = nodeOf(link);
    for (const QString& out : { device, link }) {
        const Run r = runProgram({ "--export", out, "--x", "1", kTable });
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(r.status, 0);
    }
    QCOMPARE(nodeOf(device), deviceBefore);
    QCOMPARE(nodeOf(link), linkBefore);
    QCOMPARE(testhelpers::entriesOf(dir.path()), QStringList({ "null.png", "rows.tsv" }));
}

void TestOutputTargets::whatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    for (const char* name : { "out.tsv", "out.png" }) {
        QTest::addRow("a folder as %s", name) << "folder" << name << "Is a directory";
        QTest::addRow("a loop of links as %s", name) << "loop" << name << "Too many levels of symbolic links";
        QTest::addRow("a link to a folder as %s", name) << "link to folder" << name << "Is a directory";
        QTest::addRow("a socket as %s", name) << "socket" << name << "Is a socket";
        QTest::addRow("a block device as %s", name) << "block device" << name << "Is a block device";
    }
}

// Anything but a file or a stream is refused with its reason: exit status 1, one line that
// names the output, and the folder as it was (a loop still a loop, nothing replaced).
void TestOutputTargets::whatIsNoFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(name);
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (kind == "loop") {
        QVERIFY(QFile::link("other", out));
        QVERIFY(QFile::link(name, dir.filePath("other")));
    } else if (kind == "link to folder") {
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(QFile::link("folder", out));
    } else if (kind == "socket") {
        QVERIFY(makeSocket(out));
    } else if (kind == "block device") {
        if (!isRoot())
            QSKIP(kNeedsRoot);
        QVERIFY(makeDevice(out, S_IFBLK, kLoopMajor, kUnusedLoopMinor));
    }
    const Node before = nodeOf(out);
    const QStringList entries = testhelpers::entriesOf(dir.path());

    const Run r = runProgram({ "--export", out, "--x", "1", kTable });
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.count('\n') == 1, qPrintable(r.err));
    const QString what
        = name.endsWith(".tsv") ? "kestrov: cannot create the file '" : "kestrov: cannot write the picture '";
    QVERIFY2(r.err.startsWith(what + out + "': " + reason), qPrintable(r.err));
    QCOMPARE(nodeOf(out), before);
    QCOMPARE(testhelpers::entriesOf(dir.path()), entries);
}

// A link whose file does not exist yet: the file is made where the link points, and the link
// stays.
void TestOutputTargets::linkToAFileYetToBeMade()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("rows.tsv");
    QVERIFY(QFile::link("made.tsv", link));
    const Run r = runProgram({ "--export", link, "--x", "1", kTable });
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(testhelpers::readFile(dir.filePath("made.tsv")), fileExport("rows.tsv"));
}

void TestOutputTargets::saveVisibleDataIntoAPipe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("rows.txt");
    QVERIFY(makeFifo(fifo));
    QtKelm w;
    w.loadFile(kTable);
    QVERIFY(w.dataLoaded());

    PipeReader reader(fifo);
    MessageBoxRecord box;
    testhelpers::acceptFileDialogThenRecordMessage(fifo, &box);
    w.saveButton->click();
    const QByteArray carried = reader.finish();
    QVERIFY2(!box.seen, qPrintable(box.text));
    QCOMPARE(carried, fileExport("rows.tsv"));
    QVERIFY(S_ISFIFO(nodeOf(fifo).type));
    QCOMPARE(testhelpers::entriesOf(dir.path()), QStringList { "rows.txt" });
}

void TestOutputTargets::saveVisibleDataRefusesALinkLoop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath("rows.txt");
    QVERIFY(QFile::link("other.txt", out));
    QVERIFY(QFile::link("rows.txt", dir.filePath("other.txt")));
    const Node before = nodeOf(out);
    QtKelm w;
    w.loadFile(kTable);
    QVERIFY(w.dataLoaded());

    MessageBoxRecord box;
    testhelpers::acceptFileDialogThenRecordMessage(out, &box);
    w.saveButton->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QString("Fehler beim erstellen der Datei!"));
    QCOMPARE(nodeOf(out), before);
    QCOMPARE(testhelpers::entriesOf(dir.path()), QStringList({ "other.txt", "rows.txt" }));
}

// The export dialog's "Ok" writes into a pipe as into a file: the same picture, the pipe kept.
void TestOutputTargets::exportDiagramIntoAPipe()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath("picture.png");
    QVERIFY(makeFifo(fifo));
    const QString plain = dir.filePath("plain.png");
    QtKelm w;
    w.show();
    w.loadFile(kTable);
    QVERIFY(w.dataLoaded());
    w.exportButton->click();
    ExportWidget& dialog = *w.exportWidget();

    QImage pictures[2];
    const QString targets[2] = { plain, fifo };
    for (int k = 0; k < 2; ++k) {
        dialog.fileLabel->setText(targets[k]);
        emit dialog.fileLabel->editingFinished();
        std::unique_ptr<PipeReader> reader;
        if (targets[k] == fifo)
            reader = std::make_unique<PipeReader>(fifo);
        MessageBoxRecord box;
        testhelpers::recordNextMessageBox(&box);
        dialog.okPushButton->click();
        QVERIFY2(!box.seen, qPrintable(box.text));
        pictures[k] = reader ? QImage::fromData(reader->finish(), "PNG") : QImage(plain);
        w.exportButton->click();
    }
    QVERIFY(!pictures[0].isNull());
    QCOMPARE(pictures[1], pictures[0]);
    QVERIFY(S_ISFIFO(nodeOf(fifo).type));
    dialog.hide();
}

// A folder of the picture's name is refused with the dialog's warning, and stays a folder.
void TestOutputTargets::exportDiagramRefusesAFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath("picture.png");
    QVERIFY(QDir(dir.path()).mkdir("picture.png"));
    QtKelm w;
    w.show();
    w.loadFile(kTable);
    QVERIFY(w.dataLoaded());
    w.exportButton->click();
    ExportWidget& dialog = *w.exportWidget();
    dialog.fileLabel->setText(out);
    emit dialog.fileLabel->editingFinished();
    MessageBoxRecord box;
    testhelpers::recordNextMessageBox(&box);
    dialog.okPushButton->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QString("Fehler beim Speichern des Bildes!"));
    QVERIFY(QFileInfo(out).isDir());
    QCOMPARE(testhelpers::entriesOf(dir.path()), QStringList { "picture.png" });
    dialog.hide();
}

QTEST_MAIN(TestOutputTargets)
#include "tst_outputtargets.moc"
