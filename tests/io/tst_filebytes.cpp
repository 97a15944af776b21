// Getting a file's bytes into memory: plain reads that a shrinking or growing file cannot
// fault, and that report such a change, and the decompression of gzip data, whole, in members, corrupt or cut
// short, in steps that a cancel stops between; the same decompression as a source of a streamed read.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "io/FileBytes.h"
#include "io/Gunzip.h"
#include "io/ReadProgress.h"
#include "tests/common/TestHelpers.h"

Q_DECLARE_METATYPE(TableReadError)

namespace {

using testhelpers::gzipped;

// Sets the file's time of last change a minute back, so that a change made now tells by it even
// where the file system's clock ticks in milliseconds.
bool ageFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

struct Unzipped
{
    TableReadError error;
    QByteArray bytes;
};

// All that a source gives, read in pieces of at most `piece` bytes; its failure when it fails.
Unzipped readSource(ByteSource& source, size_t piece)
{
    QByteArray bytes;
    std::vector<char> buffer(piece);
    while (true) {
        const ptrdiff_t got = source.read(buffer.data(), piece);
        if (got < 0)
            return { source.failure(), QByteArray() };
        if (got == 0)
            return { TableReadError::None, bytes };
        bytes.append(buffer.data(), qsizetype(got));
    }
}

// Decompresses whole; without a limit also as a source read in pieces, which must give the
// same bytes, or fail the same way.
Unzipped unzip(const QByteArray& data, size_t limit = SIZE_MAX)
{
    ByteBuffer out;
    const TableReadError error = gunzip(data.constData(), data.constData() + data.size(), out, limit);
    const Unzipped whole { error, QByteArray(out.begin(), qsizetype(out.size())) };
    if (limit != SIZE_MAX)
        return whole;
    for (const size_t piece : { size_t(7), size_t(1) << 16 }) {
        GunzipSource source(data.constData(), data.constData() + data.size());
        const Unzipped streamed = readSource(source, piece);
        if (streamed.error != whole.error || streamed.bytes != whole.bytes) {
            const QByteArray message = "the source read in pieces of " + QByteArray::number(qulonglong(piece))
                + " gives error " + QByteArray::number(int(streamed.error)) + " and "
                + QByteArray::number(streamed.bytes.size()) + " bytes";
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        }
    }
    return whole;
}

// Text that compresses well but not to nothing, so that every cut of it lands somewhere.
QByteArray sampleText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "row" + QByteArray::number(i) + '\t' + QByteArray::number(i * 0.37, 'g', 6) + '\t'
            + QByteArray::number((qint64(i) * 7919) % 1000) + '\n';
    return text;
}

// The member with the optional header fields of RFC 1952 added: an extra field, the original
// file name, a comment and the header's own check sum (left wrong: readers skip it, as gzip does).
QByteArray withHeaderFields(const QByteArray& member)
{
    constexpr char kFlags = 0x02 | 0x04 | 0x08 | 0x10;
    QByteArray out = member.left(10);
    out[3] = kFlags;
    out += QByteArray("\x05\x00", 2) + "AB\x01\x00x"; // extra: subfield "AB" of 1 byte
    out += QByteArray("table.txt\0", 10);
    out += QByteArray("made by hand\0", 13);
    out += QByteArray("\xde\xad", 2);
    return out + member.mid(10);
}

// Sets the length that a member's trailer states.
QByteArray withStatedLength(QByteArray member, quint32 length)
{
    for (int i = 0; i < 4; ++i)
        member[member.size() - 4 + i] = char((length >> (8 * i)) & 0xff);
    return member;
}

// Rows of "0" and "1": megabytes that pack into a few kilobytes.
QByteArray zerosAndOnes(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes)
        text += text.size() % 4 ? "1\n" : "0\n";
    return text;
}

// The decompression's reports within its first member, the step at which the read is cancelled
// (none: 0) counted from 1.
struct Steps
{
    int reports = 0;
    size_t lastDone = 0;
    TableReadError error = TableReadError::None;
    size_t outSize = 0;
};

