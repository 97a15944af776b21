// Reading a data file by its name: the reader and the decompression that the name asks for,
// the refusal of everything but a regular file, and the whole read from the name to the table.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "io/DataFile.h"
#include "io/DelimitedReader.h"
#include "io/Gunzip.h"
#include "io/ReadProgress.h"
#include "tests/common/TestHelpers.h"

Q_DECLARE_METATYPE(TableReadError)
Q_DECLARE_METATYPE(DataFormat)
Q_DECLARE_METATYPE(ReadProgress::Stage)

namespace {

using testhelpers::dataFile;
using Columns = QList<QList<double>>;
using Stages = QList<ReadProgress::Stage>;

QStringList texts(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return list;
}

Columns columns(const TableReadResult& result)
{
    Columns list;
    for (const NumberColumn& column : result.data) {
        QList<double> values;
        for (std::size_t r = 0; r < column.size(); ++r)
            values.append(column[r]);
        list.append(values);
    }
    return list;
}

// openDataFile() on a thread of its own. A check that let a named pipe through would wait in
// open() for a writer; it gets one after a while, and the answer is then empty, so that the
// test fails instead of hanging.
std::optional<bool> openWithinSeconds(QFile& file)
{
    auto opened = std::async(std::launch::async, [&file] { return openDataFile(file); });
    if (opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return opened.get();
    const int writer = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY);
    opened.wait();
    if (writer >= 0)
        ::close(writer);
    return std::nullopt;
}

// Sets the file's time of last change a minute back, so that a change made now tells by it even
// where the file system's clock ticks in milliseconds.
bool ageFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

} // namespace

class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void formatByName_data();
    void formatByName();
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void readsTheTable_data();
    void readsTheTable();
    void readerFollowsTheName_data();
    void readerFollowsTheName();
    void failures_data();
    void failures();
    void reportsEveryStage_data();
    void reportsEveryStage();
    void cancelledRead();
    void plainTableIsStreamed();
    void growthWhileStreamingIsReported();
    void changeWhileReadingIsReported_data();
    void changeWhileReadingIsReported();

