// Loading files through the real main window: the open dialog, the German warnings and the
// state they leave, the column choosers, the table members and the statistics, for tables,
// PDB and mmCIF files, plain or compressed.

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "dialogs/Viewer.h"
#include "io/Trace.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::dataFile;

// Object names in the order of ColumnAssignment::Columns: x, y, z, color, size. rComboBox is left
// out because it has no "none" entry, so it needs its own expected list.
const char* const kDimensionChoosers[] = { "xComboBox", "yComboBox", "zComboBox", "cComboBox", "sComboBox" };

// Returns the entries in chooser order, so a single comparison checks their number, spelling and
// order.
QStringList items(const QComboBox* chooser)
{
    QStringList list;
    for (int i = 0; i < chooser->count(); ++i)
        list.append(chooser->itemText(i));
    return list;
}

// Reads the model through data() with its default display role, so the comparison is with the text
// the view shows ("nan", "-inf") and not with the numbers behind it.
QList<QStringList> cells(const QAbstractItemModel* model)
{
    QList<QStringList> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList row;
        for (int j = 0; j < model->columnCount(); ++j)
            row.append(model->data(model->index(i, j)).toString());
        rows.append(row);
    }
    return rows;
}

// The table keeps its values by column; this turns them into rows, so that expected data can be
// written the way the file reads.
QList<QList<double>> tableRows(const QtKelm& w)
{
    QList<QList<double>> rows;
    for (int r = 0; r < w.table().rowCount(); ++r) {
        QList<double> row;
        for (int c = 0; c < w.table().columnCount(); ++c)
            row.append(w.table().values(size_t(c))[size_t(r)]);
        rows.append(row);
    }
    return rows;
}

// Fails the test if a message box opens while it lives (it closes the box so that
// nothing waits for a person); a successful load shows none.
class NoMessageBox
{
public:
    // A modal box blocks the call that opened it, but its nested event loop still runs timers,
    // which is how this poll gets to see it. The timer is a member, so the polling ends with the
    // object and the captured this cannot outlive it.
    NoMessageBox()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // A later box overwrites the text of an earlier one. The text is only recorded
                // here; the test itself compares text() with an empty string after the load.
                m_text = box->text();
                // Closing the box ends its nested event loop, so the load that opened it can
                // return to the test.
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QString text() const { return m_text; }

private:
    QTimer m_timer;
    QString m_text;
};

// Answers the next open dialog with fileName and remembers the directory it started in
// (and its caption, when asked).
void acceptOpenDialog(const QString& fileName, QString* startDirectory, QString* caption = nullptr)
{
    // To be called before the click or loadData() that opens the dialog, since that call returns
    // only once the dialog is closed. The pointers are written from inside that call, so the
    // caller's strings must live until then.
    testhelpers::onNextModal([fileName, startDirectory, caption](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Some other modal widget came up: it is closed so that the test goes on, and
        // startDirectory keeps its old value, which the caller's comparison then shows.
        if (!dialog) {
            modal->close();
            return;
        }
        *startDirectory = dialog->directory().absolutePath();
        if (caption)
            *caption = dialog->windowTitle();
        dialog->selectFile(fileName);
        // selectFile() leaves the name field alone while that field has the focus.
        if (dialog->selectedFiles().isEmpty()) {
            // "fileNameEdit" is the name field of Qt's own widget dialog; a native dialog has no
            // such child. This is why initTestCase() switches to widget dialogs.
            if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(fileName);
        }
        // done() is protected in QFileDialog but public in QDialog, hence the cast; the call is
        // virtual and still runs the file dialog's version. It also goes round accept(), which
        // would examine the chosen name first.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
}

// Checks every place where a table leaves traces: title, table, filter, visible rows, symbols,
// choosers and sliders. It serves for a window that never had a table and for one that lost it. A
// failing check returns from this function only, so the caller runs on unless it asks
// QTest::currentTestFailed().
void verifyNoTable(QtKelm& w)
{
    QVERIFY(!w.dataLoaded());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter"));
    QCOMPARE(w.table().columnCount(), 0);
    QCOMPARE(w.table().rowCount(), 0);
    QVERIFY(w.table().empty());
    QVERIFY(w.table().labels().empty());
    QCOMPARE(w.rangeFilter().columnCount(), 0);
    QVERIFY(w.visibleRows().empty());
    QVERIFY(w.drawWidget()->symbols().empty());
    // Without a table the five choosers still offer "none"; rComboBox, which has no such entry, is
    // empty.
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)), QStringList { "none" });
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->count(), 0);
    QVERIFY(!w.findChild<QSlider*>("minSlider")->isEnabled());
    QVERIFY(!w.findChild<QSlider*>("maxSlider")->isEnabled());
}

