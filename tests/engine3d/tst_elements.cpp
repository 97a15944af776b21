// Points, lines, triangles and texts: geometry, visibility, distance and shading; and the light.

#include "Engine3dTestUtil.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Light.h"
#include "engine3d/ZOLT3D_II_Line.h"
#include "engine3d/ZOLT3D_II_Point.h"
#include "engine3d/ZOLT3D_II_Polygon.h"
#include "engine3d/ZOLT3D_II_Text.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Red 101, green 128, blue 33 with alpha 0: distinct channels catch mixed-up bytes, and alpha 0
// shows that shading paints opaque.
constexpr int baseColor = 0x00658021;

// The channels are not masked, so each argument must lie in 0..255 or it would spill into its
// neighbour. The work is done in unsigned because 0xFF in the top byte does not fit a positive
// int. Example: rgb(101, 128, 33) gives 0xFF658021.
int rgb(int r, int g, int b)
{
    return int(0xFF000000u | unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b));
}

// A light at the origin whose full strength reaches `reach` units.
ZOLT3D_II_Light lightWithReach(float reach)
{
    // The strength is the cube of the distance between position and reference point, so a reach of
    // 100 gives 1e6. At that distance (R/d)^3 is exactly 1.
    ZOLT3D_II_Light light;
    light.setPosition(Vec3Df(0, 0, 0));
    light.setReferencePoint(Vec3Df(0, reach, 0));
    return light;
}

QString hex(int c)
{
    // Going through unsigned prints an opaque colour as eight digits starting with ff instead of a
    // negative number, so a failed comparison shows which channel is off.
    return QString::number(unsigned(c), 16);
}

// The triangle (0,0,0), (1,0,0), (0,1,0); its normal is (0, 0, 1).
struct UnitTriangle
{
    // The corners must stay declared before the polygon: members are initialised in declaration
    // order, and the polygon computes its normal and centre from the corners while it is being
    // constructed.
    ExtVec3Df a { 0, 0, 0 };
    ExtVec3Df b { 1, 0, 0 };
    ExtVec3Df c { 0, 1, 0 };
    ZOLT3D_II_Polygon polygon { &a, &b, &c, baseColor };

    // The engine sets these flags when it projects vertices. Tests that call isVisible without an
    // engine have to set them by hand, because a fresh vertex starts with inFront false.
    void setInFront(bool f) { a.inFront = b.inFront = c.inFront = f; }
};

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills a table, and the slot of the same
// name without that ending runs once per row, fetching the columns by name. Each test builds its
// own vertices and elements, so none depends on another having run.
class TestElements : public QObject
{
    Q_OBJECT

private slots:
    void constructorsSetTypeVerticesAndCentre();
    void getText_data();
    void getText();
    void baseElementDoesNothing();
    void lineCentreAndDepth();
    void updateFollowsMovedVertices();
    void polygonNormalAndCentroid();
    void polygonVisibility_data();
    void polygonVisibility();
    void degeneratePolygonIsNeverVisible();
    void pointsLinesTextsAreAlwaysVisible();
    void distanceShading_data();
    void distanceShading();
    void distanceShadingAppliesToLinesAndTexts();
    void surfaceShading_data();
    void surfaceShading();
    void surfaceShadingFacingLightKeepsBaseColour();
    void lightDefaults();
    void lightIntensity_data();
    void lightIntensity();
};