Steps decompressInSteps(const QByteArray& data, int cancelAt)
{
    ReadProgress progress;
    Steps steps;
    ReadProgress::setReportHook([&](const ReadProgress& reported) {
        if (reported.stage() != ReadProgress::Stage::Decompression || reported.done() == 0)
            return;
        ++steps.reports;
        steps.lastDone = reported.done();
        if (steps.reports == cancelAt)
            progress.cancel();
    });
    ByteBuffer out;
    steps.error = gunzip(data.constData(), data.constData() + data.size(), out, SIZE_MAX, &progress);
    ReadProgress::setReportHook(nullptr);
    steps.outSize = out.size();
    return steps;
}

} // namespace

class TestFileBytes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Plain reads
    void readsTheWholeFile();
    void readsFromTheCurrentPosition();
    void bytesOutliveAShrinkingFile();
    void growthWhileReadingIsReported();
    void changeWhileReadingIsReported_data();
    void changeWhileReadingIsReported();
    void emptyFile();

    // gzip
    void decompresses_data();
    void decompresses();
    void everyCutIsReported();
    void damagedStreams_data();
    void damagedStreams();
    void limitIsKept();
    void outputBeyondTheStatedSize();
    void memberIsDecompressedInSteps();
    void cancelStopsBetweenSteps();
    void fileBytesDecompress();

private:
    QString writeTemp(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

void TestFileBytes::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestFileBytes::writeTemp(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    if (!testhelpers::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestFileBytes::readsTheWholeFile()
{
    // Text mode must not drop a "\r" that ends no line; the readers decide about it.
    const QByteArray content = "a\r\nb\rc\n" + sampleText(20000);
    QFile file(writeTemp("whole.txt", content));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    FileBytes bytes;
    QCOMPARE(bytes.load(file), TableReadError::None);
    QCOMPARE(QByteArray(bytes.begin(), bytes.end() - bytes.begin()), content);
    QVERIFY(file.isTextModeEnabled());
}

void TestFileBytes::readsFromTheCurrentPosition()
{
    QFile file(writeTemp("position.txt", "skip\nkeep\n"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(5));
    FileBytes bytes;
    QCOMPARE(bytes.load(file), TableReadError::None);
    QCOMPARE(QByteArray(bytes.begin(), bytes.end() - bytes.begin()), QByteArray("keep\n"));
}

// The bytes are the reader's own copy: a file that another program cuts short after (or
// while) it is read leaves them intact. Bytes of a mapped file would fault here (SIGBUS).
void TestFileBytes::bytesOutliveAShrinkingFile()
{
    const QByteArray content = sampleText(200000);
    const QString path = writeTemp("shrinking.txt", content);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    FileBytes bytes;
    QCOMPARE(bytes.load(file), TableReadError::None);
    QVERIFY(QFile::resize(path, 0));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(QByteArray(bytes.begin(), bytes.end() - bytes.begin()), content);

    // Read after the cut: the bytes that are still there, and no fault.
    QVERIFY(testhelpers::writeFile(path, content));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(QFile::resize(path, 1000));
    QCOMPARE(bytes.load(again), TableReadError::None);
    QCOMPARE(QByteArray(bytes.begin(), bytes.end() - bytes.begin()), content.left(1000));
}

// A file that another program appends to (a log, a table still being written) is read no
// further than the size it had when the read began, so that however fast it grows the read
// ends; and it is reported as changed, since that size may have cut its last value.
void TestFileBytes::growthWhileReadingIsReported()
{
    const QByteArray content = sampleText(600000); // several reads of ReadProgress::reportInterval
    QVERIFY(content.size() > qsizetype(2 * ReadProgress::reportInterval));
    const QString path = writeTemp("growing.txt", content);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::Append));
    int appended = 0;
    // Reports of the read append as much again as a read takes (a few times: a read that
    // followed the growth would not end otherwise).
    constexpr int kMostAppends = 8;
    ReadProgress::setReportHook([&](const ReadProgress&) {
        if (appended == kMostAppends)
            return;
        writer.write(QByteArray(qsizetype(ReadProgress::reportInterval), 'x'));
        writer.flush();
        ++appended;
    });
    ReadProgress progress;
    FileBytes bytes;
    const TableReadError error = bytes.load(file, &progress);
    ReadProgress::setReportHook(nullptr);
    QCOMPARE(error, TableReadError::FileChanged);
    QVERIFY(appended >= 2);
    QVERIFY(QFileInfo(path).size() > content.size());
    QCOMPARE(bytes.end() - bytes.begin(), 0);
}

// A file cut short, or rewritten in place, while it is read: reported, no bytes kept.
void TestFileBytes::changeWhileReadingIsReported_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("cut short") << true;
    QTest::newRow("rewritten, same size") << false;
}

void TestFileBytes::changeWhileReadingIsReported()
{
    QFETCH(bool, cut);
    const QByteArray content = sampleText(600000);
    const QString path = writeTemp("changing.txt", content);
    QVERIFY(ageFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    bool changed = false;
    ReadProgress::setReportHook([&](const ReadProgress& p) {
        if (changed || p.done() == 0)
            return;
        QFile writer(path);
        changed = cut ? QFile::resize(path, qint64(p.done()) + 3)
                      : writer.open(QIODevice::ReadWrite) && writer.write("x") == 1;
    });
    ReadProgress progress;
    FileBytes bytes;
    const TableReadError error = bytes.load(file, &progress);
    ReadProgress::setReportHook(nullptr);
    QVERIFY(changed);
    QCOMPARE(error, TableReadError::FileChanged);
    QCOMPARE(bytes.end() - bytes.begin(), 0);
}

void TestFileBytes::emptyFile()
{
    QFile file(writeTemp("empty.txt", QByteArray()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    FileBytes bytes;
    QCOMPARE(bytes.load(file), TableReadError::None);
    QCOMPARE(bytes.end() - bytes.begin(), 0);
}

void TestFileBytes::decompresses_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("plain");

    const QByteArray text = sampleText(5000);
    const QByteArray half = text.left(text.size() / 2);
    const QByteArray rest = text.mid(text.size() / 2);
    //                                            data                                   plain
    QTest::newRow("one member") << gzipped(text) << text;
    QTest::newRow("stored, not compressed") << gzipped(text, 0) << text;
    QTest::newRow("two members") << gzipped(half) + gzipped(rest) << text;
    QTest::newRow("empty member") << gzipped(QByteArray()) << QByteArray();
    QTest::newRow("empty member between") << gzipped(half) + gzipped(QByteArray()) + gzipped(rest) << text;
    QTest::newRow("zero padding") << gzipped(text) + QByteArray(512, '\0') << text;
    QTest::newRow("no input") << QByteArray() << QByteArray();
    QTest::newRow("header with extra field, name, comment and check sum")
        << withHeaderFields(gzipped(half)) + gzipped(rest) << text;
    const QByteArray large = sampleText(600000); // several steps of the decompressor
    QTest::newRow("member of several steps") << gzipped(large) << large;
    QTest::newRow("fixture") << testhelpers::readFile(
        QStringLiteral(KESTROV_TEST_DATA_DIR "/labelled_tab.txt.gz"))
                             << testhelpers::readFile(
                                    QStringLiteral(KESTROV_TEST_DATA_DIR "/labelled_tab.txt"));
}

void TestFileBytes::decompresses()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, plain);
    const Unzipped result = unzip(data);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.bytes, plain);
}

