// The range filter: the row test, the sliders' arithmetic, and the bounds of a table's columns.

#include <QtTest>
#include <cmath>
#include <limits>

#include "io/DelimitedReader.h"
#include "table/RangeFilter.h"
#include "table/Table.h"

class TestRangeFilter : public QObject
{
    Q_OBJECT

private slots:
    void withinRange_data();
    void withinRange();
    void sliderPosition_data();
    void sliderPosition();
    void boundPosition_data();
    void boundPosition();
    void sliderValue_data();
    void sliderValue();
    void sliderRoundTrip();
    void boundsOfATable();
    void rowsInsideEveryRange();
    void narrowedRanges_data();
    void narrowedRanges();
};

void TestRangeFilter::withinRange_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    QTest::addColumn<bool>("passes");
    QTest::newRow("inside") << 3.0f << -10.0f << 10.0f << true;
    QTest::newRow("on the lower bound") << -10.0f << -10.0f << 10.0f << true;
    QTest::newRow("on the upper bound") << 10.0f << -10.0f << 10.0f << true;
    QTest::newRow("below") << -10.001f << -10.0f << 10.0f << false;
    QTest::newRow("above") << 10.001f << -10.0f << 10.0f << false;
    QTest::newRow("not a number") << std::nanf("") << -10.0f << 10.0f << true;
    QTest::newRow("an infinity") << HUGE_VALF << -10.0f << 10.0f << false;
    QTest::newRow("empty range") << 0.0f << 1.0f << -1.0f << false;
}

void TestRangeFilter::withinRange()
{
    QFETCH(float, value);
    QFETCH(float, low);
    QFETCH(float, high);
    QFETCH(bool, passes);
    QCOMPARE(kestrov::withinRange(value, low, high), passes);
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
    // A column from -20 to -19.9: centre -19.95, factor 1000 / 0.05; its extremes must sit at
    // the slider ends even though the rounded centre and factor put them a hair off.
    const float min = -20.0f, max = -19.9f, center = -19.95f, scale = 1000.0f / 0.05f;
    QTest::addColumn<float>("bound");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("center");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("position");
    QTest::newRow("minimum") << min << min << max << center << scale << -1000;
    QTest::newRow("maximum") << max << min << max << center << scale << 1000;
    QTest::newRow("centre") << center << min << max << center << scale << 0;
    QTest::newRow("a quarter") << 5.0f << -10.0f << 10.0f << 0.0f << 100.0f << 500;
    QTest::newRow("negative quarter") << -5.0f << -10.0f << 10.0f << 0.0f << 100.0f << -500;
    QTest::newRow("not a number") << std::nanf("") << -10.0f << 10.0f << 0.0f << 100.0f << -77;
}

void TestRangeFilter::boundPosition()
{
    QFETCH(float, bound);
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, center);
    QFETCH(float, scale);
    QFETCH(int, position);
    QCOMPARE(kestrov::boundPosition(bound, min, max, center, scale, -77), position);
}

void TestRangeFilter::sliderValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<float>("value");
    // Column 3.3 .. 7.7 with a centre and factor whose rounding would miss the ends.
    QTest::newRow("lower end is the minimum") << -1000 << 3.3f;
    QTest::newRow("upper end is the maximum") << 1000 << 7.7f;
    QTest::newRow("beyond the ends") << 5000 << 7.7f;
    QTest::newRow("middle") << 0 << 5.5f;
    QTest::newRow("half way up") << 500 << 5.5f + 500.0f / (1000.0f / 2.2f);
}

void TestRangeFilter::sliderValue()
{
    QFETCH(int, position);
    QFETCH(float, value);
    QCOMPARE(kestrov::sliderValue(position, 3.3f, 7.7f, 5.5f, 1000.0f / 2.2f), value);
}

// Every slider position gives a value that goes back to the same position, so that a bound
// set with a slider does not make the slider jump when the edit shows it.
void TestRangeFilter::sliderRoundTrip()
{
    const float min = -0.0123f, max = 987.5f;
    const float center = (min + max) / 2.0f, scale = 1000.0f / (max - center);
    for (int p = -kestrov::kSliderEnd; p <= kestrov::kSliderEnd; ++p) {
        const float v = kestrov::sliderValue(p, min, max, center, scale);
        QVERIFY2(v >= min && v <= max, qPrintable(QString::number(p)));
        QCOMPARE(kestrov::boundPosition(v, min, max, center, scale, 0), p);
    }
}

