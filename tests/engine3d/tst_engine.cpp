// The render engine: projection, selection of visible elements, output capacity and the depth
// sort.

#include "Engine3dTestUtil.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "engine3d/ZOLT3D_II_Polygon.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

// A memberwise copy would leave two engines owning the same camera, so copying is ruled out at
// compile time.
static_assert(!std::is_copy_constructible_v<ZOLT3D_II_Engine> && !std::is_copy_assignable_v<ZOLT3D_II_Engine>,
    "the engine owns its camera");

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// The plot's start view: eye at (4000, 3500, 5000) looking at the origin, zoom 2000.
void usePlotCamera(ZOLT3D_II_Engine& engine)
{
    // The eye is about 7297 units from the origin, so at zoom 2000 one unit there covers roughly
    // 0.27 units on the screen.
    engine.getViewer()->setPosition(Vec3Df(4000, 3500, 5000));
    engine.getViewer()->setZoom(2000);
}

// Owns the objects of a test scene.
struct Scene
{
    // The two vectors run in step: this one frees the objects, while list holds the same pointers
    // as the plain array that calculate expects.
    std::vector<std::unique_ptr<ZOLT3D_II_Object>> owned;
    std::vector<ZOLT3D_II_Object*> list;

    // Takes ownership of obj, so the caller must not delete it. The returned pointer stays valid
    // as long as the Scene does. Fetch list.data() after the last add, because growing the vector
    // may move the array.
    ZOLT3D_II_Object* add(ZOLT3D_II_Object* obj)
    {
        owned.emplace_back(obj);
        list.push_back(obj);
        return obj;
    }
    int count() const { return int(list.size()); }
};

// Elements whose depths are set by hand, for the sort.
std::vector<std::unique_ptr<ZOLT3D_II_Element>> elementsWithDepths(const QList<float>& depths)
{
    // Plain base elements suffice because their computeDepth does nothing, so the assigned depth
    // stays. The result must outlive the raw pointers that the tests take from it.
    std::vector<std::unique_ptr<ZOLT3D_II_Element>> out;
    for (float d : depths) {
        out.push_back(std::make_unique<ZOLT3D_II_Element>());
        out.back()->depth = d;
    }
    return out;
}

// True when a is to be painted no later than b: farther first, non-numbers before everything.
bool notAfter(float a, float b)
{
    // Equal depths count as in order, so neighbours may be checked with this. For example, (9, 5),
    // (5, 5) and (NaN, 9) pass, while (5, 9) and (9, NaN) fail.
    if (std::isnan(a))
        return true;
    return !std::isnan(b) && a >= b;
}

} // namespace

// The tests follow one frame: calculate projects the vertices of all objects, then collects the
// visible elements with their depth and shading up to a given capacity, and sortByDepth puts the
// collected pointers in painting order. Each test makes its own engine, so camera and light start
// from their defaults.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void ownsCameraAndLight();
    void projection_data();
    void projection();
    void behindTheEye();
    void inThePlaneOfTheEye();
    void selectsFrontFacesWithDepthAndShade();
    void tetrahedronShowsOneToThreeFaces();
    void capacityIsNeverExceeded_data();
    void capacityIsNeverExceeded();
    void emptyAndNullObjects();
    void sortByDepth_data();
    void sortByDepth();
    void compareDepth_data();
    void compareDepth();
    void sortLargeWithNonNumbers();
    void repeatedFrameGivesSameList();
};

void TestEngine::ownsCameraAndLight()
{
    ZOLT3D_II_Engine engine;
    QVERIFY(engine.getViewer());
    // The accessors must hand out the engine's own camera and light, not copies, since callers
    // adjust the view through them.
    QCOMPARE(engine.getViewer(), engine.viewer);
    QCOMPARE(engine.getLight(), &engine.light);
    QCOMPARE(engine.getViewer()->getPosition(), Vec3Df(200, 300, 400));
    QCOMPARE(engine.getViewer()->getZoom(), 1000.0f);
    QCOMPARE(engine.getLight()->position, Vec3Df(1000, 2000, 3000));
}