// Holds for a freshly loaded table only: the filter bounds must still equal the column statistics
// and no row may be filtered out. Call it before the test narrows a range.
void verifyTableInvariants(QtKelm& w)
{
    const size_t cols = size_t(w.table().columnCount());
    const size_t rows = size_t(w.table().rowCount());
    QCOMPARE(w.table().labels().size(), cols);
    QCOMPARE(size_t(w.rangeFilter().columnCount()), cols);
    for (int c = 0; c < int(cols); ++c) {
        QCOMPARE(w.table().values(c).size(), rows);
        QCOMPARE(w.table().normalised(c).size(), rows);
        QCOMPARE(w.rangeFilter().bounds(c).upper, w.table().stats(c).max);
        QCOMPARE(w.rangeFilter().bounds(c).lower, w.table().stats(c).min);
        // The normalised bounds of an untouched filter are the ends of the scale on which each
        // column is spread, whatever its own range.
        QCOMPARE(w.rangeFilter().bounds(c).normLower, -1000.0);
        QCOMPARE(w.rangeFilter().bounds(c).normUpper, 1000.0);
        // A column whose values are all equal has a range of zero, and dividing by that would give
        // an infinite scale; singleAtomRecord() loads such columns.
        QVERIFY(std::isfinite(w.table().stats(c).scale) && std::isfinite(w.table().stats(c).center));
        // Every value lies on the column's scale, the extremes exactly at its ends; only a
        // value that is not a number has no place on it.
        for (size_t r = 0; r < rows; ++r) {
            // Normalised values are floats, but both ends, -1000 and 1000, are exact in a float,
            // so they can be compared without rounding trouble.
            const float v = w.table().normalised(c)[r];
            const double value = w.table().values(c)[r];
            // NaN fails every comparison, so it has to be handled before the range check below,
            // which it could not pass.
            if (std::isnan(value)) {
                QVERIFY(std::isnan(v));
                continue;
            }
            QVERIFY2(v >= -1000.0 && v <= 1000.0, qPrintable(QString::number(v)));
            // Infinite values differ from the finite statistics and so match neither branch; for
            // them only the range check above counts. missingValuesAreKept() checks their exact
            // places.
            if (value == w.table().stats(c).min)
                QCOMPARE(v, -1000.0);
            else if (value == w.table().stats(c).max)
                QCOMPARE(v, 1000.0);
        }
    }
    // Rows with missing values count as visible too, as no filter has been narrowed yet.
    QCOMPARE(w.visibleRows().size(), rows);
    QVERIFY(w.dataLoaded());
    QVERIFY(w.findChild<QSlider*>("minSlider")->isEnabled());
    QVERIFY(w.findChild<QSlider*>("maxSlider")->isEnabled());
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name and
// "_data" if there is one. Each run builds its own QtKelm, so the tests share only the temporary
// directory. That directory lives as long as the test object, so a file or pipe made by one run is
// still there in the next.
class TestLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void labelledTableThroughTheDialog();
    void nextDialogStartsInTheFileDirectory();
    void cancelledDialogChangesNothing();
    void warnings_data();
    void warnings();
    void failedLoadDropsTheOldTable();
    void fileThatCannotBeOpenedKeepsTheOldTable_data();
    void fileThatCannotBeOpenedKeepsTheOldTable();
    void unreadableFile();
    void atomRecords_data();
    void atomRecords();
    void singleAtomRecord();
    void awkwardAtomRecords();
    void atomSitesOfMmcif_data();
    void atomSitesOfMmcif();
    void compressedFiles_data();
    void compressedFiles();
    void byteOrderMarkGivesCleanLabels();
    void missingValuesAreKept();
    void notARegularFile_data();
    void notARegularFile();
    void fileShrinkingWhileRead();
    void hundredMegabyteLine();
    void millionColumnsWithABadLine();
    void examplesLoad_data();
    void examplesLoad();

private:
    QString writeTemp(const QString& name, const QByteArray& bytes);
    // Removed with all its contents when the test object is destroyed; the tests need not delete
    // their files.
    QTemporaryDir m_dir;
};

// Runs once before all tests. If a check fails here, Qt Test does not run the others.
void TestLoad::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
}

// The name's ending matters, because the loader chooses its reader by it: the same bytes are read
// differently as ".txt", ".cif" or ".gz".
QString TestLoad::writeTemp(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    // QVERIFY returns without a value and so cannot be used in a function that returns a string;
    // qFatal ends the whole run instead.
    if (!testhelpers::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The one test that loads by clicking the button; the others call loadData() or loadFile()
// directly.
void TestLoad::labelledTableThroughTheDialog()
{
    QtKelm w;
    NoMessageBox noMessage;
    QString start;
    QString caption;
    // The answer has to be waiting before the click, which returns only after the dialog has
    // closed and the file is loaded.
    acceptOpenDialog(dataFile("labelled_tab.txt"), &start, &caption);
    QTest::mouseClick(w.findChild<QPushButton*>("loadButton"), Qt::LeftButton);
    QCOMPARE(noMessage.text(), QString());
    QCOMPARE(caption, QStringLiteral("Open Datafile"));

    const QString dir = QFileInfo(dataFile("labelled_tab.txt")).path();
    QCOMPARE(w.dataDir(), dir);
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter - ") + dir);
    QCOMPARE(w.table().columnCount(), 3);
    QCOMPARE(w.table().rowCount(), 3);
    verifyTableInvariants(w);

    // The table keeps the label as Latin-1 bytes (\xe4), while the choosers show it as Unicode
    // text. Both forms are checked, here and just below.
    const QStringList labels { "Height", "Weight", QStringLiteral("L\u00e4nge") };
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)), QStringList { "none" } + labels);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), labels);
    QCOMPARE(w.table().label(2), std::string("L\xe4nge"));
    // The literal is split after \xe4 because a hex escape takes in all hex digits that follow,
    // and the "c" of "cilie" is one.
    QCOMPARE(testhelpers::rowNamesOf(w.table()),
        (std::vector<std::string> { "anna", "bert",
            "c\xe4"
            "cilie" }));
    QCOMPARE(testhelpers::valuesOf(w.table().values(2)), (std::vector<double> { 3, -150, 7 }));
}

