// Loading files through the real main window: the open dialog, the German warnings and the
// state they leave, the column choosers, the table members and the statistics.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <sys/stat.h>
#include <thread>

#include "app/QtKelm.h"
#include "app/Trace.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"

namespace {

// These five choosers offer "none" ahead of the column names. rComboBox is left out because it
// holds the column names alone, so the tests check it separately.
const char* const kDimensionChoosers[] = { "xComboBox", "yComboBox", "zComboBox", "cComboBox", "sComboBox" };

// The directory macro joins the "/" at compile time, so it has to be a string literal. The name is
// read as Latin-1.
QString dataFile(const char* name)
{
    return QStringLiteral(KESTROV_TEST_DATA_DIR "/") + QLatin1String(name);
}

// The entries are copied in display order, so comparing the list checks number, order and text at
// once.
QStringList items(const QComboBox* chooser)
{
    QStringList list;
    for (int i = 0; i < chooser->count(); ++i)
        list.append(chooser->itemText(i));
    return list;
}

// Fails the test if a message box opens while it lives (it closes the box so that
// nothing waits for a person); a successful load shows none.
class NoMessageBox
{
public:
    // A message box runs its own event loop and holds up the load that opened it, but timers still
    // fire inside that loop. Polling from a timer therefore reaches the box while the test itself
    // is waiting for the load to return.
    NoMessageBox()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The text is kept before the box closes, because it is what the test later
                // reports. A second box would overwrite it.
                m_text = box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    // Empty as long as no box was seen. The tests compare it with QString() after the load, which
    // is where an unexpected warning turns into a failure.
    QString text() const { return m_text; }

private:
    QTimer m_timer;
    QString m_text;
};

// Answers the next open dialog with fileName and remembers the directory it started in
// (and its caption, when asked).
void acceptOpenDialog(const QString& fileName, QString* startDirectory, QString* caption = nullptr)
{
    // The lambda runs later, when the dialog is up, so it must be armed before the click or
    // loadData() that opens the dialog. It copies fileName but keeps the bare pointers, so the
    // caller's strings have to live until that call returns.
    testhelpers::onNextModal([fileName, startDirectory, caption](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            // Any other modal window is closed so that the load does not hang. The strings stay as
            // they were and the caller's comparison then fails.
            modal->close();
            return;
        }
        *startDirectory = dialog->directory().absolutePath();
        if (caption)
            *caption = dialog->windowTitle();
        dialog->selectFile(fileName);
        // selectFile() leaves the name field alone while that field has the focus.
        if (dialog->selectedFiles().isEmpty()) {
            // This name belongs to the line edit inside Qt's own widget dialog. A native dialog
            // has no such child, hence the switch to widget dialogs in initTestCase().
            if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(fileName);
        }
        // QFileDialog makes done() protected while QDialog has it public, so the cast makes the
        // call possible. It is virtual and still reaches QFileDialog. Calling done() also goes
        // round the checks of accept(), which would enter a directory instead of returning it.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
}

// The state of a window without a table, whether none was loaded yet or a load failed and dropped
// it. A failing check leaves just this helper: the test is marked as failed, but its remaining
// lines still run.
void verifyNoTable(QtKelm& w)
{
    QVERIFY(!w.dataLoaded);
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter"));
    QCOMPARE(w.colCount, 0);
    QCOMPARE(w.rowCount, 0);
    QVERIFY(w.data.empty());
    QVERIFY(w.normData.empty());
    QVERIFY(w.colNames.empty());
    QVERIFY(w.rowNames.empty());
    QVERIFY(w.colMax.empty());
    QVERIFY(w.visibleRows.empty());
    QVERIFY(w.drawWidget->symbols().empty());
    // Without columns these choosers keep their "none" entry, while rComboBox, which has no such
    // entry, must be empty.
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)), QStringList { "none" });
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->count(), 0);
    QVERIFY(!w.findChild<QSlider*>("minSlider")->isEnabled());
    QVERIFY(!w.findChild<QSlider*>("maxSlider")->isEnabled());
}

