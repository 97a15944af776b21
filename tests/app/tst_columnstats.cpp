// Column statistics and normalisation: the extremes, the widening of constant columns and
// the exact +-1000 of the extreme rows; no value that is not finite may come out.

#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "app/ColumnStats.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> normalised(const std::vector<float>& values, const ColumnStats& stats)
{
    std::vector<float> out(3, -12345.0f); // whatever it held before is replaced
    stats.normaliseColumn(values.data(), values.size(), out);
    return out;
}

bool allFinite(const ColumnStats& stats, const std::vector<float>& norm)
{
    for (float v : { stats.max, stats.min, stats.center, stats.scale })
        if (!std::isfinite(v))
            return false;
    for (float v : norm)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

class TestColumnStats : public QObject
{
    Q_OBJECT

private slots:
    void extremesCentreAndFactor();
    void firstOfEqualExtremesWins();
    void constantColumnsAreWidened_data();
    void constantColumnsAreWidened();
    void extremeRowsAreExact();
    void resultsStayFinite_data();
    void resultsStayFinite();
    void valuesThatAreNotFinite();
};

void TestColumnStats::extremesCentreAndFactor()
{
    const std::vector<float> values { 1, 3, 2 };
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    QCOMPARE(stats.max, 3.0f);
    QCOMPARE(stats.min, 1.0f);
    QCOMPARE(stats.center, 2.0f);
    QCOMPARE(stats.scale, 1000.0f);
    QCOMPARE(stats.maxRow, 1);
    QCOMPARE(stats.minRow, 0);
    QCOMPARE(normalised(values, stats), (std::vector<float> { -1000, 1000, 0 }));

    const std::vector<float> wide { -4, 6, 1, 3.5f };
    const ColumnStats s = ColumnStats::compute(wide.data(), wide.size());
    QCOMPARE(s.center, 1.0f);
    QCOMPARE(s.scale, 200.0f);
    QCOMPARE(normalised(wide, s), (std::vector<float> { -1000, 1000, 0, 500 }));
}

void TestColumnStats::firstOfEqualExtremesWins()
{
    const std::vector<float> values { 2, 5, 0, 5, 0 };
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    QCOMPARE(stats.maxRow, 1);
    QCOMPARE(stats.minRow, 2);
    // Only the first row of each extreme is set exactly; the others are computed.
    const std::vector<float> norm = normalised(values, stats);
    QCOMPARE(norm[1], 1000.0f);
    QCOMPARE(norm[2], -1000.0f);
    QVERIFY(qFuzzyCompare(norm[3], 1000.0f));
    QVERIFY(qFuzzyCompare(norm[4], -1000.0f));
}

void TestColumnStats::constantColumnsAreWidened_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("min");

    // max' = 1.1 * value, min' = value - 0.1 * max', in double, stored as float.
    //                                  value    max      min
    QTest::newRow("positive") << 5.0f << 5.5f << 4.45f;
    QTest::newRow("negative") << -10.0f << -11.0f << -8.9f;
    QTest::newRow("fraction") << 0.3f << float(0.3f * 1.1) << float(0.3f - 0.1 * (0.3f * 1.1));
    // A column of zeros would keep the range 0..0; it spans -1..1 instead.
    QTest::newRow("zero") << 0.0f << 1.0f << -1.0f;
    QTest::newRow("minus zero") << -0.0f << 1.0f << -1.0f;
}

void TestColumnStats::constantColumnsAreWidened()
{
    QFETCH(float, value);
    QFETCH(float, max);
    QFETCH(float, min);
    const std::vector<float> values(4, value);
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    QCOMPARE(stats.max, max);
    QCOMPARE(stats.min, min);
    QCOMPARE(stats.center, float((double(max) + double(min)) * 0.5));
    QVERIFY(qFuzzyCompare(stats.scale * (stats.max - stats.center), 1000.0f));
    // Maximum and minimum sit in row 0: it is set to +1000 first and then to -1000.
    const std::vector<float> norm = normalised(values, stats);
    QCOMPARE(norm[0], -1000.0f);
    for (size_t r = 1; r < norm.size(); ++r)
        QCOMPARE(norm[r], stats.normalise(value));
    QVERIFY(allFinite(stats, norm));
}