void TestEngine::projection_data()
{
    QTest::addColumn<Vec3Df>("world");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::newRow("origin") << Vec3Df(0, 0, 0) << 0.0f << 0.0f;
    // The point lies 780.9 to the right, 299.6 down and 6749 ahead of the eye. The factor 2000 /
    // 6749 = 0.2963 turns that into 231.4 and -88.8. Results are relative to the centre of the
    // view, with y pointing up.
    QTest::newRow("x axis: right and down") << Vec3Df(1000, 0, 0) << 231.4f << -88.8f;
    QTest::newRow("y axis: straight up") << Vec3Df(0, 1000, 0) << 0.0f << 257.4f;
    QTest::newRow("z axis: left and down") << Vec3Df(0, 0, 1000) << -189.0f << -113.3f;
}

void TestEngine::projection()
{
    QFETCH(Vec3Df, world);
    QFETCH(float, x);
    QFETCH(float, y);
    ZOLT3D_II_Engine engine;
    usePlotCamera(engine);
    ZOLT3D_II_Creator creator;
    Scene scene;
    ZOLT3D_II_Object* obj = scene.add(creator.createPoint(world, 0));
    ZOLT3D_II_Element* drawn[4];
    // Starting from -1 shows that calculate sets the count itself and does not add to what the
    // caller passed in.
    int drawnCount = -1;
    engine.calculate(scene.list.data(), scene.count(), drawn, drawnCount, 4);
    QCOMPARE(drawnCount, 1);
    const ExtVec3Df* v = obj->vertices[0];
    QVERIFY(v->inFront);
    // The table is rounded to one decimal, so the comparison allows 0.1.
    QVERIFY2(std::fabs(v->projected.x - x) < 0.1f && std::fabs(v->projected.y - y) < 0.1f,
        qPrintable(QString("(%1, %2)").arg(v->projected.x).arg(v->projected.y)));
}

void TestEngine::behindTheEye()
{
    ZOLT3D_II_Engine engine;
    usePlotCamera(engine);
    const ZOLT3D_II_Viewer& cam = *engine.getViewer();
    // 1000 behind the eye and 100 to the right: factor 2000 / -1000 mirrors it to the left.
    const Vec3Df behind = cam.getPosition() - cam.getForward() * 1000.0f + cam.getRight() * 100.0f;
    ZOLT3D_II_Creator creator;
    Scene scene;
    ZOLT3D_II_Object* point = scene.add(creator.createPoint(behind, 0));
    // A triangle around the origin that faces the eye, with its first corner moved behind it.
    ZOLT3D_II_Object* tri = scene.add(new ZOLT3D_II_Object);
    auto* a = new ExtVec3Df(behind);
    auto* b = new ExtVec3Df(cam.getRight() * 100.0f);
    auto* c = new ExtVec3Df(cam.getUp() * 100.0f);
    tri->addVertex(a);
    tri->addVertex(b);
    tri->addVertex(c);
    // This order makes the normal point along the viewing direction, away from the eye, which is
    // what isVisible asks for. With a, b, c the triangle would stay hidden even once all its
    // corners are in front.
    tri->addElement(new ZOLT3D_II_Polygon(a, c, b, 0)); // clockwise as seen
    ZOLT3D_II_Element* drawn[4];
    int drawnCount = 0;
    engine.calculate(scene.list.data(), scene.count(), drawn, drawnCount, 4);

    const ExtVec3Df* v = point->vertices[0];
    QVERIFY(!v->inFront);
    // The expected x is 100 * 2000 / -1000 = -200. The vertex still gets projected coordinates;
    // inFront is what tells that they are mirrored.
    QVERIFY(std::fabs(v->projected.x + 200.0f) < 1e-2f);
    QVERIFY(std::fabs(v->projected.y) < 1e-2f);
    // The point is drawn although its vertex lies behind the eye, as points ignore inFront. The
    // triangle drops out because one of its corners is behind.
    QCOMPARE(drawnCount, 1);
    QCOMPARE(drawn[0], point->elements[0]);

    // Brought in front of the eye, the same triangle is drawn: the winding was right.
    a->x = -b->x;
    a->y = -b->y;
    a->z = -b->z;
    // The corner was written directly, so the triangle's cached centre and normal are out of date.
    // A translation by zero moves nothing and serves to refresh them.
    tri->translate(0, 0, 0);
    engine.calculate(scene.list.data(), scene.count(), drawn, drawnCount, 4);
    QCOMPARE(drawnCount, 2);
    // The triangle comes second because calculate keeps the order of the object list; sorting is a
    // separate step.
    QCOMPARE(drawn[1], tri->elements[0]);
}