// What must hold right after a successful load, before a slider or chooser is touched. The table
// is stored by column: data[c][r] is row r of column c, so the outer sizes are column counts and
// the inner ones row counts.
void verifyTableInvariants(QtKelm& w)
{
    const size_t cols = size_t(w.colCount);
    const size_t rows = size_t(w.rowCount);
    QCOMPARE(w.data.size(), cols);
    QCOMPARE(w.normData.size(), cols);
    QCOMPARE(w.colNames.size(), cols);
    QCOMPARE(w.rowNames.size(), rows);
    // These arrays run parallel to the columns and are indexed by the same number, so one of a
    // different length would be read past its end or leave a column without figures.
    for (const auto* perColumn :
        { &w.colMax, &w.colMin, &w.curMax, &w.curMin, &w.colCenter, &w.colScale, &w.normMin, &w.normMax })
        QCOMPARE(perColumn->size(), cols);
    for (size_t c = 0; c < cols; ++c) {
        QCOMPARE(w.data[c].size(), rows);
        QCOMPARE(w.normData[c].size(), rows);
        // The current range starts out as the full range of the column, in its own units here and
        // as -1000 to 1000 in normalised units below.
        QCOMPARE(w.curMax[c], w.colMax[c]);
        QCOMPARE(w.curMin[c], w.colMin[c]);
        QCOMPARE(w.normMin[c], -1000.0f);
        QCOMPARE(w.normMax[c], 1000.0f);
        QVERIFY(std::isfinite(w.colScale[c]) && std::isfinite(w.colCenter[c]));
        // The raw data may hold inf or nan, as statisticsAndNormalisation() shows, but the
        // normalised values may not.
        for (float v : w.normData[c])
            QVERIFY(std::isfinite(v));
    }
    // No row is filtered out after a load.
    QCOMPARE(w.visibleRows.size(), rows);
    QVERIFY(w.dataLoaded);
    QVERIFY(w.findChild<QSlider*>("minSlider")->isEnabled());
    QVERIFY(w.findChild<QSlider*>("maxSlider")->isEnabled());
}

} // namespace

// Each test builds its own QtKelm, so no table carries over from one test to the next. What they
// share is m_dir, where a file written under a name already used replaces the earlier one; the
// directory goes away with the object.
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
    void statisticsAndNormalisation();
    void atomRecords_data();
    void atomRecords();
    void singleAtomRecord();
    void pipeIsReadWithoutMapping();
    void hundredMegabyteLine();
    void millionColumnsWithABadLine();
    void examplesLoad_data();
    void examplesLoad();

private:
    QString writeTemp(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

void TestLoad::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
}

// QVERIFY returns without a value and cannot be used in a function that returns a string, so a
// failed write ends the whole program through qFatal().
QString TestLoad::writeTemp(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    if (!testhelpers::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestLoad::labelledTableThroughTheDialog()
{
    QtKelm w;
    NoMessageBox noMessage;
    QString start;
    QString caption;
    acceptOpenDialog(dataFile("labelled_tab.txt"), &start, &caption);
    // The one test that goes through the button, which covers its connection to the load. The
    // others call loadData() or loadFile() directly.
    QTest::mouseClick(w.findChild<QPushButton*>("loadButton"), Qt::LeftButton);
    QCOMPARE(noMessage.text(), QString());
    QCOMPARE(caption, QStringLiteral("Open Datafile"));

    const QString dir = QFileInfo(dataFile("labelled_tab.txt")).path();
    QCOMPARE(w.dataDir, dir);
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter - ") + dir);
    QCOMPARE(w.colCount, 3);
    QCOMPARE(w.rowCount, 3);
    verifyTableInvariants(w);

    const QStringList labels { "Height", "Weight", QStringLiteral("L\u00e4nge") };
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)), QStringList { "none" } + labels);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), labels);
    // The name is kept as the bytes of the file, with 0xE4 for the a-umlaut in Latin-1, while the
    // choosers above show it decoded to Unicode.
    QCOMPARE(w.colNames[2], std::string("L\xe4nge"));
    // The literal is split after \xe4 because a hex escape takes in all hex digits that follow,
    // and the "c" of "cilie" is one.
    QCOMPARE(w.rowNames,
        (std::vector<std::string> { "anna", "bert",
            "c\xe4"
            "cilie" }));
    // The third column read down the three rows, not the third row.
    QCOMPARE(w.data[2], (std::vector<float> { 3, -150, 7 }));
}

