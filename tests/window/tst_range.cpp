// The range filter through the real widgets: sliders and edits following each other, the
// conversions between slider positions, typed values and normalised bounds, clamping, the
// chooser's marker, ranges of several columns at once and the trace lines.

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "dialogs/Viewer.h"
#include "io/NumberText.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::dataFile;

// Column A holds 0..10 (rows r0..r10), column B -5..37.
constexpr int kRows = 11;

// The five widgets of the range filter in one window. The pointers belong to that window, so a
// Filter is valid only while its QtKelm lives and must be taken again for each new window.
struct Filter
{
    QComboBox* column;
    QLineEdit* minEdit;
    QLineEdit* maxEdit;
    QSlider* minSlider;
    QSlider* maxSlider;
};

// Finds the widgets by their object names, searching the window's whole child tree. A widget
// renamed in the window still compiles here but comes back as a null pointer, so the names must be
// kept in step.
Filter filterOf(QtKelm& w)
{
    return { w.findChild<QComboBox*>("rComboBox"), w.findChild<QLineEdit*>("minEdit"),
        w.findChild<QLineEdit*>("maxEdit"), w.findChild<QSlider*>("minSlider"),
        w.findChild<QSlider*>("maxSlider") };
}

// Acts as a user's choice in the combo box. setCurrentIndex() alone does not emit activated(),
// which Qt keeps for user interaction, so it is emitted by hand; this also covers choosing the
// column that is already current, where the index does not change.
void chooseColumn(const Filter& f, int column)
{
    f.column->setCurrentIndex(column);
    emit f.column->activated(column);
}

// Replaces the text and commits it with Return. Without clear() the keys would be added to the old
// text. An empty `text` types nothing, so the Return then commits an empty edit.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Copies the first visibleCount() entries in the window's own order, so that a comparison checks
// the order of the rows as well as which rows they are.
QList<int> visibleRows(const QtKelm& w)
{
    QList<int> rows;
    for (int k = 0; k < w.visibleCount(); ++k)
        rows.append(w.visibleRows()[size_t(k)]);
    return rows;
}

// The expected result, worked out from the raw table values without the filter: both bounds are
// inclusive and the rows ascend. It looks at one column only, so it matches visibleRows() only
// while no other column hides a row.
QList<int> rowsWhere(const QtKelm& w, int column, double low, double high)
{
    QList<int> rows;
    for (int r = 0; r < w.table().rowCount(); ++r)
        if (w.table().values(size_t(column))[size_t(r)] >= low
            && w.table().values(size_t(column))[size_t(r)] <= high)
            rows.append(r);
    return rows;
}

} // namespace

// Drives the filter as a user would and compares what has to agree: the texts of the edits, the
// slider positions, the bounds held by rangeFilter() and the rows left visible. Qt Test runs
// init() and cleanup() around each test and around each row of a _data function, so no narrowed
// range carries over to the next case.
class TestRange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadShowsColumnZero();
    void sliderPositionToValue_data();
    void sliderPositionToValue();
    void typedValues_data();
    void typedValues();
    void typedJunkKeepsTheBoundInForce_data();
    void typedJunkKeepsTheBoundInForce();
    void lowerAboveUpperRaisesUpper();
    void upperBelowLowerLowersLower();
    void sliderDragsTheOtherAlong();
    void rangesOfColumnsCombine();
    void fullRangeAgainShowsEveryRow();
    void choosingAColumnShowsItsBoundsExactly_data();
    void choosingAColumnShowsItsBoundsExactly();
    void constantNegativeColumnLiesInsideItsRange();
    void markerFollowsSliderPositions();
    void traceLines();
    void unchangedBoundsKeepTheScene();
    void silencedEdits();
    void ignoredWithoutTable();
    void typedBoundEqualToAValueAdmitsIt_data();
    void typedBoundEqualToAValueAdmitsIt();