// Three dialogs in a row: the first starts in the home directory, the second where the first file
// lay, the third where the second file lay. start is overwritten each time, so it must be compared
// before the next dialog.
void TestLoad::nextDialogStartsInTheFileDirectory()
{
    QtKelm w;
    NoMessageBox noMessage;
    QString start;
    acceptOpenDialog(dataFile("spaces_unlabelled.txt"), &start);
    w.loadData();
    QCOMPARE(start, QDir::homePath());

    const QString other = writeTemp("next.txt", "1 2\n3 4\n");
    acceptOpenDialog(other, &start);
    w.loadData();
    QCOMPARE(start, QFileInfo(dataFile("spaces_unlabelled.txt")).absolutePath());
    QCOMPARE(w.dataDir(), m_dir.path());

    // The same file once more; what matters is only where this dialog starts, now that the
    // previous load came from the temporary directory.
    acceptOpenDialog(other, &start);
    w.loadData();
    QCOMPARE(start, m_dir.path());
    QCOMPARE(noMessage.text(), QString());
}

void TestLoad::cancelledDialogChangesNothing()
{
    QtKelm w;
    NoMessageBox noMessage;
    w.loadFile(dataFile("spaces_unlabelled.txt"));
    const QString title = w.windowTitle();
    // Taken before the cancelled dialog, so the later comparison covers the values and not just
    // the table's size.
    const auto data = testhelpers::columnsOf(w.table());

    testhelpers::cancelNextFileDialog();
    w.loadData();
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(testhelpers::sameColumns(testhelpers::columnsOf(w.table()), data));
    // Columns without labels are listed by their number, counted from 1.
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), (QStringList { "1", "2", "3" }));
    QCOMPARE(noMessage.text(), QString());
}

// Each row gives a file, the exact text of the warning box and a piece of the trace output. A bare
// file name stands for a file that warnings() writes itself; dataFile() names one that is kept
// with the tests.
void TestLoad::warnings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("traceLine");

    const QString notANumber = QStringLiteral("String statt Zahl!");
    // The line number and "!" are appended by each row, so these cases check which line is blamed
    // as well as the wording.
    const QString wrongCount = QStringLiteral("Variierende Anzahl von Spalten\nin Zeile ");
    //                                                  file                      text       trace line
    QTest::newRow("empty file") << QString("empty.txt")
                                << QStringLiteral("Datei nicht vorhanden oder Datei ist leer!")
                                << QStringLiteral("Fehler beim \u00d6ffnen der Datei");
    QTest::newRow("nothing but blank lines")
        << QString("blank.txt") << QStringLiteral("Keine Daten in der Datei Vorhanden!")
        << QStringLiteral("Keine Daten in der Datei Vorhanden");
    QTest::newRow("quote never closed")
        << dataFile("quote_open.csv")
        << QStringLiteral("Anf\u00fchrungszeichen in Zeile 3\nnicht geschlossen!")
        << QStringLiteral("Anf\u00fchrungszeichen nicht geschlossen");
    QTest::newRow("bad line 5") << dataFile("empty_line_bad_line5.txt") << wrongCount + "5!"
                                << QStringLiteral("Ungleiche Anzahl von Datenspalten ! ");
    // The file is "1 2 3", "4 5", "6 7 8": the second line has two values where the first set the
    // count at three.
    QTest::newRow("short line 2") << QString("short2.txt") << wrongCount + "2!"
                                  << QStringLiteral("Ungleiche Anzahl von Datenspalten ! ");
    // A table needs at least two data rows, and the label line does not count as one. A PDB file
    // is held to a different rule: singleAtomRecord() loads one with a single atom.
    QTest::newRow("one data row") << dataFile("single_row_labelled.txt")
                                  << QStringLiteral("Mindestens zwei Zeilen erforderlich !")
                                  << QStringLiteral("Mindestens zwei Zeilen erforderlich !");
    QTest::newRow("single line") << QString("single.txt")
                                 << QStringLiteral("Mindestens zwei Zeilen erforderlich !")
                                 << QStringLiteral("Mindestens zwei Zeilen erforderlich !");
    QTest::newRow("PDB without atoms")
        << dataFile("no_atoms.pdb") << QStringLiteral("Keine Atome in der Datei gefunden!")
        << QStringLiteral("Keine Atome in der Datei gefunden");
    // The trace line is the same text without the exclamation mark, which chopped(1) takes off.
    const QString broken = QStringLiteral("Komprimierte Datei besch\u00e4digt oder unvollst\u00e4ndig!");
    QTest::newRow("truncated gzip") << dataFile("truncated.txt.gz") << broken << broken.chopped(1);
    // The name promises gzip but the bytes are plain text; this is reported as a damaged file and
    // not read as a table.
    QTest::newRow("text named .gz") << QString("plain.txt.gz") << broken << broken.chopped(1);
    // The gzip data is valid here and unpacks to nothing, so the warning is that of an empty file,
    // not of a damaged one.
    QTest::newRow("gzip of an empty file")
        << QString("empty.txt.gz") << QStringLiteral("Datei nicht vorhanden oder Datei ist leer!")
        << QStringLiteral("Fehler beim \u00d6ffnen der Datei");
    QTest::newRow("broken mmCIF") << dataFile("atoms_broken.cif")
                                  << QStringLiteral("Fehlerhafte mmCIF-Datei!")
                                  << QStringLiteral("Fehlerhafte mmCIF-Datei");
    // The loop is well formed, with four items and four values, but has no z coordinate. HETATM is
    // not the reason for the warning: atomSitesOfMmcif() counts such sites.
    QTest::newRow("mmCIF without atoms")
        << QString("hetatm.cif") << QStringLiteral("Keine Atome in der Datei gefunden!")
        << QStringLiteral("Keine Atome in der Datei gefunden");
    // The ending decides, not the content: a PDB file with atoms in it is still refused when it is
    // named .cif.
    QTest::newRow("PDB file named .cif") << QString("pdb.cif") << QStringLiteral("Fehlerhafte mmCIF-Datei!")
                                         << QStringLiteral("Fehlerhafte mmCIF-Datei");
}

