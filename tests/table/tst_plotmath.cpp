// The plot's arithmetic as free functions: tick scales, the symbols' colour ramp and size, and
// the range test of a row.

#include <QtTest>
#include <cmath>
#include <limits>

#include "table/PlotMath.h"

// Each table of rows feeds the slot of the same name without _data. The slider tests build on each
// other: sliderPosition rounds and clamps a normalised value, boundPosition does so for a column's
// own value, sliderValue goes the other way, and sliderRoundTrip runs the last two against each
// other.
class TestPlotMath : public QObject
{
    Q_OBJECT

private slots:
    void tickScale_data();
    void tickScale();
    void colourRamp_data();
    void colourRamp();
    void symbolSize_data();
    void symbolSize();
    void withinRange_data();
    void withinRange();
    void sliderPosition_data();
    void sliderPosition();
    void boundPosition_data();
    void boundPosition();
    void sliderValue_data();
    void sliderValue();
    void sliderRoundTrip();
};

void TestPlotMath::tickScale_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<int>("marks");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("step");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    //                                   top     bottom  marks   max     min    step
    QTest::newRow("37.2..-5") << 37.2 << -5.0 << 5 << 40.0 << -5.0 << 18.0;
    // 20 is already round, yet as a lower end it still moves down to 10.
    QTest::newRow("150..20") << 150.0 << 20.0 << 5 << 200.0 << 10.0 << 40.0;
    QTest::newRow("1234.5..876") << 1234.5 << 876.0 << 5 << 2000.0 << 800.0 << 400.0;
    // Outwards also holds below zero: the top goes from -2 up to -1, and -7 stays.
    QTest::newRow("-2..-7") << -2.0 << -7.0 << 5 << -1.0 << -7.0 << 0.6;
    // The stored float nearest 0.2 lies a little above it, so the lower value is 0.2.
    QTest::newRow("0.5..0.2 as floats") << double(0.5f) << double(0.2f) << 5 << 0.5 << 0.2 << 0.09;
    // With no marks the step is infinite, but both ends are still rounded as in the first row.
    QTest::newRow("no marks: an infinite step") << 37.2 << -5.0 << 0 << 40.0 << -5.0 << inf;
    QTest::newRow("maximum 0: nothing to count with") << 0.0 << -7.0 << 5 << 0.0 << -7.0 << 0.0;
    // If either end is not finite, all three figures are 0, so no infinity or nan reaches the
    // caller.
    QTest::newRow("infinite top") << inf << -5.0 << 5 << 0.0 << 0.0 << 0.0;
    QTest::newRow("bottom not a number") << 37.2 << nan << 5 << 0.0 << 0.0 << 0.0;
}

void TestPlotMath::tickScale()
{
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(int, marks);
    QFETCH(double, max);
    QFETCH(double, min);
    QFETCH(double, step);
    const kestrov::TickScale s = kestrov::computeTickScale(top, bottom, marks);
    // The tolerance is relative for values above 1 and absolute below, so that an expected 0 does
    // not demand an exact match.
    QVERIFY2(
        std::fabs(s.max - max) <= 1e-12 * std::max(1.0, std::fabs(max)), qPrintable(QString::number(s.max)));
    QVERIFY2(
        std::fabs(s.min - min) <= 1e-12 * std::max(1.0, std::fabs(min)), qPrintable(QString::number(s.min)));
    // Infinity needs its own branch: infinity minus infinity is nan, and the comparison below
    // would fail on it.
    if (std::isinf(step))
        QVERIFY(std::isinf(s.step));
    else
        QVERIFY2(
            std::fabs(s.step - step) <= 1e-12 * std::max(1.0, step), qPrintable(QString::number(s.step)));
}

// Colours are 0xAARRGGBB and opaque. Red stays full up to the middle while green rises, then green
// stays full while red falls. The change is not linear: halfway, at -500, green is 0x55, a third
// of 255 and not a half.
void TestPlotMath::colourRamp_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<uint>("colour");
    QTest::newRow("-1000: red") << -1000.0f << 0xFFFF0000u;
    QTest::newRow("-500: orange") << -500.0f << 0xFFFF5500u;
    QTest::newRow("0: yellow") << 0.0f << 0xFFFFFF00u;
    QTest::newRow("+500: yellow-green") << 500.0f << 0xFF55FF00u;
    QTest::newRow("+1000: green") << 1000.0f << 0xFF00FF00u;
    QTest::newRow("beyond the range: its end") << 5000.0f << 0xFF00FF00u;
    // HUGE_VALF is the float infinity, so the clamp has to hold for infinite values too.
    QTest::newRow("below the range: its end") << -HUGE_VALF << 0xFFFF0000u;
    // A nan fails every ordered comparison, so clamping alone does not give it a place; it must
    // get the same yellow as 0.
    QTest::newRow("not a number: the middle") << std::nanf("") << 0xFFFFFF00u;
}

void TestPlotMath::colourRamp()
{
    QFETCH(float, value);
    QFETCH(uint, colour);
    QCOMPARE(uint(kestrov::symbolColor(value)), colour);
}

