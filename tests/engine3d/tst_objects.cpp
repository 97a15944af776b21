// Objects (ownership, moving, turning, colour) and the ready-made shapes of the factory.

#include "Engine3dTestUtil.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Line.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "engine3d/ZOLT3D_II_Point.h"
#include "engine3d/ZOLT3D_II_Polygon.h"
#include "engine3d/ZOLT3D_II_Text.h"

#include <QtTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using engine3dtest::isFinite;

namespace {

// Float equality down to the bit: the sign of zero and non-numbers included.
bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Compares x, y and z alone. An ExtVec3Df can be passed too, but its projected point and inFront
// flag then need checks of their own.
bool same(const Vec3Df& a, const Vec3Df& b)
{
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// Destruction log of the ownership test: positive ids for elements, negative for vertices.
std::vector<int> destructionLog;

// The log entry is written when the object is deleted through an ExtVec3Df pointer as well, since
// the base destructor is virtual.
class CountedVertex : public ExtVec3Df
{
public:
    CountedVertex(int id, float x)
        : ExtVec3Df(x, 0, 0)
        , id(id)
    { }
    ~CountedVertex() override { destructionLog.push_back(-id); }
    int id;
};

// Logs the positive id, so that one list shows how the deletion of elements and vertices
// interleaves.
class CountedPoint : public ZOLT3D_II_Point
{
public:
    CountedPoint(int id, ExtVec3Df* v)
        : ZOLT3D_II_Point(v, 0)
        , id(id)
    { }
    ~CountedPoint() override { destructionLog.push_back(id); }
    int id;
};

// Cuts a vertex down to its position, as a copy that later moves of the vertex do not touch.
Vec3Df pos(const ExtVec3Df* v)
{
    return Vec3Df(v->x, v->y, v->z);
}

// Takes a snapshot by value in list order, so a test can compare the object before and after a
// call, and check the order of the corners as well.
std::vector<Vec3Df> positions(ZOLT3D_II_Object* obj)
{
    std::vector<Vec3Df> out;
    for (const ExtVec3Df* v : obj->vertices)
        out.push_back(pos(v));
    return out;
}

// Every face's normal must point into the solid, toward the mean of its vertices.
bool normalsPointInward(ZOLT3D_II_Object* obj)
{
    // The mean of the corners lies inside a convex solid, which is what makes it a valid reference
    // point for the pyramid and the tetrahedron.
    Vec3Df mid;
    for (const ExtVec3Df* v : obj->vertices)
        mid = mid + pos(v);
    mid = mid / float(obj->vertices.size());
    for (ZOLT3D_II_Element* e : obj->elements) {
        auto* p = dynamic_cast<ZOLT3D_II_Polygon*>(e);
        // Written as !(... > 0) so that a dot product of 0 or a non-number also fails, as a
        // degenerate face would give. An element that is no polygon fails as well.
        if (!p || !((mid - p->center).dot(p->normal) > 0))
            return false;
    }
    return true;
}

} // namespace

// Most slots build an object through ZOLT3D_II_Creator, hold it in a unique_ptr because the caller
// owns it, and inspect its public lists directly. The expected vertex and element orders are part
// of what is tested: code that picks a corner or face by index depends on them.
class TestObjects : public QObject
{
    Q_OBJECT

private slots:
    void destructorDeletesEachOnceInReverseOrder();
    void listsAndUserData();
    void colour();
    void translateMovesAndResetsProjection();
    void rotatePyramidOntoXAxis_data();
    void rotatePyramidOntoXAxis();
    void rotateTurnsNormalsAndOrigin();
    void rotateWithoutAxisLeavesObjectAlone_data();
    void rotateWithoutAxisLeavesObjectAlone();
    void rotateWithTinyAxis();
    void point();
    void line();
    void text();
    void namedTick();
    void segmentedLineCounts_data();
    void segmentedLineCounts();
    void segmentedLineAxis();
    void segmentedLineDegenerate_data();
    void segmentedLineDegenerate();
    void pyramid();
    void tetrahedron();
    void tetrahedronPlacedAsIfTranslated_data();
    void tetrahedronPlacedAsIfTranslated();
    void gridSurface();
};

void TestObjects::destructorDeletesEachOnceInReverseOrder()
{
    // The log is shared at file level, so entries left from earlier deletions must go first.
    destructionLog.clear();
    auto* obj = new ZOLT3D_II_Object;
    for (int i = 1; i <= 3; ++i)
        obj->addVertex(new CountedVertex(i, float(i)));
    // Each point refers to a vertex already in the object, so vertices have to be added before the
    // elements that use them.
    for (int i = 1; i <= 3; ++i)
        obj->addElement(new CountedPoint(i, obj->vertices[std::size_t(i - 1)]));
    QVERIFY(destructionLog.empty());
    delete obj;
    // Elements go first, last added to first, and then the vertices in the same reversed order.
    // Deleting vertices last means no element is left pointing at a vertex that is gone.
    QCOMPARE(destructionLog, (std::vector<int> { 3, 2, 1, -3, -2, -1 }));
}

void TestObjects::listsAndUserData()
{
    ZOLT3D_II_Object obj;
    // Starts at -1 so that a 0 afterwards proves the call wrote the count.
    int count = -1;
    obj.getVertices(count);
    QCOMPARE(count, 0);
    obj.getElements(count);
    QCOMPARE(count, 0);
    QCOMPARE(obj.origin, Vec3Df(0, 0, 0));
    QVERIFY(!obj.getUserData());

    // Allocated with new because the object deletes its vertices and elements in its destructor;
    // stack objects must not be added.
    auto* a = new ExtVec3Df(1, 0, 0);
    auto* b = new ExtVec3Df(2, 0, 0);
    obj.addVertex(a);
    obj.addVertex(b);
    auto* line = new ZOLT3D_II_Line(a, b, 0);
    obj.addElement(line);
    QVERIFY(!line->owner); // adding does not claim the element
    ExtVec3Df** vs = obj.getVertices(count);
    QCOMPARE(count, 2);
    QCOMPARE(vs[0], a);
    QCOMPARE(vs[1], b);
    ZOLT3D_II_Element** es = obj.getElements(count);
    QCOMPARE(count, 1);
    QCOMPARE(es[0], line);

    // A local variable serves as user data: the object just keeps the pointer and must not delete
    // what it points to.
    int row = 17;
    QCOMPARE(obj.setUserData(&row), &obj);
    QCOMPARE(obj.getUserData(), static_cast<void*>(&row));
}

void TestObjects::colour()
{
    ZOLT3D_II_Object empty;
    QCOMPARE(empty.getColor(), 0);
    // With no elements there is no first one to read or write, so getColor falls back to 0 and
    // setColor has to cope with an empty list.
    empty.setColor(5); // nothing to colour

    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> point(creator.createPoint(Vec3Df(1, 2, 3), int(0xFF00FF00)));
    QCOMPARE(point->getColor(), int(0xFF00FF00));
    point->setColor(int(0xFFFFFFFF));
    QCOMPARE(point->getColor(), int(0xFFFFFFFF));
    // setColor changes color but not shadedColor, which still holds the value from creation.
    QCOMPARE(point->elements[0]->shadedColor, int(0xFF00FF00)); // until the next shading

    std::unique_ptr<ZOLT3D_II_Object> tetra(creator.createTetrahedron(10, 0x123456));
    // Four faces, so this shows that the colour reaches every element and not only the one
    // getColor reads.
    tetra->setColor(0x654321);
    for (ZOLT3D_II_Element* e : tetra->elements)
        QCOMPARE(e->color, 0x654321);
}

void TestObjects::translateMovesAndResetsProjection()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(
        creator.createSegmentedLine(Vec3Df(0, 0, 0), Vec3Df(10, 0, 0), 0.5f, 0));
    // Plants values that a projection could have left behind, to see them cleared.
    for (ExtVec3Df* v : obj->vertices) {
        v->projected = Simple2Df(3, 4);
        v->inFront = true;
    }
    const std::vector<Vec3Df> before = positions(obj.get());
    // Even a move by zero must clear the projection, so translate may not return early for it.
    QCOMPARE(obj->translate(0, 0, 0), obj.get());
    QCOMPARE(positions(obj.get()), before);
    for (ExtVec3Df* v : obj->vertices) {
        QCOMPARE(v->projected.x, 0.0f);
        QCOMPARE(v->projected.y, 0.0f);
        QVERIFY(!v->inFront);
    }