void TestLoad::nextDialogStartsInTheFileDirectory()
{
    QtKelm w;
    NoMessageBox noMessage;
    QString start;
    acceptOpenDialog(dataFile("spaces_unlabelled.txt"), &start);
    w.loadData();
    // With no file loaded so far, the dialog starts in the home directory.
    QCOMPARE(start, QDir::homePath());

    const QString other = writeTemp("next.txt", "1 2\n3 4\n");
    acceptOpenDialog(other, &start);
    w.loadData();
    QCOMPARE(start, QFileInfo(dataFile("spaces_unlabelled.txt")).absolutePath());
    QCOMPARE(w.dataDir, m_dir.path());

    // A third dialog shows that the second load moved the start directory on, and that it does not
    // stay with the first file.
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
    // A full copy of the table, so that a cancelled dialog which altered even one value would
    // show.
    const auto data = w.data;

    testhelpers::cancelNextFileDialog();
    w.loadData();
    QVERIFY(w.dataLoaded);
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.data, data);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), (QStringList { "1", "2", "3" }));
    QCOMPARE(noMessage.text(), QString());
}

// Each row names a file, the text of the box and a line expected in the trace. The two texts
// differ in places: an empty file is reported as missing or empty in the box, but as a failed open
// in the trace. Files named without a directory are written by warnings() itself.
void TestLoad::warnings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("traceLine");

    const QString notANumber = QStringLiteral("String statt Zahl!");
    // The number of the offending line and a "!" are appended, so the text ends in "in Zeile 2!"
    // for a short second line.
    const QString wrongCount = QStringLiteral("Variierende Anzahl von Spalten\nin Zeile ");
    //                                                  file                      text       trace line
    QTest::newRow("empty file") << QString("empty.txt")
                                << QStringLiteral("Datei nicht vorhanden oder Datei ist leer!")
                                << QStringLiteral("Fehler beim \u00d6ffnen der Datei");
    QTest::newRow("no field in line 1")
        << QString("blank.txt") << QStringLiteral("Keine Daten in der Datei Vorhanden!")
        << QStringLiteral("Keine Daten in der Datei Vorhanden");
    QTest::newRow("mixed separators")
        << dataFile("mixed_separators.txt") << notANumber << QStringLiteral("String statt Zahl");
    QTest::newRow("header as data") << dataFile("header_as_data.txt") << notANumber
                                    << QStringLiteral("String statt Zahl");
    // 1e39 is above the largest float, about 3.4e38, and is refused like a word instead of being
    // stored as infinity.
    QTest::newRow("value too large") << QString("large.txt") << notANumber
                                     << QStringLiteral("String statt Zahl");
    QTest::newRow("NUL byte") << dataFile("binary_nul.dat") << notANumber
                              << QStringLiteral("String statt Zahl");
    QTest::newRow("CR-only line ends")
        << dataFile("cr_only.txt") << notANumber << QStringLiteral("String statt Zahl");
    QTest::newRow("bad line 5") << dataFile("empty_line_bad_line5.txt") << wrongCount + "5!"
                                << QStringLiteral("Ungleiche Anzahl von Datenspalten ! ");
    QTest::newRow("short line 2") << QString("short2.txt") << wrongCount + "2!"
                                  << QStringLiteral("Ungleiche Anzahl von Datenspalten ! ");
    // A text table needs two data rows and the header does not count. Atom files are exempt, see
    // singleAtomRecord().
    QTest::newRow("one data row") << dataFile("single_row_labelled.txt")
                                  << QStringLiteral("Mindestens zwei Zeilen erforderlich !")
                                  << QStringLiteral("Mindestens zwei Zeilen erforderlich !");
    QTest::newRow("single line") << QString("single.txt")
                                 << QStringLiteral("Mindestens zwei Zeilen erforderlich !")
                                 << QStringLiteral("Mindestens zwei Zeilen erforderlich !");
    QTest::newRow("PDB without atoms")
        << dataFile("no_atoms.pdb") << QStringLiteral("Keine Atome in der Datei gefunden!")
        << QStringLiteral("Keine Atome in der Datei gefunden");
}