// Runs the whole path for each row: the dialog returns the file, the load fails, the box is
// recorded and closed, and the window must be as empty as a new one.
void TestLoad::warnings()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, traceLine);
    // Made here, not kept in git: an empty file and one-line cases read best as bytes.
    if (file == "empty.txt")
        file = writeTemp(file, QByteArray());
    else if (file == "blank.txt")
        file = writeTemp(file, "   \n\n \t \n");
    else if (file == "short2.txt")
        file = writeTemp(file, "1 2 3\n4 5\n6 7 8\n");
    else if (file == "single.txt")
        file = writeTemp(file, "1 2 3\n");
    else if (file == "plain.txt.gz")
        file = writeTemp(file, "1 2\n3 4\n");
    else if (file == "empty.txt.gz")
        file = writeTemp(file, testhelpers::gzipped(QByteArray()));
    else if (file == "hetatm.cif")
        file = writeTemp(file,
            "data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
            "HETATM 1 1.0 2.0\n");
    else if (file == "pdb.cif")
        file = writeTemp(file, testhelpers::readFile(dataFile("atoms_mixed.pdb")));

    QtKelm w;
    // Has to exist before the load, since it can only collect lines written while it lives.
    testhelpers::TraceCapture trace;
    testhelpers::MessageBoxRecord record;
    // One call prepares both answers, because the dialog and the warning come up one after the
    // other inside the same loadData().
    testhelpers::acceptFileDialogThenRecordMessage(file, &record);
    w.loadData();

    QVERIFY(record.seen);
    QCOMPARE(record.title, QStringLiteral("QtKelm"));
    QCOMPARE(record.text, text);
    QVERIFY2(trace.contains(traceLine), qPrintable(trace.lines.join(" | ")));
    verifyNoTable(w);
    QCOMPARE(w.dataDir(), QFileInfo(file).path()); // the file was opened
}

// A load that fails after its file opened leaves no table, choosers or assignment behind.
void TestLoad::failedLoadDropsTheOldTable()
{
    QtKelm w;
    {
        // The inner scope ends this watcher before the expected warning. Left running, its timer
        // could close the box before the recorder had read it.
        NoMessageBox noMessage;
        w.loadFile(dataFile("labelled_tab.txt"));
        QVERIFY(w.dataLoaded());
    }
    // choose() is given the column here, not the chooser's entry: 0, 1 and 2 end up as columns 0,
    // 1 and 2 although "none" is the first entry.
    testhelpers::choose(w, "xComboBox", 0);
    testhelpers::choose(w, "yComboBox", 1);
    testhelpers::choose(w, "zComboBox", 2);
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { 0, 1, 2, -1, -1 }));
    testhelpers::MessageBoxRecord record;
    testhelpers::recordNextMessageBox(&record);
    w.loadFile(dataFile("quote_open.csv"));
    QCOMPARE(record.text, QStringLiteral("Anf\u00fchrungszeichen in Zeile 3\nnicht geschlossen!"));
    verifyNoTable(w);
    // -1 stands for no column. An assignment left at 0, 1, 2 would point into a table that no
    // longer has columns.
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, -1, -1, -1 }));
}

void TestLoad::fileThatCannotBeOpenedKeepsTheOldTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("vanished between dialog and open") << QString("vanished");
    QTest::newRow("a directory") << QString("directory");
}

// The counterpart of failedLoadDropsTheOldTable(): if the file cannot even be opened, the table,
// title and directory stay as they were. The border between the two cases is whether the open
// succeeded.
void TestLoad::fileThatCannotBeOpenedKeepsTheOldTable()
{
    QFETCH(QString, kind);
    QtKelm w;
    {
        NoMessageBox noMessage;
        w.loadFile(dataFile("spaces_unlabelled.txt"));
    }
    const QString dir = w.dataDir();
    const QString title = w.windowTitle();

    QString target;
    testhelpers::MessageBoxRecord record;
    testhelpers::TraceCapture trace;
    if (kind == "vanished") {
        target = writeTemp("vanishing.txt", "1 2\n3 4\n");
        // The file is removed while the dialog is being answered, after it was chosen and before
        // the window opens it. The zero timer puts off arming the recorder to a later turn of the
        // event loop, so that it waits for the warning and not for the file dialog.
        testhelpers::acceptNextFileDialog(target, [target, &record]() {
            QFile::remove(target);
            QTimer::singleShot(0, [&record]() { testhelpers::recordNextMessageBox(&record); });
        });
    } else {
        // A directory is chosen in place of a file; there is nothing to remove, so the callback
        // only arms the recorder.
        target = m_dir.filePath("subdir");
        QVERIFY(QDir().mkpath(target));
        testhelpers::acceptNextFileDialog(target, [&record]() {
            QTimer::singleShot(0, [&record]() { testhelpers::recordNextMessageBox(&record); });
        });
    }
    w.loadData();

    QVERIFY(record.seen);
    QCOMPARE(record.title, QStringLiteral("QtKelm"));
    QCOMPARE(record.text, QStringLiteral("Fehler beim \u00d6ffnen der Datei!"));
    QVERIFY(trace.contains(QStringLiteral("Fehler beim \u00d6ffnen der Datei")));
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().columnCount(), 3);
    // The old table has 4 rows and 3 columns, the vanished file had 2 of each, so a table that was
    // partly replaced would show here.
    QCOMPARE(w.table().rowCount(), 4);
    QCOMPARE(w.windowTitle(), title);
    // Unlike in warnings(), where the file was opened and its directory taken over, the directory
    // must not move.
    QCOMPARE(w.dataDir(), dir);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), (QStringList { "1", "2", "3" }));
}