    // Moves add up: (1, -2, 3) and (1, 0, 0) make (2, -2, 3). Fraction 0.5 gave vertices at x = 0,
    // 5 and 10, so the last one lands on 12, and the second piece's centre moves from 7.5 to 9.5.
    obj->translate(1, -2, 3)->translate(1, 0, 0);
    QCOMPARE(obj->origin, Vec3Df(2, -2, 3));
    QCOMPARE(pos(obj->vertices[2]), Vec3Df(12, -2, 3));
    QCOMPARE(obj->elements[1]->center, Vec3Df(9.5f, -2, 3));

    std::unique_ptr<ZOLT3D_II_Object> tetra(creator.createTetrahedron(30, 0));
    // The normal is copied before the move: it is a direction, so translate must shift the centre
    // and leave the normal alone.
    const Vec3Df normal = static_cast<ZOLT3D_II_Polygon*>(tetra->elements[2])->normal;
    // The face joins (-15, 15, 15), (15, -15, 15) and (-15, -15, -15), whose mean is (-5, -5, 5).
    QCOMPARE(tetra->elements[2]->center, Vec3Df(-5, -5, 5));
    tetra->translate(100, 200, 300);
    QCOMPARE(static_cast<ZOLT3D_II_Polygon*>(tetra->elements[2])->normal, normal);
    QCOMPARE(tetra->elements[2]->center, Vec3Df(95, 195, 305));
}

