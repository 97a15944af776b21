// The range filter: the row test, the sliders' arithmetic, and the bounds of a table's columns.

#include <QtTest>
#include <cmath>
#include <limits>

#include "io/DelimitedReader.h"
#include "io/NumberText.h"
#include "table/RangeFilter.h"
#include "table/Table.h"

namespace {

Table tableOf(const QByteArray& text)
{
    TableReadResult read = readDelimitedTable(text.constData(), text.constData() + text.size());
    if (!read.ok())
        qFatal("the table does not load");
    return Table::fromRead(std::move(read));
}

// Statistics of a column from min to max, as a table computes them.
ColumnStats statsOf(double min, double max)
{
    const double values[] = { min, max };
    return ColumnStats::compute(NumberColumn::DoubleValues { values }, 2);
}

} // namespace

class TestRangeFilter : public QObject
{
    Q_OBJECT

private slots:
    void rowTest_data();
    void rowTest();
    void sliderPosition_data();
    void sliderPosition();
    void boundPosition_data();
    void boundPosition();
    void sliderValue_data();
    void sliderValue();
    void sliderRoundTrip();
    void boundsOfATable();
    void rowsInsideEveryRange();
    void boundsKeepNeighboursApart();
    void narrowedRanges_data();
    void narrowedRanges();
};

void TestRangeFilter::rowTest_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("passes");
    // Column 1 holds -10 .. 10 (and inf, -inf, nan).
    QTest::newRow("inside") << 3.0 << -5.0 << 5.0 << true;
    QTest::newRow("on the lower bound") << -5.0 << -5.0 << 5.0 << true;
    QTest::newRow("on the upper bound") << 5.0 << -5.0 << 5.0 << true;
    QTest::newRow("below") << -5.5 << -5.0 << 5.0 << false;
    QTest::newRow("above") << 5.5 << -5.0 << 5.0 << false;
    QTest::newRow("not a number") << std::nan("") << -5.0 << 5.0 << true;
    QTest::newRow("an infinity, side closed") << HUGE_VAL << -5.0 << 5.0 << false;
    QTest::newRow("an infinity, side open") << HUGE_VAL << -5.0 << 10.0 << true;
    QTest::newRow("minus infinity, side open") << -HUGE_VAL << -10.0 << 5.0 << true;
    QTest::newRow("minus infinity, side beyond the end") << -HUGE_VAL << -20.0 << 5.0 << true;
    QTest::newRow("empty range") << 0.0 << 1.0 << -1.0 << false;
    QTest::newRow("above every value") << HUGE_VAL << 11.0 << 12.0 << false;
    QTest::newRow("nan above every value") << std::nan("") << 11.0 << 12.0 << true;
}

// A value passes when it lies within the bounds, compared as it is; a bound at or beyond the
// column's extreme leaves its side open; nan passes.
void TestRangeFilter::rowTest()
{
    QFETCH(double, value);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, passes);
    const QByteArray text = "a b\n0 -10\n1 10\n2 " + numberText(value).toLatin1() + "\n";
    const Table t = tableOf(text);
    RangeFilter f;
    f.reset(t);
    f.setBounds(1, low, high);
    f.updateNormalised(t, 1);
    QCOMPARE(f.passes(t, 2), passes);
    std::vector<int> rows(3);
    rows.resize(f.visibleRows(t, rows));
    QCOMPARE(std::find(rows.begin(), rows.end(), 2) != rows.end(), passes);
}

void TestRangeFilter::sliderPosition_data()
{
    QTest::addColumn<float>("normalised");
    QTest::addColumn<int>("position");
    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("below a half") << 2.49f << 2;
    QTest::newRow("half rounds up") << 2.5f << 3;
    QTest::newRow("negative half rounds down") << -2.5f << -3;
    QTest::newRow("negative below a half") << -2.49f << -2;
    QTest::newRow("upper end") << 1000.0f << 1000;
    QTest::newRow("just below the upper end") << 999.6f << 1000;
    QTest::newRow("beyond the upper end") << 1000.02f << 1000;
    QTest::newRow("beyond the lower end") << -5000.0f << -1000;
    QTest::newRow("infinity") << HUGE_VALF << 1000;
    QTest::newRow("not a number gives the fallback") << std::nanf("") << -77;
}