void TestLoad::unreadableFile()
{
    const QString path = writeTemp("locked.txt", "1 2\n3 4\n");
    // An empty permission set takes away reading for everyone, the owner included.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    {
        // The superuser can open the file all the same, and then the test would prove nothing; a
        // trial open tells, and the test is skipped.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root)");
    }
    QtKelm w;
    testhelpers::MessageBoxRecord record;
    testhelpers::recordNextMessageBox(&record);
    w.loadFile(path);
    QCOMPARE(record.text, QStringLiteral("Fehler beim \u00d6ffnen der Datei!"));
    verifyNoTable(w);
}

// rows is the number of atoms the file must give, firstX the x coordinate of the first one. The
// upper-case name checks that ".PDB" is recognised like ".pdb".
void TestLoad::atomRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("firstX");

    QTest::newRow("upper-case name") << dataFile("atoms_upper.PDB") << 2 << 11.104;
    QTest::newRow("mixed records") << dataFile("atoms_mixed.pdb") << 5 << 27.340;
}

void TestLoad::atomRecords()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(double, firstX);
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::TraceCapture trace;
    testhelpers::acceptNextFileDialog(file);
    w.loadData();
    QCOMPARE(noMessage.text(), QString());

    QCOMPARE(w.table().columnCount(), 14);
    QCOMPARE(w.table().rowCount(), rows);
    verifyTableInvariants(w);
    // Column 2 holds x, after the serial number in column 0 and the residue number in column 1.
    QCOMPARE(w.table().values(2)[0], firstX);
    QCOMPARE(w.table().rowName(0), std::string("1"));
    // Rows are named from "1" upwards, so the last name equals the number of rows.
    QCOMPARE(w.table().rowName(w.table().rowCount() - 1), std::to_string(rows));
    // The five specified columns first, then the record's other fields.
    const QStringList labels { "1", "2", "3", "4", "5" };
    // The sixth entry is the fifth column, as "none" comes first; rComboBox below has no "none"
    // and needs one entry less.
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)).mid(0, 6), QStringList { "none" } + labels);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")).mid(0, 5), labels);
    QCOMPARE(w.table().labelText(11), QStringLiteral("bfactor"));
    QVERIFY(trace.contains(QStringLiteral("Cols : 14 Rows : %1").arg(rows)));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter - ") + QFileInfo(file).path());
}

void TestLoad::singleAtomRecord()
{
    // PDB fields are found by their position in the line, so the spaces in this record matter:
    // removing one would move every field behind it.
    const QString path = writeTemp(
        "one.pdb", "ATOM      1  N   GLY A   1      11.104   6.134  -6.504  1.00  0.00           N\n");
    QtKelm w;
    NoMessageBox noMessage;
    w.loadFile(path);
    QCOMPARE(w.table().rowCount(), 1);
    verifyTableInvariants(w);
    // One record: every column is constant, widened around its value.
    QCOMPARE(w.table().stats(0).max, 1.1);
    // The serial number is 1 and the column's maximum 1.1, so the value is not at an end of the
    // range and must lie strictly inside the scale. An unwidened range would have had the width 0.
    QVERIFY(w.table().normalised(0)[0] > -1000.0 && w.table().normalised(0)[0] < 1000.0);
}

// Fields that touch in real records come apart by their columns.
void TestLoad::awkwardAtomRecords()
{
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::acceptNextFileDialog(dataFile("atoms_awkward.pdb"));
    w.loadData();
    QCOMPARE(noMessage.text(), QString());
    verifyTableInvariants(w);
    // Each row gives serial number, residue number, x, y and z. Among them are a four-digit and a
    // negative residue number and wide negative coordinates, which leave no space between fields.
    const QList<QList<double>> expected {
        { 1, 228, 12.345, -3.21, 7 },
        { 2, 9, 1.5, 2.25, -0.5 },
        { 3, 1, 26.266, 25.413, 2.842 },
        { 4, 1000, 3, 4, 5 },
        { 5, -7, -12.345, -100.234, -200.567 },
        { 6, 12, 0, 8, 9 },
        { 7, 5, 1.5, 2.5, 3.5 },
    };
    QList<QList<double>> firstFive;
    // Only the first five columns are compared; the record's other fields follow them.
    for (const QList<double>& row : tableRows(w))
        firstFive.append(row.mid(0, 5));
    QCOMPARE(firstFive, expected);
    // The residue number column spans the residue numbers, not coordinates.
    QCOMPARE(w.table().stats(1).min, -7.0);
    // 1000 is the residue number of the fourth atom and -7 that of the fifth. A coordinate read
    // into this column, such as -200.567, would shift these limits.
    QCOMPARE(w.table().stats(1).max, 1000.0);
}

void TestLoad::atomSitesOfMmcif_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow(".cif") << dataFile("atoms_small.cif");
    // Written by the test as a copy of atoms_small.cif, so all three rows must give the same table
    // and differ only in how the file is named or packed.
    QTest::newRow(".MMCIF") << QString("ATOMS.MMCIF");
    QTest::newRow(".cif.gz") << dataFile("atoms_small.cif.gz");
}

