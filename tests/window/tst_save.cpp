// Writing the visible rows: the file format of the writer core, its failures (nothing
// lost, nothing reported as success), and the main window's "&Save Visible Data".

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "dialogs/Viewer.h"
#include "io/VisibleDataWriter.h"
#include "tests/common/TestHelpers.h"
#include "tests/dialogs/VisibleFixture.h"
#include "window/QtKelm.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using testhelpers::MessageBoxRecord;
using testhelpers::readFile;
using testhelpers::writeFile;
using Result = VisibleDataWriter::Result;

namespace {

QByteArray numberText(float value)
{
    QByteArray text;
    VisibleDataWriter::appendNumber(text, value);
    return text;
}

#ifdef Q_OS_LINUX
// While alive, files of this process cannot grow beyond a few bytes: writes past the
// limit fail with EFBIG, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

// More rows than the limit and one write chunk can hold.
std::vector<std::vector<float>> manyRows()
{
    return std::vector<std::vector<float>>(20000, std::vector<float> { 1.5f, 2.0f, 1000000.0f });
}
#endif

} // namespace

class TestSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The writer core
    void numberForm_data();
    void numberForm();
    void numberFormMatchesQString();
    void rowsAsLines();
    void cellsAsLines();
    void replacesExistingFile();
    void cannotCreate_data();
    void cannotCreate();
    void failedWriteKeepsExistingFile();

    // The main window's writer
    void savesVisibleRowsInTableOrder();
    void savesEveryRowWithFullRange();
    void rowsAtRepeatedExtremesAreKept_data();
    void rowsAtRepeatedExtremesAreKept();
    void cancelLeavesFileUntouched();
    void nothingHappensWithoutTable();
    void warnsWhenFileCannotBeCreated();
    void warnsWhenWriteFails();

private:
    QTemporaryDir m_dir;
};

void TestSave::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
}

void TestSave::numberForm_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("text");
    // value        text: %g with six significant digits
    QTest::newRow("fraction") << 2.5f << QByteArray("2.5");
    QTest::newRow("six digits") << 123456.0f << QByteArray("123456");
    QTest::newRow("seven digits") << 1000000.0f << QByteArray("1e+06");
    QTest::newRow("rounded mantissa") << 1234567.0f << QByteArray("1.23457e+06");
    QTest::newRow("smallest fixed") << 0.0001f << QByteArray("0.0001");
    QTest::newRow("small exponent") << 1e-05f << QByteArray("1e-05");
    QTest::newRow("negative integer") << -3.0f << QByteArray("-3");
    QTest::newRow("float of 0.1") << 0.1f << QByteArray("0.1");
    QTest::newRow("rounds up to 1e+06") << 999999.5f << QByteArray("1e+06");
    QTest::newRow("zero") << 0.0f << QByteArray("0");
    QTest::newRow("negative zero") << -0.0f << QByteArray("0");
    QTest::newRow("tie rounds away") << 12885.25f << QByteArray("12885.3");
    QTest::newRow("negative tie") << -12885.25f << QByteArray("-12885.3");
    QTest::newRow("fraction tie") << 1234.125f << QByteArray("1234.13");
    QTest::newRow("below tie") << 12885.24f << QByteArray("12885.2");
    QTest::newRow("seven digits, no tie") << 1234.375f << QByteArray("1234.38");
    QTest::newRow("largest float") << 3.4028235e38f << QByteArray("3.40282e+38");
    QTest::newRow("denormal") << 1e-45f << QByteArray("1.4013e-45");
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << QByteArray("inf");
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity() << QByteArray("-inf");
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << QByteArray("nan");
    QTest::newRow("negative nan") << -std::numeric_limits<float>::quiet_NaN() << QByteArray("nan");
}

void TestSave::numberForm()
{
    QFETCH(float, value);
    QFETCH(QByteArray, text);
    QCOMPARE(numberText(value), text);
    // The grid shows QString::number's form; both writers must spell alike.
    QCOMPARE(QString::number(value, 'g', 6).toLatin1(), text);
}

void TestSave::numberFormMatchesQString()
{
    const auto check = [](float value) {
        const QByteArray expected = QString::number(value, 'g', 6).toLatin1();
        if (numberText(value) == expected)
            return true;
        quint32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        qWarning("bits 0x%08x: %s instead of %s", bits, numberText(value).constData(), expected.constData());
        return false;
    };
    // Random bit patterns cover every exponent; eighths up to 10^5 hold many exact ties
    // at the seventh digit.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 200000; ++i) {
        const quint32 bits = random.generate();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        QVERIFY(check(value));
    }
    for (int i = -800000; i < 800000; ++i)
        QVERIFY(check(float(i) * 0.125f));
}