private:
    // Owned by the fixture: created in init(), deleted and set to null in cleanup().
    QtKelm* m_window = nullptr;
    // Points into m_window, so it is stale after cleanup() until the next init() fills it again.
    Filter m_filter {};
};

// Gives each case a new window with scene_range.txt loaded and column A shown over its full range.
// If a check fails here, Qt Test skips the test body, so the tests may take the table and m_filter
// for granted.
void TestRange::init()
{
    m_window = new QtKelm;
    m_window->loadFile(dataFile("scene_range.txt"));
    QVERIFY(m_window->dataLoaded());
    QCOMPARE(m_window->table().rowCount(), kRows);
    m_filter = filterOf(*m_window);
}

// The window is deleted here and not at the end of the tests because a failing QVERIFY or QCOMPARE
// returns early from the test function, while cleanup() still runs.
void TestRange::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// The starting state the other tests build on. The sliders run from -1000 to 1000 whatever the
// column's values are, and a column that is not narrowed has no asterisk in the chooser.
void TestRange::loadShowsColumnZero()
{
    const Filter& f = m_filter;
    QCOMPARE(f.column->count(), 2);
    QCOMPARE(f.column->currentIndex(), 0);
    QCOMPARE(f.column->itemText(0), QString("A"));
    QCOMPARE(f.minEdit->text(), QString("0"));
    QCOMPARE(f.maxEdit->text(), QString("10"));
    QCOMPARE(f.minSlider->value(), -1000);
    QCOMPARE(f.maxSlider->value(), 1000);
    QVERIFY(f.minSlider->isEnabled() && f.maxSlider->isEnabled());
    QCOMPARE(m_window->visibleCount(), kRows);
}

// Worked for A (0..10): the centre is 5 and the scale 2000 / 10 = 200, so -500 gives -500 / 200 +
// 5 = 2.5 and 999 gives 9.995. For B (-5..37) the centre is 16 and one step is 42 / 2000 = 0.021,
// so -238 gives 16 - 4.998 = 11.002.
void TestRange::sliderPositionToValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("minPosition");
    QTest::addColumn<int>("maxPosition");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");

    // Position p is p / colScale + colCenter, the ends the column's extremes exactly.
    QTest::newRow("A: -500") << 0 << -500 << 1000 << "2.5"
                             << "10";
    QTest::newRow("A: 0 .. 500") << 0 << 0 << 500 << "5"
                                 << "7.5";
    QTest::newRow("A: 250 .. 999") << 0 << 250 << 999 << "6.25"
                                   << "9.995";
    QTest::newRow("B: -1000 .. -238") << 1 << -1000 << -238 << "-5"
                                      << "11.002";
}

// Moves the sliders and follows the value to the edits, the bounds, the chooser's marker and the
// rows. Both sliders start at their ends and each data row has its minimum below its maximum, so
// neither slider drags the other here.
void TestRange::sliderPositionToValue()
{
    QFETCH(int, column);
    QFETCH(int, minPosition);
    QFETCH(int, maxPosition);
    QFETCH(QString, minText);
    QFETCH(QString, maxText);

    const Filter& f = m_filter;
    chooseColumn(f, column);
    f.maxSlider->setValue(maxPosition);
    f.minSlider->setValue(minPosition);
    QCOMPARE(f.minEdit->text(), minText);
    QCOMPARE(f.maxEdit->text(), maxText);
    // The bound must print as the same text as the edit, so that the edit shows the number that
    // filters and not a rounded copy of it.
    QCOMPARE(numberText(m_window->rangeFilter().bounds(size_t(column)).lower), minText);
    QCOMPARE(numberText(m_window->rangeFilter().bounds(size_t(column)).upper), maxText);
    // The normalised bounds come back to the positions.
    QVERIFY(
        testhelpers::fuzzyEqual(m_window->rangeFilter().bounds(size_t(column)).normLower, minPosition, 1e-5));
    QVERIFY(
        testhelpers::fuzzyEqual(m_window->rangeFilter().bounds(size_t(column)).normUpper, maxPosition, 1e-5));
    QCOMPARE(f.column->itemText(column), QString(column == 0 ? "A*" : "B*"));
    QCOMPARE(visibleRows(*m_window),
        rowsWhere(*m_window, column, m_window->rangeFilter().bounds(size_t(column)).lower,
            m_window->rangeFilter().bounds(size_t(column)).upper));
}