void TestObjects::rotatePyramidOntoXAxis_data()
{
    QTest::addColumn<Vec3Df>("axis");
    QTest::newRow("unit axis") << Vec3Df(0, 0, -1);
    // Same direction, five times the length: the axis need not be of unit length, and its length
    // must not scale the object or change the angle.
    QTest::newRow("long axis") << Vec3Df(0, 0, -5);
}

void TestObjects::rotatePyramidOntoXAxis()
{
    QFETCH(Vec3Df, axis);
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> arrow(creator.createPyramid(80, 180, 0));
    arrow->translate(1100, 0, 0);
    // The pivot is relative to the object's origin, so (0, 0, 0) turns the arrow about (1100, 0,
    // 0). A quarter turn about -z takes +y to +x: the apex, 90 above the origin, ends at x = 1190,
    // and the middle of the base, 90 below, at 1010.
    QCOMPARE(arrow->rotate(Vec3Df(0, 0, 0), float(M_PI / 2), axis), arrow.get());
    COMPARE_VEC(pos(arrow->vertices[0]), Vec3Df(1190, 0, 0), 1e-5);
    Vec3Df base;
    for (std::size_t i = 1; i < 5; ++i)
        base = base + pos(arrow->vertices[i]);
    COMPARE_VEC(base / 4.0f, Vec3Df(1010, 0, 0), 1e-5);
    // The origin coincides with the pivot here and so stays put.
    QCOMPARE(arrow->origin, Vec3Df(1100, 0, 0));
    for (ExtVec3Df* v : arrow->vertices)
        QVERIFY(!v->inFront);
}

void TestObjects::rotateTurnsNormalsAndOrigin()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> arrow(creator.createPyramid(80, 180, 0));
    auto* base = static_cast<ZOLT3D_II_Polygon*>(arrow->elements[0]);
    QCOMPARE(base->normal, Vec3Df(0, 1, 0)); // the base's normal points up into the solid
    arrow->translate(0, 10, 0);
    // Pivot relative to the origin (0, 10, 0): the object turns about (0, 10, 100).
    arrow->rotate(Vec3Df(0, 0, 100), float(M_PI), Vec3Df(1, 0, 0));
    // The half turn about x maps y to 20 - y and z to 200 - z for points. The normal only changes
    // direction; applying the pivot to it would give a wrong vector.
    COMPARE_VEC(base->normal, Vec3Df(0, -1, 0), 1e-6);
    // With the pivot away from the origin, the origin itself moves, from (0, 10, 0) to (0, 10,
    // 200). Later relative pivots are measured from there.
    COMPARE_VEC(arrow->origin, Vec3Df(0, 10, 200), 1e-5);
    COMPARE_VEC(pos(arrow->vertices[0]), Vec3Df(0, -80, 200), 1e-5);
    // Elements[0] is one of the two triangles of the base, so its centre is off the middle: x and
    // z are both 40 / 3 before the turn.
    COMPARE_VEC(base->center, Vec3Df(40.0f / 3, 100, 200 - 40.0f / 3), 1e-5);
}

