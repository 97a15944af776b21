// Rows written without a window: `kestrov --export rows.tsv [--filter ...] FILE` writes the rows
// that pass the filters exactly as the window's "Save Visible Data" writes them.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "cli/HeadlessExport.h"
#include "io/ReadProgress.h"
#include "tests/common/FailingDisk.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
const QString kDataDir = QStringLiteral(KESTROV_TEST_DATA_DIR);
const QString kTable = kDataDir + QStringLiteral("/cli_table.txt");
constexpr int kLongRows = 60000;

// A range typed into the window's filter, and given to --filter: as COLUMN=FROM..TO, or as
// written in `given`.
struct Filter
{
    QString column;
    QString from;
    QString to;
    QString given {};
};

// Picks the item of a column; a narrowed column carries a "*", one of text says so in brackets.
void choose(QComboBox* chooser, const QString& text)
{
    int index = chooser->findText(text);
    if (index < 0)
        index = chooser->findText(text + QLatin1Char('*'));
    if (index < 0)
        index = chooser->findText(text + QStringLiteral(" ("), Qt::MatchStartsWith);
    QVERIFY2(index >= 0, qPrintable(text));
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

Q_DECLARE_METATYPE(QList<Filter>)

class TestExportRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsAreWhatSaveVisibleDataWrites_data();
    void rowsAreWhatSaveVisibleDataWrites();
    void mmcifAtomsInALaterBlock();
    void changedFileIsReported();

private:
    QTemporaryDir m_dir;
};

// A table of several of the reader's blocks as R's write.csv writes it: quoted row names,
// labels and notes (with a separator and a quote in them), Windows line ends; plain and gzipped.
QByteArray severalBlocks()
{
    static const char* const kSpecies[] = { "setosa", "versicolor", "virginica" };
    QByteArray bytes("\"\",\"species\",\"x\",\"note\"\r\n");
    for (int r = 1; r <= kLongRows; ++r) {
        bytes += "\"" + QByteArray::number(r) + "\",\"" + kSpecies[r % 3] + "\","
            + QByteArray::number(r * 0.25) + ",\"note " + QByteArray::number(r % 13) + ", \"\"said\"\"\"\r\n";
    }
    return bytes;
}

void TestExportRows::initTestCase()
{
    QVERIFY(QFileInfo(kProgram).isExecutable());
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
    const QByteArray bytes = severalBlocks();
    QVERIFY(bytes.size() > 2 * (1 << 20));
    QVERIFY(testhelpers::writeFile(m_dir.filePath("long.csv"), bytes));
    QVERIFY(testhelpers::writeFile(m_dir.filePath("long.csv.gz"), testhelpers::gzipped(bytes)));
}

void TestExportRows::rowsAreWhatSaveVisibleDataWrites_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<Filter>>("filters");
    QTest::addColumn<int>("lines");

    using F = QList<Filter>;
    QTest::newRow("every row") << kTable << "rows.tsv" << F {} << 8;
    QTest::newRow("one filter") << kTable << "rows.tsv" << F { { "level", "5", "100" } } << 7;
    QTest::newRow("two filters, .txt")
        << kTable << "rows.txt" << F { { "level", "5", "100" }, { "air temp", "-1", "21.5" } } << 5;
    QTest::newRow("no row passes, .TSV")
        << kTable << "rows.TSV" << F { { "level", "0", "10" }, { "air temp", "20", "30" } } << 0;
    QTest::newRow("missing and infinite values") << kDataDir + "/missing_values.txt"
                                                 << "rows.tsv" << F { { "Size", "6", "8" } } << 4;
    QTest::newRow("tabs with empty cells") << kDataDir + "/tab_empty_cells.tsv"
                                           << "rows.tsv" << F {} << 3;
    QTest::newRow("blank lines") << kDataDir + "/blank_lines.csv"
                                 << "rows.tsv" << F {} << 2;
    QTest::newRow("one column of names") << kDataDir + "/one_column_names.txt"
                                         << "rows.tsv" << F {} << 4;
    QTest::newRow("atoms of a PDB file") << kDataDir + "/atoms_mixed.pdb"
                                         << "rows.tsv" << F {} << 5;
    // The rows of one species in three left out.
    const int kept = kLongRows - kLongRows / 3;
    QTest::newRow("several blocks, R style")
        << m_dir.filePath("long.csv") << "rows.tsv" << F { { "species", "setosa", "versicolor" } } << kept;
    QTest::newRow("several blocks, gzipped")
        << m_dir.filePath("long.csv.gz") << "rows.tsv" << F { { "species", "setosa", "versicolor" } } << kept;
    // Bounds that hold ':' (times of day, categories), quoted where they hold '..' or '='.
    const QString times = kDataDir + "/times.tsv";
    QTest::newRow("a range of date-times")
        << times << "rows.tsv" << F { { "when", "2016-06-29 12:10", "2016-06-29 12:40" } } << 3;
    QTest::newRow("categories holding ':' and '='")
        << times << "rows.tsv" << F { { "tag", "a:b", "b=c", "tag=\"a:b\"..\"b=c\"" } } << 4;
    QTest::newRow("a category holding '..'")
        << times << "rows.tsv" << F { { "tag", "c..d", "c..d", "tag=\"c..d\"..\"c..d\"" } } << 1;
    QTest::newRow("the form with ':'") << times << "rows.tsv" << F { { "n", "2", "3", "n=2:3" } } << 2;
}