void TestRangeFilter::sliderPosition()
{
    QFETCH(float, normalised);
    QFETCH(int, position);
    QCOMPARE(kestrov::sliderPosition(normalised, -77), position);
}

void TestRangeFilter::boundPosition_data()
{
    QTest::addColumn<double>("bound");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("position");
    // A column from -20 to -19.9: its extremes must sit at the slider ends whatever the rounding
    // of the centre and the factor.
    QTest::newRow("minimum") << -20.0 << -20.0 << -19.9 << -1000;
    QTest::newRow("maximum") << -19.9 << -20.0 << -19.9 << 1000;
    QTest::newRow("centre") << -19.95 << -20.0 << -19.9 << 0;
    QTest::newRow("a quarter") << 5.0 << -10.0 << 10.0 << 500;
    QTest::newRow("negative quarter") << -5.0 << -10.0 << 10.0 << -500;
    QTest::newRow("IDs a unit apart") << 123456790.0 << 123456789.0 << 123456791.0 << 0;
    QTest::newRow("not a number") << std::nan("") << -10.0 << 10.0 << -77;
}

void TestRangeFilter::boundPosition()
{
    QFETCH(double, bound);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, position);
    QCOMPARE(kestrov::boundPosition(bound, statsOf(min, max), -77), position);
}

void TestRangeFilter::sliderValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("value");
    // Column 3.3 .. 7.7: the ends are the extremes, positions between them the shortest number
    // within a twentieth of a step (2.2 / 1000 units) of position / scale + centre.
    QTest::newRow("lower end is the minimum") << -1000 << 3.3;
    QTest::newRow("upper end is the maximum") << 1000 << 7.7;
    QTest::newRow("beyond the ends") << 5000 << 7.7;
    QTest::newRow("middle") << 0 << 5.5;
    QTest::newRow("half way up") << 500 << 6.6;
    QTest::newRow("one step up") << 1 << 5.5022;
    QTest::newRow("one step down from the top") << 999 << 7.6978;
}

void TestRangeFilter::sliderValue()
{
    QFETCH(int, position);
    QFETCH(double, value);
    QCOMPARE(kestrov::sliderValue(position, statsOf(3.3, 7.7)), value);
}

// Every slider position gives a value that goes back to the same position, so that a bound
// set with a slider does not make the slider jump when the edit shows it; and a short one.
void TestRangeFilter::sliderRoundTrip()
{
    for (const auto& [min, max] : { std::pair { -0.0123, 987.5 }, std::pair { 123456789.0, 123457789.0 },
             std::pair { 1e-300, 3e-300 }, std::pair { -1e300, 1e300 } }) {
        const ColumnStats stats = statsOf(min, max);
        for (int p = -kestrov::kSliderEnd; p <= kestrov::kSliderEnd; ++p) {
            const double v = kestrov::sliderValue(p, stats);
            QVERIFY2(v >= min && v <= max, qPrintable(QString::number(p)));
            QCOMPARE(kestrov::boundPosition(v, stats, 0), p);
            QVERIFY2(numberText(v).size() <= 12, qPrintable(numberText(v)));
        }
    }
}

// A bound at a column's extreme leaves that side open; others are compared with the values.
void TestRangeFilter::boundsOfATable()
{
    const Table t = tableOf("0 -1\n2.5 inf\n10 7\n3.3 nan\n");
    RangeFilter f;
    f.reset(t);
    QCOMPARE(f.columnCount(), 2);
    QCOMPARE(f.bounds(0).lower, 0.0);
    QCOMPARE(f.bounds(0).upper, 10.0);
    QCOMPARE(f.bounds(0).normLower, -1000.0f);
    QCOMPARE(f.bounds(0).normUpper, 1000.0f);

    f.setBounds(0, 2.5, 10.0);
    QVERIFY(f.updateNormalised(t, 0));
    QCOMPARE(f.bounds(0).normLower, t.normalised(0)[1]);
    QCOMPARE(f.bounds(0).normUpper, 1000.0f);
    QVERIFY(!f.updateNormalised(t, 0)); // nothing moved

    QCOMPARE(RangeFilter::clampToColumn(t, 0, 20.0), 10.0);
    QCOMPARE(RangeFilter::clampToColumn(t, 0, -3.0), 0.0);
    QCOMPARE(RangeFilter::clampToColumn(t, 0, 4.0), 4.0);
}