// The position is (value - centre) * scale, rounded: 7.3 in A gives 2.3 * 200 = 460. Values
// outside the column are pulled to its nearest end, so an upper bound of -3 becomes 0 and not an
// empty range below the column. Infinities count as numbers and clamp too, unlike the texts in
// typedJunkKeepsTheBoundInForce_data().
void TestRange::typedValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("bound");
    QTest::addColumn<int>("position");

    // Typed values are kept exactly; only the slider is rounded.
    QTest::newRow("A: lower 2.5") << 0 << true << "2.5"
                                  << "2.5" << 2.5 << -500;
    QTest::newRow("A: upper 7.3") << 0 << false << "7.3"
                                  << "7.3" << 7.3 << 460;
    QTest::newRow("A: upper 20 clamps") << 0 << false << "20"
                                        << "10" << 10.0 << 1000;
    QTest::newRow("A: lower -3 clamps") << 0 << true << "-3"
                                        << "0" << 0.0 << -1000;
    QTest::newRow("A: upper -3 clamps") << 0 << false << "-3"
                                        << "0" << 0.0 << -1000;
    QTest::newRow("B: inf clamps") << 1 << false << "inf"
                                   << "37" << 37.0 << 1000;
    QTest::newRow("B: -inf clamps") << 1 << true << "-inf"
                                    << "-5" << -5.0 << -1000;
}

// Types one bound and leaves the other at its end. The edit must show the clamped value, even
// where the bound itself does not change: typing 20 as A's upper bound leaves it at 10, but the
// text has to go back to "10".
void TestRange::typedValues()
{
    QFETCH(int, column);
    QFETCH(bool, lower);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, bound);
    QFETCH(int, position);

    const Filter& f = m_filter;
    chooseColumn(f, column);
    QLineEdit* edit = lower ? f.minEdit : f.maxEdit;
    QSlider* slider = lower ? f.minSlider : f.maxSlider;
    typeInto(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(lower ? m_window->rangeFilter().bounds(size_t(column)).lower
                   : m_window->rangeFilter().bounds(size_t(column)).upper,
        bound);
    QCOMPARE(slider->value(), position);
    const double low = m_window->rangeFilter().bounds(size_t(column)).lower;
    const double high = m_window->rangeFilter().bounds(size_t(column)).upper;
    QVERIFY(low <= high);
    QCOMPARE(visibleRows(*m_window), rowsWhere(*m_window, column, low, high));
}

// Texts that must be refused, not clamped. 1e400 looks like a number but overflows a double, and
// it must not be taken for the infinity that typedValues_data() accepts as "inf". A hex float and
// a number with letters after it are refused as a whole, with no leading part used.
void TestRange::typedJunkKeepsTheBoundInForce_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("typed");

    QTest::newRow("lower: letters") << true << "abc";
    QTest::newRow("lower: below the double range") << true << "-1e400";
    QTest::newRow("lower: nan") << true << "nan";
    QTest::newRow("lower: empty") << true << "";
    QTest::newRow("upper: letters") << false << "x1";
    QTest::newRow("upper: beyond the double range") << false << "1e400";
    QTest::newRow("upper: a hex float") << false << "0x1p3";
    QTest::newRow("upper: a number and more") << false << "12abc";
}