void TestSave::rowsAsLines()
{
    const QString name = m_dir.filePath("rows.txt");
    const std::vector<std::vector<float>> rows { { 1.5f, 2.0f, 1000000.0f }, {}, { -3.0f } };
    QCOMPARE(VisibleDataWriter::writeRows(name, rows), Result::Written);
    // A row without values is an empty line; no header and no trailing empty line.
    QCOMPARE(readFile(name), QByteArray("1.5\t2\t1e+06\n\n-3\n"));

    QCOMPARE(VisibleDataWriter::writeRows(name, {}), Result::Written);
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(readFile(name), QByteArray());
}

void TestSave::cellsAsLines()
{
    const QString name = m_dir.filePath("cells.txt");
    const auto cell
        = [](int i, int j) { return i == 1 && j == 0 ? QString("edited") : QString("%1-%2").arg(i).arg(j); };
    QCOMPARE(VisibleDataWriter::writeCells(name, 2, 3, cell), Result::Written);
    QCOMPARE(readFile(name), QByteArray("0-0\t0-1\t0-2\nedited\t1-1\t1-2\n"));

    QCOMPARE(VisibleDataWriter::writeCells(name, 2, 0, cell), Result::Written);
    QCOMPARE(readFile(name), QByteArray("\n\n"));
    QCOMPARE(VisibleDataWriter::writeCells(name, 0, 0, cell), Result::Written);
    QCOMPARE(readFile(name), QByteArray());
}

void TestSave::replacesExistingFile()
{
    const QString name = m_dir.filePath("existing.txt");
    QVERIFY(writeFile(name, QByteArray(1000, 'x')));
    QCOMPARE(VisibleDataWriter::writeRows(name, { { 7.0f } }), Result::Written);
    QCOMPARE(readFile(name), QByteArray("7\n"));
}

void TestSave::cannotCreate_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing directory") << QString("no/such/dir/out.txt");
    QTest::newRow("a directory") << QString("adir");
}

void TestSave::cannotCreate()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_dir.path()).mkpath("adir"));
    const QString path = m_dir.filePath(name);
    QCOMPARE(VisibleDataWriter::writeRows(path, { { 1.0f } }), Result::CannotCreate);
    QCOMPARE(VisibleDataWriter::writeCells(path, 1, 1, [](int, int) { return QString("1"); }),
        Result::CannotCreate);
    QVERIFY(!QFileInfo(path).isFile());
}

void TestSave::failedWriteKeepsExistingFile()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const QString name = dir.filePath("kept.txt");
    QVERIFY(writeFile(name, "old contents\n"));
    const auto rows = manyRows();
    Result result;
    {
        FileSizeLimit limit(4096);
        result = VisibleDataWriter::writeRows(name, rows);
    }
    QCOMPARE(result, Result::WriteFailed);
    QCOMPARE(readFile(name), QByteArray("old contents\n"));
    // No half-written file is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "kept.txt" });

    // The same rows without the limit: the failure was the limit's, not the rows'.
    QCOMPARE(VisibleDataWriter::writeRows(name, rows), Result::Written);
    QCOMPARE(readFile(name), QByteArray("1.5\t2\t1e+06\n").repeated(qsizetype(rows.size())));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

void TestSave::savesVisibleRowsInTableOrder()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    visiblefixture::narrowRanges(w);
    if (QTest::currentTestFailed())
        return;

    const QString name = m_dir.filePath("visible.txt");
    QVERIFY(writeFile(name, QByteArray(5000, 'x')));
    QString startDir;
    testhelpers::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        startDir = dialog->directory().absolutePath();
        QCOMPARE(dialog->windowTitle(), QString("Save Data"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        visiblefixture::answerFileDialog(dialog, name);
    });
    w.findChild<QPushButton*>("saveButton")->click();

    QCOMPARE(startDir, QFileInfo(visiblefixture::tablePath()).absolutePath());
    // The existing file is replaced by the rows inside both ranges, in table order.
    QCOMPARE(readFile(name), visiblefixture::fileOf(visiblefixture::kNarrowedRows));
    QCOMPARE(w.visibleData().size(), size_t(visiblefixture::kNarrowedRows.size()));
}