// A download broken off anywhere: every prefix short of the whole is reported, none is
// taken for a shorter file.
void TestFileBytes::everyCutIsReported()
{
    const QByteArray whole = gzipped(sampleText(300));
    for (qsizetype n = 1; n < whole.size(); ++n) {
        const Unzipped result = unzip(whole.left(n));
        QVERIFY2(result.error == TableReadError::BadCompression, qPrintable(QString::number(n)));
        QVERIFY(result.bytes.isEmpty());
    }
    const QByteArray fixture
        = testhelpers::readFile(QStringLiteral(KESTROV_TEST_DATA_DIR "/truncated.txt.gz"));
    QCOMPARE(unzip(fixture).error, TableReadError::BadCompression);
}

void TestFileBytes::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray good = gzipped(sampleText(2000));
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 6] = char(badCrc[badCrc.size() - 6] ^ 0x01);
    QByteArray badLength = good;
    badLength[badLength.size() - 2] = char(badLength[badLength.size() - 2] ^ 0x10);
    QByteArray badMethod = good;
    badMethod[2] = 7; // not deflate
    QByteArray badBlock = good;
    badBlock[10] = char(0xff); // the first block: reserved block type
    QTest::newRow("checksum") << badCrc;
    QTest::newRow("stated length") << badLength;
    QTest::newRow("compression method") << badMethod;
    QTest::newRow("block type") << badBlock;
    QTest::newRow("not gzip") << QByteArray("1 2\n3 4\n");
    QTest::newRow("zlib, not gzip") << qCompress(sampleText(10)).mid(4);
    QTest::newRow("garbage after the member") << good + "trailing text";
    QTest::newRow("half a magic after the member") << good + QByteArray("\x1f");
    QByteArray reservedFlag = good;
    reservedFlag[3] = char(0x20);
    QTest::newRow("reserved header flag") << reservedFlag;
    QTest::newRow("header cut in its name") << withHeaderFields(good).left(25);
    QTest::newRow("header of a second member cut short") << good + good.left(6);
    // The trailer's length is part of the member's check: a lie fails it, whichever way.
    QTest::newRow("stated length of 4 GiB") << withStatedLength(good, 0xffffffffu);
    QTest::newRow("stated length 0") << withStatedLength(good, 0);
}