private:
    QString place(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

void TestDataFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestDataFile::place(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    if (!testhelpers::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestDataFile::formatByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DataFormat>("format");
    QTest::addColumn<bool>("compressed");

    using F = DataFormat;
    QTest::newRow("table") << "data/weather.txt" << F::Table << false;
    QTest::newRow("no extension") << "table" << F::Table << false;
    QTest::newRow("pdb") << "1abc.pdb" << F::Pdb << false;
    QTest::newRow("PDB") << "1ABC.PDB" << F::Pdb << false;
    QTest::newRow("cif") << "1abc.cif" << F::Mmcif << false;
    QTest::newRow("mmCIF") << "1abc.mmCIF" << F::Mmcif << false;
    QTest::newRow("pdb.gz") << "1abc.pdb.gz" << F::Pdb << true;
    QTest::newRow("PDB.GZ") << "1abc.PDB.GZ" << F::Pdb << true;
    QTest::newRow("cif.Gz") << "1abc.cif.Gz" << F::Mmcif << true;
    QTest::newRow("txt.gz") << "table.txt.gz" << F::Table << true;
    QTest::newRow("only .gz") << "table.gz" << F::Table << true;
    QTest::newRow("one .gz taken off") << "1abc.pdb.gz.gz" << F::Table << true;
    QTest::newRow("pdb inside the name") << "1abc.pdb.txt" << F::Table << false;
    QTest::newRow("gz inside the name") << "1abc.gz.pdb" << F::Pdb << false;
    QTest::newRow("cif without dot") << "mmcif" << F::Table << false;
}

void TestDataFile::formatByName()
{
    QFETCH(QString, name);
    QFETCH(DataFormat, format);
    QFETCH(bool, compressed);
    QCOMPARE(dataFormatOf(name), format);
    QCOMPARE(isCompressedName(name), compressed);
}

void TestDataFile::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opens");

    const QString plain = place(QStringLiteral("plain.txt"), "1 2\n3 4\n");
    const QString link = m_dir.filePath(QStringLiteral("link.txt"));
    const QString directory = m_dir.filePath(QStringLiteral("folder.txt"));
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.txt"));
    if (!QFile::link(plain, link) || !QDir().mkdir(directory)
        || ::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        qFatal("cannot make the files to open");

    QTest::newRow("regular file") << plain << true;
    QTest::newRow("link to a regular file") << link << true;
    QTest::newRow("directory") << directory << false;
    QTest::newRow("named pipe") << pipe << false;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.txt")) << false;
}

void TestDataFile::opensOnlyRegularFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    QFile file(path);
    const std::optional<bool> opened = openWithinSeconds(file);
    QVERIFY2(opened.has_value(), "waited in open()");
    QCOMPARE(*opened, opens);
    QCOMPARE(file.isOpen(), opens);
    if (opens)
        QCOMPARE(file.openMode(), QIODevice::ReadOnly | QIODevice::Text);
}

void TestDataFile::readsTheTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<Columns>("values");

    const QStringList labels { "Height", "Weight", "L\u00e4nge" };
    const QStringList names { "anna", "bert", "c\u00e4cilie" };
    const Columns table { { 1.62, 1.80, 1.75 }, { 55.5, 80, 60.25 }, { 3, -150, 7 } };
    // An atom file's labels; the first five columns are compared.
    const QStringList five { "1", "2", "3", "4", "5", "name", "altloc", "resname", "chain", "icode",
        "occupancy", "bfactor", "element", "charge" };

    QTest::newRow("table") << dataFile("labelled_tab.txt") << labels << names << table;
    QTest::newRow("gzip table") << dataFile("labelled_tab.txt.gz") << labels << names << table;
    QTest::newRow("PDB, upper-case name")
        << dataFile("atoms_upper.PDB") << five << QStringList { "1", "2" }
        << Columns { { 1, 2 }, { 1, 1 }, { 11.104, 11.639 }, { 6.134, 6.071 }, { -6.504, -5.147 } };
    QTest::newRow("gzip PDB") << dataFile("atoms_awkward.pdb.gz") << five
                              << QStringList { "1", "2", "3", "4", "5", "6", "7" }
                              << Columns { { 1, 2, 3, 4, 5, 6, 7 }, { 228, 9, 1, 1000, -7, 12, 5 },
                                     { 12.345, 1.5, 26.266, 3, -12.345, 0, 1.5 },
                                     { -3.21, 2.25, 25.413, 4, -100.234, 8, 2.5 },
                                     { 7, -0.5, 2.842, 5, -200.567, 9, 3.5 } };
}

void TestDataFile::readsTheTable()
{
    QFETCH(QString, path);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    QFETCH(Columns, values);
    const TableReadResult result = readDataFile(path);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.colCount, labels.size());
    QCOMPARE(result.rowCount, rowNames.size());
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), rowNames);
    QCOMPARE(columns(result).mid(0, values.size()), values);
}

void TestDataFile::readerFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<TableReadError>("error");

    // The same atom records under each name: the PDB reader takes them, the mmCIF reader
    // finds no CIF, the table reader lines of different field counts, and a name that says
    // gzip bytes that are none.
    using E = TableReadError;
    QTest::newRow("pdb") << "atoms.pdb" << false << E::None;
    QTest::newRow("PDB.GZ") << "atoms.PDB.GZ" << true << E::None;
    QTest::newRow("cif") << "atoms.cif" << false << E::BadSyntax;
    QTest::newRow("mmCIF.gz") << "atoms.mmCIF.gz" << true << E::BadSyntax;
    QTest::newRow("txt") << "atoms.txt" << false << E::VaryingColumns;
    QTest::newRow("gz") << "atoms.gz" << true << E::VaryingColumns;
    QTest::newRow("pdb.gz, not compressed") << "plain.pdb.gz" << false << E::BadCompression;
}

void TestDataFile::readerFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(bool, gzip);
    QFETCH(TableReadError, error);
    const QByteArray records = testhelpers::readFile(dataFile("atoms_upper.PDB"));
    QVERIFY(!records.isEmpty());
    const TableReadResult result = readDataFile(place(name, gzip ? testhelpers::gzipped(records) : records));
    QCOMPARE(result.error, error);
    if (result.ok())
        QCOMPARE(result.rowCount, 2);
}

