// The visible-data window: its form, filling the grid, the two listings of the main
// window ("&View Visible Data" and a selected area) and saving what the grid shows.

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "dialogs/Viewer.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "tests/dialogs/VisibleFixture.h"
#include "window/QtKelm.h"

using testhelpers::MessageBoxRecord;
using testhelpers::readFile;
using testhelpers::writeFile;

namespace {

// Asks the table for its model on each call, so the helpers below read whatever listing the viewer
// shows at that moment.
const QAbstractItemModel* listing(const Viewer* viewer)
{
    return viewer->table->model();
}

// Reads the names from the model, not from the header widget, so rows scrolled out of sight are
// included. The length of the result is the model's row count, however many labels were set.
QStringList rowHeaders(const Viewer* viewer)
{
    const QAbstractItemModel* model = listing(viewer);
    QStringList labels;
    for (int i = 0; i < model->rowCount(); ++i)
        labels.append(model->headerData(i, Qt::Vertical).toString());
    return labels;
}

QStringList columnHeaders(const Viewer* viewer)
{
    const QAbstractItemModel* model = listing(viewer);
    QStringList labels;
    for (int j = 0; j < model->columnCount(); ++j)
        labels.append(model->headerData(j, Qt::Horizontal).toString());
    return labels;
}

// Fetches the display text of each cell, so comparisons cover the number format as well as the
// values. An empty listing gives an empty list, which says nothing about columns; tests for
// emptiness therefore ask rowCount() and columnCount() directly.
QList<QStringList> cells(const Viewer* viewer)
{
    const QAbstractItemModel* model = listing(viewer);
    QList<QStringList> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList row;
        for (int j = 0; j < model->columnCount(); ++j)
            row.append(model->data(model->index(i, j)).toString());
        rows.append(row);
    }
    return rows;
}

// Types text into a cell of the shown grid, as a user does: the cell's editor, the text, Return.
void editCell(Viewer* viewer, int row, int column, const QString& text)
{
    QTableView* view = viewer->table;
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    // indexWidget() returns the open editor of that cell. The cast gives null if no editor opened
    // or if it is not a line edit. The check then leaves only this helper, so a caller that
    // depends on the edit asks currentTestFailed().
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    QVERIFY(editor);
    // Typed text replaces a selection; without one it could end up joined to the cell's old text.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text once the events of the key are through.
    QCoreApplication::processEvents();
}

// What the grid must show for the given rows of the fixture table.
QList<QStringList> expectedCells(const QList<int>& rows)
{
    // Rows come out in the order given, so a comparison with cells() also checks the order of the
    // listing.
    QList<QStringList> texts;
    for (int r : rows)
        texts.append(visiblefixture::tableTexts()[r]);
    return texts;
}

// Row r of the fixture table is named "r" plus its number: { 2, 7 } gives "r2" and "r7".
QStringList expectedRowHeaders(const QList<int>& rows)
{
    QStringList labels;
    for (int r : rows)
        labels.append(QString("r%1").arg(r));
    return labels;
}

const QStringList kColumnHeaders { "A", "B", "C" };

} // namespace

// Tests the viewer in two ways: alone, filled by setValues() and setLabels(), and as part of a
// QtKelm window that fills it from a loaded table. Each test builds its own objects. Only the
// temporary directory is shared, and the tests use different file names in it, so they do not
// depend on their order.
class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The window
    void form();
    void closeButtonHides();
    void setValuesShowsShortestForm();
    void setValuesReplacesWholeGrid();
    void noRowsGiveNoColumns();

    // Listings of the main window
    void viewDataListsEveryRowWithFullRange();
    void viewDataListsRowsInsideEveryRange();
    void viewDataWithEveryRowFiltered();
    void areaListsItsRowsThatPassTheFilter();
    void listingsDoNothingWithoutTable();
    void listsALargeTableWhole();
    void anotherLoadEmptiesTheListing();

    // Saving the grid
    void saveButtonWritesTheGrid();
    void bothWritersGiveTheSameFile();
    void editedCellsAreSavedAsEdited();
    void saveWarnsWhenFileCannotBeCreated();
    void saveCancelledLeavesFileUntouched();