void TestEngine::inThePlaneOfTheEye()
{
    // Looking down -z from z = 3000, so that d . forward is exactly zero beside the eye and the
    // projection factor is infinite.
    ZOLT3D_II_Engine engine;
    engine.getViewer()->setPosition(Vec3Df(0, 0, 3000));
    engine.getViewer()->setZoom(2000);
    ZOLT3D_II_Creator creator;
    Scene scene;
    ZOLT3D_II_Object* obj = scene.add(creator.createTetrahedron(2000, 0));
    // The corner is put 500 beside the eye at the same height. Its offset (500, 0, 0) is at right
    // angles to the viewing direction (0, 0, -1).
    obj->vertices[0]->x = 500;
    obj->vertices[0]->y = 0;
    obj->vertices[0]->z = 3000;
    obj->translate(0, 0, 0);
    ZOLT3D_II_Object* point = scene.add(creator.createPoint(Vec3Df(0, 0, 3000), 0)); // the eye itself
    ZOLT3D_II_Element* drawn[8];
    int drawnCount = 0;
    engine.calculate(scene.list.data(), scene.count(), drawn, drawnCount, 8);
    // Unguarded, the corner would project to 500 times infinity and the point at the eye to 0
    // times infinity, which is NaN. Both must come out finite and count as not in front.
    for (const ExtVec3Df* v : { obj->vertices[0], point->vertices[0] }) {
        QVERIFY(!v->inFront);
        QVERIFY(std::isfinite(v->projected.x) && std::isfinite(v->projected.y));
    }
    // The faces on that corner are hidden; the point is drawn like any other.
    for (std::size_t i : { 0, 2, 3 })
        QVERIFY(std::find(drawn, drawn + drawnCount, obj->elements[i]) == drawn + drawnCount);
    // The point's object was added last, so its element ends the list however many faces of the
    // tetrahedron were selected before it.
    QCOMPARE(drawn[drawnCount - 1], point->elements[0]);
}

void TestEngine::selectsFrontFacesWithDepthAndShade()
{
    ZOLT3D_II_Engine engine;
    engine.getViewer()->setPosition(Vec3Df(0, 0, 1000));
    // Placing the light at the eye means that a face turned toward the viewer is also turned
    // toward the light.
    engine.getLight()->setPosition(Vec3Df(0, 0, 1000));
    ZOLT3D_II_Creator creator;
    Scene scene;
    ZOLT3D_II_Object* pyramid = scene.add(creator.createPyramid(80, 180, 0x00406080));
    ZOLT3D_II_Element* drawn[8];
    int drawnCount = 0;
    engine.calculate(scene.list.data(), scene.count(), drawn, drawnCount, 8);
    // From +z only the side (T, B2, B1) faces the eye.
    QCOMPARE(drawnCount, 1);
    ZOLT3D_II_Element* side = pyramid->elements[2];
    QCOMPARE(drawn[0], side);
    // Depth is the straight distance from the eye to the element's centre, not the distance along
    // the viewing direction.
    QCOMPARE(side->depth, (side->center - Vec3Df(0, 0, 1000)).length());
    // The shift is done in unsigned, since shifting a negative int would drag the sign along and
    // give -1 instead of 0xFF.
    QCOMPARE(int(unsigned(side->shadedColor) >> 24), 0xFF);
    QVERIFY(side->shadedColor != side->color);
    // The hidden faces were neither shaded nor given a depth.
    for (std::size_t i : { 0, 1, 3, 4, 5 }) {
        QCOMPARE(pyramid->elements[i]->shadedColor, 0x00406080);
        QCOMPARE(pyramid->elements[i]->depth, 0.0f);
    }
}