void TestLoad::warnings()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, traceLine);
    // Made here, not kept in git: an empty file and one-line cases read best as bytes.
    if (file == "empty.txt")
        file = writeTemp(file, QByteArray());
    else if (file == "blank.txt")
        file = writeTemp(file, "   \n1 2\n3 4\n");
    else if (file == "large.txt")
        file = writeTemp(file, "1 2\n3 4\n5 1e39\n");
    else if (file == "short2.txt")
        file = writeTemp(file, "1 2 3\n4 5\n6 7 8\n");
    else if (file == "single.txt")
        file = writeTemp(file, "1 2 3\n");

    QtKelm w;
    testhelpers::TraceCapture trace;
    testhelpers::MessageBoxRecord record;
    // Both answers are armed in one go because loadData() does not return between the dialog and
    // the message box.
    testhelpers::acceptFileDialogThenRecordMessage(file, &record);
    w.loadData();

    // Checked first, so that a box that did not open is reported as such and not as a wrong title.
    QVERIFY(record.seen);
    QCOMPARE(record.title, QStringLiteral("QtKelm"));
    QCOMPARE(record.text, text);
    QVERIFY2(trace.contains(traceLine), qPrintable(trace.lines.join(" | ")));
    verifyNoTable(w);
    QCOMPARE(w.dataDir, QFileInfo(file).path()); // the file was opened
}

// A load that fails after its file opened leaves no table, choosers or assignment behind.
void TestLoad::failedLoadDropsTheOldTable()
{
    QtKelm w;
    {
        // The watcher must be gone before the failing load below, or its timer could close the
        // expected box before the recorder has read it.
        NoMessageBox noMessage;
        w.loadFile(dataFile("labelled_tab.txt"));
        QVERIFY(w.dataLoaded);
    }
    // Puts columns 0, 1 and 2 on the first three dimensions; -1 stands for none. The failed load
    // has to reset all five, since the column numbers would otherwise point into a table that is
    // gone.
    w.assignment = { 0, 1, 2, -1, -1 };
    testhelpers::MessageBoxRecord record;
    testhelpers::recordNextMessageBox(&record);
    w.loadFile(dataFile("header_as_data.txt"));
    QCOMPARE(record.text, QStringLiteral("String statt Zahl!"));
    verifyNoTable(w);
    QCOMPARE(w.assignment, (std::vector<int>(5, -1)));
}

void TestLoad::fileThatCannotBeOpenedKeepsTheOldTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("vanished between dialog and open") << QString("vanished");
    QTest::newRow("a directory") << QString("directory");
}

