// Every value as it came in, through the real window and the real executable: numbers shown and
// saved exactly (the value box, the listing, the filter's edits, the saved rows), a saved subset
// that reads back -- in Kestrov and in pandas -- with its labels and row names, atom files
// coloured by their B-factors and chains, the line ends and encodings of other programs, numbers
// beyond what a double holds, and load, save, load again giving the same table.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "dialogs/Viewer.h"
#include "io/FieldText.h"
#include "plot/DrawWidget.h"
#include "scene/SymbolStyle.h"
#include "table/Table.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);

using testhelpers::dataFile;

void chooseByLabel(QComboBox* chooser, const QString& label, bool withNone)
{
    for (int i = 0; i < chooser->count(); ++i) {
        if (chooser->itemText(i) == label || chooser->itemText(i).startsWith(label + QLatin1String(" ("))) {
            chooser->setCurrentIndex(i);
            emit chooser->activated(i);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no column %1 (%2)").arg(label).arg(withNone)));
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

QList<int> visibleRows(const QtKelm& w)
{
    QList<int> rows;
    for (int k = 0; k < w.visibleCount(); ++k)
        rows.append(w.visibleRows()[std::size_t(k)]);
    return rows;
}

// The cells of the listing, row by row.
QList<QStringList> listedCells(const QtKelm& w)
{
    const QAbstractItemModel* model = w.dataViewer()->table->model();
    QList<QStringList> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList row;
        for (int j = 0; j < model->columnCount(); ++j)
            row.append(model->data(model->index(i, j)).toString());
        rows.append(row);
    }
    return rows;
}

// Saves the visible rows through the window's button into `name`.
bool saveVisible(QtKelm& w, const QString& name)
{
    testhelpers::MessageBoxRecord box;
    testhelpers::acceptFileDialogThenRecordMessage(name, &box);
    w.saveButton->click();
    return !box.seen && QFileInfo::exists(name);
}

bool sameValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The first difference between the rows `rows` of a table and a table read back from their saved
// file, as a user sees them: labels, row names, every field (a number bit for bit, a text as its
// bytes) and the kind of every column that holds a value. Empty when there is none.
QString differenceOf(const Table& table, const std::vector<int>& rows, const Table& back)
{
    if (back.columnCount() != table.columnCount() || back.rowCount() != int(rows.size()))
        return QStringLiteral("shape %1 x %2").arg(back.rowCount()).arg(back.columnCount());
    if (back.labelled() != table.labelled() || back.labels() != table.labels())
        return QStringLiteral("labels");
    for (int c = 0; c < table.columnCount(); ++c) {
        bool anyValue = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = rows[i];
            if (table.labelled() && back.rowName(int(i)) != table.rowName(r))
                return QStringLiteral("name of row %1").arg(r);
            const std::string* text = table.fieldBytes(c, r);
            const std::string* textBack = back.fieldBytes(c, int(i));
            if ((text == nullptr) != (textBack == nullptr) || (text && *text != *textBack)
                || (!text && !sameValue(table.value(c, r), back.value(c, int(i)))))
                return QStringLiteral("row %1, column %2: %3 came back as %4")
                    .arg(r)
                    .arg(c)
                    .arg(table.cellText(c, r), back.cellText(c, int(i)));
            anyValue = anyValue || !std::isnan(table.value(c, r));
        }
        if (anyValue && back.kind(c) != table.kind(c))
            return QStringLiteral("kind of column %1").arg(c);
    }
    return QString();
}

} // namespace

class TestExactValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesShowAndSaveExactly();
    void savedSubsetReadsBackWithItsNames();
    void savedSubsetReadsBackInPandas();
    void atomFilesColourByTheirFields();
    void filesOfOtherProgramsOpen_data();
    void filesOfOtherProgramsOpen();
    void utf32IsRefused();
    void commandLineMatchesUtf8Names_data();
    void commandLineMatchesUtf8Names();
    void numbersBeyondADouble();
    void loadSaveLoadGivesTheSameTable_data();
    void loadSaveLoadGivesTheSameTable();

private:
    QTemporaryDir m_dir;
};

void TestExactValues::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
}