void TestSave::savesEveryRowWithFullRange()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    const QString name = m_dir.filePath("all.txt");
    testhelpers::acceptNextFileDialog(name);
    w.saveData();
    // The rows holding each column's minimum and maximum are in.
    QCOMPARE(readFile(name), visiblefixture::fileOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

void TestSave::rowsAtRepeatedExtremesAreKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::newRow("four-line table") << QStringLiteral(KESTROV_TEST_DATA_DIR "/repeated_extremes.txt") << 4;
    QTest::newRow("PDB records") << QStringLiteral(KESTROV_TEST_DATA_DIR "/atoms_mixed.pdb") << 5;
    QTest::newRow("awkward PDB records") << QStringLiteral(KESTROV_TEST_DATA_DIR "/atoms_awkward.pdb") << 7;
}

// Before any bound is moved, every row is visible: one that repeats its column's maximum or
// minimum too, though its normalised value is computed with a rounded centre and factor.
void TestSave::rowsAtRepeatedExtremesAreKept()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QtKelm w;
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().rowCount(), rows);
    QCOMPARE(w.visibleCount(), rows);

    const QString name = m_dir.filePath("extremes.txt");
    testhelpers::acceptNextFileDialog(name);
    w.findChild<QPushButton*>("saveButton")->click();
    const QList<QByteArray> lines = readFile(name).split('\n');
    QCOMPARE(lines.size(), rows + 1); // the last line end leaves an empty piece
    if (file.endsWith("repeated_extremes.txt"))
        QCOMPARE(readFile(name), QByteArray("-20\n-19.9\n-20\n-19.9\n"));

    w.findChild<QPushButton*>("viewButton")->click();
    QCOMPARE(w.dataViewer()->table->model()->rowCount(), rows);
    w.dataViewer()->hide();
}

void TestSave::cancelLeavesFileUntouched()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    const QString name = m_dir.filePath("untouched.txt");
    QVERIFY(writeFile(name, "keep me\n"));
    testhelpers::cancelNextFileDialog();
    w.saveData();
    QCOMPARE(readFile(name), QByteArray("keep me\n"));
}

void TestSave::nothingHappensWithoutTable()
{
    QtKelm w;
    // A watcher that ends with this test: one that outlived it could close the next test's
    // dialog, or write to this finished frame when a slow run keeps it waiting.
    bool dialogSeen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogSeen = true;
            modal->close();
        }
    });
    watcher.start(10);
    w.saveData();
    watcher.stop();
    QVERIFY(!dialogSeen);
    QVERIFY(w.visibleData().empty());
}

void TestSave::warnsWhenFileCannotBeCreated()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    const QString name = m_dir.filePath("missing/dir/out.txt");
    MessageBoxRecord box;
    testhelpers::TraceCapture trace;
    testhelpers::acceptFileDialogThenRecordMessage(name, &box);
    w.saveData();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QString("QtKelm"));
    QCOMPARE(box.text, QString("Fehler beim erstellen der Datei!"));
    QVERIFY(trace.contains("Fehler beim erstellen der Datei"));
    QVERIFY(!QFileInfo::exists(name));
}

void TestSave::warnsWhenWriteFails()
{
#ifdef Q_OS_LINUX
    QtKelm w;
    // A table larger than the limit below.
    const QString table = m_dir.filePath("big_table.txt");
    QByteArray bytes;
    for (int r = 0; r < 5000; ++r)
        bytes += QByteArray::number(r) + '\t' + QByteArray::number(r * 0.5) + '\n';
    QVERIFY(writeFile(table, bytes));
    w.loadFile(table);
    QVERIFY(w.dataLoaded());

    const QString name = m_dir.filePath("full_disk.txt");
    QVERIFY(writeFile(name, "old\n"));
    MessageBoxRecord box;
    {
        FileSizeLimit limit(1024);
        testhelpers::acceptFileDialogThenRecordMessage(name, &box);
        w.saveData();
    }
    // Reported like a file that cannot be created, instead of a silent half file.
    QVERIFY(box.seen);
    QCOMPARE(box.text, QString("Fehler beim erstellen der Datei!"));
    QCOMPARE(readFile(name), QByteArray("old\n"));
#else
    QSKIP("needs a per-process file size limit");
#endif
}

QTEST_MAIN(TestSave)
#include "tst_save.moc"