void TestObjects::rotateWithoutAxisLeavesObjectAlone_data()
{
    QTest::addColumn<Vec3Df>("axis");
    QTest::newRow("zero") << Vec3Df(0, 0, 0);
    QTest::newRow("not a number") << Vec3Df(NAN, 0, 1);
    // An infinite axis cannot be normalized either, since infinity divided by infinity is not a
    // number.
    QTest::newRow("infinite") << Vec3Df(INFINITY, 0, 0);
}

void TestObjects::rotateWithoutAxisLeavesObjectAlone()
{
    QFETCH(Vec3Df, axis);
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createTetrahedron(30, 0));
    obj->translate(5, 6, 7);
    const std::vector<Vec3Df> before = positions(obj.get());
    // Pivot and angle are both non-zero, so a turn that went ahead would show in the positions or
    // the origin.
    QCOMPARE(obj->rotate(Vec3Df(1, 1, 1), 1.0f, axis), obj.get());
    QCOMPARE(positions(obj.get()), before);
    QCOMPARE(obj->origin, Vec3Df(5, 6, 7));
    // A non-number in a normal would persist, because later turns compute the new normal from the
    // old one.
    for (ZOLT3D_II_Element* e : obj->elements)
        QVERIFY(isFinite(static_cast<ZOLT3D_II_Polygon*>(e)->normal));
}

void TestObjects::rotateWithTinyAxis()
{
    // Its squared length underflows, but the direction is plain.
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> a(creator.createPyramid(80, 180, 0));
    std::unique_ptr<ZOLT3D_II_Object> b(creator.createPyramid(80, 180, 0));
    // 1e-30 squared is 1e-60, far below the smallest float of about 1.4e-45, so a length taken
    // from float squares would be 0 and this axis would be mistaken for a missing one.
    a->rotate(Vec3Df(0, 0, 0), 0.7f, Vec3Df(0, 0, 1e-30f));
    b->rotate(Vec3Df(0, 0, 0), 0.7f, Vec3Df(0, 0, 1));
    QCOMPARE(positions(a.get()), positions(b.get()));
}

void TestObjects::point()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createPoint(Vec3Df(1, 2, 3), 77));
    QCOMPARE(obj->vertices.size(), std::size_t(1));
    QCOMPARE(obj->elements.size(), std::size_t(1));
    ZOLT3D_II_Element* e = obj->elements[0];
    QCOMPARE(e->type, int(ZOLT3D_II_Element::Point));
    QCOMPARE(e->vertexA, obj->vertices[0]);
    // createPoint sets the element's owner, while the line and text checked below have none. Code
    // that goes from an element to its object must allow for a null owner.
    QCOMPARE(e->owner, obj.get());
    QCOMPARE(e->color, 77);
    QCOMPARE(pos(obj->vertices[0]), Vec3Df(1, 2, 3));
    // The position is in the vertex alone; the origin starts at zero and changes when the object
    // is moved.
    QCOMPARE(obj->origin, Vec3Df(0, 0, 0));
    QVERIFY(!obj->getUserData());
}

void TestObjects::line()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createLine(Vec3Df(1, 2, 3), Vec3Df(-1, 0, 5), 3));
    QCOMPARE(positions(obj.get()), (std::vector<Vec3Df> { Vec3Df(1, 2, 3), Vec3Df(-1, 0, 5) }));
    QCOMPARE(obj->elements.size(), std::size_t(1));
    ZOLT3D_II_Element* e = obj->elements[0];
    QCOMPARE(e->type, int(ZOLT3D_II_Element::Line));
    QCOMPARE(e->vertexA, obj->vertices[0]);
    QCOMPARE(e->vertexB, obj->vertices[1]);
    QVERIFY(!e->owner);
    // The centre is the midpoint: (1 - 1) / 2, (2 + 0) / 2, (3 + 5) / 2.
    QCOMPARE(e->center, Vec3Df(0, 1, 4));
}

void TestObjects::text()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createText(Vec3Df(4, 5, 6), "250", 9));
    QCOMPARE(positions(obj.get()), std::vector<Vec3Df> { Vec3Df(4, 5, 6) });
    ZOLT3D_II_Element* e = obj->elements[0];
    QCOMPARE(e->type, int(ZOLT3D_II_Element::Text));
    QCOMPARE(QString::fromStdString(e->getText()), QString("250"));
    QCOMPARE(e->vertexA, obj->vertices[0]);
    QVERIFY(!e->owner);
}