// IDs a float cannot tell apart, 4.3 and nine decimals, in the value box, the listing, the
// filter's edits and the saved file.
void TestExactValues::valuesShowAndSaveExactly()
{
    QtKelm w;
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(dataFile("exact_values.txt"));
    QVERIFY(w.dataLoaded());
    chooseByLabel(w.xComboBox, "id", true);
    chooseByLabel(w.yComboBox, "dose", true);
    chooseByLabel(w.zComboBox, "share", true);
    QTest::qWait(30);

    // The value box of row "beta".
    DrawWidget* plot = w.drawWidget();
    QVERIFY(testhelpers::hoverRow(plot, 1));
    QTRY_VERIFY_WITH_TIMEOUT(plot->infoBox()->isVisible(), 2 * DrawWidget::kHoverDelayMs);
    QCOMPARE(plot->rowEdit()->text(), QString("Row : beta"));
    QCOMPARE(plot->xEdit()->text(), QString("X : 123456790"));
    QCOMPARE(plot->yEdit()->text(), QString("Y : 1e+39"));
    QCOMPARE(plot->zEdit()->text(), QString("Z : 0.25"));
    QVERIFY(testhelpers::hoverRow(plot, 0));
    QTRY_VERIFY_WITH_TIMEOUT(plot->infoBox()->isVisible(), 2 * DrawWidget::kHoverDelayMs);
    QCOMPARE(plot->xEdit()->text(), QString("X : 123456789"));
    QCOMPARE(plot->yEdit()->text(), QString("Y : 4.3"));
    QCOMPARE(plot->zEdit()->text(), QString("Z : 0.123456789"));

    // The listing.
    w.viewButton->click();
    QCOMPARE(listedCells(w),
        (QList<QStringList> { { "123456789", "4.3", "0.123456789", "00123" },
            { "123456790", "1e+39", "0.25", "20160629" }, { "123456789", "-2.5612", "7", "x17" },
            { "987654321", "4.3", "0.5", "00123" } }));
    w.dataViewer()->hide();

    // The filter's edits show the bounds exactly, and a typed ID keeps exactly its rows.
    chooseByLabel(w.rComboBox, "id", false);
    QCOMPARE(w.minEdit->text(), QString("123456789"));
    QCOMPARE(w.maxEdit->text(), QString("987654321"));
    typeInto(w.minEdit, "123456790");
    typeInto(w.maxEdit, "123456790");
    QCOMPARE(visibleRows(w), (QList<int> { 1 }));
    typeInto(w.minEdit, "123456789");
    typeInto(w.maxEdit, "123456789");
    QCOMPARE(visibleRows(w), (QList<int> { 0, 2 }));
    QCOMPARE(w.minEdit->text(), QString("123456789"));
    typeInto(w.minEdit, "123456789");
    typeInto(w.maxEdit, "987654321");
    chooseByLabel(w.rComboBox, "dose", false);
    typeInto(w.minEdit, "4.3");
    typeInto(w.maxEdit, "4.3");
    QCOMPARE(visibleRows(w), (QList<int> { 0, 3 }));
    QCOMPARE(w.maxEdit->text(), QString("4.3"));
    typeInto(w.minEdit, "-2.5612");
    typeInto(w.maxEdit, "1e39");
    // A number in a text column is the text of its field.
    chooseByLabel(w.rComboBox, "code", false);
    typeInto(w.minEdit, "00123");
    typeInto(w.maxEdit, "00123");
    QCOMPARE(visibleRows(w), (QList<int> { 0, 3 }));

    // The saved rows: the labels, each row's name, the values as they came in.
    const QString saved = m_dir.filePath("exact_saved.txt");
    QVERIFY(saveVisible(w, saved));
    QCOMPARE(testhelpers::readFile(saved),
        QByteArray("id\tdose\tshare\tcode\n"
                   "alpha\t123456789\t4.3\t0.123456789\t00123\n"
                   "delta\t987654321\t4.3\t0.5\t00123\n"));
}