// An mmCIF file loads as a PDB file does: serial number, residue number and coordinates first,
// then the other items under the PDB file's labels, one row per site (HETATM ones too).
void TestLoad::atomSitesOfMmcif()
{
    QFETCH(QString, file);
    if (file == "ATOMS.MMCIF")
        file = writeTemp(file, testhelpers::readFile(dataFile("atoms_small.cif")));
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::TraceCapture trace;
    testhelpers::acceptNextFileDialog(file);
    w.loadData();
    QCOMPARE(noMessage.text(), QString());
    QCOMPARE(w.table().columnCount(), 15);
    QCOMPARE(w.table().rowCount(), 6);
    verifyTableInvariants(w);
    const QStringList labels { "serial", "resseq", "x", "y", "z" };
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)).mid(0, 6), QStringList { "none" } + labels);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")).mid(0, 5), labels);
    // rComboBox has no "none", so entry 8 is column 8. For a column of text the entry adds a note
    // in brackets to the label.
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->itemText(8), QStringLiteral("chain (text, 3)"));
    QCOMPARE(testhelpers::rowNamesOf(w.table()), (std::vector<std::string> { "1", "2", "3", "4", "5", "6" }));
    QCOMPARE(testhelpers::valuesOf(w.table().values(0)), (std::vector<double> { 1, 2, 3, 4, 5, 6 }));
    QCOMPARE(w.table().values(2)[2], -12.345);
    QCOMPARE(w.table().values(1)[4], 1000.0);
    // The unknown residue number and x of the last site are missing values: kept, and left
    // out of the statistics.
    QVERIFY(std::isnan(w.table().values(1)[5]) && std::isnan(w.table().values(2)[5]));
    // Were the missing residue number read as 0, the minimum would be 0 and not 101.
    QCOMPARE(w.table().stats(1).min, 101.0);
    QCOMPARE(w.table().stats(2).max, 27.34);
    QVERIFY(trace.contains(QStringLiteral("Cols : 15 Rows : 6")));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter - ") + QFileInfo(file).path());
}

void TestLoad::compressedFiles_data()
{
    QTest::addColumn<QString>("compressed");
    QTest::addColumn<QString>("plain");
    QTest::newRow("table") << dataFile("labelled_tab.txt.gz") << dataFile("labelled_tab.txt");
    QTest::newRow("PDB") << dataFile("atoms_awkward.pdb.gz") << dataFile("atoms_awkward.pdb");
    // Both endings are in capitals: ".GZ" must still be unpacked and ".TXT" behind it still read
    // as a table.
    QTest::newRow("upper-case .GZ") << QString("TABLE.TXT.GZ") << dataFile("labelled_tab.txt");
}

// "name.ext.gz" loads as "name.ext" would.
void TestLoad::compressedFiles()
{
    QFETCH(QString, compressed);
    QFETCH(QString, plain);
    if (compressed == "TABLE.TXT.GZ")
        compressed = writeTemp(compressed, testhelpers::readFile(dataFile("labelled_tab.txt.gz")));
    // A second window loads the uncompressed file as the reference, so no expected values have to
    // be written out here.
    QtKelm expected;
    {
        NoMessageBox noMessage;
        expected.loadFile(plain);
        QVERIFY(expected.dataLoaded());
    }
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::acceptNextFileDialog(compressed);
    w.loadData();
    QCOMPARE(noMessage.text(), QString());
    verifyTableInvariants(w);
    QCOMPARE(w.table().columnCount(), expected.table().columnCount());
    QCOMPARE(w.table().rowCount(), expected.table().rowCount());
    QVERIFY(testhelpers::sameColumns(
        testhelpers::columnsOf(w.table()), testhelpers::columnsOf(expected.table())));
    QCOMPARE(w.table().labels(), expected.table().labels());
    QCOMPARE(testhelpers::rowNamesOf(w.table()), testhelpers::rowNamesOf(expected.table()));
    QCOMPARE(items(w.findChild<QComboBox*>("xComboBox")), items(expected.findChild<QComboBox*>("xComboBox")));
    // The directory is that of the compressed file. For TABLE.TXT.GZ this is the temporary
    // directory, while the plain file lies elsewhere.
    QCOMPARE(w.dataDir(), QFileInfo(compressed).path());
}

// Spreadsheet programs start their text with a byte-order mark; it is no part of the
// first label.
void TestLoad::byteOrderMarkGivesCleanLabels()
{
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::acceptNextFileDialog(dataFile("bom_labelled.txt"));
    w.loadData();
    QCOMPARE(noMessage.text(), QString());
    verifyTableInvariants(w);
    const QStringList labels { "Temp", "Rain" };
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)), QStringList { "none" } + labels);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), labels);
    // Compared as raw bytes, since a mark left in front of the label could be invisible in the
    // chooser.
    QCOMPARE(w.table().labels().front(), std::string("Temp"));
    QCOMPARE(w.table().rowName(0), std::string("Berlin"));
}