void TestElements::constructorsSetTypeVerticesAndCentre()
{
    // The coordinates are picked so that the averages are whole numbers and compare exactly: the
    // triangle gives ((1+3-4)/3, (2+6+1)/3, (3-1+7)/3) = (0, 3, 3).
    ExtVec3Df a(1, 2, 3), b(3, 6, -1), c(-4, 1, 7);
    const ZOLT3D_II_Point p(&a, 0x11223344);
    // The enumerator and the bare number are both checked, so renumbering the enumeration fails
    // here even if the classes stay consistent with it.
    QCOMPARE(p.type, int(ZOLT3D_II_Element::Point));
    QCOMPARE(p.type, 1);
    QCOMPARE(p.vertexA, &a);
    QVERIFY(!p.vertexB && !p.vertexC && !p.owner);
    QCOMPARE(p.color, 0x11223344);
    QCOMPARE(p.shadedColor, 0x11223344);
    QCOMPARE(p.center, Vec3Df(1, 2, 3));

    const ZOLT3D_II_Line l(&a, &b, 7);
    QCOMPARE(l.type, 2);
    QCOMPARE(l.vertexA, &a);
    QCOMPARE(l.vertexB, &b);
    QVERIFY(!l.vertexC && !l.owner);
    QCOMPARE(l.center, Vec3Df(2, 4, 1));

    const ZOLT3D_II_Polygon poly(&a, &b, &c, 9);
    QCOMPARE(poly.type, 3);
    QCOMPARE(poly.vertexC, &c);
    QCOMPARE(poly.center, Vec3Df(0, 3, 3));
    QCOMPARE(poly.shadedColor, 9);

    const ZOLT3D_II_Text t(&b, "label", 5);
    QCOMPARE(t.type, 4);
    QCOMPARE(t.vertexA, &b);
    QVERIFY(!t.vertexB && !t.vertexC);
    QCOMPARE(t.center, Vec3Df(3, 6, -1));
    QCOMPARE(QString::fromStdString(t.text), QString("label"));
}

void TestElements::getText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("point") << 1 << "ZOLT3D_II_Point";
    QTest::newRow("line") << 2 << "ZOLT3D_II_Line";
    QTest::newRow("polygon") << 3 << "ZOLT3D_II_Polygon";
    // A text returns its own string where the other kinds return a fixed name, and the empty
    // string must come back empty rather than fall back to a name.
    QTest::newRow("text") << 4 << "x = 1.5e3";
    QTest::newRow("empty text") << 4 << "";
}

void TestElements::getText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    ExtVec3Df a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // Holding the element through the base class makes the getText call below go through virtual
    // dispatch, as it does for callers that hold mixed elements.
    std::unique_ptr<ZOLT3D_II_Element> e;
    switch (type) {
    case 1:
        e = std::make_unique<ZOLT3D_II_Point>(&a, 0);
        break;
    case 2:
        e = std::make_unique<ZOLT3D_II_Line>(&a, &b, 0);
        break;
    case 3:
        e = std::make_unique<ZOLT3D_II_Polygon>(&a, &b, &c, 0);
        break;
    default:
        e = std::make_unique<ZOLT3D_II_Text>(&a, text.toStdString(), 0);
    }
    QCOMPARE(QString::fromStdString(e->getText()), text);
}

void TestElements::baseElementDoesNothing()
{
    ZOLT3D_II_Element e;
    QCOMPARE(QString::fromStdString(e.getText()), QString("ZOLT3D_II_Element"));
    QCOMPARE(e.center, Vec3Df(0, 0, 0));
    QVERIFY(!e.owner && !e.vertexA);
    QVERIFY(e.isVisible(Vec3Df(1, 2, 3)));
    // Recognisable values are stored first so that a write by any of the three calls would show.
    // With the centre at the origin, a real depth computation from (100, 0, 0) would replace 3 by
    // 100.
    e.color = 0x123456;
    e.shadedColor = 42;
    e.depth = 3;
    e.shade(ZOLT3D_II_Light());
    e.computeDepth(Vec3Df(100, 0, 0));
    e.update();
    QCOMPARE(e.shadedColor, 42);
    QCOMPARE(e.depth, 3.0f);
}