private:
    // Holds the large input table and the saved files; QTemporaryDir removes it with its contents
    // when the test object goes.
    QTemporaryDir m_dir;
};

void TestViewer::initTestCase()
{
    // Has to come before the saving tests: they answer the file dialog as a QFileDialog widget
    // inside the application, which a native platform dialog would not offer them.
    testhelpers::useWidgetFileDialogs();
    // When initTestCase() fails, Qt Test skips the test functions, so they can use m_dir without
    // checking it again.
    QVERIFY(m_dir.isValid());
}

void TestViewer::form()
{
    Viewer v;
    QCOMPARE(v.objectName(), QString("Viewer"));
    QCOMPARE(v.windowTitle(), QString("View visible Data"));
    QCOMPARE(v.size(), QSize(509, 442));
    QVERIFY(v.findChild<QTableView*>("table"));
    // editCell() opens its editor from code, which works whatever the triggers are. This check is
    // the one that shows a user can start an edit.
    QVERIFY(v.table->editTriggers() != QAbstractItemView::NoEditTriggers);
    QCOMPARE(v.findChild<QPushButton*>("closeButton")->text(), QString("Close"));
    QCOMPARE(v.findChild<QPushButton*>("saveButton")->text(), QString("Save..."));
    QVERIFY(v.saveDir.isEmpty());
    QVERIFY(!v.isVisible());
}

void TestViewer::closeButtonHides()
{
    Viewer v;
    v.show();
    // A window that was never shown is not visible either, so without this step the last check
    // would pass even if the button did nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTest::mouseClick(v.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    QVERIFY(!v.isVisible());
}

void TestViewer::setValuesShowsShortestForm()
{
    Viewer v;
    // Each value appears in the shorter of plain and exponent notation with the digits it needs:
    // 1000000 takes seven characters and "1e+06" five, while 1234567 would grow to "1.234567e+06"
    // and stays plain. 123456789 and 0.123456789 have more digits than a float can hold, so they
    // also show that the values stay doubles.
    v.setValues({ { 1234567.0, 0.5, 1000000.0, 123456789.0 }, { -3.0, 0.0001, 1e-05, 0.123456789 } });
    v.setLabels({ "first", "second", "beyond" }, { "a", "b", "c", "d", "beyond" });
    QCOMPARE(cells(&v),
        (QList<QStringList> {
            { "1234567", "0.5", "1e+06", "123456789" }, { "-3", "1e-04", "1e-05", "0.123456789" } }));
    // Labels beyond the grid are ignored.
    QCOMPARE(rowHeaders(&v), (QStringList { "first", "second" }));
    QCOMPARE(columnHeaders(&v), (QStringList { "a", "b", "c", "d" }));
}

void TestViewer::setValuesReplacesWholeGrid()
{
    Viewer v;
    v.setValues({ { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } });
    v.setLabels({ "x", "y", "z" }, { "a", "b", "c" });
    v.show();
    editCell(&v, 0, 0, "edited");
    // Makes sure the edit took effect; otherwise finding 10 in this cell later would not prove
    // that an edit goes away with the old values.
    QCOMPARE(cells(&v)[0][0], QString("edited"));
    // One row of two columns after three rows of three: leftover rows, columns or labels of the
    // old grid would show in the comparisons below.
    v.setValues({ { 10, 11 } });
    v.setLabels({ "only" }, { "p", "q" });
    QCOMPARE(cells(&v), (QList<QStringList> { { "10", "11" } }));
    QCOMPARE(rowHeaders(&v), QStringList { "only" });
    QCOMPARE(columnHeaders(&v), (QStringList { "p", "q" }));
}

void TestViewer::noRowsGiveNoColumns()
{
    Viewer v;
    // Fills the grid first, so that the empty list has rows and columns to clear away.
    v.setValues({ { 1, 2 } });
    v.setValues({});
    QCOMPARE(listing(&v)->rowCount(), 0);
    QCOMPARE(listing(&v)->columnCount(), 0);
}