// A bound at a column's extreme leaves that side open; others are normalised as the values are,
// so that a bound equal to a value admits its row.
void TestRangeFilter::boundsOfATable()
{
    const QByteArray text = "0 -1\n2.5 inf\n10 7\n3.3 nan\n";
    TableReadResult read = readDelimitedTable(text.constData(), text.constData() + text.size());
    QVERIFY(read.ok());
    const Table t = Table::fromRead(std::move(read));
    RangeFilter f;
    f.reset(t);
    QCOMPARE(f.columnCount(), 2);
    QCOMPARE(f.bounds(0).lower, 0.0f);
    QCOMPARE(f.bounds(0).upper, 10.0f);
    QCOMPARE(f.bounds(0).normLower, -1000.0f);
    QCOMPARE(f.bounds(0).normUpper, 1000.0f);

    f.setBounds(0, 2.5f, 10.0f);
    QVERIFY(f.updateNormalised(t, 0));
    QCOMPARE(f.bounds(0).normLower, t.normalised(0)[1]);
    QCOMPARE(f.bounds(0).normUpper, 1000.0f);
    QVERIFY(!f.updateNormalised(t, 0)); // nothing moved

    QCOMPARE(RangeFilter::clampToColumn(t, 0, 20.0f), 10.0f);
    QCOMPARE(RangeFilter::clampToColumn(t, 0, -3.0f), 0.0f);
    QCOMPARE(RangeFilter::clampToColumn(t, 0, 4.0f), 4.0f);
}

void TestRangeFilter::rowsInsideEveryRange()
{
    // Column 1 holds inf, which passes only while the upper side is open, and nan, which always
    // passes.
    const QByteArray text = "0 -1\n2.5 inf\n10 7\n3.3 nan\n";
    TableReadResult read = readDelimitedTable(text.constData(), text.constData() + text.size());
    QVERIFY(read.ok());
    const Table t = Table::fromRead(std::move(read));
    RangeFilter f;
    f.reset(t);
    std::vector<int> rows(4);
    QCOMPARE(f.visibleRows(t, rows), std::size_t(4));
    QCOMPARE(rows, (std::vector<int> { 0, 1, 2, 3 }));

    f.setBounds(0, 2.5f, 10.0f);
    f.updateNormalised(t, 0);
    f.setBounds(1, -1.0f, 6.0f);
    f.updateNormalised(t, 1);
    QCOMPARE(f.visibleRows(t, rows), std::size_t(1));
    QCOMPARE(rows[0], 3);
    QVERIFY(!f.passes(t, 1));
    QVERIFY(!f.passes(t, 2));
    QVERIFY(f.passes(t, 3));
}

void TestRangeFilter::narrowedRanges_data()
{
    QTest::addColumn<QList<float>>("ranges"); // from, to, from, to, ... on column 0 (0 .. 10)
    QTest::addColumn<std::vector<int>>("rows");

    // Column 0 holds 0, 2.5, 10, 3.3.
    QTest::newRow("inside") << QList<float> { 2, 4 } << std::vector<int> { 1, 3 };
    QTest::newRow("around every value") << QList<float> { -5, 50 } << std::vector<int> { 0, 1, 2, 3 };
    QTest::newRow("above every value") << QList<float> { 20, 30 } << std::vector<int> {};
    QTest::newRow("below every value") << QList<float> { -30, -20 } << std::vector<int> {};
    QTest::newRow("at the maximum and beyond") << QList<float> { 10, 30 } << std::vector<int> { 2 };
    QTest::newRow("two that intersect") << QList<float> { 0, 3, 2.5, 10 } << std::vector<int> { 1 };
    QTest::newRow("two that do not meet") << QList<float> { 0, 1, 3, 10 } << std::vector<int> {};
}

// A narrowed range is taken as given, not held to the column's values, and ranges intersect.
void TestRangeFilter::narrowedRanges()
{
    QFETCH(QList<float>, ranges);
    QFETCH(std::vector<int>, rows);
    const QByteArray text = "0 -1\n2.5 inf\n10 7\n3.3 1\n";
    TableReadResult read = readDelimitedTable(text.constData(), text.constData() + text.size());
    QVERIFY(read.ok());
    const Table t = Table::fromRead(std::move(read));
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