// With single-precision arithmetic every computed value could miss +-1000 by a rounding
// step; the extreme rows must hit them exactly.
void TestColumnStats::extremeRowsAreExact()
{
    const std::vector<float> values { 0.1f, 0.7f, 0.3f, 0.9f, 0.2f };
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    const std::vector<float> norm = normalised(values, stats);
    QCOMPARE(norm[3], 1000.0f);
    QCOMPARE(norm[0], -1000.0f);
    for (float v : norm)
        QVERIFY(v >= -1000.0f && v <= 1000.0f);
}

void TestColumnStats::resultsStayFinite_data()
{
    QTest::addColumn<std::vector<float>>("values");

    const float denormal = std::numeric_limits<float>::denorm_min();
    const float one = 1.0f;
    const float nextOne = std::nextafter(one, 2.0f);
    QTest::newRow("all zero") << std::vector<float> { 0, 0, 0 };
    QTest::newRow("constant FLT_MAX") << std::vector<float> { FLT_MAX, FLT_MAX };
    QTest::newRow("constant -FLT_MAX") << std::vector<float> { -FLT_MAX, -FLT_MAX };
    QTest::newRow("constant 3e38") << std::vector<float> { 3e38f, 3e38f };
    QTest::newRow("both ends of the range") << std::vector<float> { -FLT_MAX, FLT_MAX, 0 };
    QTest::newRow("sum overflows") << std::vector<float> { 2e38f, 3e38f, 2.5e38f };
    QTest::newRow("constant denormal") << std::vector<float> { denormal, denormal };
    QTest::newRow("zero and denormal") << std::vector<float> { 0, denormal, 0 };
    QTest::newRow("adjacent floats") << std::vector<float> { one, nextOne, one };
    QTest::newRow("tiny range") << std::vector<float> { 1e-38f, 1.0000001e-38f };
}

void TestColumnStats::resultsStayFinite()
{
    QFETCH(std::vector<float>, values);
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    const std::vector<float> norm = normalised(values, stats);
    QVERIFY(allFinite(stats, norm));
    QVERIFY(stats.scale != 0);
    QCOMPARE(norm[size_t(stats.minRow)], -1000.0f);
    for (float v : norm)
        QVERIFY2(std::fabs(v) <= 2000.0f, qPrintable(QString::number(v)));
}

// "inf" and "nan" convert like numbers. They take no part in the extremes, and their
// normalised values stay on the scale: +-inf at the ends, nan in the middle.
void TestColumnStats::valuesThatAreNotFinite()
{
    const std::vector<float> values { kNaN, 4, kInf, 2, -kInf, 3 };
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    QCOMPARE(stats.max, 4.0f);
    QCOMPARE(stats.min, 2.0f);
    QCOMPARE(stats.maxRow, 1);
    QCOMPARE(stats.minRow, 3);
    QCOMPARE(normalised(values, stats), (std::vector<float> { 0, 1000, 1000, -1000, -1000, 0 }));

    // A negative factor (a constant negative column) turns the ends round.
    const std::vector<float> negative { -10, kInf, -10 };
    const ColumnStats n = ColumnStats::compute(negative.data(), negative.size());
    QVERIFY(n.scale < 0);
    QCOMPARE(normalised(negative, n)[1], -1000.0f);

    const std::vector<float> none { kNaN, kInf, -kInf };
    const ColumnStats s = ColumnStats::compute(none.data(), none.size());
    QCOMPARE(s.maxRow, -1);
    QCOMPARE(s.max, 1.0f);
    QCOMPARE(s.min, -1.0f);
    const std::vector<float> norm = normalised(none, s);
    QCOMPARE(norm, (std::vector<float> { 0, 1000, -1000 }));
    QVERIFY(allFinite(s, norm));
}

QTEST_GUILESS_MAIN(TestColumnStats)
#include "tst_columnstats.moc"