void TestEngine::tetrahedronShowsOneToThreeFaces()
{
    ZOLT3D_II_Engine engine;
    ZOLT3D_II_Creator creator;
    Scene scene;
    ZOLT3D_II_Object* tetra = scene.add(creator.createTetrahedron(30, 0));
    // A fixed seed makes the generator yield the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
    // Four slots hold all the faces of the solid, so the capacity cannot cut the count short and
    // mask a wrong selection.
    ZOLT3D_II_Element* drawn[4];
    for (int i = 0; i < 200; ++i) {
        Vec3Df eye(coordinate(random), coordinate(random), coordinate(random));
        if (eye.length() < 60)
            continue; // inside or touching it
        engine.getViewer()->setPosition(eye);
        int drawnCount = 0;
        engine.calculate(scene.list.data(), scene.count(), drawn, drawnCount, 4);
        // From outside, a convex solid with four faces shows at least one and at most three of
        // them.
        QVERIFY2(drawnCount >= 1 && drawnCount <= 3, qPrintable(QString::fromStdString(eye.toString())));
        // A face is drawn exactly when the eye is on its outer side.
        int outer = 0;
        for (ZOLT3D_II_Element* e : tetra->elements)
            outer += (e->center - eye).dot(static_cast<ZOLT3D_II_Polygon*>(e)->normal) > 0 ? 1 : 0;
        // The loop above recounts the faces from their centres and normals without calling
        // isVisible, so this does not merely compare the engine with itself.
        QCOMPARE(drawnCount, outer);
    }
}

void TestEngine::capacityIsNeverExceeded_data()
{
    QTest::addColumn<int>("capacity");
    QTest::newRow("room for all") << 12;
    // The scene holds ten points, so the rows cover spare room, an exact fit, a cut and no room at
    // all.
    QTest::newRow("exactly full") << 10;
    QTest::newRow("four") << 4;
    QTest::newRow("none") << 0;
}

void TestEngine::capacityIsNeverExceeded()
{
    QFETCH(int, capacity);
    ZOLT3D_II_Engine engine;
    ZOLT3D_II_Creator creator;
    Scene scene;
    for (int i = 0; i < 10; ++i)
        scene.add(creator.createPoint(Vec3Df(float(i), 0, 0), 0));
    ZOLT3D_II_Element untouched;
    ZOLT3D_II_Element* sentinel = &untouched;
    // The array has 16 slots, more than the largest capacity of 12. A write past the capacity thus
    // replaces a sentinel, where it can be noticed, instead of landing outside the array.
    std::vector<ZOLT3D_II_Element*> drawn(16, sentinel);
    int drawnCount = -1;
    engine.calculate(scene.list.data(), scene.count(), drawn.data(), drawnCount, capacity);
    const int expected = std::min(capacity, 10);
    QCOMPARE(drawnCount, expected);
    for (int i = 0; i < expected; ++i)
        QCOMPARE(drawn[std::size_t(i)], scene.list[std::size_t(i)]->elements[0]);
    // Slots past the count must be left as they were, including those within the capacity: with
    // capacity 12, slots 10 and 11 still hold the sentinel.
    for (std::size_t i = std::size_t(expected); i < drawn.size(); ++i)
        QCOMPARE(drawn[i], sentinel);
    // Vertices beyond the capacity are projected all the same.
    for (ZOLT3D_II_Object* obj : scene.list)
        QVERIFY(obj->vertices[0]->inFront);
}

void TestEngine::emptyAndNullObjects()
{
    ZOLT3D_II_Engine engine;
    ZOLT3D_II_Element* drawn[2] = { nullptr, nullptr };
    // The leftover 5 must become 0. With a count of zero the null list must not be read.
    int drawnCount = 5;
    engine.calculate(nullptr, 0, drawn, drawnCount, 2);
    QCOMPARE(drawnCount, 0);

    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> point(creator.createPoint(Vec3Df(0, 0, 0), 0));
    // The count passed with the list includes the null entries. They are skipped and take up no
    // place in the output.
    ZOLT3D_II_Object* list[3] = { nullptr, point.get(), nullptr };
    engine.calculate(list, 3, drawn, drawnCount, 2);
    QCOMPARE(drawnCount, 1);
    QCOMPARE(drawn[0], point->elements[0]);
    engine.sortByDepth(drawn, 0);
    engine.sortByDepth(drawn, 1);
    QCOMPARE(drawn[0], point->elements[0]);
}

void TestEngine::sortByDepth_data()
{
    QTest::addColumn<QList<float>>("depths");
    QTest::newRow("mixed") << QList<float> { 5, 9, 7 };
    QTest::newRow("already sorted") << QList<float> { 9, 7, 5 };
    QTest::newRow("ascending") << QList<float> { 1, 2, 3, 4, 5, 6 };
    QTest::newRow("ties") << QList<float> { 3, 1, 3, 2, 1, 3 };
    QTest::newRow("zero and infinity")
        << QList<float> { 0, std::numeric_limits<float>::infinity(), -0.0f, 4 };
    // NaN compares false with everything, so a sort on plain > would have no consistent order. The
    // rule is that they lead: NaN, NaN, 8, 5, 2.
    QTest::newRow("non-numbers first") << QList<float> { 2, notANumber, 8, notANumber, 5 };
}

