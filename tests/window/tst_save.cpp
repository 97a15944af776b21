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
#include "io/NumberText.h"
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

QByteArray textOf(double value)
{
    QByteArray text;
    VisibleDataWriter::appendNumber(text, value);
    return text;
}

// Lines of rows of values, as a file of rows holds them.
Result writeRows(const QString& name, const std::vector<std::vector<double>>& rows)
{
    return VisibleDataWriter::writeLines(name, rows.size(), [&rows](QByteArray& line, std::size_t i) {
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            if (j > 0)
                line.append('\t');
            VisibleDataWriter::appendNumber(line, rows[i][j]);
        }
    });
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
std::vector<std::vector<double>> manyRows()
{
    return std::vector<std::vector<double>>(20000, std::vector<double> { 1.5, 2.0, 1000000.0 });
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
    void numbersReadBackExactly();
    void textsAsFields_data();
    void textsAsFields();
    void linesOfAFile();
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
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    // value        text: the shortest that reads back, fixed or exponent form, the shorter
    QTest::newRow("fraction") << 2.5 << QByteArray("2.5");
    QTest::newRow("six digits") << 123456.0 << QByteArray("123456");
    QTest::newRow("a million") << 1000000.0 << QByteArray("1e+06");
    QTest::newRow("seven digits") << 1234567.0 << QByteArray("1234567");
    QTest::newRow("nine-digit ID") << 123456789.0 << QByteArray("123456789");
    QTest::newRow("its neighbour") << 123456790.0 << QByteArray("123456790");
    QTest::newRow("four point three") << 4.3 << QByteArray("4.3");
    QTest::newRow("nine decimals") << 0.123456789 << QByteArray("0.123456789");
    QTest::newRow("beyond the float range") << 1e39 << QByteArray("1e+39");
    QTest::newRow("a ten thousandth") << 0.0001 << QByteArray("1e-04");
    QTest::newRow("small exponent") << 1e-05 << QByteArray("1e-05");
    QTest::newRow("negative integer") << -3.0 << QByteArray("-3");
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << QByteArray("-0");
    QTest::newRow("largest double") << 1.7976931348623157e308 << QByteArray("1.7976931348623157e+308");
    QTest::newRow("denormal") << 5e-324 << QByteArray("5e-324");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("inf");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-inf");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
    QTest::newRow("negative nan") << -std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
}

void TestSave::numberForm()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(textOf(value), text);
    // The listing and the value box show the same text.
    QCOMPARE(numberText(value).toLatin1(), text);
}

// Every double, written and read again, is the same double; and as short as Qt's shortest form.
void TestSave::numbersReadBackExactly()
{
    QRandomGenerator random(20240611);
    for (int i = 0; i < 200000; ++i) {
        const quint64 bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isnan(value))
            continue;
        const QByteArray text = textOf(value);
        bool ok = false;
        const double back = QString::fromLatin1(text).toDouble(&ok);
        QVERIFY2(ok && std::memcmp(&back, &value, sizeof value) == 0, text.constData());
        if (value != 0)
            QVERIFY(text.size() <= QString::number(value, 'g', QLocale::FloatingPointShortest).size());
    }
}

void TestSave::textsAsFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("alone");
    QTest::addColumn<bool>("first");
    QTest::addColumn<QByteArray>("field");
    //                                          bytes           alone   first   field
    QTest::newRow("plain") << QByteArray("setosa") << false << false << QByteArray("setosa");
    QTest::newRow("number-like") << QByteArray("00123") << false << false << QByteArray("00123");
    QTest::newRow("UTF-8") << QByteArray("Z\xC3\xBCrich") << false << false << QByteArray("Z\xC3\xBCrich");
    QTest::newRow("Latin-1") << QByteArray("Z\xFCrich") << false << false << QByteArray("Z\xFCrich");
    QTest::newRow("empty") << QByteArray() << false << false << QByteArray("\"\"");
    QTest::newRow("tab") << QByteArray("a\tb") << false << false << QByteArray("\"a\tb\"");
    QTest::newRow("quote") << QByteArray("say \"hi\"") << false << false << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("blank at an end") << QByteArray("a ") << false << false << QByteArray("\"a \"");
    QTest::newRow("blank inside") << QByteArray("a b") << false << false << QByteArray("a b");
    QTest::newRow("blank inside, a line's only field")
        << QByteArray("a b") << true << false << QByteArray("\"a b\"");
    QTest::newRow("semicolon, a line's only field")
        << QByteArray("a;b") << true << false << QByteArray("\"a;b\"");
    QTest::newRow("mark of UTF-16 first")
        << QByteArray("\xFF\xFEx") << false << true << QByteArray("\"\xFF\xFEx\"");
    QTest::newRow("mark of UTF-16 later")
        << QByteArray("\xFF\xFEx") << false << false << QByteArray("\xFF\xFEx");
}

// A text goes to the file as its bytes; quoted only where a line could not hold it as it is.
void TestSave::textsAsFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, alone);
    QFETCH(bool, first);
    QFETCH(QByteArray, field);
    QByteArray line;
    VisibleDataWriter::appendText(line, bytes.constData(), bytes.constData() + bytes.size(), alone, first);
    QCOMPARE(line, field);
}

void TestSave::linesOfAFile()
{
    const QString name = m_dir.filePath("rows.txt");
    QCOMPARE(writeRows(name, { { 1.5, 2.0, 1000000.0 }, {}, { -3.0 } }), Result::Written);
    // A line without fields is an empty line; no trailing empty line.
    QCOMPARE(readFile(name), QByteArray("1.5\t2\t1e+06\n\n-3\n"));

    QCOMPARE(writeRows(name, {}), Result::Written);
    QVERIFY(QFileInfo::exists(name));
    QCOMPARE(readFile(name), QByteArray());
}

void TestSave::replacesExistingFile()
{
    const QString name = m_dir.filePath("existing.txt");
    QVERIFY(writeFile(name, QByteArray(1000, 'x')));
    QCOMPARE(writeRows(name, { { 7.0 } }), Result::Written);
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
    QCOMPARE(writeRows(path, { { 1.0 } }), Result::CannotCreate);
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
        result = writeRows(name, rows);
    }
    QCOMPARE(result, Result::WriteFailed);
    QCOMPARE(readFile(name), QByteArray("old contents\n"));
    // No half-written file is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "kept.txt" });

    // The same rows without the limit: the failure was the limit's, not the rows'.
    QCOMPARE(writeRows(name, rows), Result::Written);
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
    // The last line end leaves an empty piece; an atom file's labels come first.
    QCOMPARE(lines.size(), rows + (w.table().labelled() ? 2 : 1));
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