void TestElements::lineCentreAndDepth()
{
    ExtVec3Df a(0, 0, 0), b(10, 0, 0);
    ZOLT3D_II_Line l(&a, &b, 0);
    QCOMPARE(l.center, Vec3Df(5, 0, 0));
    l.computeDepth(Vec3Df(5, 0, 10));
    // A plain == is used because QCOMPARE on floats accepts small differences. The distance here
    // is the root of 100 and must be exact.
    QVERIFY(l.depth == 10.0f);
}

void TestElements::updateFollowsMovedVertices()
{
    ExtVec3Df a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
    ZOLT3D_II_Point p(&a, 0);
    ZOLT3D_II_Line l(&a, &b, 0);
    ZOLT3D_II_Text t(&b, "t", 0);
    ZOLT3D_II_Polygon poly(&a, &b, &c, 0);
    // Elements keep pointers to their vertices but cache the centre and, for polygons, the normal.
    // Writing to a vertex therefore changes nothing in them until update is called.
    a.z = b.z = c.z = 6; // moved without the elements knowing
    QCOMPARE(p.center, Vec3Df(0, 0, 0));
    // The element type of the list is spelled out because the four addresses have different types
    // and could not be deduced as one.
    for (ZOLT3D_II_Element* e : std::initializer_list<ZOLT3D_II_Element*> { &p, &l, &t, &poly })
        e->update();
    QCOMPARE(p.center, Vec3Df(0, 0, 6));
    QCOMPARE(l.center, Vec3Df(5, 0, 6));
    QCOMPARE(t.center, Vec3Df(10, 0, 6));
    COMPARE_VEC(poly.center, Vec3Df(10.0f / 3, 10.0f / 3, 6), 1e-6);
    QCOMPARE(poly.normal, Vec3Df(0, 0, 1));
    // The depth is measured from the refreshed centre.
    p.computeDepth(Vec3Df(3, 4, 6));
    // From the new centre (0, 0, 6) the offset is (3, 4, 0), length 5. The stale centre (0, 0, 0)
    // would have given the root of 61, about 7.8.
    QCOMPARE(p.depth, 5.0f);
}

void TestElements::polygonNormalAndCentroid()
{
    UnitTriangle t;
    QCOMPARE(t.polygon.normal, Vec3Df(0, 0, 1));
    COMPARE_VEC(t.polygon.center, Vec3Df(1.0f / 3, 1.0f / 3, 0), 1e-6);
    // Reversed winding turns the normal round.
    ZOLT3D_II_Polygon reversed(&t.a, &t.c, &t.b, 0);
    // With the corners swapped, (0,1,0) x (1,-1,0) = (0, 0, -1). Corner order thus decides which
    // side of a polygon can be seen.
    QCOMPARE(reversed.normal, Vec3Df(0, 0, -1));
    // A scaled, slanted triangle still has a unit normal: (B-A) x (C-B) normalised.
    ExtVec3Df a(0, 0, 0), b(4, 0, 0), c(4, 0, 3);
    ZOLT3D_II_Polygon slanted(&a, &b, &c, 0);
    // Here (4,0,0) x (0,0,3) = (0, -12, 0), which is divided by its length 12.
    QCOMPARE(slanted.normal, Vec3Df(0, -1, 0));
}

void TestElements::polygonVisibility_data()
{
    QTest::addColumn<Vec3Df>("camera");
    QTest::addColumn<bool>("inFront");
    QTest::addColumn<bool>("visible");
    // A polygon shows when (centre - camera) . normal is positive, so the normal points away from
    // a viewer who sees it. For this camera the product is 10, for the next row -10.
    QTest::newRow("behind the normal") << Vec3Df(0, 0, -10) << true << true;
    QTest::newRow("in front of the normal") << Vec3Df(0, 0, 10) << true << false;
    // The camera lies in the triangle's plane, so the product is exactly 0. The comparison is
    // strict, and a polygon seen as a mere line is left out.
    QTest::newRow("edge-on") << Vec3Df(5, 5, 0) << true << false;
    QTest::newRow("vertices behind the eye") << Vec3Df(0, 0, -10) << false << false;
}