void TestEngine::sortByDepth()
{
    QFETCH(QList<float>, depths);
    auto elements = elementsWithDepths(depths);
    std::vector<ZOLT3D_II_Element*> drawn;
    for (auto& e : elements)
        drawn.push_back(e.get());
    ZOLT3D_II_Engine engine;
    const int count = int(drawn.size());
    engine.sortByDepth(drawn.data(), count);
    // A permutation, farthest first.
    std::vector<ZOLT3D_II_Element*> sortedPointers = drawn;
    std::sort(sortedPointers.begin(), sortedPointers.end());
    std::vector<ZOLT3D_II_Element*> original;
    for (auto& e : elements)
        original.push_back(e.get());
    std::sort(original.begin(), original.end());
    QCOMPARE(sortedPointers, original);
    for (int i = 0; i + 1 < count; ++i)
        QVERIFY2(notAfter(drawn[std::size_t(i)]->depth, drawn[std::size_t(i) + 1]->depth),
            qPrintable(QString::number(i)));
    // One row is also checked against literal depths, so a mistake shared by notAfter and the
    // engine cannot go unnoticed.
    if (depths == QList<float>({ 5, 9, 7 })) {
        QCOMPARE(drawn[0]->depth, 9.0f);
        QCOMPARE(drawn[1]->depth, 7.0f);
        QCOMPARE(drawn[2]->depth, 5.0f);
    }
}

void TestEngine::compareDepth_data()
{
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("second");
    QTest::addColumn<int>("sign");
    // A negative result means the first element is painted earlier, so the greater depth yields
    // -1.
    QTest::newRow("farther first") << 9.0f << 5.0f << -1;
    QTest::newRow("nearer later") << 5.0f << 9.0f << 1;
    QTest::newRow("equal") << 7.0f << 7.0f << 0;
    QTest::newRow("signed zeros") << 0.0f << -0.0f << 0;
    QTest::newRow("non-number before number") << notANumber << 1e30f << -1;
    QTest::newRow("number after non-number") << 0.0f << notANumber << 1;
    // Two NaNs must tie. If each claimed to come before the other, the comparison would contradict
    // itself and a sort built on it could not be relied on.
    QTest::newRow("two non-numbers") << notANumber << notANumber << 0;
}

void TestEngine::compareDepth()
{
    QFETCH(float, first);
    QFETCH(float, second);
    QFETCH(int, sign);
    auto elements = elementsWithDepths({ first, second });
    ZOLT3D_II_Element* a = elements[0].get();
    ZOLT3D_II_Element* b = elements[1].get();
    // The arguments are addresses of array slots holding element pointers, as a qsort callback
    // over such an array receives them, hence &a and not a.
    const int ab = ZOLT3D_II_Engine::compareDepth(&a, &b);
    const int ba = ZOLT3D_II_Engine::compareDepth(&b, &a);
    // Reducing the result to -1, 0 or 1 leaves the comparison free to return any magnitude.
    QCOMPARE((ab > 0) - (ab < 0), sign);
    QCOMPARE((ba > 0) - (ba < 0), -sign);
    // A tie gives false both ways round. std::sort requires this of its predicate, and a later
    // test passes paintedBefore to it.
    QCOMPARE(ZOLT3D_II_Engine::paintedBefore(a, b), sign < 0);
    QCOMPARE(ZOLT3D_II_Engine::paintedBefore(b, a), sign > 0);
}

