// Column statistics and normalisation: the extremes, the widening of constant columns, the
// exact +-1000 of every row at an extreme and no normalised value beyond them; no statistic
// that is not finite may come out.

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "table/ColumnStats.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<float> normalised(const std::vector<float>& values, const ColumnStats& stats)
{
    std::vector<float> out(3, -12345.0f); // whatever it held before is replaced
    stats.normaliseColumn(values.data(), values.size(), out);
    return out;
}

// Equal, with nan equal to nan.
bool sameValues(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
        return x == y || (std::isnan(x) && std::isnan(y));
    });
}

QString valuesText(const std::vector<float>& values)
{
    QStringList texts;
    for (float v : values)
        texts.append(QString::number(double(v), 'g', 9));
    return texts.join(' ');
}

// What the range filter relies on: every value on the scale, every row at an extreme
// exactly at its end, and the order of the values kept. Returns a description of the
// first breach, or an empty string.
QString scaleBreach(
    const std::vector<float>& values, const ColumnStats& stats, const std::vector<float>& norm)
{
    for (size_t r = 0; r < values.size(); ++r) {
        const float v = values[r];
        if (!std::isfinite(v))
            continue;
        if (!(norm[r] >= -1000.0f && norm[r] <= 1000.0f))
            return QStringLiteral("row %1: %2 lies at %3")
                .arg(r)
                .arg(double(v), 0, 'g', 9)
                .arg(double(norm[r]), 0, 'g', 9);
        if (v == stats.min && norm[r] != -1000.0f)
            return QStringLiteral("row %1: the minimum lies at %2").arg(r).arg(double(norm[r]), 0, 'g', 9);
        if (v == stats.max && v != stats.min && norm[r] != 1000.0f)
            return QStringLiteral("row %1: the maximum lies at %2").arg(r).arg(double(norm[r]), 0, 'g', 9);
        for (size_t q = 0; q < values.size(); ++q) {
            if (std::isfinite(values[q]) && values[q] <= v
                && (stats.scale > 0 ? norm[q] > norm[r] : norm[q] < norm[r]))
                return QStringLiteral("rows %1 and %2 change places").arg(q).arg(r);
        }
    }
    return QString();
}

bool allFinite(const ColumnStats& stats, const std::vector<float>& norm)
{
    for (double v : { stats.max, stats.min, stats.center, stats.scale })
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
    void repeatedExtremesStayOnTheScale_data();
    void repeatedExtremesStayOnTheScale();
    void randomColumnsStayOnTheScale();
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
    // Every row of an extreme sits exactly at its end, not only the first.
    const std::vector<float> norm = normalised(values, stats);
    QCOMPARE(norm, (std::vector<float> { -200, 1000, -1000, 1000, -1000 }));
}

void TestColumnStats::constantColumnsAreWidened_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");

    // max' = value + 0.1 * |value|, min' = value - 0.1 * |max'|, in double.
    //                                  value    max      min
    QTest::newRow("positive") << 5.0f << 5.0 + 0.1 * 5.0 << 5.0 - 0.1 * 5.5;
    QTest::newRow("negative") << -10.0f << -10.0 + 0.1 * 10.0 << -10.0 - 0.1 * 9.0;
    QTest::newRow("negative seven") << -7.0f << -7.0 + 0.1 * 7.0 << -7.0 - 0.1 * (7.0 - 0.1 * 7.0);
    QTest::newRow("fraction") << 0.3f << double(0.3f) + 0.1 * double(0.3f)
                              << double(0.3f) - 0.1 * (double(0.3f) + 0.1 * double(0.3f));
    // A column of zeros would keep the range 0..0; it spans -1..1 instead.
    QTest::newRow("zero") << 0.0f << 1.0 << -1.0;
    QTest::newRow("minus zero") << -0.0f << 1.0 << -1.0;
}

void TestColumnStats::constantColumnsAreWidened()
{
    QFETCH(float, value);
    QFETCH(double, max);
    QFETCH(double, min);
    const std::vector<float> values(4, value);
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    QCOMPARE(stats.max, max);
    QCOMPARE(stats.min, min);
    QVERIFY(stats.min < value && value < stats.max);
    QCOMPARE(stats.center, max * 0.5 + min * 0.5);
    QVERIFY(qFuzzyCompare(stats.scale * (stats.max - stats.center), 1000.0));
    // Every row holds the same value, so every row has the same place inside the widened
    // range: a bound typed as that value must admit them all.
    const std::vector<float> norm = normalised(values, stats);
    for (size_t r = 0; r < norm.size(); ++r)
        QCOMPARE(norm[r], stats.normalise(value));
    QVERIFY(norm[0] > -1000.0f && norm[0] < 1000.0f);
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
    const QString breach = scaleBreach(values, stats, norm);
    QVERIFY2(breach.isEmpty(), qPrintable(breach));
}