void TestElements::polygonVisibility()
{
    QFETCH(Vec3Df, camera);
    QFETCH(bool, inFront);
    QFETCH(bool, visible);
    UnitTriangle t;
    t.setInFront(inFront);
    QCOMPARE(t.polygon.isVisible(camera), visible);
}

void TestElements::degeneratePolygonIsNeverVisible()
{
    ExtVec3Df a(0, 0, 0), b(1, 1, 1), c(2, 2, 2);
    a.inFront = b.inFront = c.inFront = true;
    ZOLT3D_II_Polygon p(&a, &b, &c, baseColor);
    // The corners lie on one line, so the cross product is zero and normalising it divides 0 by 0.
    // Comparisons with the resulting NaN are false, which hides the polygon from both sides.
    QVERIFY(std::isnan(p.normal.x));
    QVERIFY(!p.isVisible(Vec3Df(0, 0, -10)));
    QVERIFY(!p.isVisible(Vec3Df(0, 0, 10)));
    // Its shading keeps the ambient share.
    ZOLT3D_II_Light light = lightWithReach(1000);
    p.shade(light);
    // Truncated shares of 0.3: 101 gives 30.3, 128 gives 38.4 and 33 gives 9.9, hence 30, 38 and
    // 9.
    QCOMPARE(hex(p.shadedColor), hex(rgb(30, 38, 9)));

    // One vertex inFront false hides a sound triangle too.
    UnitTriangle t;
    t.setInFront(true);
    t.b.inFront = false;
    QVERIFY(!t.polygon.isVisible(Vec3Df(0, 0, -10)));
}

void TestElements::pointsLinesTextsAreAlwaysVisible()
{
    ExtVec3Df a(0, 0, 0), b(1, 0, 0);
    const ZOLT3D_II_Point p(&a, 0);
    const ZOLT3D_II_Line l(&a, &b, 0);
    const ZOLT3D_II_Text t(&a, "x", 0);
    // This confirms the starting condition: the vertices are not marked as in front, and the three
    // kinds still report themselves visible. Hiding by side or by that flag applies to polygons.
    QVERIFY(!a.inFront);
    for (const ZOLT3D_II_Element* e : std::initializer_list<const ZOLT3D_II_Element*> { &p, &l, &t }) {
        QVERIFY(e->isVisible(Vec3Df(0, 0, 10)));
        QVERIFY(e->isVisible(Vec3Df(0, 0, -10)));
    }
}

void TestElements::distanceShading_data()
{
    QTest::addColumn<float>("distance"); // in units of the light's reach
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("expected");
    // Factor (1 - 0.3) * (R/d)^3; channels truncated; alpha always 0xFF.
    QTest::newRow("grey at reach: 0.7") << 1.0f << 0x00808080 << rgb(89, 89, 89);
    // 0.7 / 0.512 is about 1.37. A factor above 1 must not brighten the colour, since a channel
    // could then pass 255 and run into the next one.
    QTest::newRow("grey nearer: f > 1 keeps") << 0.8f << 0x00808080 << rgb(128, 128, 128);
    QTest::newRow("channels at reach") << 1.0f << baseColor << rgb(70, 89, 23);
    // The factor is 0.0875: 101 becomes 8.8, 128 becomes 11.2 and 33 becomes 2.9. Rounding instead
    // of truncating would give 9 and 3.
    QTest::newRow("twice as far: 0.7 / 8") << 2.0f << baseColor << rgb(8, 11, 2);
    QTest::newRow("at the light: keeps") << 0.0f << baseColor << rgb(101, 128, 33);
    QTest::newRow("alpha ignored") << 1.0f << int(0x7F808080) << rgb(89, 89, 89);
    QTest::newRow("opaque white near") << 0.5f << int(0xFFFFFFFF) << int(0xFFFFFFFF);
}