// "nan" and "inf" are values like any other: listed and saved as they stand, but the
// column statistics are those of the finite values, and every row passes the filter of
// the columns that nobody narrowed.
void TestLoad::missingValuesAreKept()
{
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::acceptNextFileDialog(dataFile("missing_values.txt"));
    w.loadData();
    QCOMPARE(noMessage.text(), QString());
    verifyTableInvariants(w);
    const QStringList labels { "X", "Y", "Size", "Note" };
    QCOMPARE(items(w.findChild<QComboBox*>("xComboBox")), QStringList { "none" } + labels);

    // Y holds 10, nan, 30, 40, -inf; Size 5, 6, inf, 7, 8.
    QCOMPARE(w.table().stats(1).min, 10.0);
    // Of 10, nan, 30, 40 and -inf only 10, 30 and 40 count, which gives 10 to 40; Size likewise
    // gives 5 to 8 without its inf.
    QCOMPARE(w.table().stats(1).max, 40.0);
    QCOMPARE(w.table().stats(2).min, 5.0);
    QCOMPARE(w.table().stats(2).max, 8.0);
    QCOMPARE(w.rangeFilter().bounds(1).lower, 10.0);
    QCOMPARE(w.rangeFilter().bounds(1).upper, 40.0);
    // The two fields show the range of the column chosen in rComboBox, at first the first one: X
    // runs from 1 to 5.
    QCOMPARE(w.findChild<QLineEdit*>("minEdit")->text(), QString("1"));
    QCOMPARE(w.findChild<QLineEdit*>("maxEdit")->text(), QString("5"));
    // The infinities at the ends of the scale, beyond every value.
    QCOMPARE(w.table().normalised(1)[4], -1000.0);
    // Size is inf in the third row and is placed at the upper end, where the largest finite value,
    // 8, lies as well.
    QCOMPARE(w.table().normalised(2)[2], 1000.0);

    // Assigned to the plot, the rows stay in the table and in every listing.
    for (const auto& [name, index] : { std::pair { "xComboBox", 1 }, std::pair { "yComboBox", 2 },
             std::pair { "cComboBox", 4 }, std::pair { "sComboBox", 3 } }) {
        auto* chooser = w.findChild<QComboBox*>(name);
        // Setting the index from code does not emit activated(), which Qt sends only for a choice
        // by the user, so the signal is emitted by hand.
        chooser->setCurrentIndex(index);
        emit chooser->activated(index);
    }
    // In the order x, y, z, color, size. Each column is one less than the entry chosen above
    // because of "none": entry 4 for color is column 3, entry 3 for size is column 2, and z was
    // never set.
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { 0, 1, -1, 3, 2 }));
    // All five rows pass the filter; only the one with finite X, Y, Color and Size is drawn.
    QCOMPARE(w.visibleCount(), 5);
    // Symbols are keyed by the table row, counted from 0. Row 0 is 1, 10, 5, 1; each of the others
    // has a nan or an infinity in Y, Size or Note.
    QCOMPARE(testhelpers::symbolsByRow(w.drawWidget()).keys(), QList<int> { 0 });

    w.findChild<QPushButton*>("viewButton")->click();
    // The same five rows as in the file, without their names; the missing values appear as words.
    const QList<QStringList> listed {
        { "1", "10", "5", "1" },
        { "2", "nan", "6", "2" },
        { "3", "30", "inf", "3" },
        { "4", "40", "7", "nan" },
        { "5", "-inf", "8", "5" },
    };
    QCOMPARE(cells(w.dataViewer()->table->model()), listed);
    w.dataViewer()->hide();

    const QString saved = m_dir.filePath("missing_saved.txt");
    testhelpers::acceptNextFileDialog(saved);
    w.findChild<QPushButton*>("saveButton")->click();
    // The saved text has the row names a to e in front, but no label above them, so the first line
    // has one field less than the others.
    QCOMPARE(testhelpers::readFile(saved),
        QByteArray("X\tY\tSize\tNote\na\t1\t10\t5\t1\nb\t2\tnan\t6\t2\nc\t3\t30\tinf\t3\nd\t4\t40\t7\tnan\n"
                   "e\t5\t-inf\t8\t5\n"));

    // Narrowing Y from above drops +inf and 40 but keeps -inf; from below the other way.
    auto* chooser = w.findChild<QComboBox*>("rComboBox");
    // Entry 1 is Y, as this chooser has no "none" in front.
    chooser->setCurrentIndex(1);
    emit chooser->activated(1);
    auto* maxEdit = w.findChild<QLineEdit*>("maxEdit");
    // setText() does not emit editingFinished(), which comes from the user's Return key or loss of
    // focus, so it is sent by hand to apply the bound.
    maxEdit->setText("30");
    emit maxEdit->editingFinished();
    w.findChild<QPushButton*>("viewButton")->click();
    // Y is now limited to 30: 10, nan, 30 and -inf stay and only 40 goes. The bound itself is
    // included, and a missing value is not filtered out.
    QCOMPARE(w.dataViewer()->table->model()->rowCount(), 4);
    // With the row of 40 gone, the last row moves up to index 3; its Y is still -inf.
    QCOMPARE(cells(w.dataViewer()->table->model())[3][1], QString("-inf"));
    w.dataViewer()->hide();
}

void TestLoad::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe without writer") << QString("fifo");
    QTest::newRow("named pipe whose writer stays") << QString("fifo with writer");
    QTest::newRow("device without end") << QString("/dev/zero");
}