void TestDataFile::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<TableReadError>("error");

    using E = TableReadError;
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.txt")) << E::CannotOpen;
    QTest::newRow("directory") << m_dir.path() << E::CannotOpen;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << E::CannotOpen;
    QTest::newRow("empty") << place(QStringLiteral("empty.txt"), QByteArray()) << E::EmptyFile;
    QTest::newRow("truncated gzip") << dataFile("truncated.txt.gz") << E::BadCompression;
}

void TestDataFile::failures()
{
    QFETCH(QString, path);
    QFETCH(TableReadError, error);
    const TableReadResult result = readDataFile(path);
    QCOMPARE(result.error, error);
    QVERIFY(result.data.empty());
}

void TestDataFile::reportsEveryStage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Stages>("stages");
    QTest::addColumn<qsizetype>("total"); // of the last stage

    using S = ReadProgress::Stage;
    const auto sizeOf = [](const char* name) { return testhelpers::readFile(dataFile(name)).size(); };
    const QByteArray packed = testhelpers::readFile(dataFile("atoms_awkward.pdb.gz"));
    ByteBuffer unpacked;
    QCOMPARE(gunzip(packed.constData(), packed.constData() + packed.size(), unpacked, SIZE_MAX),
        TableReadError::None);
    QTest::newRow("table, parsed as it is read")
        << dataFile("labelled_tab.txt") << Stages { S::Table } << sizeOf("labelled_tab.txt");
    QTest::newRow("gzip table, parsed as it is decompressed")
        << dataFile("labelled_tab.txt.gz") << Stages { S::File, S::Decompression }
        << sizeOf("labelled_tab.txt.gz");
    QTest::newRow("gzip atoms") << dataFile("atoms_awkward.pdb.gz")
                                << Stages { S::File, S::Decompression, S::Table }
                                << qsizetype(unpacked.size());
}

// The window's read: an open file and its progress, which sees each stage in turn.
void TestDataFile::reportsEveryStage()
{
    QFETCH(QString, path);
    QFETCH(Stages, stages);
    QFETCH(qsizetype, total);
    QFile file(path);
    QVERIFY(openDataFile(file));
    ReadProgress progress;
    Stages seen;
    ReadProgress::setReportHook([&](const ReadProgress&) {
        if (seen.isEmpty() || seen.last() != progress.stage())
            seen.append(progress.stage());
    });
    const TableReadResult result = readDataFile(file, &progress);
    ReadProgress::setReportHook(nullptr);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(seen, stages);
    QCOMPARE(progress.total(), size_t(total));
}

void TestDataFile::cancelledRead()
{
    QFile file(dataFile("labelled_tab.txt"));
    QVERIFY(openDataFile(file));
    ReadProgress progress;
    progress.cancel();
    const TableReadResult result = readDataFile(file, &progress);
    QCOMPARE(result.error, TableReadError::Cancelled);
    QVERIFY(result.data.empty());
}

namespace {

// A table of several blocks in the style of R's write.csv: quoted names and notes of two
// lines, Windows line ends, some cells empty.
QByteArray severalBlocks()
{
    QByteArray bytes("\"\",\"x\",\"y\",\"note\"\r\n");
    for (int r = 1; bytes.size() < qsizetype(3 * kTableBlockBytes + 12345); ++r) {
        bytes += "\"" + QByteArray::number(r) + "\"," + QByteArray::number(r * 0.25) + ','
            + (r % 11 ? QByteArray::number(r % 97) : QByteArray()) + ",\"note " + QByteArray::number(r % 13)
            + ",\r\ngoes on\"\r\n";
    }
    return bytes;
}

} // namespace