// A subset of a labelled table saved and loaded again: the same labels, row names and values.
void TestExactValues::savedSubsetReadsBackWithItsNames()
{
    QtKelm w;
    w.loadFile(dataFile("exact_values.txt"));
    QVERIFY(w.dataLoaded());
    chooseByLabel(w.rComboBox, "id", false);
    typeInto(w.maxEdit, "123456790");
    const std::vector<int> rows(w.visibleRows().begin(), w.visibleRows().begin() + w.visibleCount());
    QCOMPARE(rows, (std::vector<int> { 0, 1, 2 }));
    const QString saved = m_dir.filePath("subset.tsv");
    QVERIFY(saveVisible(w, saved));

    QtKelm again;
    again.loadFile(saved);
    QVERIFY(again.dataLoaded());
    const QString difference = differenceOf(w.table(), rows, again.table());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(again.table().rowNameText(2), QString("gamma"));
    QCOMPARE(again.table().cellText(3, 1), QString("20160629"));
}

// pandas reads the saved subset with the labels as its columns, the row names as its index and
// the same values.
void TestExactValues::savedSubsetReadsBackInPandas()
{
    // The python3 first on the path, or the system's, whichever has pandas.
    QString python;
    for (const QString& candidate : { QStandardPaths::findExecutable(QStringLiteral("python3")),
             QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") }) }) {
        if (candidate.isEmpty())
            continue;
        QProcess probe;
        probe.start(candidate, { "-c", "import pandas" });
        if (probe.waitForFinished(60000) && probe.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        QSKIP("no python3 with pandas (python3-pandas) is installed");
    QtKelm w;
    w.loadFile(dataFile("exact_values.txt"));
    QVERIFY(w.dataLoaded());
    chooseByLabel(w.rComboBox, "id", false);
    typeInto(w.maxEdit, "123456790");
    const QString saved = m_dir.filePath("for_pandas.tsv");
    QVERIFY(saveVisible(w, saved));

    // pandas' own reading of a tab-separated file, each value written back as Python's shortest
    // text of it (repr), one tab-separated line for the labels and one per row with its index.
    QProcess pandas;
    pandas.start(python,
        { "-c",
            "import sys, pandas\n"
            "df = pandas.read_csv(sys.argv[1], sep='\\t', index_col=0)\n"
            "print('\\t'.join(str(c) for c in df.columns))\n"
            "for name, row in df.iterrows():\n"
            "    print('\\t'.join([str(name)] + [repr(v) if isinstance(v, float) else str(v) for v in "
            "row]))\n",
            saved });
    QVERIFY(pandas.waitForFinished(60000));
    QVERIFY2(pandas.exitCode() == 0, pandas.readAllStandardError().constData());
    const QList<QByteArray> lines = pandas.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QByteArray("id\tdose\tshare\tcode"));
    const Table& t = w.table();
    for (int r = 0; r < 3; ++r) {
        const QList<QByteArray> fields = lines[r + 1].split('\t');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(QString::fromUtf8(fields[0]), t.rowNameText(r));
        for (int c = 0; c < 3; ++c) {
            bool ok = false;
            const double value = QString::fromLatin1(fields[c + 1]).toDouble(&ok);
            QVERIFY2(ok && sameValue(value, t.value(c, r)), fields[c + 1].constData());
        }
        QCOMPARE(QString::fromUtf8(fields[4]), t.cellText(3, r)); // 00123 stays text
    }
}

// --color bfactor on a PDB file and --color chain on an mmCIF file colour by those fields, in a
// picture of the executable and in the window.
void TestExactValues::atomFilesColourByTheirFields()
{
    const QString plain = m_dir.filePath("atoms_plain.png");
    const QString byBfactor = m_dir.filePath("atoms_bfactor.png");
    const QString byChain = m_dir.filePath("sites_chain.png");
    const QStringList view { "--x", "3", "--y", "4", "--z", "5", "--size-px", "400x300" };
    testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(
        kProgram, QStringList { "--export", plain } + view << dataFile("atoms_mixed.pdb"));
    QVERIFY2(r.status == 0, qPrintable(r.err));
    r = testhelpers::runWithoutDisplay(kProgram,
        QStringList { "--export", byBfactor, "--color", "bfactor" } + view << dataFile("atoms_mixed.pdb"));
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(QImage(byBfactor) != QImage(plain));
    r = testhelpers::runWithoutDisplay(kProgram,
        QStringList { "--export", byChain, "--color", "chain" } + view << dataFile("atoms_small.cif"));
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The key's swatches: one colour per chain (A, C, W).
    const QImage image(byChain);
    for (int k = 0; k < 3; ++k) {
        const QRgb colour = QRgb(kestrov::categoryColor(k)) | 0xFF000000u;
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = image.pixel(x, y) == colour;
        QVERIFY2(found, qPrintable(QString::number(k)));
    }

    QtKelm w;
    w.loadFile(dataFile("atoms_small.cif"));
    QVERIFY(w.dataLoaded());
    chooseByLabel(w.xComboBox, "x", true);
    chooseByLabel(w.cComboBox, "chain", true);
    QCOMPARE(w.table().categories(w.assignment().column(ColumnAssignment::Color)),
        (std::vector<std::string> { "A", "C", "W" }));
    // Each symbol has its chain's colour.
    const auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.size(), 5); // the sixth site has no x
    for (auto it = symbols.begin(); it != symbols.end(); ++it) {
        const int chain = int(w.table().value(w.assignment().column(ColumnAssignment::Color), it.key()));
        QCOMPARE(it.value().color, kestrov::categoryColor(chain));
    }
}

void TestExactValues::filesOfOtherProgramsOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("cells");

    const QStringList towns { "r1", "r2", "r3" };
    QTest::newRow("UTF-8") << "utf8_labels.txt" << QStringList { "température", "ville", "jour" } << towns
                           << 1 << QStringList { "Zürich", "Bern", "Genève" };
    QTest::newRow("UTF-16, spreadsheet's Unicode Text")
        << "utf16_unicode_text.txt" << QStringList { "température", "ville", "jour" } << towns << 2
        << QStringList { "2016-06-29", "2016-06-30 12:00:05.25", "2016-07-01" };
    QTest::newRow("Latin-1") << "latin1_labels.txt" << QStringList { "température", "ville", "jour" } << towns
                             << 1 << QStringList { "Zürich", "Bern", "Genève" };
    QTest::newRow("carriage returns alone")
        << "cr_only.txt" << QStringList { "1" } << QStringList { "1", "2", "3" } << 0
        << QStringList { "1.5", "2.5", "3.5" };
    QTest::newRow("carriage returns alone, quoted")
        << "cr_labelled.csv" << QStringList { "x", "y", "note" } << QStringList { "1", "2", "3" } << 2
        << QStringList { "first\nline", "plain", "third" };
    QTest::newRow("TRUE and FALSE of R")
        << "true_false.tsv" << QStringList { "alive", "tested" } << QStringList { "1", "2", "3" } << 0
        << QStringList { "TRUE", "FALSE", "TRUE" };
}

