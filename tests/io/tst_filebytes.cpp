// Getting a file's bytes into memory: plain reads that a shrinking or growing file cannot
// fault, and the decompression of gzip data, whole, in members, corrupt or cut short.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "io/FileBytes.h"
#include "io/Gunzip.h"
#include "tests/common/TestHelpers.h"

Q_DECLARE_METATYPE(TableReadError)

namespace {

using testhelpers::gzipped;

struct Unzipped
{
    TableReadError error;
    QByteArray bytes;
};

Unzipped unzip(const QByteArray& data, size_t limit = SIZE_MAX)
{
    ByteBuffer out;
    const TableReadError error = gunzip(data.constData(), data.constData() + data.size(), out, limit);
    return { error, QByteArray(out.begin(), qsizetype(out.size())) };
}

// Text that compresses well but not to nothing, so that every cut of it lands somewhere.
QByteArray sampleText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "row" + QByteArray::number(i) + '\t' + QByteArray::number(i * 0.37, 'g', 6) + '\t'
            + QByteArray::number((i * 7919) % 1000) + '\n';
    return text;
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
    void emptyFile();

    // gzip
    void decompresses_data();
    void decompresses();
    void everyCutIsReported();
    void damagedStreams_data();
    void damagedStreams();
    void limitIsKept();
    void outputBeyondTheStatedSize();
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