void TestElements::distanceShading()
{
    QFETCH(float, distance);
    QFETCH(int, color);
    QFETCH(int, expected);
    const float reach = 100;
    const ZOLT3D_II_Light light = lightWithReach(reach);
    ExtVec3Df v(distance * reach, 0, 0);
    ZOLT3D_II_Point p(&v, color);
    p.shade(light);
    QCOMPARE(hex(p.shadedColor), hex(expected));
    // Shading writes its result to shadedColor and leaves color alone. Otherwise an element would
    // grow darker with each frame.
    QCOMPARE(p.color, color);
}

void TestElements::distanceShadingAppliesToLinesAndTexts()
{
    const ZOLT3D_II_Light light = lightWithReach(100);
    ExtVec3Df a(0, 0, 50), b(0, 0, 150); // the line's centre lies at the reach
    ZOLT3D_II_Line l(&a, &b, 0x00808080);
    ZOLT3D_II_Text t(&b, "far", 0x00808080);
    l.shade(light);
    t.shade(light);
    QCOMPARE(hex(l.shadedColor), hex(rgb(89, 89, 89)));
    // 1.5 times the reach: 128 * 0.7 / 3.375 = 26.5
    QCOMPARE(hex(t.shadedColor), hex(rgb(26, 26, 26)));

    // A light at its own reference point has no strength: everything black.
    ZOLT3D_II_Light dead;
    // Distance zero gives strength zero, so the factor is 0 at any point away from the light.
    dead.setReferencePoint(dead.position);
    QCOMPARE(dead.intensity, 0.0f);
    l.shade(dead);
    QCOMPARE(hex(l.shadedColor), hex(rgb(0, 0, 0)));
    // Except right at it, where the factor is 0 / 0: the base colour is kept.
    ExtVec3Df atLight(dead.position);
    // Since 0 / 0 is NaN, the result depends on how the factor is tested: it has to take the
    // branch that leaves the colour as it is, not be multiplied into the channels.
    ZOLT3D_II_Point p(&atLight, 0x00808080);
    p.shade(dead);
    QCOMPARE(hex(p.shadedColor), hex(rgb(128, 128, 128)));
}

void TestElements::surfaceShading_data()
{
    QTest::addColumn<Vec3Df>("lightDirection"); // from the light toward the triangle
    QTest::addColumn<float>("distance"); // in units of the light's reach
    QTest::addColumn<int>("expected");
    // Brightness (0.3 + 0.7 (1 - angle / (pi/2))) * min(1, (R/d)^3), or 0.3 when facing away.
    QTest::newRow("straight on") << Vec3Df(0, 0, 1) << 0.5f << rgb(101, 128, 33);
    QTest::newRow("straight on, twice the reach") << Vec3Df(0, 0, 1) << 2.0f << rgb(12, 16, 4);
    // Sixty of ninety degrees leaves a third of the directed part: 0.3 + 0.7 / 3 = 0.533, so 101
    // becomes 53.9 and is cut to 53.
    QTest::newRow("sixty degrees") << Vec3Df(std::sqrt(3.0f) / 2, 0, 0.5f) << 0.5f << rgb(53, 68, 17);
    QTest::newRow("grazing") << Vec3Df(1, 0, 0) << 0.5f << rgb(30, 38, 9);
    QTest::newRow("facing away") << Vec3Df(0, 0, -1) << 0.5f << rgb(30, 38, 9);
    QTest::newRow("facing away, far: no attenuation") << Vec3Df(0, 0, -1) << 10.0f << rgb(30, 38, 9);
    // With the light at the centre there is no direction to measure an angle from, so the ambient
    // share alone remains.
    QTest::newRow("at the light: ambient") << Vec3Df(0, 0, 1) << 0.0f << rgb(30, 38, 9);
}

