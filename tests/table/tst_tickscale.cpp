// The tick values of an axis from its column's extremes and the number of marks.

#include <QtTest>
#include <cmath>
#include <limits>

#include "table/TickScale.h"

class TestTickScale : public QObject
{
    Q_OBJECT

private slots:
    void tickScale_data();
    void tickScale();
};

void TestTickScale::tickScale_data()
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
    QTest::newRow("150..20") << 150.0 << 20.0 << 5 << 200.0 << 10.0 << 40.0;
    QTest::newRow("1234.5..876") << 1234.5 << 876.0 << 5 << 2000.0 << 800.0 << 400.0;
    QTest::newRow("-2..-7") << -2.0 << -7.0 << 5 << -1.0 << -7.0 << 0.6;
    // The stored float nearest 0.2 lies a little above it, so the lower value is 0.2.
    QTest::newRow("0.5..0.2 as floats") << double(0.5f) << double(0.2f) << 5 << 0.5 << 0.2 << 0.09;
    QTest::newRow("no marks: an infinite step") << 37.2 << -5.0 << 0 << 40.0 << -5.0 << inf;
    QTest::newRow("maximum 0: nothing to count with") << 0.0 << -7.0 << 5 << 0.0 << -7.0 << 0.0;
    QTest::newRow("infinite top") << inf << -5.0 << 5 << 0.0 << 0.0 << 0.0;
    QTest::newRow("bottom not a number") << 37.2 << nan << 5 << 0.0 << 0.0 << 0.0;
}

void TestTickScale::tickScale()
{
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(int, marks);
    QFETCH(double, max);
    QFETCH(double, min);
    QFETCH(double, step);
    const kestrov::TickScale s = kestrov::computeTickScale(top, bottom, marks);
    QVERIFY2(
        std::fabs(s.max - max) <= 1e-12 * std::max(1.0, std::fabs(max)), qPrintable(QString::number(s.max)));
    QVERIFY2(
        std::fabs(s.min - min) <= 1e-12 * std::max(1.0, std::fabs(min)), qPrintable(QString::number(s.min)));
    if (std::isinf(step))
        QVERIFY(std::isinf(s.step));
    else
        QVERIFY2(
            std::fabs(s.step - step) <= 1e-12 * std::max(1.0, step), qPrintable(QString::number(s.step)));
}

QTEST_APPLESS_MAIN(TestTickScale)
#include "tst_tickscale.moc"