// A tick mark and its name: one object, the name on the mark's first end, knowing its mark.
void TestObjects::namedTick()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(
        creator.createNamedTick(Vec3Df(4, 20, 0), Vec3Df(4, -20, 0), "setosa", 9));
    QCOMPARE(positions(obj.get()), (std::vector<Vec3Df> { Vec3Df(4, 20, 0), Vec3Df(4, -20, 0) }));
    // The mark comes first and the name second; the checks below pick them by that index.
    QCOMPARE(obj->elements.size(), std::size_t(2));
    const ZOLT3D_II_Element* mark = obj->elements[0];
    QCOMPARE(mark->type, int(ZOLT3D_II_Element::Line));
    QCOMPARE(mark->color, 9);
    const auto* name = static_cast<const ZOLT3D_II_Text*>(obj->elements[1]);
    QCOMPARE(name->type, int(ZOLT3D_II_Element::Text));
    QCOMPARE(QString::fromStdString(name->getText()), QString("setosa"));
    // The name shares the mark's first vertex instead of having its own, which is why there are
    // two vertices and not three.
    QCOMPARE(name->vertexA, obj->vertices[0]);
    QCOMPARE(name->namedMark, mark);
    // A text of its own names no mark.
    std::unique_ptr<ZOLT3D_II_Object> plain(creator.createText(Vec3Df(4, 5, 6), "250", 9));
    QVERIFY(!static_cast<const ZOLT3D_II_Text*>(plain->elements[0])->namedMark);
}

void TestObjects::segmentedLineCounts_data()
{
    QTest::addColumn<Vec3Df>("to");
    QTest::addColumn<float>("fraction");
    QTest::addColumn<int>("pieces");
    QTest::newRow("fifths") << Vec3Df(0, 2200, 0) << 0.2f << 5;
    // The piece count is 1 / fraction, rounded: 1 / 0.3 is 3.33 and gives 3, while 1 / 0.15 is
    // 6.67 and gives 7.
    QTest::newRow("0.3 rounds down") << Vec3Df(7, 0, 0) << 0.3f << 3;
    QTest::newRow("0.15 rounds up") << Vec3Df(0, 0, 1) << 0.15f << 7;
    QTest::newRow("whole") << Vec3Df(1, 1, 1) << 1.0f << 1;
    // In float, 1 / 0.4f comes out as exactly 2.5, and the tie goes to 3. Rounding ties to even
    // would give 2.
    QTest::newRow("half rounds away from zero") << Vec3Df(1, 0, 0) << 0.4f << 3;
    // 1 / 3 rounds to 0, so at least one piece has to be forced. The rows below need the same
    // floor, for an infinite and for a negative quotient.
    QTest::newRow("fraction above 2: one piece") << Vec3Df(1, 0, 0) << 3.0f << 1;
    QTest::newRow("fraction zero: one piece") << Vec3Df(1, 0, 0) << 0.0f << 1;
    QTest::newRow("negative fraction: one piece") << Vec3Df(1, 0, 0) << -0.2f << 1;
}

void TestObjects::segmentedLineCounts()
{
    QFETCH(Vec3Df, to);
    QFETCH(float, fraction);
    QFETCH(int, pieces);
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createSegmentedLine(Vec3Df(0, 0, 0), to, fraction, 4));
    QCOMPARE(int(obj->elements.size()), pieces);
    // Neighbouring pieces share a vertex, so there is one more vertex than pieces: piece i joins
    // vertices i and i + 1.
    QCOMPARE(int(obj->vertices.size()), pieces + 1);
    QCOMPARE(pos(obj->vertices.back()), to);
    for (int i = 0; i < pieces; ++i) {
        ZOLT3D_II_Element* e = obj->elements[std::size_t(i)];
        QCOMPARE(e->type, int(ZOLT3D_II_Element::Line));
        QCOMPARE(e->vertexA, obj->vertices[std::size_t(i)]);
        QCOMPARE(e->vertexB, obj->vertices[std::size_t(i) + 1]);
        QCOMPARE(e->color, 4);
        QVERIFY(!e->owner);
    }
}