// Text that is no number leaves the bound as it was, and the edit shows that bound again:
// what the edits show is what filters.
void TestRange::typedJunkKeepsTheBoundInForce()
{
    QFETCH(bool, lower);
    QFETCH(QString, typed);

    const Filter& f = m_filter;
    chooseColumn(f, 1); // B: -5 .. 37
    // Both bounds are first set away from the column's ends, so that a fall back to the full range
    // would show. They also lie between slider positions: 2.75 is nearest to -631, which stands
    // for 2.749, so a bound read back from its slider would show as well.
    typeInto(f.minEdit, "2.75");
    typeInto(f.maxEdit, "21.5");
    const QList<int> before = visibleRows(*m_window);
    QCOMPARE(before, rowsWhere(*m_window, 1, 2.75, 21.5));
    const int minPosition = f.minSlider->value();
    const int maxPosition = f.maxSlider->value();

    typeInto(lower ? f.minEdit : f.maxEdit, typed);
    QCOMPARE(f.minEdit->text(), QString("2.75"));
    QCOMPARE(f.maxEdit->text(), QString("21.5"));
    QCOMPARE(m_window->rangeFilter().bounds(1).lower, 2.75);
    QCOMPARE(m_window->rangeFilter().bounds(1).upper, 21.5);
    QCOMPARE(f.minSlider->value(), minPosition);
    QCOMPARE(f.maxSlider->value(), maxPosition);
    QCOMPARE(visibleRows(*m_window), before);
}

// The bound typed last wins and the other one moves to meet it. With the upper bound at 5, typing
// 8 as the lower gives 8..8 and both sliders (8 - 5) * 200 = 600. Since both bounds are inclusive,
// the row holding 8 stays.
void TestRange::lowerAboveUpperRaisesUpper()
{
    const Filter& f = m_filter;
    f.maxSlider->setValue(0); // upper bound 5
    QCOMPARE(f.maxEdit->text(), QString("5"));
    typeInto(f.minEdit, "8");
    QCOMPARE(f.maxEdit->text(), QString("8"));
    QCOMPARE(m_window->rangeFilter().bounds(0).lower, 8.0);
    QCOMPARE(m_window->rangeFilter().bounds(0).upper, 8.0);
    QCOMPARE(f.minSlider->value(), 600);
    QCOMPARE(f.maxSlider->value(), 600);
    QCOMPARE(visibleRows(*m_window), QList<int>({ 8 }));
}

// The mirror case: the lower bound is 200 / 200 + 5 = 6, and typing 3 as the upper pulls it down
// to 3, with both sliders at (3 - 5) * 200 = -400.
void TestRange::upperBelowLowerLowersLower()
{
    const Filter& f = m_filter;
    f.minSlider->setValue(200); // lower bound 6
    typeInto(f.maxEdit, "3");
    QCOMPARE(f.minEdit->text(), QString("3"));
    QCOMPARE(m_window->rangeFilter().bounds(0).lower, 3.0);
    QCOMPARE(f.minSlider->value(), -400);
    QCOMPARE(f.maxSlider->value(), -400);
    QCOMPARE(visibleRows(*m_window), QList<int>({ 3 }));
}

// The same rule for slider moves, in both directions. The moved slider keeps its position and the
// other one follows, along with its edit.
void TestRange::sliderDragsTheOtherAlong()
{
    const Filter& f = m_filter;
    f.maxSlider->setValue(200);
    f.minSlider->setValue(500);
    QCOMPARE(f.maxSlider->value(), 500);
    QCOMPARE(f.minEdit->text(), QString("7.5"));
    QCOMPARE(f.maxEdit->text(), QString("7.5"));
    // A range may match nothing: A holds whole numbers, so 7.5..7.5 leaves no row, and the window
    // must take the empty result and recover from it in the next step.
    QCOMPARE(visibleRows(*m_window), QList<int>());

    f.maxSlider->setValue(-600);
    QCOMPARE(f.minSlider->value(), -600);
    QCOMPARE(f.minEdit->text(), QString("2"));
    QCOMPARE(f.maxEdit->text(), QString("2"));
    QCOMPARE(visibleRows(*m_window), QList<int>({ 2 }));
}