void TestViewer::viewDataListsEveryRowWithFullRange()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    QVERIFY(!w.dataViewer()->isVisible());
    w.findChild<QPushButton*>("viewButton")->click();

    const QList<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    QVERIFY(w.dataViewer()->isVisible());
    QCOMPARE(cells(w.dataViewer()), expectedCells(all));
    QCOMPARE(rowHeaders(w.dataViewer()), expectedRowHeaders(all));
    QCOMPARE(columnHeaders(w.dataViewer()), kColumnHeaders);
    // Listing through the button also sets the directory where saving starts: the one the table
    // was loaded from.
    QCOMPARE(w.dataViewer()->saveDir, QFileInfo(visiblefixture::tablePath()).absolutePath());
    w.dataViewer()->hide();
}

void TestViewer::viewDataListsRowsInsideEveryRange()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    visiblefixture::narrowRanges(w);
    // A failed check inside a helper returns only from that helper, so the test has to ask and
    // stop by itself.
    if (QTest::currentTestFailed())
        return;
    w.findChild<QPushButton*>("viewButton")->click();

    QCOMPARE(cells(w.dataViewer()), expectedCells(visiblefixture::kNarrowedRows));
    QCOMPARE(rowHeaders(w.dataViewer()), expectedRowHeaders(visiblefixture::kNarrowedRows));
    QCOMPARE(columnHeaders(w.dataViewer()), kColumnHeaders);
    w.dataViewer()->hide();
}

void TestViewer::viewDataWithEveryRowFiltered()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    w.viewData();
    // The full listing comes first, so the zero rows found later are a change and not the state
    // the viewer started in.
    QCOMPARE(listing(w.dataViewer())->rowCount(), 10);

    // Column A narrowed to the single slider position 500, which no row's value sits on.
    auto* minSlider = w.findChild<QSlider*>("minSlider");
    auto* maxSlider = w.findChild<QSlider*>("maxSlider");
    maxSlider->setValue(500);
    minSlider->setValue(500);
    // Confirms that the slider positions reached the filter and closed the range to a single point
    // before the listing is taken again.
    QCOMPARE(w.rangeFilter().bounds(0).normLower, w.rangeFilter().bounds(0).normUpper);
    w.viewData();
    QCOMPARE(listing(w.dataViewer())->rowCount(), 0);
    QCOMPARE(listing(w.dataViewer())->columnCount(), 0);
    w.dataViewer()->hide();
}

void TestViewer::areaListsItsRowsThatPassTheFilter()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    visiblefixture::narrowRanges(w);
    if (QTest::currentTestFailed())
        return;
    // A marker value: unlike the button, listing an area must leave the save directory as it was,
    // which is checked below.
    w.dataViewer()->setSaveDir("/kept");

    // Row 5 lies outside column B's range.
    std::vector<int> area { 7, 2, 5 };
    // The signal carries a pointer to the local vector and the results are read right after the
    // emit, so the receiver has to run directly and not from the event loop.
    emit w.drawWidget()->dataArea(&area);
    QVERIFY(w.dataViewer()->isVisible());
    QCOMPARE(cells(w.dataViewer()), expectedCells({ 2, 7 }));
    QCOMPARE(rowHeaders(w.dataViewer()), expectedRowHeaders({ 2, 7 }));
    QCOMPARE(columnHeaders(w.dataViewer()), kColumnHeaders);
    // The receiver sorts the caller's vector in place but takes nothing out of it: { 7, 2, 5 }
    // becomes { 2, 5, 7 }, with row 5 still there although the grid leaves it out.
    QCOMPARE(area, (std::vector<int> { 2, 5, 7 }));
    QCOMPARE(w.dataViewer()->saveDir, QString("/kept"));

    // Row 0 too is filtered (column A); indices the table does not have are ignored.
    std::vector<int> other { 0, 9, -1, 10 };
    // The table has rows 0 to 9, so -1 and 10 lie just outside on either side. With 0 filtered
    // out, row 9 alone remains.
    emit w.drawWidget()->dataArea(&other);
    QCOMPARE(cells(w.dataViewer()), expectedCells({ 9 }));
    QCOMPARE(rowHeaders(w.dataViewer()), expectedRowHeaders({ 9 }));
    w.dataViewer()->hide();
}