void TestExactValues::filesOfOtherProgramsOpen()
{
    QFETCH(QString, file);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    QFETCH(int, column);
    QFETCH(QStringList, cells);
    QtKelm w;
    testhelpers::MessageBoxRecord box;
    testhelpers::recordNextMessageBox(&box);
    w.loadFile(dataFile(file.toLatin1().constData()));
    QVERIFY2(w.dataLoaded(), qPrintable(box.text));
    const Table& t = w.table();
    QStringList shownLabels;
    for (int c = 0; c < t.columnCount(); ++c)
        shownLabels.append(t.labelText(c));
    QCOMPARE(shownLabels, labels);
    QCOMPARE(w.rComboBox->itemText(0).section(QLatin1String(" ("), 0, 0), labels[0]);
    QStringList names;
    QStringList shown;
    for (int r = 0; r < t.rowCount(); ++r) {
        names.append(t.rowNameText(r));
        shown.append(t.cellText(column, r));
    }
    QCOMPARE(names, rowNames);
    QCOMPARE(shown, cells);
    if (file == "true_false.tsv") {
        QCOMPARE(t.kind(0), ColumnKind::Text);
        QCOMPARE(t.categories(1), (std::vector<std::string> { "FALSE", "TRUE" }));
    }
}

void TestExactValues::utf32IsRefused()
{
    QtKelm w;
    testhelpers::MessageBoxRecord box;
    testhelpers::recordNextMessageBox(&box);
    w.loadFile(dataFile("utf32.txt"));
    QVERIFY(!w.dataLoaded());
    QCOMPARE(box.text, QStringLiteral("Zeichenkodierung UTF-32 wird nicht unterstützt!"));
    const testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(
        kProgram, { "--export", m_dir.filePath("utf32.png"), dataFile("utf32.txt") });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("UTF-32"), qPrintable(r.err));
}