// Ranges are joined with "and", and a column keeps its range while another one is shown. Choosing
// B changes what the widgets display, but A >= 5 stays in force; B <= 20 then removes rows 5 and 9
// from the six that were left.
void TestRange::rangesOfColumnsCombine()
{
    const Filter& f = m_filter;
    f.minSlider->setValue(0); // A >= 5: rows 5..10
    QCOMPARE(visibleRows(*m_window), QList<int>({ 5, 6, 7, 8, 9, 10 }));
    chooseColumn(f, 1);
    QCOMPARE(f.minSlider->value(), -1000); // B is not narrowed yet
    QCOMPARE(f.maxSlider->value(), 1000);
    typeInto(f.maxEdit, "20"); // B <= 20
    QCOMPARE(visibleRows(*m_window), QList<int>({ 6, 7, 8, 10 }));
    QCOMPARE(f.column->itemText(0), QString("A*"));
    QCOMPARE(f.column->itemText(1), QString("B*"));
    // The same count as for a window without a table in ignoredWithoutTable(), so the visible rows
    // do not add to it; they show up in symbols() instead.
    QCOMPARE(m_window->drawWidget()->objectCount(), 12);
    // Nothing is assigned: the four rows sit at the origin as one symbol.
    QCOMPARE(int(m_window->drawWidget()->symbols().size()), 1);
    QCOMPARE(m_window->drawWidget()->symbols().rows(), (std::vector<int> { 6, 7, 8, 10 }));
}

// Widens the ranges again one end at a time. B loses its asterisk once its upper end is back, as
// its lower end never moved. A was narrowed at both ends, so it keeps the asterisk until the
// second slider has returned as well.
void TestRange::fullRangeAgainShowsEveryRow()
{
    const Filter& f = m_filter;
    f.minSlider->setValue(-300);
    f.maxSlider->setValue(300);
    chooseColumn(f, 1);
    f.maxSlider->setValue(-100);
    QVERIFY(m_window->visibleCount() < kRows);

    f.maxSlider->setValue(1000);
    QCOMPARE(f.column->itemText(1), QString("B"));
    QCOMPARE(f.maxEdit->text(), QString("37"));
    chooseColumn(f, 0);
    QCOMPARE(f.column->itemText(0), QString("A*"));
    f.minSlider->setValue(-1000);
    QCOMPARE(f.column->itemText(0), QString("A*"));
    f.maxSlider->setValue(1000);
    QCOMPARE(f.column->itemText(0), QString("A"));
    // The ends must give back the limits of the normalised range themselves. A bound just inside
    // them would drop the rows that hold a column's minimum or maximum, which the comparison with
    // all rows below checks.
    QCOMPARE(m_window->rangeFilter().bounds(0).normLower, -1000.0);
    QCOMPARE(m_window->rangeFilter().bounds(0).normUpper, 1000.0);
    // Every row again, including those at each column's minimum and maximum.
    QList<int> all;
    for (int r = 0; r < kRows; ++r)
        all.append(r);
    QCOMPARE(visibleRows(*m_window), all);
}

void TestRange::choosingAColumnShowsItsBoundsExactly_data()
{
    QTest::addColumn<int>("between"); // the column chosen in between, or -1

    QTest::newRow("the same column again") << -1;
    QTest::newRow("the other column and back") << 1;
}

