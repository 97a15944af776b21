// The plot's arithmetic as free functions: tick scales, the symbols' colour ramp and size, and
// the range test of a row.

#include <QtTest>
#include <cmath>
#include <limits>

#include "app/PlotMath.h"

// Runs computeTickScale, symbolColor, symbolSize and withinRange against fixed tables of inputs
// and expected results. Qt Test calls a _data slot first to declare typed columns and fill rows,
// then calls the slot of the same name without the suffix once per row, where QFETCH reads the
// values back. The name and C++ type in a QFETCH must match its addColumn, and the values streamed
// into a row must follow the column order. The slots share no state, so a failing row concerns its
// own input only.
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
    // The limits are not plain outward rounding: here a bottom of exactly 20 goes down to 10, and
    // below a top of -2 goes up to -1, while the bottoms -5 and -7 stay where they are.
    QTest::newRow("150..20") << 150.0 << 20.0 << 5 << 200.0 << 10.0 << 40.0;
    QTest::newRow("1234.5..876") << 1234.5 << 876.0 << 5 << 2000.0 << 800.0 << 400.0;
    QTest::newRow("-2..-7") << -2.0 << -7.0 << 5 << -1.0 << -7.0 << 0.6;
    // The stored float nearest 0.2 lies a little above it, so the lower value is 0.2.
    QTest::newRow("0.5..0.2 as floats") << double(0.5f) << double(0.2f) << 5 << 0.5 << 0.2 << 0.09;
    // Same input as the first row but with zero marks: the limits must not change, only the step
    // becomes infinite.
    QTest::newRow("no marks: an infinite step") << 37.2 << -5.0 << 0 << 40.0 << -5.0 << inf;
    QTest::newRow("maximum 0: nothing to count with") << 0.0 << -7.0 << 5 << 0.0 << -7.0 << 0.0;
    // A top or bottom that is not finite gives a scale of three zeros, so neither infinity nor NaN
    // reaches the limits.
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
    // The tolerance is absolute up to 1 and relative above it: 1e-12 for a maximum of 0.5, 2e-9
    // for 2000.
    QVERIFY2(
        std::fabs(s.max - max) <= 1e-12 * std::max(1.0, std::fabs(max)), qPrintable(QString::number(s.max)));
    QVERIFY2(
        std::fabs(s.min - min) <= 1e-12 * std::max(1.0, std::fabs(min)), qPrintable(QString::number(s.min)));
    // An infinite step needs its own branch: infinity minus infinity is NaN, which would fail the
    // comparison, while a wrong finite step would pass it because the tolerance is infinite too.
    if (std::isinf(step))
        QVERIFY(std::isinf(s.step));
    else
        QVERIFY2(
            std::fabs(s.step - step) <= 1e-12 * std::max(1.0, step), qPrintable(QString::number(s.step)));
}

void TestPlotMath::colourRamp_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<uint>("colour");
    QTest::newRow("-1000: red") << -1000.0f << 0xFFFF0000u;
    // Halfway to yellow the green part is 0x55 = 85, a third of 255; a straight blend of red and
    // yellow would give about 127. The red part at +500 mirrors this.
    QTest::newRow("-500: orange") << -500.0f << 0xFFFF5500u;
    QTest::newRow("0: yellow") << 0.0f << 0xFFFFFF00u;
    QTest::newRow("+500: yellow-green") << 500.0f << 0xFF55FF00u;
    QTest::newRow("+1000: green") << 1000.0f << 0xFF00FF00u;
    QTest::newRow("beyond the range: its end") << 5000.0f << 0xFF00FF00u;
    QTest::newRow("below the range: its end") << -HUGE_VALF << 0xFFFF0000u;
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
    // The three rows inside the range lie on one line, (value + 1000) * 60 / 2000, so 0 gives 30.
    QTest::newRow("0: the middle") << 0.0f << 30.0f;
    QTest::newRow("+1000: largest") << 1000.0f << 60.0f;
    QTest::newRow("beyond: largest") << 1.0e30f << 60.0f;
    QTest::newRow("not a number: the middle") << std::nanf("") << 30.0f;
}

void TestPlotMath::symbolSize()
{
    QFETCH(float, value);
    QFETCH(float, size);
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
    // NaN passes, so the function cannot simply ask for value >= low && value <= high, which is
    // false for NaN.
    QTest::newRow("not a number") << std::nanf("") << -10.0f << 10.0f << true;
    QTest::newRow("an infinity") << HUGE_VALF << -10.0f << 10.0f << false;
    // With low above high nothing can satisfy both bounds: 0 is already below the lower bound 1.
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

QTEST_APPLESS_MAIN(TestPlotMath)
#include "tst_plotmath.moc"