// "inf" and "nan" convert like numbers. They take no part in the extremes; the infinities
// lie beyond every value, at the ends of the scale, and nan has no place on it.
void TestColumnStats::valuesThatAreNotFinite()
{
    const std::vector<float> values { kNaN, 4, kInf, 2, -kInf, 3 };
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    QCOMPARE(stats.max, 4.0);
    QCOMPARE(stats.min, 2.0);
    QVERIFY(stats.hasInfinity);
    QCOMPARE(stats.maxRow, 1);
    QCOMPARE(stats.minRow, 3);
    QVERIFY(sameValues(normalised(values, stats), { kNaN, 1000, 1000, -1000, -1000, 0 }));

    // A constant negative column is widened the right way round too: +inf stays at the top.
    const std::vector<float> negative { -10, kInf, -10 };
    const ColumnStats n = ColumnStats::compute(negative.data(), negative.size());
    QVERIFY(n.scale > 0);
    QCOMPARE(normalised(negative, n)[1], 1000.0f);

    const std::vector<float> none { kNaN, kInf, -kInf };
    const ColumnStats s = ColumnStats::compute(none.data(), none.size());
    QCOMPARE(s.maxRow, -1);
    QCOMPARE(s.max, 1.0);
    QCOMPARE(s.min, -1.0);
    QVERIFY(sameValues(normalised(none, s), { kNaN, 1000, -1000 }));
    QVERIFY(allFinite(s, {}));
}

void TestColumnStats::repeatedExtremesStayOnTheScale_data()
{
    QTest::addColumn<std::vector<float>>("values");

    // Centre and factor rounded to floats put a repeated extreme a hair beyond its end
    // (-20 and -19.9 gave 1000.0191) unless the normalisation holds it there.
    QTest::newRow("four-line table") << std::vector<float> { -20, -19.9f, -20, -19.9f };
    QTest::newRow("PDB residue numbers") << std::vector<float> { 1, 1, 1, 0, 0 };
    QTest::newRow("coordinates") << std::vector<float> { 27.34f, 26.266f, 0, 27.34f, 26.266f, 0 };
    QTest::newRow("tiny span far from zero")
        << std::vector<float> { 1000000.0f, 1000000.0625f, 1000000.125f, 1000000.0f, 1000000.125f };
    QTest::newRow("adjacent floats far from zero")
        << std::vector<float> { 16777216.0f, 16777218.0f, 16777216.0f, 16777218.0f };
    QTest::newRow("tiny span near one")
        << std::vector<float> { 1.0f, std::nextafter(1.0f, 2.0f), 1.0f, std::nextafter(1.0f, 2.0f) };
    QTest::newRow("negative, far from zero")
        << std::vector<float> { -123456.7f, -123456.6f, -123456.7f, -123456.65f, -123456.6f };
    QTest::newRow("negative and positive") << std::vector<float> { -0.3f, 0.7f, -0.3f, 0.1f, 0.7f };
    QTest::newRow("thirds") << std::vector<float> { 1.0f / 3, 2.0f / 3, 1.0f / 3, 2.0f / 3, 0.5f };
    QTest::newRow("huge") << std::vector<float> { -3e38f, 3e38f, -3e38f, 3e38f, 1e38f };
}

void TestColumnStats::repeatedExtremesStayOnTheScale()
{
    QFETCH(std::vector<float>, values);
    const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
    const std::vector<float> norm = normalised(values, stats);
    const QString breach = scaleBreach(values, stats, norm);
    QVERIFY2(breach.isEmpty(), qPrintable(breach + " in " + valuesText(norm)));
    // A bound at a value is that value's own normalised value: every row of it passes.
    for (size_t r = 0; r < values.size(); ++r)
        QCOMPARE(stats.normalise(values[r]), norm[r]);
}

// Columns of a few values each, repeated, of every magnitude and sign.
void TestColumnStats::randomColumnsStayOnTheScale()
{
    QRandomGenerator random(1414);
    for (int i = 0; i < 20000; ++i) {
        const float base = float((random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-6, 9)));
        const float span = float(random.generateDouble() * std::pow(10.0, random.bounded(-8, 8)));
        float pool[3];
        for (float& v : pool)
            v = base + span * float(random.generateDouble());
        std::vector<float> values(7);
        for (float& v : values)
            v = pool[random.bounded(3)];
        const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
        const std::vector<float> norm = normalised(values, stats);
        const QString breach = scaleBreach(values, stats, norm);
        QVERIFY2(breach.isEmpty(), qPrintable(breach + " in " + valuesText(values)));
    }
}

QTEST_GUILESS_MAIN(TestColumnStats)
#include "tst_columnstats.moc"