// Choosing a column shows its bounds as they are in force, however fine they were typed: the
// sliders take their nearest positions, and no bound moves to a slider position.
void TestRange::choosingAColumnShowsItsBoundsExactly()
{
    // The rows alone would not reveal a bound moved to its slider position: 2.5001..7.4999 and
    // 2.5..7.5 both admit the values 3 to 7. That is why the texts and the bounds are compared as
    // well.
    QFETCH(int, between);
    const Filter& f = m_filter;
    typeInto(f.minEdit, "2.5001"); // slider -500 (rounded from -499.98), which is 2.5
    typeInto(f.maxEdit, "7.4999"); // slider 500, which is 7.5
    QCOMPARE(f.minSlider->value(), -500);
    QCOMPARE(f.maxSlider->value(), 500);
    const QList<int> rows { 3, 4, 5, 6, 7 };
    QCOMPARE(visibleRows(*m_window), rows);

    if (between >= 0) {
        chooseColumn(f, between);
        // B must show its own full range here. This proves that the edits were really overwritten,
        // so that A's texts afterwards come from its stored bounds and are not left over.
        QCOMPARE(f.minEdit->text(), QString("-5"));
        QCOMPARE(f.maxEdit->text(), QString("37"));
    }
    chooseColumn(f, 0);
    QCOMPARE(f.minSlider->value(), -500);
    QCOMPARE(f.maxSlider->value(), 500);
    // The same column again leaves the typed texts; coming back shows each bound as the
    // shortest text that gives it back: as typed.
    QCOMPARE(f.minEdit->text(), QString("2.5001"));
    QCOMPARE(f.maxEdit->text(), QString("7.4999"));
    QCOMPARE(m_window->rangeFilter().bounds(0).lower, 2.5001);
    QCOMPARE(m_window->rangeFilter().bounds(0).upper, 7.4999);
    QCOMPARE(f.column->itemText(0), QString("A*"));
    QCOMPARE(visibleRows(*m_window), rows);
}

// Uses its own window, as the fixture's table has no constant column. Equal extremes would give a
// span of zero and no usable scale, so the statistics must widen the range strictly on both sides
// of the value.
void TestRange::constantNegativeColumnLiesInsideItsRange()
{
    // A column of one negative value: its widened range must hold the value, so that the
    // whole range, and any range around the value, shows every row.
    QTemporaryDir dir;
    const QString path = dir.filePath("constant.txt");
    QVERIFY(testhelpers::writeFile(path, "-7\t1\n-7\t2\n-7\t3\n"));
    QtKelm w;
    w.loadFile(path);
    QVERIFY(w.dataLoaded());
    const Filter f = filterOf(w);
    const ColumnStats& s = w.table().stats(0);
    QVERIFY2(s.min < -7.0 && -7.0 < s.max, qPrintable(QStringLiteral("%1 .. %2").arg(s.min).arg(s.max)));
    QCOMPARE(w.visibleCount(), 3);

    typeInto(f.minEdit, "-8");
    typeInto(f.maxEdit, "-6");
    QCOMPARE(w.visibleCount(), 3);
    // The narrowest range possible, -7..-7, must still admit the three rows, although the bounds
    // no longer have any width.
    typeInto(f.minEdit, "-7");
    typeInto(f.maxEdit, "-7");
    QCOMPARE(w.visibleCount(), 3);
    w.viewData();
    QCOMPARE(w.dataViewer()->table->model()->rowCount(), 3);
    w.dataViewer()->hide();
}

// The asterisk depends on the rounded slider position and not on the bound. One step in A is
// 0.005, so 0.002 gives -999.6 and rounds to the end at -1000, while 0.003 gives -999.4 and rounds
// to -999, which marks the column.
void TestRange::markerFollowsSliderPositions()
{
    // Within half a slider step (0.005) of the minimum: the slider stays at its end and the
    // column unmarked, although the row holding 0 is filtered out.
    const Filter& f = m_filter;
    typeInto(f.minEdit, "0.002");
    QCOMPARE(f.minSlider->value(), -1000);
    QCOMPARE(f.column->itemText(0), QString("A"));
    QCOMPARE(m_window->visibleCount(), kRows - 1);
    typeInto(f.minEdit, "0.003");
    QCOMPARE(f.minSlider->value(), -999);
    QCOMPARE(f.column->itemText(0), QString("A*"));
}