// A plain table is read block by block from its file; it reads as its bytes read whole, and
// as the same bytes gzipped, which are read whole.
void TestDataFile::plainTableIsStreamed()
{
    const QByteArray bytes = severalBlocks();
    const TableReadResult whole = readDelimitedTable(bytes.constData(), bytes.constData() + bytes.size());
    QCOMPARE(whole.error, TableReadError::None);
    QVERIFY(whole.rowCount > 30000);
    QCOMPARE(whole.texts.size(), size_t(3));
    QCOMPARE(whole.texts[2].names.size(), size_t(13));

    QFile file(place(QStringLiteral("blocks.csv"), bytes));
    QVERIFY(openDataFile(file));
    ReadProgress progress;
    int reports = 0;
    ReadProgress::setReportHook([&](const ReadProgress&) { ++reports; });
    const TableReadResult streamed = readDataFile(file, &progress);
    ReadProgress::setReportHook(nullptr);
    QCOMPARE(testhelpers::differenceOf(streamed, whole), QString());
    QVERIFY(reports >= 4);
    QVERIFY(file.isTextModeEnabled());
    QCOMPARE(testhelpers::differenceOf(
                 readDataFile(place(QStringLiteral("blocks.csv.gz"), testhelpers::gzipped(bytes))), whole),
        QString());
}

// Lines that another program appends while the table is read make the read fail as a file
// that changed: the size it had when the read began may cut a value, and no table is given.
void TestDataFile::growthWhileStreamingIsReported()
{
    const QByteArray bytes = severalBlocks();
    const QString path = place(QStringLiteral("growing.csv"), bytes);
    QFile file(path);
    QVERIFY(openDataFile(file));
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::Append));
    ReadProgress progress;
    ReadProgress::setReportHook([&](const ReadProgress& p) {
        if (p.done() > 0 && p.done() < kTableBlockBytes * 2) {
            writer.write("\"more\",1,2,\"appended\"\r\n");
            writer.flush();
        }
    });
    const TableReadResult result = readDataFile(file, &progress);
    ReadProgress::setReportHook(nullptr);
    QVERIFY(QFileInfo(path).size() > bytes.size());
    QCOMPARE(result.error, TableReadError::FileChanged);
}

void TestDataFile::changeWhileReadingIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");

    for (const char* name : { "t.txt", "t.txt.gz", "t.pdb", "t.cif.gz" }) {
        for (const char* change : { "cut", "grown", "rewritten" })
            QTest::addRow("%s, %s", name, change) << QString::fromLatin1(name) << QString::fromLatin1(change);
    }
}

// A file that another program cuts short, extends or rewrites while it is read, whether it is
// streamed or read whole, fails the read as FileChanged, and never gives a table with its last
// value cut (668.614 read as 668).
void TestDataFile::changeWhileReadingIsReported()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    const bool atoms = name.contains(QLatin1String(".pdb")) || name.contains(QLatin1String(".cif"));
    QByteArray plain = atoms ? testhelpers::readFile(dataFile(
                           name.contains(QLatin1String(".pdb")) ? "atoms_mixed.pdb" : "atoms_small.cif"))
                             : QByteArray("x y\n1 2\n3 4\n5 668.614\n");
    QVERIFY(!plain.isEmpty());
    const QByteArray bytes = name.endsWith(QLatin1String(".gz")) ? testhelpers::gzipped(plain) : plain;
    const QString path = place(name, bytes);
    // Unchanged, it loads.
    QCOMPARE(readDataFile(path).error, TableReadError::None);
    QVERIFY(ageFile(path));

    QFile file(path);
    QVERIFY(openDataFile(file));
    bool changed = false;
    ReadProgress::setReportHook([&](const ReadProgress&) {
        if (changed)
            return;
        QFile writer(path);
        if (change == QLatin1String("cut"))
            changed = QFile::resize(path, bytes.size() - 4);
        else if (change == QLatin1String("grown"))
            changed = writer.open(QIODevice::Append) && writer.write("7 8\n") == 4;
        else
            changed = writer.open(QIODevice::ReadWrite) && writer.write(bytes.left(1)) == 1;
    });
    ReadProgress progress;
    const TableReadResult result = readDataFile(file, &progress);
    ReadProgress::setReportHook(nullptr);
    QVERIFY(changed);
    QCOMPARE(result.error, TableReadError::FileChanged);
    QCOMPARE(result.rowCount, 0);
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