void TestObjects::segmentedLineAxis()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(
        creator.createSegmentedLine(Vec3Df(0, -1100, 0), Vec3Df(0, 1100, 0), 0.2f, 0));
    // The step is 2200 / 5 = 440, which floats add without rounding.
    QCOMPARE(positions(obj.get()),
        (std::vector<Vec3Df> { Vec3Df(0, -1100, 0), Vec3Df(0, -660, 0), Vec3Df(0, -220, 0), Vec3Df(0, 220, 0),
            Vec3Df(0, 660, 0), Vec3Df(0, 1100, 0) }));

    // Intermediate points are running sums; the end point is exact however they round.
    std::unique_ptr<ZOLT3D_II_Object> odd(
        creator.createSegmentedLine(Vec3Df(0.1f, 0, 0), Vec3Df(1.7f, 0, 0), 1.0f / 7, 0));
    QCOMPARE(odd->vertices.size(), std::size_t(8));
    // Repeats the running sum in float, rounding at each addition. Computing from + i * step
    // instead could differ in the last bit, and the check is exact.
    float x = 0.1f;
    const float step = (1.7f - 0.1f) / 7.0f;
    for (std::size_t i = 0; i < 7; ++i, x += step)
        QVERIFY(odd->vertices[i]->x == x);
    // The eighth vertex is the given end point, not the sum after seven steps, so lines that
    // should meet there do.
    QVERIFY(odd->vertices[7]->x == 1.7f);
}

void TestObjects::segmentedLineDegenerate_data()
{
    QTest::addColumn<float>("fraction");
    QTest::addColumn<int>("pieces");
    // A fraction of 0.2 still gives five pieces, each of zero length, so the count may not depend
    // on dividing by the length.
    QTest::newRow("fifths") << 0.2f << 5;
    QTest::newRow("zero fraction") << 0.0f << 1;
}

void TestObjects::segmentedLineDegenerate()
{
    // From equal to to: 0 / 0 pieces by length; still at least one, and no non-numbers.
    QFETCH(float, fraction);
    QFETCH(int, pieces);
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(
        creator.createSegmentedLine(Vec3Df(3, 4, 5), Vec3Df(3, 4, 5), fraction, 0));
    QCOMPARE(int(obj->elements.size()), pieces);
    for (const Vec3Df& p : positions(obj.get()))
        QCOMPARE(p, Vec3Df(3, 4, 5));
    for (ZOLT3D_II_Element* e : obj->elements)
        QVERIFY(isFinite(e->center));
}

void TestObjects::pyramid()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createPyramid(80, 180, 0x0000FF));
    const std::vector<Vec3Df> corners { Vec3Df(0, 90, 0), Vec3Df(-40, -90, 40), Vec3Df(40, -90, 40),
        Vec3Df(40, -90, -40), Vec3Df(-40, -90, -40) };
    QCOMPARE(positions(obj.get()), corners);
    QCOMPARE(obj->elements.size(), std::size_t(6));
    ExtVec3Df* t = obj->vertices[0];
    // Slot 0 is a filler, so that b[1] to b[4] carry the same numbers as the vertices after the
    // apex.
    ExtVec3Df* b[5] = { nullptr, obj->vertices[1], obj->vertices[2], obj->vertices[3], obj->vertices[4] };
    // Two triangles for the base, then four sides. Each shared edge runs in opposite directions in
    // its two faces, as b1 to b2 in the first and b2 to b1 in the third, which keeps all normals
    // on the same side.
    const ExtVec3Df* faces[6][3] = { { b[1], b[2], b[3] }, { b[1], b[3], b[4] }, { t, b[2], b[1] },
        { t, b[3], b[2] }, { t, b[4], b[3] }, { t, b[1], b[4] } };
    for (std::size_t i = 0; i < 6; ++i) {
        ZOLT3D_II_Element* e = obj->elements[i];
        QCOMPARE(e->type, int(ZOLT3D_II_Element::Polygon));
        QCOMPARE(e->vertexA, faces[i][0]);
        QCOMPARE(e->vertexB, faces[i][1]);
        QCOMPARE(e->vertexC, faces[i][2]);
        QCOMPARE(e->color, 0x0000FF);
        QVERIFY(!e->owner);
    }
    QVERIFY(normalsPointInward(obj.get()));

    // inFront is false on a new vertex, and no projection runs in this test, so it is set by hand
    // before asking for visibility.
    for (ExtVec3Df* v : obj->vertices)
        v->inFront = true;
    const Vec3Df eye(0, 0, 1000);
    // As normals point into the solid, a face turned to the eye has a normal pointing away from
    // it.
    QVERIFY(obj->elements[2]->isVisible(eye)); // (T, B2, B1), the side facing +z
    QVERIFY(!obj->elements[4]->isVisible(eye)); // (T, B4, B3), the side facing -z
}