// The counterpart of failedLoadDropsTheOldTable(): as long as the new file was not opened, the old
// table, title and directory stay in place.
void TestLoad::fileThatCannotBeOpenedKeepsTheOldTable()
{
    QFETCH(QString, kind);
    QtKelm w;
    {
        NoMessageBox noMessage;
        w.loadFile(dataFile("spaces_unlabelled.txt"));
    }
    const QString dir = w.dataDir;
    const QString title = w.windowTitle();

    QString target;
    testhelpers::MessageBoxRecord record;
    testhelpers::TraceCapture trace;
    if (kind == "vanished") {
        target = writeTemp("vanishing.txt", "1 2\n3 4\n");
        // The file exists while the dialog selects it and is removed in this callback, so the
        // choice is accepted but the open fails. The record is captured by reference and must
        // outlive loadData().
        testhelpers::acceptNextFileDialog(target, [target, &record]() {
            QFile::remove(target);
            // A timer of 0 ms fires after the callback has returned to an event loop, so the
            // recorder does not start looking while the file dialog is still being answered.
            QTimer::singleShot(0, [&record]() { testhelpers::recordNextMessageBox(&record); });
        });
    } else {
        // The path exists and can be chosen, but a directory cannot be read as a file.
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
    QVERIFY(w.dataLoaded);
    QCOMPARE(w.colCount, 3);
    QCOMPARE(w.rowCount, 4);
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.dataDir, dir);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), (QStringList { "1", "2", "3" }));
}

void TestLoad::unreadableFile()
{
    const QString path = writeTemp("locked.txt", "1 2\n3 4\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    {
        // Root may read a file whatever its permissions say. The probe finds that out by trying,
        // and the test is skipped because the load would succeed.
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

void TestLoad::statisticsAndNormalisation()
{
    // Columns: ordinary; constant; all zero; with inf and nan.
    const QString path = writeTemp("stats.txt",
        "1\t10\t0\t5\n"
        "3\t10\t0\tinf\n"
        "2\t10\t0\tnan\n"
        "2\t10\t0\t-1\n");
    QtKelm w;
    NoMessageBox noMessage;
    w.loadFile(path);
    QCOMPARE(noMessage.text(), QString());
    verifyTableInvariants(w);

    // Values 1, 3, 2, 2: the centre is (3 + 1) / 2 = 2 and the factor 1000 / (3 - 2) = 1000, so 1
    // becomes -1000, 3 becomes 1000 and both 2s become 0.
    QCOMPARE(w.colMax[0], 3.0f);
    QCOMPARE(w.colMin[0], 1.0f);
    QCOMPARE(w.colCenter[0], 2.0f);
    QCOMPARE(w.colScale[0], 1000.0f);
    QCOMPARE(w.normData[0], (std::vector<float> { -1000, 1000, 0, 0 }));

    // A constant 10 is widened to 1.1 * 10 = 11 and 10 - 0.1 * 11 = 8.9, because a range of zero
    // width would give no finite factor.
    QCOMPARE(w.colMax[1], 11.0f);
    QCOMPARE(w.colMin[1], 8.9f);
    QCOMPARE(w.normData[1][0], -1000.0f);

    QCOMPARE(w.colMax[2], 1.0f);
    QCOMPARE(w.colMin[2], -1.0f);
    // Zeros lie at the centre of the widened range -1 to 1 and become 0. Row 0 is the exception:
    // it counts as the row of the minimum and is set to exactly -1000.
    QCOMPARE(w.normData[2], (std::vector<float> { -1000, 0, 0, 0 }));

    QCOMPARE(w.colMax[3], 5.0f);
    QCOMPARE(w.colMin[3], -1.0f);
    // The table keeps inf as it was read. It is left out of the extremes above, and in the
    // normalised column it sits at the upper end, while nan goes to the middle.
    QVERIFY(std::isinf(w.data[3][1]));
    QCOMPARE(w.normData[3], (std::vector<float> { 1000, 1000, 0, -1000 }));
}

void TestLoad::atomRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<float>("firstX");

    QTest::newRow("upper-case name") << dataFile("atoms_upper.PDB") << 2 << 11.104f;
    QTest::newRow("mixed records") << dataFile("atoms_mixed.pdb") << 5 << 27.340f;
}

void TestLoad::atomRecords()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(float, firstX);
    QtKelm w;
    NoMessageBox noMessage;
    testhelpers::TraceCapture trace;
    testhelpers::acceptNextFileDialog(file);
    w.loadData();
    QCOMPARE(noMessage.text(), QString());

    QCOMPARE(w.colCount, 5);
    QCOMPARE(w.rowCount, rows);
    verifyTableInvariants(w);
    // The x coordinate is the third of the five columns of an atom file.
    QCOMPARE(w.data[2][0], firstX);
    QCOMPARE(w.rowNames.front(), std::string("1"));
    // Rows are numbered from 1 without gaps, so the last name equals the row count even where
    // other records stand between the atoms.
    QCOMPARE(w.rowNames.back(), std::to_string(rows));
    const QStringList labels { "1", "2", "3", "4", "5" };
    for (const char* name : kDimensionChoosers)
        QCOMPARE(items(w.findChild<QComboBox*>(name)), QStringList { "none" } + labels);
    QCOMPARE(items(w.findChild<QComboBox*>("rComboBox")), labels);
    QVERIFY(trace.contains(QStringLiteral("Cols : 5 Rows : %1").arg(rows)));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter - ") + QFileInfo(file).path());
}