void TestPlotMath::symbolSize_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("size");
    QTest::newRow("-1000: collapsed") << -1000.0f << 0.0f;
    QTest::newRow("0: the middle") << 0.0f << 30.0f;
    QTest::newRow("+1000: largest") << 1000.0f << 60.0f;
    QTest::newRow("beyond: largest") << 1.0e30f << 60.0f;
    QTest::newRow("not a number: the middle") << std::nanf("") << 30.0f;
}

void TestPlotMath::symbolSize()
{
    QFETCH(float, value);
    QFETCH(float, size);
    // QCOMPARE allows floats a small relative error, which is nothing at 0, so the collapsed size
    // must be exactly 0.
    QCOMPARE(kestrov::symbolSize(value), size);
}

void TestPlotMath::withinRange_data()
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
    // A row without a number passes, unlike an infinity. Rewriting the test as "at least low and
    // at most high" would turn this around, since both comparisons are false for nan.
    QTest::newRow("not a number") << std::nanf("") << -10.0f << 10.0f << true;
    QTest::newRow("an infinity") << HUGE_VALF << -10.0f << 10.0f << false;
    // With the bounds crossed, 0 is both below the low of 1 and above the high of -1.
    QTest::newRow("empty range") << 0.0f << 1.0f << -1.0f << false;
}

void TestPlotMath::withinRange()
{
    QFETCH(float, value);
    QFETCH(float, low);
    QFETCH(float, high);
    QFETCH(bool, passes);
    QCOMPARE(kestrov::withinRange(value, low, high), passes);
}

// Halves round away from zero on both sides, so that the slider behaves alike for positive and
// negative values.
void TestPlotMath::sliderPosition_data()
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
    // The clamp must come before the conversion to int, which is undefined for a float outside the
    // range of int.
    QTest::newRow("infinity") << HUGE_VALF << 1000;
    // No other row expects -77, so this result can only be the fallback passed in by the test.
    QTest::newRow("not a number gives the fallback") << std::nanf("") << -77;
}

void TestPlotMath::sliderPosition()
{
    QFETCH(float, normalised);
    QFETCH(int, position);
    QCOMPARE(kestrov::sliderPosition(normalised, -77), position);
}

void TestPlotMath::boundPosition_data()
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
    // Both extremes must give the exact ends. Going by the formula alone, a rounded centre and
    // factor could land beside them.
    QTest::newRow("minimum") << min << min << max << center << scale << -1000;
    QTest::newRow("maximum") << max << min << max << center << scale << 1000;
    QTest::newRow("centre") << center << min << max << center << scale << 0;
    // Traced: (5 - 0) * 100 = 500.
    QTest::newRow("a quarter") << 5.0f << -10.0f << 10.0f << 0.0f << 100.0f << 500;
    QTest::newRow("negative quarter") << -5.0f << -10.0f << 10.0f << 0.0f << 100.0f << -500;
    QTest::newRow("not a number") << std::nanf("") << -10.0f << 10.0f << 0.0f << 100.0f << -77;
}

void TestPlotMath::boundPosition()
{
    QFETCH(float, bound);
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, center);
    QFETCH(float, scale);
    QFETCH(int, position);
    QCOMPARE(kestrov::boundPosition(bound, min, max, center, scale, -77), position);
}

void TestPlotMath::sliderValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<float>("value");
    // Column 3.3 .. 7.7 with a centre and factor whose rounding would miss the ends.
    QTest::newRow("lower end is the minimum") << -1000 << 3.3f;
    QTest::newRow("upper end is the maximum") << 1000 << 7.7f;
    // Positions past the end give the extreme itself, not a value extrapolated beyond the column.
    QTest::newRow("beyond the ends") << 5000 << 7.7f;
    QTest::newRow("middle") << 0 << 5.5f;
    // The inverse of the normalisation: 500 divided by a factor of about 454.5 is 1.1, and 5.5 +
    // 1.1 is 6.6.
    QTest::newRow("half way up") << 500 << 5.5f + 500.0f / (1000.0f / 2.2f);
}

void TestPlotMath::sliderValue()
{
    QFETCH(int, position);
    QFETCH(float, value);
    QCOMPARE(kestrov::sliderValue(position, 3.3f, 7.7f, 5.5f, 1000.0f / 2.2f), value);
}

// Every slider position gives a value that goes back to the same position, so that a bound
// set with a slider does not make the slider jump when the edit shows it.
void TestPlotMath::sliderRoundTrip()
{
    // An uneven, lopsided range, so that centre and factor are rounded. One slider step is about
    // 0.49, far coarser than the float spacing near 987, so neighbouring positions keep distinct
    // values.
    const float min = -0.0123f, max = 987.5f;
    const float center = (min + max) / 2.0f, scale = 1000.0f / (max - center);
    for (int p = -kestrov::kSliderEnd; p <= kestrov::kSliderEnd; ++p) {
        const float v = kestrov::sliderValue(p, min, max, center, scale);
        // Rounding must not carry a value past the column's extremes, or the bound would lie
        // outside the data.
        QVERIFY2(v >= min && v <= max, qPrintable(QString::number(p)));
        // The fallback is 0, so a nan would show up as a mismatch at every position but 0.
        QCOMPARE(kestrov::boundPosition(v, min, max, center, scale, 0), p);
    }
}

// Runs without an application object, which these free functions do not need.
QTEST_APPLESS_MAIN(TestPlotMath)
#include "tst_plotmath.moc"