void TestObjects::tetrahedron()
{
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createTetrahedron(30, 0x00FF00));
    // Size 30 is the edge of a cube around the origin, with corners at 15 on each axis. The
    // tetrahedron takes four alternate corners, so its own edges measure 30 * sqrt(2), about 42.4.
    QCOMPARE(positions(obj.get()),
        (std::vector<Vec3Df> {
            Vec3Df(15, -15, 15), Vec3Df(-15, 15, 15), Vec3Df(15, 15, -15), Vec3Df(-15, -15, -15) }));
    ExtVec3Df** v = obj->vertices.data();
    // Each face leaves out one corner. The vertex order decides which way a normal points, so
    // swapping two entries would turn that face inside out.
    const ExtVec3Df* faces[4][3]
        = { { v[0], v[1], v[2] }, { v[2], v[1], v[3] }, { v[1], v[0], v[3] }, { v[0], v[2], v[3] } };
    QCOMPARE(obj->elements.size(), std::size_t(4));
    for (std::size_t i = 0; i < 4; ++i) {
        ZOLT3D_II_Element* e = obj->elements[i];
        QCOMPARE(e->type, int(ZOLT3D_II_Element::Polygon));
        QCOMPARE(e->vertexA, faces[i][0]);
        QCOMPARE(e->vertexB, faces[i][1]);
        QCOMPARE(e->vertexC, faces[i][2]);
        QCOMPARE(e->owner, obj.get());
        QCOMPARE(e->color, 0x00FF00);
    }
    QVERIFY(normalsPointInward(obj.get()));
}

void TestObjects::gridSurface()
{
    // A 3 x 2 grid, x fastest: z = 0 for the first row, 10 for the second.
    const float xs[] = { 0, 1, 2, 0, 1, 2 };
    const float ys[] = { 5, 6, 7, 8, 9, 10 };
    // The call below passes no row length, so it has to come from the data: here z changes, and x
    // starts over, after 3 points.
    const float zs[] = { 0, 0, 0, 10, 10, 10 };
    const int colors[] = { 1, 2, 3, 4, 5, 6 };
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> obj(creator.createGridSurface(xs, ys, zs, colors, 6));
    // Vertices with i outer, j inner.
    QCOMPARE(positions(obj.get()),
        (std::vector<Vec3Df> { Vec3Df(0, 5, 0), Vec3Df(0, 8, 10), Vec3Df(1, 6, 0), Vec3Df(1, 9, 10),
            Vec3Df(2, 7, 0), Vec3Df(2, 10, 10) }));
    // Two cells of two triangles. Point (i, j) is read at index i + 3 * j and stored as vertex 2 *
    // i + j, so P(2, 1) is v[5].
    QCOMPARE(obj->elements.size(), std::size_t(4));
    ExtVec3Df** v = obj->vertices.data();
    // Cell (1, 0): (P(1,0), P(2,0), P(1,1)) and (P(2,1), P(1,1), P(2,0)), colour of point (1, 0).
    QCOMPARE(obj->elements[2]->vertexA, v[2]);
    QCOMPARE(obj->elements[2]->vertexB, v[4]);
    QCOMPARE(obj->elements[2]->vertexC, v[3]);
    QCOMPARE(obj->elements[3]->vertexA, v[5]);
    QCOMPARE(obj->elements[3]->vertexB, v[3]);
    QCOMPARE(obj->elements[3]->vertexC, v[4]);
    QCOMPARE(obj->elements[0]->color, 1);
    QCOMPARE(obj->elements[3]->color, 2);

    // With a count of 0 the null arrays must not be read, not even to find the row length.
    std::unique_ptr<ZOLT3D_II_Object> empty(creator.createGridSurface(nullptr, nullptr, nullptr, nullptr, 0));
    QVERIFY(empty->vertices.empty() && empty->elements.empty());
    // A count that is no multiple of the row length drops the incomplete row.
    std::unique_ptr<ZOLT3D_II_Object> ragged(creator.createGridSurface(xs, ys, zs, colors, 5));
    // Five points hold one full row of 3. The other 2 are dropped, and a single row has no cells,
    // hence no faces.
    QCOMPARE(ragged->vertices.size(), std::size_t(3));
    QVERIFY(ragged->elements.empty());
}