void TestFileBytes::damagedStreams()
{
    QFETCH(QByteArray, data);
    const Unzipped result = unzip(data);
    QCOMPARE(result.error, TableReadError::BadCompression);
    QVERIFY(result.bytes.isEmpty());
}

void TestFileBytes::limitIsKept()
{
    // A megabyte of zeros packs into about a kilobyte: what a decompression bomb looks like.
    const QByteArray zeros(1 << 20, '\0');
    const QByteArray data = gzipped(zeros);
    QCOMPARE(unzip(data, size_t(zeros.size())).error, TableReadError::None);
    const Unzipped over = unzip(data, size_t(zeros.size()) - 1);
    QCOMPARE(over.error, TableReadError::TooLarge);
    QVERIFY(over.bytes.isEmpty());
    QCOMPARE(unzip(data, 1000).error, TableReadError::TooLarge);
}

// The first buffer follows the size the last member states; more members (or a size
// beyond 4 GiB, which the trailer cannot hold) make the output outgrow it.
void TestFileBytes::outputBeyondTheStatedSize()
{
    const QByteArray big = sampleText(100000);
    const QByteArray data = gzipped(big) + gzipped("x\n");
    const Unzipped result = unzip(data);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.bytes, big + "x\n");
}

// However far a member expands, it goes in steps: at least one report for every
// ReadProgress::reportInterval bytes it gives, each after taking a few more compressed bytes.
void TestFileBytes::memberIsDecompressedInSteps()
{
    const QByteArray plain = zerosAndOnes(qsizetype(12 * ReadProgress::reportInterval));
    const QByteArray data = gzipped(plain);
    QVERIFY(data.size() < plain.size() / 500); // packed far beyond a step's worth
    const Steps steps = decompressInSteps(data, 0);
    QCOMPARE(steps.error, TableReadError::None);
    QCOMPARE(steps.outSize, size_t(plain.size()));
    QVERIFY2(steps.reports >= 12, qPrintable(QString::number(steps.reports)));
    QCOMPARE(steps.lastDone, size_t(data.size()));
}

// A cancel while one member is decompressed ends the decompression at the next step, also for
// a member whose trailer claims 4 GiB: nothing after that step is decompressed.
void TestFileBytes::cancelStopsBetweenSteps()
{
    const QByteArray plain = zerosAndOnes(qsizetype(16 * ReadProgress::reportInterval));
    const QByteArray data = withStatedLength(gzipped(plain), 0xffffffffu);
    const Steps steps = decompressInSteps(data, 2);
    QCOMPARE(steps.error, TableReadError::Cancelled);
    QCOMPARE(steps.reports, 2);
    QVERIFY(steps.lastDone < size_t(data.size()) / 2);
    QCOMPARE(steps.outSize, size_t(0));
}

void TestFileBytes::fileBytesDecompress()
{
    const QByteArray text = sampleText(1000);
    QFile file(writeTemp("table.txt.gz", gzipped(text)));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    FileBytes bytes;
    QCOMPARE(bytes.load(file), TableReadError::None);
    QCOMPARE(bytes.decompress(), TableReadError::None);
    QCOMPARE(QByteArray(bytes.begin(), bytes.end() - bytes.begin()), text);

    QFile cut(writeTemp("cut.txt.gz", gzipped(text).chopped(5)));
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QCOMPARE(bytes.load(cut), TableReadError::None);
    QCOMPARE(bytes.decompress(), TableReadError::BadCompression);
    QCOMPARE(bytes.end() - bytes.begin(), 0);
}

QTEST_GUILESS_MAIN(TestFileBytes)
#include "tst_filebytes.moc"