// `--export rows.tsv` writes the bytes that "Save Visible Data" writes after the same filters
// were typed into the window.
void TestExportRows::rowsAreWhatSaveVisibleDataWrites()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QList<Filter>, filters);
    QFETCH(int, lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rows = dir.filePath(name);
    QStringList arguments { "--export", rows };
    for (const Filter& f : filters)
        arguments << "--filter"
                  << (f.given.isEmpty() ? QStringLiteral("%1=%2..%3").arg(f.column, f.from, f.to) : f.given);
    const testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(kProgram, arguments << table);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    QCOMPARE(testhelpers::entriesOf(dir.path()), QStringList { name });

    QtKelm w;
    w.show();
    w.loadFile(table);
    QVERIFY(w.dataLoaded());
    for (const Filter& f : filters) {
        choose(w.rComboBox, f.column);
        typeInto(w.minEdit, f.from);
        typeInto(w.maxEdit, f.to);
    }
    const QString saved = dir.filePath("saved.txt");
    testhelpers::acceptNextFileDialog(saved);
    // A warning would mean the save failed: answer it rather than wait for a person. The watch
    // ends with the click, so it cannot take the next row's file dialog for its box.
    QString warning;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&warning]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    watch.start();
    w.saveButton->click();
    watch.stop();
    QCOMPARE(warning, QString());

    const QByteArray written = testhelpers::readFile(rows);
    QCOMPARE(written, testhelpers::readFile(saved));
    // A table with labels carries them on a line of their own; no row passing is an empty file.
    QCOMPARE(written.count('\n'), lines + (w.table().labelled() && lines > 0 ? 1 : 0));
}

// A block whose _atom_site items hold no coordinates does not hide the atom table of a later
// block.
void TestExportRows::mmcifAtomsInALaterBlock()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rows = dir.filePath("later_block.tsv");
    const testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(
        kProgram, { "--export", rows, kDataDir + "/atoms_second_block.cif" });
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    // The labels, then each row's number and its id, residue, x, y, z; the items the file lacks
    // are missing, and the record says ATOM or HETATM.
    const QByteArray missing = QByteArray("\tnan").repeated(9);
    QCOMPARE(testhelpers::readFile(rows),
        "serial\tresseq\tx\ty\tz\tname\taltloc\tresname\tchain\ticode\toccupancy\tbfactor\telement\tcharge\t"
        "record\n1\t1\t10\t1.5\t2.5\t3.5"
            + missing + "\tATOM\n2\t2\t11\t9\t9\t9" + missing + "\tHETATM\n3\t3\t12\t-4.25\t5\t6.75" + missing
            + "\tATOM\n");
}

// A file cut short in its last value while the rows are exported (the export reads on its own
// thread of control, so the cut comes from the read's first report): one English line that
// names the cause, and no output.
void TestExportRows::changedFileIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("t.txt"));
    const QByteArray bytes("x y\n1 2\n3 4\n5 668.614\n");
    QVERIFY(testhelpers::writeFile(input, bytes));
    ExportOptions options;
    options.output = dir.filePath(QStringLiteral("rows.tsv"));
    options.rows = true;
    bool cut = false;
    ReadProgress::setReportHook([&](const ReadProgress&) {
        if (!cut)
            cut = QFile::resize(input, bytes.size() - 5);
    });
    const QString complaint = HeadlessExport::run(input, options);
    ReadProgress::setReportHook({});
    QVERIFY(cut);
    QVERIFY2(complaint.contains(QStringLiteral("the file changed while it was read")), qPrintable(complaint));
    QVERIFY2(complaint.contains(QStringLiteral("t.txt")), qPrintable(complaint));
    QVERIFY(!QFileInfo::exists(options.output));
}

QTEST_MAIN(TestExportRows)
#include "tst_exportrows.moc"
