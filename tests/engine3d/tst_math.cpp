// Vectors, the arc-cosine table and rotation about an axis.

#include "Engine3dTestUtil.h"
#include "engine3d/ExtVec3Df.h"
#include "engine3d/Simple2Df.h"
#include "engine3d/Vec3Df.h"
#include "engine3d/ZOLT3D_II_Math.h"

#include <QtTest>

#include <cmath>
#include <limits>

using engine3dtest::describe;
using engine3dtest::nearVec;

namespace {

// Table entry k as the table is meant to hold it: acos in double, stored as float.
float tableEntry(int k)
{
    // k runs from 0 to 2000 and stands for a cosine from -1 to 1 in steps of 0.001: k = 0 gives
    // acos(-1) = pi, k = 1000 gives acos(0) = pi / 2, k = 2000 gives acos(1) = 0. Dividing by a
    // double keeps the fraction that an int division would drop.
    return float(std::acos((k - 1000) / 1000.0));
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with a partner ending in _data
// runs once per row of that partner, so the two names must stay in step. The slots share no state
// and can be reordered or run singly.
class TestMath : public QObject
{
    Q_OBJECT

private slots:
    void arithmeticLeavesOperandsUnchanged();
    void crossUsesReversedOperandOrder();
    void normalizedAndLength();
    void normalizedZeroGivesNonNumbers();
    void toString_data();
    void toString();
    void vertexDefaultsAndCopy();
    void tableEndsAndConstants();
    void fastAcos_data();
    void fastAcos();
    void fastAcosNonNumberReadsNothingOutside();
    void rotate_data();
    void rotate();
    void rotateAngleZeroKeepsVector();
    void rotateMatchesRodrigues();
};

void TestMath::arithmeticLeavesOperandsUnchanged()
{
    const Vec3Df a(1.0f, 2.0f, 3.0f);
    const Vec3Df b(4.0f, -5.0f, 8.0f);
    QCOMPARE(a + b, Vec3Df(5.0f, -3.0f, 11.0f));
    QCOMPARE(a - b, Vec3Df(-3.0f, 7.0f, -5.0f));
    QCOMPARE(a * 2.0f, Vec3Df(2.0f, 4.0f, 6.0f));
    QCOMPARE(2.0f * a, Vec3Df(2.0f, 4.0f, 6.0f));
    // The inputs are picked so that results are exact in binary floats: -5 / 4 is -1.25, with
    // nothing to round.
    QCOMPARE(b / 4.0f, Vec3Df(1.0f, -1.25f, 2.0f));
    // mul and div work component by component, unlike dot below, which sums the three products to
    // 18.
    QCOMPARE(a.mul(b), Vec3Df(4.0f, -10.0f, 24.0f));
    QCOMPARE(b.div(Vec3Df(2.0f, 5.0f, -4.0f)), Vec3Df(2.0f, -1.0f, -2.0f));
    QCOMPARE(a.dot(b), 4.0f - 10.0f + 24.0f);
    // Read again after the operators have run, so that one storing its result in an operand would
    // show up here.
    QCOMPARE(a, Vec3Df(1.0f, 2.0f, 3.0f));
    QCOMPARE(b, Vec3Df(4.0f, -5.0f, 8.0f));
    QCOMPARE(a.getX(), 1.0f);
    QCOMPARE(a.getY(), 2.0f);
    QCOMPARE(a.getZ(), 3.0f);
    QCOMPARE(Vec3Df(), Vec3Df(0.0f, 0.0f, 0.0f));
}

void TestMath::crossUsesReversedOperandOrder()
{
    // a.cross(b) is b x a in the usual notation.
    QCOMPARE(Vec3Df(1, 0, 0).cross(Vec3Df(0, 1, 0)), Vec3Df(0, 0, -1));
    QCOMPARE(Vec3Df(0, 1, 0).cross(Vec3Df(0, 0, 1)), Vec3Df(-1, 0, 0));
    // (1,2,3) x (4,-5,6) = (27, 6, -13), so the method gives its negative.
    QCOMPARE(Vec3Df(1, 2, 3).cross(Vec3Df(4, -5, 6)), Vec3Df(-27, -6, 13));
}

void TestMath::normalizedAndLength()
{
    // A 3-4-5 triangle: sqrt(9 + 0 + 16) is 5, so the unit vector is (3/5, 0, 4/5).
    QCOMPARE(Vec3Df(3, 0, 4).length(), 5.0f);
    QCOMPARE(Vec3Df(3, 0, 4).normalized(), Vec3Df(0.6f, 0.0f, 0.8f));
    QCOMPARE(Vec3Df(0, -2, 0).normalized(), Vec3Df(0, -1, 0));
}

void TestMath::normalizedZeroGivesNonNumbers()
{
    // A zero vector has no direction, and 0 / 0 is not a number. Callers that may hold a zero
    // vector have to test for it before they normalize.
    const Vec3Df n = Vec3Df().normalized();
    QVERIFY(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
}

void TestMath::toString_data()
{
    QTest::addColumn<Vec3Df>("v");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << Vec3Df(1, 2.5f, -3) << "(1, 2.5, -3)";
    // Six significant digits are kept, so 1234567 becomes 1.23457e+06 while 100000, with exactly
    // six, stays plain.
    QTest::newRow("six digits") << Vec3Df(0.1f, 100000, 1234567) << "(0.1, 100000, 1.23457e+06)";
    // The switch to exponent form lies between these two values: 0.0001 is still written out,
    // 0.00001 is not.
    QTest::newRow("small") << Vec3Df(0.0001f, 0.00001f, 0) << "(0.0001, 1e-05, 0)";
    QTest::newRow("rounded") << Vec3Df(3.14159265f, -999999.0f, 1000000.0f) << "(3.14159, -999999, 1e+06)";
}

void TestMath::toString()
{
    QFETCH(Vec3Df, v);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(v.toString()), text);
}

void TestMath::vertexDefaultsAndCopy()
{
    ExtVec3Df v(1, 2, 3);
    QCOMPARE(v.projected.x, 0.0f);
    QCOMPARE(v.projected.y, 0.0f);
    QVERIFY(!v.inFront);
    QCOMPARE(Simple2Df().x, 0.0f);
    QCOMPARE(Simple2Df(1, 2).y, 2.0f);

    v.projected = Simple2Df(7, -8);
    v.inFront = true;
    const ExtVec3Df copy = v;
    // Converting to Vec3Df leaves only the position; the projection and the flag are compared on
    // their own below.
    QCOMPARE(Vec3Df(copy), Vec3Df(1, 2, 3));
    QCOMPARE(copy.projected.x, 7.0f);
    QCOMPARE(copy.projected.y, -8.0f);
    QVERIFY(copy.inFront);
}

void TestMath::tableEndsAndConstants()
{
    const ZOLT3D_II_Math m;
    QCOMPARE(m.acosTable[0], float(M_PI));
    QCOMPARE(m.acosTable[1000], float(M_PI / 2));
    QVERIFY(m.acosTable[2000] == 0.0f);
    // Compared with == because QCOMPARE on floats tolerates a small relative difference, and the
    // table has to match to the last bit.
    for (int k = 0; k < ZOLT3D_II_Math::tableSize; ++k)
        QVERIFY2(m.acosTable[k] == tableEntry(k), qPrintable(QString::number(k)));
    QVERIFY(m.halfPi == 1.5707964f);
    QVERIFY(m.pi == 3.1415927f);
    QVERIFY(m.twoPi == 6.2831855f);
}

void TestMath::fastAcos_data()
{
    const float inf = std::numeric_limits<float>::infinity();
    QTest::addColumn<float>("c");
    QTest::addColumn<float>("expected");
    //                                  c          table entry
    QTest::newRow("one") << 1.0f << 0.0f;
    QTest::newRow("zero") << 0.0f << 1.5707964f;
    QTest::newRow("minus one") << -1.0f << 3.1415927f;
    // 0.5004 * 1000 is 500.4, cut to 500, which is entry 1500 after the shift by 1000.
    QTest::newRow("truncates down") << 0.5004f << tableEntry(1500);
    // -500.4 is cut to -500 and gives entry 500. Shifting first would give 499.6 and entry 499, so
    // the order of cutting and shifting matters.
    QTest::newRow("truncates toward zero") << -0.5004f << tableEntry(500);
    // 999.9 is cut to 999, not rounded up to the last entry.
    QTest::newRow("near one") << 0.9999f << tableEntry(1999);
    QTest::newRow("just above one") << 1.0000001f << 0.0f;
    QTest::newRow("clamped high") << 1.5f << 0.0f;
    QTest::newRow("clamped low") << -7.0f << 3.1415927f;
    // Converting a float beyond the range of int is undefined in C++, so such values must be
    // clamped before they become an index.
    QTest::newRow("huge") << 1e30f << 0.0f;
    QTest::newRow("plus infinity") << inf << 0.0f;
    QTest::newRow("minus infinity") << -inf << 3.1415927f;
}

void TestMath::fastAcos()
{
    QFETCH(float, c);
    QFETCH(float, expected);
    const ZOLT3D_II_Math m;
    const float got = m.fastAcos(c);
    QVERIFY2(got == expected, qPrintable(QString("%1 != %2").arg(got, 0, 'g', 9).arg(expected, 0, 'g', 9)));
}

void TestMath::fastAcosNonNumberReadsNothingOutside()
{
    const ZOLT3D_II_Math m;
    // Comparisons with a non-number are false, so a clamp made of < and > lets it through. It
    // needs its own path that returns a non-number without forming an index; both signs are tried.
    QVERIFY(std::isnan(m.fastAcos(std::numeric_limits<float>::quiet_NaN())));
    QVERIFY(std::isnan(m.fastAcos(-std::numeric_limits<float>::quiet_NaN())));
}

void TestMath::rotate_data()
{
    const float halfPi = float(M_PI / 2);
    QTest::addColumn<Vec3Df>("v");
    QTest::addColumn<float>("angle");
    QTest::addColumn<Vec3Df>("axis");
    QTest::addColumn<Vec3Df>("expected");
    // The turn is right-handed: a quarter turn about +z takes +x to +y. The next row reverses the
    // axis and so takes +y back to +x.
    QTest::newRow("x about z") << Vec3Df(1, 0, 0) << halfPi << Vec3Df(0, 0, 1) << Vec3Df(0, 1, 0);
    QTest::newRow("y about -z") << Vec3Df(0, 1, 0) << halfPi << Vec3Df(0, 0, -1) << Vec3Df(1, 0, 0);
    QTest::newRow("y about x") << Vec3Df(0, 1, 0) << halfPi << Vec3Df(1, 0, 0) << Vec3Df(0, 0, 1);
    QTest::newRow("z about y") << Vec3Df(0, 0, 1) << halfPi << Vec3Df(0, 1, 0) << Vec3Df(1, 0, 0);
    QTest::newRow("negative angle") << Vec3Df(1, 0, 0) << -halfPi << Vec3Df(0, 0, 1) << Vec3Df(0, -1, 0);
    QTest::newRow("half turn") << Vec3Df(2, 3, 0) << float(M_PI) << Vec3Df(0, 1, 0) << Vec3Df(-2, 3, 0);
    QTest::newRow("along axis") << Vec3Df(0, 0, 5) << 1.0f << Vec3Df(0, 0, 1) << Vec3Df(0, 0, 5);
    // The axis is given at unit length, 1 / sqrt(3) per component. A third of a turn about this
    // diagonal carries x to y, y to z and z to x.
    const float s = float(1 / std::sqrt(3.0));
    QTest::newRow("diagonal third turn")
        << Vec3Df(1, 0, 0) << float(2 * M_PI / 3) << Vec3Df(s, s, s) << Vec3Df(0, 1, 0);
}

void TestMath::rotate()
{
    QFETCH(Vec3Df, v);
    QFETCH(float, angle);
    QFETCH(Vec3Df, axis);
    QFETCH(Vec3Df, expected);
    const ZOLT3D_II_Math m;
    const Vec3Df got = m.rotate(v, angle, axis);
    QVERIFY2(nearVec(got, expected, 1e-5), describe(got, expected));
}

void TestMath::rotateAngleZeroKeepsVector()
{
    const ZOLT3D_II_Math m;
    // The large z next to small x and y would expose rounding in terms that mix the components. At
    // angle 0 the cosine is 1 and the sine 0, so v has to come back unchanged.
    const Vec3Df v(1.25f, -3.5f, 1e6f);
    QCOMPARE(m.rotate(v, 0.0f, Vec3Df(0.6f, 0.0f, 0.8f)), v);
}

void TestMath::rotateMatchesRodrigues()
{
    const ZOLT3D_II_Math m;
    // (1, -2, 2) has length 3, and its dot product with v is -7 / 3 after normalizing. The axis is
    // neither parallel nor perpendicular to v, so all three terms of the formula count.
    const Vec3Df u = Vec3Df(1, -2, 2).normalized();
    const Vec3Df v(3, 1, -4);
    // The angles cover small, past a quarter turn, negative and beyond half a turn, where sine and
    // cosine change sign.
    for (double angle : { 0.3, 1.7, -2.5, 4.0 }) {
        // v cos + (u x v) sin + u (u.v)(1 - cos), in double.
        const double c = std::cos(angle), s = std::sin(angle), ud = double(u.dot(v));
        const double cx = double(u.y) * v.z - double(u.z) * v.y;
        const double cy = double(u.z) * v.x - double(u.x) * v.z;
        const double cz = double(u.x) * v.y - double(u.y) * v.x;
        const Vec3Df want(float(v.x * c + cx * s + u.x * ud * (1 - c)),
            float(v.y * c + cy * s + u.y * ud * (1 - c)), float(v.z * c + cz * s + u.z * ud * (1 - c)));
        const Vec3Df got = m.rotate(v, float(angle), u);
        QVERIFY2(nearVec(got, want, 1e-5), describe(got, want));
    }
}

// Provides a main without a QCoreApplication, as these tests need no event loop. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_APPLESS_MAIN(TestMath)
#include "tst_math.moc"