void TestExactValues::commandLineMatchesUtf8Names_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("UTF-8") << "utf8_labels.txt";
    QTest::newRow("UTF-16") << "utf16_unicode_text.txt";
    QTest::newRow("Latin-1") << "latin1_labels.txt";
}

// A label and a category with letters beyond ASCII, named on the command line as typed.
void TestExactValues::commandLineMatchesUtf8Names()
{
    QFETCH(QString, file);
    const QString out = m_dir.filePath("towns.tsv");
    QFile::remove(out);
    const testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(kProgram,
        { "--export", out, "--x", "température", "--filter", "ville=Zürich:Zürich", "--filter",
            "température=1:2", dataFile(file.toLatin1().constData()) });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QList<QByteArray> lines = testhelpers::readFile(out).split('\n');
    QCOMPARE(lines.size(), 3); // labels, one row, the last line end
    QCOMPARE(fieldText(lines[1].constData(), lines[1].constData() + lines[1].size()),
        QStringLiteral("r1\t1.5\tZürich\t2016-06-29"));
}

// Numbers beyond the double range (1e400, 1e-400), hex floats and 400-digit integers are texts;
// inf, -Infinity and signed nan are numbers (nan missing); a 400-digit decimal within the range
// is its nearest double.
void TestExactValues::numbersBeyondADouble()
{
    QtKelm w;
    w.loadFile(dataFile("bad_numbers.txt"));
    QVERIFY(w.dataLoaded());
    const Table& t = w.table();
    QCOMPARE(t.kind(0), ColumnKind::Text);
    QCOMPARE(t.categories(0), (std::vector<std::string> { "1e-400", "1e400", "2", "3" }));
    QCOMPARE(t.kind(1), ColumnKind::Text);
    QCOMPARE(t.cellText(1, 0), QString("0x1p3"));
    QCOMPARE(t.kind(2), ColumnKind::Numbers);
    QCOMPARE(t.value(2, 0), std::numeric_limits<double>::infinity());
    QCOMPARE(t.value(2, 1), -std::numeric_limits<double>::infinity());
    QVERIFY(std::isnan(t.value(2, 2)) && std::isnan(t.value(2, 3)));
    QCOMPARE(t.kind(3), ColumnKind::Numbers);
    QCOMPARE(t.cellText(3, 0), QString("0.1111111111111111"));
    QCOMPARE(t.value(3, 2), 10.0 / 3.0);
    QCOMPARE(t.kind(4), ColumnKind::Text);
    QCOMPARE(t.cellText(4, 0), QString(400, QLatin1Char('1')));
    QCOMPARE(w.rComboBox->itemText(4), QStringLiteral("huge (text, 4)"));
}

void TestExactValues::loadSaveLoadGivesTheSameTable_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(QStringLiteral(KESTROV_TEST_DATA_DIR)).entryList(QDir::Files, QDir::Name);
    for (const QString& name : files)
        QTest::newRow(qPrintable(name)) << name;
    QTest::newRow("example weather") << QStringLiteral(KESTROV_EXAMPLES_DIR "/weather_stations.txt");
    QTest::newRow("example peptide") << QStringLiteral(KESTROV_EXAMPLES_DIR "/tiny_peptide.pdb");
}

// Every table that loads, saved whole and loaded again, is the same table.
void TestExactValues::loadSaveLoadGivesTheSameTable()
{
    QFETCH(QString, file);
    const QString path = QFileInfo(file).isAbsolute() ? file : dataFile(file.toLatin1().constData());
    QtKelm w;
    // A file that does not load warns; that is no part of this test.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, []() {
        if (QWidget* box = QApplication::activeModalWidget(); box && !qobject_cast<QFileDialog*>(box))
            box->close();
    });
    answer.start(10);
    w.loadFile(path);
    answer.stop();
    if (!w.dataLoaded() || w.table().rowCount() < 2)
        QSKIP("no table of two rows or more");
    const QString saved = m_dir.filePath(QStringLiteral("round_%1.tsv").arg(QFileInfo(path).fileName()));
    QVERIFY(saveVisible(w, saved));
    QtKelm again;
    again.loadFile(saved);
    QVERIFY(again.dataLoaded());
    std::vector<int> rows(std::size_t(w.table().rowCount()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = int(r);
    const QString difference = differenceOf(w.table(), rows, again.table());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestExactValues)
#include "tst_exactvalues.moc"