void TestObjects::tetrahedronPlacedAsIfTranslated_data()
{
    QTest::addColumn<float>("size");
    QTest::addColumn<Vec3Df>("offset");
    QTest::newRow("typical") << 37.3f << Vec3Df(123.456f, -987.654f, 0.1f);
    QTest::newRow("rounding offsets") << 59.99f << Vec3Df(1e-3f, 3.3333333f, -777.77f);
    // All four corners coincide, so the faces have no area and no proper normal; the bitwise
    // comparison still applies to whatever values result.
    QTest::newRow("size 0, degenerate faces") << 0.0f << Vec3Df(5, 6, 7);
    // 0 + -0.0 is +0, so moving an object leaves +0 in its origin, whereas storing the offset
    // directly would leave -0.
    QTest::newRow("negative zero offsets") << 30.0f << Vec3Df(-0.0f, -0.0f, -0.0f);
    // Three corners near 3e38 sum to 9e38, above the float maximum of about 3.4e38. A centre
    // averaged from the placed corners would be infinite, while one computed around zero and then
    // shifted stays finite.
    QTest::newRow("large") << 60.0f << Vec3Df(1e30f, -1e30f, 3e38f);
}

// The one-step tetrahedron of the scene builder must be indistinguishable from the two-step
// one: every corner, every face's centre, normal and colour, the origin, to the last bit.
void TestObjects::tetrahedronPlacedAsIfTranslated()
{
    QFETCH(float, size);
    QFETCH(Vec3Df, offset);
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> moved(creator.createTetrahedron(size, int(0xFF336699u)));
    moved->translate(offset.x, offset.y, offset.z);
    std::unique_ptr<ZOLT3D_II_Object> placed(creator.createTetrahedron(size, int(0xFF336699u), offset));

    QVERIFY(same(placed->origin, moved->origin));
    QCOMPARE(placed->vertices.size(), moved->vertices.size());
    for (std::size_t i = 0; i < moved->vertices.size(); ++i) {
        const ExtVec3Df& a = *placed->vertices[i];
        const ExtVec3Df& b = *moved->vertices[i];
        QVERIFY2(same(a, b), qPrintable(QString::number(i)));
        QVERIFY(same(a.projected.x, b.projected.x) && same(a.projected.y, b.projected.y));
        QCOMPARE(a.inFront, b.inFront);
    }
    QCOMPARE(placed->elements.size(), moved->elements.size());
    for (std::size_t i = 0; i < moved->elements.size(); ++i) {
        auto* a = static_cast<ZOLT3D_II_Polygon*>(placed->elements[i]);
        auto* b = static_cast<ZOLT3D_II_Polygon*>(moved->elements[i]);
        QCOMPARE(a->type, b->type);
        QCOMPARE(a->color, b->color);
        // The owner is the one field that must differ: each face refers to its own object.
        QCOMPARE(a->owner, placed.get());
        QVERIFY2(same(a->center, b->center), qPrintable(QString::number(i)));
        QVERIFY2(same(a->normal, b->normal), qPrintable(QString::number(i)));
        // Faces join the same corners in the same order.
        for (std::size_t k = 0; k < 4; ++k) {
            // The two objects have separate vertices, so their pointers cannot be compared
            // directly. Instead, whether a face corner is vertex k must have the same answer in
            // both objects, for each k.
            QCOMPARE(a->vertexA == placed->vertices[k], b->vertexA == moved->vertices[k]);
            QCOMPARE(a->vertexB == placed->vertices[k], b->vertexB == moved->vertices[k]);
            QCOMPARE(a->vertexC == placed->vertices[k], b->vertexC == moved->vertices[k]);
        }
    }
}

QTEST_APPLESS_MAIN(TestObjects)
#include "tst_objects.moc"