void TestElements::surfaceShading()
{
    QFETCH(Vec3Df, lightDirection);
    QFETCH(float, distance);
    QFETCH(int, expected);
    const float reach = 1000;
    UnitTriangle t;
    ZOLT3D_II_Light light;
    // The light is placed by stepping back from the centre. This relies on lightDirection having
    // unit length; otherwise the distance column would no longer be in units of the reach.
    light.setPosition(t.polygon.center - lightDirection * (distance * reach));
    light.setReferencePoint(light.position + Vec3Df(reach, 0, 0));
    t.polygon.shade(light);
    QCOMPARE(hex(t.polygon.shadedColor), hex(expected));
}

void TestElements::surfaceShadingFacingLightKeepsBaseColour()
{
    // Seen straight from a light that reaches it, every base colour comes out unchanged.
    UnitTriangle t;
    ZOLT3D_II_Light light;
    light.setPosition(t.polygon.center - Vec3Df(0, 0, 100));
    light.setReferencePoint(light.position + Vec3Df(0, 0, 500));
    // Red climbs, green falls and blue steps by 7, which shares no factor with 256, so each
    // channel takes all 256 values. A brightness even slightly below 1 would be truncated and turn
    // 255 into 254.
    for (int ch = 0; ch < 256; ++ch) {
        t.polygon.color = ch << 16 | (255 - ch) << 8 | (ch * 7) % 256;
        t.polygon.shade(light);
        QCOMPARE(hex(t.polygon.shadedColor), hex(int(0xFF000000u | unsigned(t.polygon.color))));
    }
}

void TestElements::lightDefaults()
{
    const ZOLT3D_II_Light light;
    QCOMPARE(light.position, Vec3Df(1000, 2000, 3000));
    QCOMPARE(light.referencePoint, Vec3Df(0, 0, 0));
    QVERIFY(light.ambient == 0.3f);
    // The squared distance to the origin is 1e6 + 4e6 + 9e6 = 14e6, and raising it to 1.5 gives
    // the cube of the distance.
    QVERIFY(testhelpers::fuzzyEqual(light.intensity, std::pow(14e6, 1.5), 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(light.intensity, 5.238e10, 1e-3));
    ZOLT3D_II_Light changed;
    changed.setAmbient(0.5f);
    QCOMPARE(changed.getAmbient(), 0.5f);
}

void TestElements::lightIntensity_data()
{
    QTest::addColumn<Vec3Df>("position");
    QTest::addColumn<Vec3Df>("reference");
    QTest::addColumn<double>("intensity");
    QTest::newRow("3-4-5") << Vec3Df(3, 0, 0) << Vec3Df(0, 0, 4) << 125.0;
    // The offset is 600 along each axis, so the distance is 600 times the root of 3.
    QTest::newRow("centre placement")
        << Vec3Df(10, 20, 30) << Vec3Df(610, 620, 630) << std::pow(600 * std::sqrt(3.0), 3);
    QTest::newRow("same point") << Vec3Df(5, 5, 5) << Vec3Df(5, 5, 5) << 0.0;
}

void TestElements::lightIntensity()
{
    QFETCH(Vec3Df, position);
    QFETCH(Vec3Df, reference);
    QFETCH(double, intensity);
    // Either setter keeps the intensity current, whichever comes last.
    ZOLT3D_II_Light a;
    a.setReferencePoint(reference);
    a.setPosition(position);
    ZOLT3D_II_Light b;
    b.setPosition(position);
    b.setReferencePoint(reference);
    QVERIFY2(testhelpers::fuzzyEqual(a.intensity, intensity, 1e-6), qPrintable(QString::number(a.intensity)));
    // The second light is compared with the first, which has just been checked against the table,
    // so both setter orders are covered. The accessor is read on one side and the field on the
    // other.
    QCOMPARE(b.getIntensity(), a.intensity);
    QCOMPARE(a.getPosition(), position);
    QCOMPARE(a.getReferencePoint(), reference);
}

// This defines a main without an application object, which is enough as nothing here needs an
// event loop. The moc file is included below because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QTEST_APPLESS_MAIN(TestElements)
#include "tst_elements.moc"