void TestEngine::sortLargeWithNonNumbers()
{
    // Long lists take another road than short ones; both must give the order of compareDepth,
    // also for the values that a careless key would misplace.
    const float inf = std::numeric_limits<float>::infinity();
    // The list mixes both zeros, both infinities, NaNs of either sign, a denormal, a negative
    // number, two neighbouring floats (above 2^24 the spacing is 2) and a plain tie.
    const float awkward[] = { 0.0f, -0.0f, inf, -inf, notANumber, -notANumber, 1e-45f, -3.5f, 16777216.0f,
        16777218.0f, 7.0f, 7.0f };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int n : { 300, 5000, 70000 }) {
        QList<float> depths;
        for (int i = 0; i < n; ++i) {
            // Values of r from 0 to 11 index the twelve awkward entries, about one draw in eight.
            // The rest are multiples of 97.25 with just 100 distinct values, so long lists are
            // full of ties.
            const int r = pick(random);
            depths.append(r < 12 ? awkward[r] : float(pick(random)) * 97.25f);
        }
        auto elements = elementsWithDepths(depths);
        std::vector<ZOLT3D_II_Element*> drawn;
        for (auto& e : elements)
            drawn.push_back(e.get());
        std::vector<ZOLT3D_II_Element*> expected = drawn;
        // std::sort may order ties differently from the engine, so the loop below compares depths
        // and not pointers.
        std::sort(expected.begin(), expected.end(), ZOLT3D_II_Engine::paintedBefore);
        ZOLT3D_II_Engine engine;
        engine.sortByDepth(drawn.data(), n);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const float got = drawn[i]->depth, want = expected[i]->depth;
            // NaN differs even from itself, so a pair of them needs its own test. The == accepts 0
            // against -0, which count as a tie.
            QVERIFY2(got == want || (std::isnan(got) && std::isnan(want)),
                qPrintable(QString("%1: %2 instead of %3").arg(i).arg(got).arg(want)));
        }
        std::vector<ZOLT3D_II_Element*> a = drawn, b = expected;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QVERIFY(a == b);
        // A shorter list afterwards reuses what the longer one left behind.
        engine.sortByDepth(drawn.data(), n / 2);
        for (int i = 0; i + 1 < n / 2; ++i)
            QVERIFY(notAfter(drawn[std::size_t(i)]->depth, drawn[std::size_t(i) + 1]->depth));
    }
}

void TestEngine::repeatedFrameGivesSameList()
{
    ZOLT3D_II_Engine engine;
    usePlotCamera(engine);
    engine.getLight()->setPosition(engine.getViewer()->getPosition());
    ZOLT3D_II_Creator creator;
    Scene scene;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    for (int i = 0; i < 500; ++i) {
        // The compiler may choose in which order the arguments draw from the generator, so the
        // scene can differ between builds. The test does not mind, as it compares two frames of
        // one scene.
        scene.add(creator.createTetrahedron(size(random), int(random() & 0xFFFFFF)))
            ->translate(coordinate(random), coordinate(random), coordinate(random));
    }
    // Each of the 500 solids has four faces, so nothing is cut off for lack of room.
    const int capacity = 4 * 500;
    std::vector<ZOLT3D_II_Element*> first(capacity), second(capacity);
    int firstCount = 0, secondCount = 0;
    engine.calculate(scene.list.data(), scene.count(), first.data(), firstCount, capacity);
    engine.sortByDepth(first.data(), firstCount);
    // The colours are copied because the second frame shades the same elements in place. Comparing
    // through the first list's pointers afterwards would compare each value with itself.
    std::vector<int> firstColors;
    for (int i = 0; i < firstCount; ++i)
        firstColors.push_back(first[std::size_t(i)]->shadedColor);

    engine.calculate(scene.list.data(), scene.count(), second.data(), secondCount, capacity);
    engine.sortByDepth(second.data(), secondCount);
    // The eye is far outside all 500 solids, and each shows one to three faces from there.
    QVERIFY(firstCount >= 500 && firstCount <= 1500);
    QCOMPARE(secondCount, firstCount);
    // The same input gives the same order, ties included.
    for (int i = 0; i < firstCount; ++i) {
        // Comparing pointers is stricter than comparing depths: faces at equal depth must not swap
        // between frames, or the picture could flicker.
        QCOMPARE(second[std::size_t(i)], first[std::size_t(i)]);
        QCOMPARE(second[std::size_t(i)]->shadedColor, firstColors[std::size_t(i)]);
    }
    // A NaN depth would fail this comparison too, so it also shows that an ordinary scene produces
    // none.
    for (int i = 0; i + 1 < firstCount; ++i)
        QVERIFY(first[std::size_t(i)]->depth >= first[std::size_t(i) + 1]->depth);
}

// The macro defines main, so this source builds into a test program of its own.
QTEST_APPLESS_MAIN(TestEngine)
#include "tst_engine.moc"