// Pins the trace lines word for word and in order. The three blocks build on each other: lower
// bound 2, then upper bound 4, then the upper slider back at its end, which leaves 9, 3 and again
// 9 rows.
void TestRange::traceLines()
{
    const Filter& f = m_filter;
    {
        testhelpers::TraceCapture trace;
        typeInto(f.minEdit, "2");
        QCOMPARE(trace.lines,
            QStringList({ "minRangeAltered()", "cur_min : 2", "update sliders", "update Range 0 : 1000 -600",
                "update Range 1 : 1000 -600", "9 tupel visible" }));
    }
    {
        testhelpers::TraceCapture trace;
        typeInto(f.maxEdit, "4");
        QCOMPARE(trace.lines,
            QStringList({ "cur_max : 4", "update sliders", "update Range 0 : 1000 -600",
                "update Range 1 : -200 -600", "3 tupel visible" }));
    }
    {
        testhelpers::TraceCapture trace;
        f.maxSlider->setValue(1000);
        // A slider move writes neither a "cur_max" line nor "update sliders"; those belong to
        // typed values.
        QCOMPARE(trace.lines,
            QStringList({ "update Range 0 : -200 -600", "update Range 1 : 1000 -600", "9 tupel visible" }));
    }
}

void TestRange::unchangedBoundsKeepTheScene()
{
    // Choosing the shown column again, or typing the bound it already has, filters nothing
    // new, so the rows are not tested again and the scene is not rebuilt. A real change is.
    const Filter& f = m_filter;
    // Counts the filter runs by their closing trace line. Other trace lines may appear without
    // failing the test, but a change to that wording would make the count 0 and the first check
    // below meaningless.
    auto filtered = [](const QStringList& lines) {
        return std::count_if(lines.begin(), lines.end(),
            [](const QString& line) { return line.endsWith(QLatin1String(" tupel visible")); });
    };
    {
        testhelpers::TraceCapture trace;
        chooseColumn(f, 0);
        typeInto(f.maxEdit, "10");
        QCOMPARE(filtered(trace.lines), 0);
    }
    {
        testhelpers::TraceCapture trace;
        typeInto(f.maxEdit, "4");
        QCOMPARE(filtered(trace.lines), 1);
        QCOMPARE(m_window->visibleCount(), 5);
    }
}

// While the window is silent, input from the edits and sliders must leave the bounds and rows
// alone. Only the lower edit's slot leaves a trace; the upper edit and the slider are ignored
// without a line.
void TestRange::silencedEdits()
{
    const Filter& f = m_filter;
    m_window->setSilentEnabled();
    testhelpers::TraceCapture trace;
    typeInto(f.minEdit, "4");
    typeInto(f.maxEdit, "6");
    // The slider widget itself does move to 0, which would stand for 5, but the bound stays at 0
    // because the change is not taken over.
    f.minSlider->setValue(0);
    QCOMPARE(trace.lines, QStringList({ "minRangeAltered()", "silenced" }));
    QCOMPARE(m_window->rangeFilter().bounds(0).lower, 0.0);
    QCOMPARE(m_window->rangeFilter().bounds(0).upper, 10.0);
    QCOMPARE(m_window->visibleCount(), kRows);
    m_window->setSilentDisabled();
    QVERIFY(!m_window->silent());

    // After a slot's silenced stretch the flag is clear again.
    typeInto(f.minEdit, "4");
    QVERIFY(!m_window->silent());
    QCOMPARE(m_window->rangeFilter().bounds(0).lower, 4.0);
}

