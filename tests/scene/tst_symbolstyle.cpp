// A data symbol's colour ramp and size from its normalised Color and Size values.

#include <QtTest>
#include <cmath>
#include <limits>

#include "scene/SymbolStyle.h"

// Checks the two functions that turn a normalised value into a symbol's colour and size; each test
// runs once per row of its _data partner, so a new case needs only a new row there.
class TestSymbolStyle : public QObject
{
    Q_OBJECT

private slots:
    void colourRamp_data();
    void colourRamp();
    void symbolSize_data();
    void symbolSize();
};

void TestSymbolStyle::colourRamp_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<uint>("colour");
    QTest::newRow("-1000: red") << -1000.0f << 0xFFFF0000u;
    // Halfway from red to yellow, green is 0x55 (85), a third of 255 and not half, so a plain
    // linear blend fails here.
    QTest::newRow("-500: orange") << -500.0f << 0xFFFF5500u;
    QTest::newRow("0: yellow") << 0.0f << 0xFFFFFF00u;
    QTest::newRow("+500: yellow-green") << 500.0f << 0xFF55FF00u;
    QTest::newRow("+1000: green") << 1000.0f << 0xFF00FF00u;
    QTest::newRow("beyond the range: its end") << 5000.0f << 0xFF00FF00u;
    // Negative infinity must end at red just as a large finite value would.
    QTest::newRow("below the range: its end") << -HUGE_VALF << 0xFFFF0000u;
    QTest::newRow("not a number: the middle") << std::nanf("") << 0xFFFFFF00u;
}

void TestSymbolStyle::colourRamp()
{
    QFETCH(float, value);
    QFETCH(uint, colour);
    // The cast gives both sides one type, which QCOMPARE needs.
    QCOMPARE(uint(kestrov::symbolColor(value)), colour);
}

void TestSymbolStyle::symbolSize_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("size");
    // QCOMPARE's float tolerance is relative, so an expected 0 accepts only an exact zero.
    QTest::newRow("-1000: collapsed") << -1000.0f << 0.0f;
    QTest::newRow("0: the middle") << 0.0f << 30.0f;
    QTest::newRow("+1000: largest") << 1000.0f << 60.0f;
    QTest::newRow("beyond: largest") << 1.0e30f << 60.0f;
    QTest::newRow("not a number: the middle") << std::nanf("") << 30.0f;
}

void TestSymbolStyle::symbolSize()
{
    QFETCH(float, value);
    QFETCH(float, size);
    QCOMPARE(kestrov::symbolSize(value), size);
}

// The tests call plain functions only, so no application object is created.
QTEST_APPLESS_MAIN(TestSymbolStyle)
#include "tst_symbolstyle.moc"