void TestRangeFilter::rowsInsideEveryRange()
{
    // Column 1 holds inf, which passes only while the upper side is open, and nan, which always
    // passes.
    const Table t = tableOf("0 -1\n2.5 inf\n10 7\n3.3 nan\n");
    RangeFilter f;
    f.reset(t);
    std::vector<int> rows(4);
    QCOMPARE(f.visibleRows(t, rows), std::size_t(4));
    QCOMPARE(rows, (std::vector<int> { 0, 1, 2, 3 }));

    f.setBounds(0, 2.5, 10.0);
    f.updateNormalised(t, 0);
    f.setBounds(1, -1.0, 6.0);
    f.updateNormalised(t, 1);
    QCOMPARE(f.visibleRows(t, rows), std::size_t(1));
    QCOMPARE(rows[0], 3);
    QVERIFY(!f.passes(t, 1));
    QVERIFY(!f.passes(t, 2));
    QVERIFY(f.passes(t, 3));
}

// Values that one normalised float cannot tell apart stay apart for the filter: a bound typed
// as one ID keeps exactly its rows, whatever the column's span.
void TestRangeFilter::boundsKeepNeighboursApart()
{
    const Table t = tableOf("id\n0\n123456789\n123456790\n123456789\n123456788\n");
    QCOMPARE(t.normalised(0)[1], t.normalised(0)[2]); // the drawing cannot tell them apart
    RangeFilter f;
    f.reset(t);
    double bound = 0;
    QVERIFY(t.valueOfText(0, QStringLiteral("123456789"), bound));
    f.setBounds(0, bound, bound);
    f.updateNormalised(t, 0);
    std::vector<int> rows(5);
    rows.resize(f.visibleRows(t, rows));
    QCOMPARE(rows, (std::vector<int> { 1, 3 }));
}

void TestRangeFilter::narrowedRanges_data()
{
    QTest::addColumn<QList<double>>("ranges"); // from, to, from, to, ... on column 0 (0 .. 10)
    QTest::addColumn<std::vector<int>>("rows");

    // Column 0 holds 0, 2.5, 10, 3.3.
    QTest::newRow("inside") << QList<double> { 2, 4 } << std::vector<int> { 1, 3 };
    QTest::newRow("around every value") << QList<double> { -5, 50 } << std::vector<int> { 0, 1, 2, 3 };
    QTest::newRow("above every value") << QList<double> { 20, 30 } << std::vector<int> {};
    QTest::newRow("below every value") << QList<double> { -30, -20 } << std::vector<int> {};
    QTest::newRow("at the maximum and beyond") << QList<double> { 10, 30 } << std::vector<int> { 2 };
    QTest::newRow("two that intersect") << QList<double> { 0, 3, 2.5, 10 } << std::vector<int> { 1 };
    QTest::newRow("two that do not meet") << QList<double> { 0, 1, 3, 10 } << std::vector<int> {};
    QTest::newRow("exactly 3.3") << QList<double> { 3.3, 3.3 } << std::vector<int> { 3 };
}

// A narrowed range is taken as given, not held to the column's values, and ranges intersect.
void TestRangeFilter::narrowedRanges()
{
    QFETCH(QList<double>, ranges);
    QFETCH(std::vector<int>, rows);
    const Table t = tableOf("0 -1\n2.5 inf\n10 7\n3.3 1\n");
    RangeFilter f;
    f.reset(t);
    for (qsizetype i = 0; i + 1 < ranges.size(); i += 2)
        f.narrow(0, ranges[i], ranges[i + 1]);
    f.updateNormalised(t, 0);
    std::vector<int> visible(4);
    visible.resize(f.visibleRows(t, visible));
    QCOMPARE(visible, rows);
}

QTEST_APPLESS_MAIN(TestRangeFilter)
#include "tst_rangefilter.moc"