// Covers the input paths before any file is loaded, in a window of its own because the fixture's
// has a table. The slots are called directly with positions, so the sliders keep their start
// values and any change to them would come from the slots.
void TestRange::ignoredWithoutTable()
{
    QtKelm w;
    const Filter f = filterOf(w);
    testhelpers::TraceCapture trace;
    typeInto(f.minEdit, "4");
    typeInto(f.maxEdit, "6");
    w.minSliderRangeAltered(100);
    w.maxSliderRangeAltered(-100);
    w.rangeChoosed(0);
    w.updateRange();
    // The lower edit's slot writes its name before it finds that there is no table, so this single
    // line is expected. The typed "4" also stays as it is, since there is no bound to put in its
    // place.
    QCOMPARE(trace.lines, QStringList({ "minRangeAltered()" }));
    QCOMPARE(f.minEdit->text(), QString("4"));
    QCOMPARE(f.minSlider->value(), -1000);
    QCOMPARE(f.maxSlider->value(), 1000);
    QCOMPARE(w.rangeFilter().columnCount(), 0);
    QCOMPARE(w.drawWidget()->objectCount(), 12);
    QVERIFY(w.drawWidget()->symbols().empty());
}

// Each column is a whole file with one value per line. In the second one a span of 0.125 far from
// zero is stretched over 2000 positions, a factor of 16000, so a small rounding error in the
// centre or the scale grows large enough to shut out a row.
void TestRange::typedBoundEqualToAValueAdmitsIt_data()
{
    QTest::addColumn<QByteArray>("column");

    // Columns whose values, normalised with a rounded centre and factor, used to miss the
    // bounds typed as the same values.
    QTest::newRow("repeated extremes") << QByteArray("-20\n-19.9\n-20\n-19.9\n");
    QTest::newRow("tiny span far from zero")
        << QByteArray("1000000\n1000000.0625\n1000000.125\n1000000\n1000000.125\n1000000.0625\n");
    QTest::newRow("negative") << QByteArray("-123456.7\n-123456.6\n-123456.7\n-123456.65\n-123456.6\n");
    QTest::newRow("thirds") << QByteArray("0.333333343\n0.666666687\n0.5\n0.333333343\n0.666666687\n");
    QTest::newRow("constant") << QByteArray("7.3\n7.3\n7.3\n");
}

// A bound typed as a value of the column keeps every row of that value: as lower bound,
// as upper bound, and as both.
void TestRange::typedBoundEqualToAValueAdmitsIt()
{
    QFETCH(QByteArray, column);
    QTemporaryDir dir;
    const QString path = dir.filePath("column.txt");
    QVERIFY(testhelpers::writeFile(path, column));
    QtKelm w;
    w.loadFile(path);
    QVERIFY(w.dataLoaded());
    const Filter f = filterOf(w);
    QCOMPARE(w.visibleCount(), w.table().rowCount());

    for (const QByteArray& text : column.trimmed().split('\n')) {
        const double value = text.toDouble();
        typeInto(f.minEdit, QString::fromLatin1(text));
        typeInto(f.maxEdit, QString::fromLatin1(text));
        QCOMPARE(visibleRows(w), rowsWhere(w, 0, value, value));
        typeInto(f.minEdit, numberText(w.table().stats(0).min));
        QCOMPARE(visibleRows(w), rowsWhere(w, 0, w.table().stats(0).min, value));
        // The upper bound is raised to the maximum before the lower one is set to the value, so
        // this step tests the value as lower bound alone, with the other end open.
        typeInto(f.maxEdit, numberText(w.table().stats(0).max));
        typeInto(f.minEdit, QString::fromLatin1(text));
        QCOMPARE(visibleRows(w), rowsWhere(w, 0, value, w.table().stats(0).max));
        // Restores the full range, so that the next value starts from the same state and its lower
        // bound does not push against an upper bound left from this one.
        typeInto(f.minEdit, numberText(w.table().stats(0).min));
        QCOMPARE(w.visibleCount(), w.table().rowCount());
    }
}

// Creates the QApplication that the widgets need and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRange)
#include "tst_range.moc"