void TestLoad::singleAtomRecord()
{
    const QString path = writeTemp(
        "one.pdb", "ATOM      1  N   GLY A   1      11.104   6.134  -6.504  1.00  0.00           N\n");
    QtKelm w;
    NoMessageBox noMessage;
    w.loadFile(path);
    QCOMPARE(w.rowCount, 1);
    verifyTableInvariants(w);
    // With one row each column is constant and its maximum and minimum share row 0, where the
    // -1000 is set last.
    QCOMPARE(w.normData[0], std::vector<float> { -1000.0f });
}

// A pipe cannot be mapped; its bytes are read instead, with the same result.
void TestLoad::pipeIsReadWithoutMapping()
{
    const QString path = m_dir.filePath("pipe.txt");
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        QSKIP("no named pipes here");
    // Opening a pipe blocks until its other end is opened too, so the writer needs a thread of its
    // own while loadFile() reads here.
    std::thread writer([path]() {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("A\tB\r\nr1\t1\t2\r\nr2\t3\t4\n");
    });
    QtKelm w;
    NoMessageBox noMessage;
    w.loadFile(path);
    // Joined before the checks: a failing QCOMPARE returns at once, and destroying a thread that
    // was not joined would terminate the program.
    writer.join();
    QCOMPARE(noMessage.text(), QString());
    // The first two lines end in CR LF and the last in LF alone. A carriage return left in the
    // name "B" would show here.
    QCOMPARE(w.colNames, (std::vector<std::string> { "A", "B" }));
    QCOMPARE(w.rowNames, (std::vector<std::string> { "r1", "r2" }));
    QCOMPARE(w.data, (std::vector<std::vector<float>> { { 1, 3 }, { 2, 4 } }));
}

void TestLoad::hundredMegabyteLine()
{
    const QString path = m_dir.filePath("longline.txt");
    {
        // The block closes the file, and so flushes it, before the load reads it.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("1 2\n3 4\n");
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
    // Removed at once, since the directory lasts until the end of the test program.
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

void TestLoad::examplesLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstLabel");

    QTest::newRow("weather stations") << QStringLiteral(KESTROV_EXAMPLES_DIR "/weather_stations.txt") << 5
                                      << 24 << QStringLiteral("altitude_m");
    QTest::newRow("tiny peptide") << QStringLiteral(KESTROV_EXAMPLES_DIR "/tiny_peptide.pdb") << 5 << 16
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
    QCOMPARE(w.colCount, columns);
    QCOMPARE(w.rowCount, rows);
    verifyTableInvariants(w);
    // rComboBox has no "none" entry, so its first item is the name of the first column, or "1" for
    // an atom file, whose columns are numbered.
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->itemText(0), firstLabel);
}

// This main creates a QApplication, which the windows and dialogs of these tests need; the tests
// without widgets use the guiless form.
QTEST_MAIN(TestLoad)
#include "tst_load.moc"