void TestViewer::listingsDoNothingWithoutTable()
{
    QtKelm w;
    std::vector<int> area { 1, 0 };
    emit w.drawWidget()->dataArea(&area);
    w.findChild<QPushButton*>("viewButton")->click();
    QVERIFY(!w.dataViewer()->isVisible());
    QCOMPARE(listing(w.dataViewer())->rowCount(), 0);
    // Still unsorted: with no table loaded the vector is left alone, whereas a real listing would
    // have turned it into { 0, 1 }.
    QCOMPARE(area, (std::vector<int> { 1, 0 }));
    QVERIFY(w.dataViewer()->saveDir.isEmpty());
}

// A listing of many rows: every row is in the grid, each with its name and values, wherever
// the grid is scrolled to.
void TestViewer::listsALargeTableWhole()
{
    constexpr int kRows = 300000;
    QByteArray text = "A\tB\n";
    // The longest line, "n299999", "299999" and "6.5" with two tabs and a newline, takes 19 bytes,
    // so 24 per row hold the whole text without growing the array again.
    text.reserve(kRows * 24);
    for (int r = 0; r < kRows; ++r)
        text += "n" + QByteArray::number(r) + '\t' + QByteArray::number(r) + '\t' + QByteArray::number(r % 7)
            + ".5\n";
    const QString path = m_dir.filePath("large.txt");
    QVERIFY(writeFile(path, text));
    QtKelm w;
    w.setLoadProgressShown(false);
    w.loadFile(path);
    QVERIFY(w.dataLoaded());
    w.findChild<QPushButton*>("viewButton")->click();

    const QAbstractItemModel* model = listing(w.dataViewer());
    QCOMPARE(model->rowCount(), kRows);
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(columnHeaders(w.dataViewer()), (QStringList { "A", "B" }));
    w.dataViewer()->table->scrollToBottom();
    QApplication::processEvents();
    // First rows, one from the middle and the last, read while the view stands at the bottom. The
    // second column repeats every seven rows: 123456 % 7 is 4, which gives "4.5", and 299999 % 7
    // is 0, which gives "0.5".
    for (const int r : { 0, 1, 123456, kRows - 1 }) {
        QCOMPARE(model->headerData(r, Qt::Vertical).toString(), QString("n%1").arg(r));
        QCOMPARE(model->data(model->index(r, 0)).toString(), QString::number(r));
        QCOMPARE(model->data(model->index(r, 1)).toString(), QString("%1.5").arg(r % 7));
    }
    w.dataViewer()->hide();
}

// The listing reads its cells from the table it lists: once another file is loaded in its
// place, the listing is emptied rather than showing rows that are gone.
void TestViewer::anotherLoadEmptiesTheListing()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    w.findChild<QPushButton*>("viewButton")->click();
    QCOMPARE(listing(w.dataViewer())->rowCount(), 10);

    w.loadFile(QStringLiteral(KESTROV_TEST_DATA_DIR "/scene_range.txt"));
    QVERIFY(w.dataLoaded());
    // The button has not been pressed since the second load, so the load itself must have emptied
    // the grid.
    QCOMPARE(listing(w.dataViewer())->rowCount(), 0);
    QCOMPARE(listing(w.dataViewer())->columnCount(), 0);
    // repaint() paints at once instead of waiting for the event loop, so a view still asking for
    // rows of the replaced table would do so here, within the test.
    w.dataViewer()->table->viewport()->repaint();

    w.findChild<QPushButton*>("viewButton")->click();
    // The new file has eleven rows and two columns against ten and three before, so the old
    // listing cannot pass for the new one.
    QCOMPARE(listing(w.dataViewer())->rowCount(), 11);
    QCOMPARE(columnHeaders(w.dataViewer()), (QStringList { "A", "B" }));
    w.dataViewer()->hide();
}

void TestViewer::saveButtonWritesTheGrid()
{
    Viewer v;
    // The file must hold the texts of the grid: 2.0 is written as "2", 1000000 as "1e+06" and
    // 0.0001 as "1e-04".
    v.setValues({ { 1.5, 2.0, 1000000.0 }, { 1234567.0, -3.0, 0.0001 } });
    v.setSaveDir(m_dir.path());
    const QString name = m_dir.filePath("grid.txt");
    QString startDir;
    // Set up before the click, because the click returns only after the modal dialog has been
    // answered. The start directory is noted here and compared once the dialog is gone.
    testhelpers::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        startDir = dialog->directory().absolutePath();
        QCOMPARE(dialog->windowTitle(), QString("Save Data"));
        visiblefixture::answerFileDialog(dialog, name);
    });
    v.findChild<QPushButton*>("saveButton")->click();
    QCOMPARE(startDir, QDir(m_dir.path()).absolutePath());
    // Values without a table: as today, no labels line.
    QCOMPARE(readFile(name), QByteArray("1.5\t2\t1e+06\n1234567\t-3\t1e-04\n"));
}