// A named pipe would have the window wait in open() for a writer, or in read() for the
// writer to finish, and /dev/zero never ends: each is refused at once, unopened.
void TestLoad::notARegularFile()
{
    QFETCH(QString, kind);
    QString path = kind;
    if (kind.startsWith("fifo")) {
        // The two pipes need different names, because the temporary directory is kept between the
        // rows and mkfifo() fails on a name that exists.
        path = m_dir.filePath(kind == "fifo" ? "pipe.txt" : "pipe_with_writer.txt");
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            QSKIP("no named pipes here");
    } else if (!QFileInfo::exists(path)) {
        QSKIP("no such device here");
    }
    // Encoded once, before the threads start; both take their own copy.
    const QByteArray name = QFile::encodeName(path);

    // A writer that waits in open() for a reader, as a program that writes into the pipe
    // does; released below by a reader that does not wait.
    std::thread writer;
    if (kind == "fifo with writer") {
        writer = std::thread([name]() {
            // Opening a pipe only for writing blocks until someone opens it for reading, so this
            // thread hangs here until the test lets it go.
            const int fd = ::open(name.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
    }
    // Should the window wait all the same, the pipe is fed and closed after a few seconds,
    // so that the test fails instead of hanging.
    std::atomic<bool> done { false };
    // Waits at most 300 times 10 ms, about 3 seconds, and looks at done each time, so it ends
    // early when the load returns in time.
    std::thread rescue([name, kind, &done]() {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done && kind.startsWith("fifo")) {
            // With O_NONBLOCK the open fails at once if nobody is reading, so this thread cannot
            // get stuck itself.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });

    QtKelm w;
    {
        NoMessageBox noMessage;
        w.loadFile(dataFile("spaces_unlabelled.txt"));
    }
    const QString dir = w.dataDir();
    testhelpers::MessageBoxRecord record;
    QElapsedTimer clock;
    clock.start();
    testhelpers::acceptFileDialogThenRecordMessage(path, &record);
    w.loadData();
    // Taken before the threads are joined, so that the time they need to finish is not counted.
    const qint64 waited = clock.elapsed();
    done = true;
    rescue.join();
    if (writer.joinable()) {
        // A reader that does not block lets the waiting writer's open() return. The descriptor is
        // closed only after the join, so the reader is still there when the writer gets to run.
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (fd >= 0)
            ::close(fd);
    }

    // The checks start only now, because a failing one returns from the function, and destroying a
    // std::thread that was not joined ends the whole program.
    QVERIFY(record.seen);
    QCOMPARE(record.title, QStringLiteral("QtKelm"));
    QCOMPARE(record.text, QStringLiteral("Fehler beim \u00d6ffnen der Datei!"));
    // One second is well below the 3 seconds after which the rescue thread steps in, so a load
    // that was freed by it cannot pass as prompt.
    QVERIFY2(waited < 1000, qPrintable(QString::number(waited)));
    // As for any file that cannot be opened, the table loaded before stays.
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().rowCount(), 4);
    QCOMPARE(w.dataDir(), dir);
}

// Another program cuts the file short and writes it anew while the window reads it: each
// load ends in a table or in a warning, never in a crash.
void TestLoad::fileShrinkingWhileRead()
{
    QByteArray content;
    // 400000 lines make the file long enough for the changes to fall into the middle of a load.
    for (int r = 0; r < 400000; ++r)
        content += QByteArray::number(r) + '\t' + QByteArray::number(r % 97) + '\n';
    const QString path = writeTemp("changing.txt", content);
    const QByteArray name = QFile::encodeName(path);

    std::atomic<bool> done { false };
    // Works by reference on done, name and content, so these must outlive the thread; it is joined
    // before the function ends.
    std::thread changer([&]() {
        while (!done) {
            if (::truncate(name.constData(), 0) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Making a file longer with truncate() fills it with zero bytes, so the size comes
            // back but not the text.
            if (::truncate(name.constData(), content.size()) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    QtKelm w;
    QTimer answer; // answers every warning
    QObject::connect(&answer, &QTimer::timeout, [&]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start(5);
    int loaded = 0;
    // How the cuts fall within a load is a matter of chance, hence several tries in the same
    // window, each of which may find a table from the try before.
    for (int i = 0; i < 15; ++i) {
        w.loadFile(path);
        if (w.dataLoaded()) {
            ++loaded;
            verifyTableInvariants(w);
        } else {
            verifyNoTable(w);
        }
        // The verify functions return only to this loop when they fail. Leaving by break and not
        // by return makes sure that the thread is still stopped and joined.
        if (QTest::currentTestFailed())
            break;
    }
    done = true;
    changer.join();
    // The number depends on timing, so it is printed and not compared.
    qInfo("%d of 15 loads found a whole table", loaded);
}

void TestLoad::hundredMegabyteLine()
{
    const QString path = m_dir.filePath("longline.txt");
    {
        // The block closes the file, and with that writes out what is buffered, before the window
        // reads it.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("1 2\n3 4\n");
        // One MiB of "x" written 100 times gives a third line of 104857600 characters without a
        // separator: one field where the lines before have two.
        const QByteArray chunk(1024 * 1024, 'x');
        for (int i = 0; i < 100; ++i)
            out.write(chunk);
        out.write("\n5 6\n");
    }
    QtKelm w;
    testhelpers::MessageBoxRecord record;
    testhelpers::recordNextMessageBox(&record);
    w.loadFile(path);
    QCOMPARE(record.text, QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 3!"));
    verifyNoTable(w);
    // Deleted at once, as the file would otherwise take up 100 MB until the temporary directory
    // goes at the end.
    QFile::remove(path);
}

void TestLoad::millionColumnsWithABadLine()
{
    QByteArray row;
    for (int c = 0; c < 1000000; ++c)
        row.append("1.5;");
    row.append('\n');
    const QString path = writeTemp("wide.txt", row + row + "x;" + row);
    QtKelm w;
    testhelpers::MessageBoxRecord record;
    testhelpers::recordNextMessageBox(&record);
    w.loadFile(path);
    QCOMPARE(record.text, QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 3!"));
    verifyNoTable(w);
}

// KESTROV_EXAMPLES_DIR is a string literal that the build has to define, since it is joined to the
// file name at compile time.
void TestLoad::examplesLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstLabel");

    QTest::newRow("weather stations") << QStringLiteral(KESTROV_EXAMPLES_DIR "/weather_stations.txt") << 5
                                      << 24 << QStringLiteral("altitude_m");
    QTest::newRow("tiny peptide") << QStringLiteral(KESTROV_EXAMPLES_DIR "/tiny_peptide.pdb") << 14 << 16
                                  << QStringLiteral("1");
}

void TestLoad::examplesLoad()
{
    QFETCH(QString, file);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, firstLabel);
    QtKelm w;
    NoMessageBox noMessage;
    w.loadFile(file);
    QCOMPARE(noMessage.text(), QString());
    QCOMPARE(w.table().columnCount(), columns);
    QCOMPARE(w.table().rowCount(), rows);
    verifyTableInvariants(w);
    // Entry 0 of rComboBox is the first column. For the table it is a label from the file, for the
    // PDB file the number "1".
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->itemText(0), firstLabel);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLoad)
#include "tst_load.moc"