void TestViewer::bothWritersGiveTheSameFile()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    visiblefixture::narrowRanges(w);
    if (QTest::currentTestFailed())
        return;

    const QString fromWindow = m_dir.filePath("from_window.txt");
    testhelpers::acceptNextFileDialog(fromWindow);
    w.saveData();

    // The viewer saves the rows it holds, so the listing has to be taken after the ranges were
    // narrowed and before its own saveData().
    w.viewData();
    const QString fromGrid = m_dir.filePath("from_grid.txt");
    testhelpers::acceptNextFileDialog(fromGrid);
    w.dataViewer()->saveData();
    w.dataViewer()->hide();

    const QByteArray expected = visiblefixture::fileOf(visiblefixture::kNarrowedRows);
    // Checks the expected text itself: the labels line, r1 as the first row and a seven-digit
    // number. Both files are then held against this text, and so against each other.
    QVERIFY(expected.contains("1234567") && expected.startsWith("A\tB\tC\nr1\t"));
    QCOMPARE(readFile(fromWindow), expected);
    QCOMPARE(readFile(fromGrid), expected);
}

void TestViewer::editedCellsAreSavedAsEdited()
{
    QtKelm w;
    w.loadFile(visiblefixture::tablePath());
    QVERIFY(w.dataLoaded());
    std::vector<int> area { 1, 3 };
    emit w.drawWidget()->dataArea(&area);
    // Row 1 of the grid is table row 3, since the area lists rows 1 and 3; column 2 is C.
    editCell(w.dataViewer(), 1, 2, "edited");
    if (QTest::currentTestFailed())
        return;
    // The edit is kept while the grid scrolls it out of sight and back.
    w.dataViewer()->table->scrollToBottom();
    w.dataViewer()->table->scrollToTop();
    QCOMPARE(cells(w.dataViewer())[1][2], QString("edited"));

    const QString name = m_dir.filePath("edited.txt");
    testhelpers::acceptNextFileDialog(name);
    w.dataViewer()->saveData();
    w.dataViewer()->hide();
    QCOMPARE(readFile(name), QByteArray("A\tB\tC\nr1\t1\t4\t1234567\nr3\t3\t6\tedited\n"));
    // The table itself keeps its value.
    QCOMPARE(w.table().values(2)[3], -3.0);
}

void TestViewer::saveWarnsWhenFileCannotBeCreated()
{
    Viewer v;
    v.setValues({ { 1.0f } });
    // The directories do not exist in the temporary directory, so the file cannot be created;
    // saving must not create them either.
    const QString name = m_dir.filePath("no/such/dir/grid.txt");
    MessageBoxRecord box;
    testhelpers::TraceCapture trace;
    // One call prepares for two modal windows in a row, the file dialog and then the message box,
    // and has to precede saveData(), which does not return until both are closed.
    testhelpers::acceptFileDialogThenRecordMessage(name, &box);
    v.saveData();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QString("QtKelm"));
    QCOMPARE(box.text, QString("Fehler beim erstellen der Datei!"));
    QVERIFY(trace.contains("Fehler beim erstellen der Datei"));
    QVERIFY(!QFileInfo::exists(name));
}

void TestViewer::saveCancelledLeavesFileUntouched()
{
    Viewer v;
    v.setValues({ { 1.0f } });
    const QString name = m_dir.filePath("keep.txt");
    // Known content in the chosen file would reveal a save that opens, and so truncates, the file
    // before the dialog has been accepted.
    QVERIFY(writeFile(name, "keep\n"));
    testhelpers::cancelNextFileDialog();
    v.saveData();
    QCOMPARE(readFile(name), QByteArray("keep\n"));
}

// QTEST_MAIN creates the QApplication that the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
