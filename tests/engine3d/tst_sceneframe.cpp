// The frame of a symbol cloud against the library: every tetrahedron of the cloud must show the
// faces, corners, depths and colours that the same tetrahedron made by createTetrahedron gets
// from the engine, under several cameras and lights; points likewise. And the painting order
// the frame sorts for pictures: farthest first, elements in their place.

#include "Engine3dTestUtil.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/TetrahedronShape.h"
#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "engine3d/ZOLT3D_II_Polygon.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// A cloud and the same symbols as library objects, with an engine to calculate them.
struct Twin
{
    SymbolCloud cloud;
    std::vector<std::unique_ptr<ZOLT3D_II_Object>> objects;
    std::vector<ZOLT3D_II_Object*> list;
    ZOLT3D_II_Engine engine;
    std::vector<ZOLT3D_II_Element*> drawn;
    int drawnCount = 0;

    void add(const SymbolCloud::Symbol& s)
    {
        cloud.add(s);
        ZOLT3D_II_Creator creator;
        ZOLT3D_II_Object* o = cloud.shape == SymbolCloud::Shape::Tetrahedron
            ? creator.createTetrahedron(s.size, s.color)
            : creator.createPoint(Vec3Df(0, 0, 0), s.color);
        o->translate(s.x, s.y, s.z);
        objects.emplace_back(o);
        list.push_back(o);
    }

    void calculate(SceneFrame& frame, WorkerTeam& team)
    {
        drawn.assign(list.size() * 4, nullptr);
        engine.calculate(list.data(), int(list.size()), drawn.data(), drawnCount, int(drawn.size()));
        frame.calculate(cloud, *engine.getViewer(), *engine.getLight(), nullptr, 0, team);
    }
};

void randomCloud(Twin& twin, SymbolCloud::Shape shape, int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    twin.cloud.shape = shape;
    for (int i = 0; i < count; ++i) {
        const float s = i % 50 == 7 ? 0.0f : size(random); // some collapsed, as a Size minimum
        twin.add(
            { place(random), place(random), place(random), s, int(0xFF000000u | (random() & 0xFFFFFFu)), i });
    }
}

int channelDifference(int a, int b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)));
    return most;
}

} // namespace

class TestSceneFrame : public QObject
{
    Q_OBJECT

private slots:
    void shapeMatchesCreateTetrahedron();
    void tetrahedraAsTheLibrarySeesThem_data();
    void tetrahedraAsTheLibrarySeesThem();
    void pointsAsTheLibrarySeesThem();
    void sameFrameOnEveryTeam();
    void orderIsFarthestFirstWithElements();
    void reshadeFollowsTheColour();
    void repeatedSymbolsAreDrawnOnce();
    void emptyCloudAndClear();
};

void TestSceneFrame::shapeMatchesCreateTetrahedron()
{
    // Half-size 1: the corners of createTetrahedron(2), its faces' corners and normals.
    ZOLT3D_II_Creator creator;
    std::unique_ptr<ZOLT3D_II_Object> t(creator.createTetrahedron(2.0f, 0));
    QCOMPARE(int(t->vertices.size()), TetrahedronShape::corners);
    for (int k = 0; k < TetrahedronShape::corners; ++k)
        QCOMPARE(Vec3Df(*t->vertices[size_t(k)]), TetrahedronShape::corner(k));
    for (int f = 0; f < TetrahedronShape::faces; ++f) {
        const auto* p = static_cast<const ZOLT3D_II_Polygon*>(t->elements[size_t(f)]);
        const int* c = TetrahedronShape::face(f);
        QCOMPARE(p->vertexA, t->vertices[size_t(c[0])]);
        QCOMPARE(p->vertexB, t->vertices[size_t(c[1])]);
        QCOMPARE(p->vertexC, t->vertices[size_t(c[2])]);
        COMPARE_VEC(p->normal, TetrahedronShape::normal(f), 1e-6);
        COMPARE_VEC(p->center, TetrahedronShape::faceCenter(f), 1e-6);
        QVERIFY(std::fabs(TetrahedronShape::faceCenter(f).dot(TetrahedronShape::normal(f))
                    - TetrahedronShape::centerAlongNormal())
            < 1e-6);
    }
}

void TestSceneFrame::tetrahedraAsTheLibrarySeesThem_data()
{
    QTest::addColumn<Vec3Df>("eye");
    QTest::addColumn<float>("zoom");
    QTest::addColumn<Vec3Df>("light");
    QTest::newRow("start view, camera light")
        << Vec3Df(4000, 3500, 5000) << 2000.0f << Vec3Df(4000, 3500, 5000);
    QTest::newRow("from below, light at the centre")
        << Vec3Df(-300, -6000, 800) << 3500.0f << Vec3Df(0, 0, 0);
    // The eye inside the cloud: symbols behind it and beside it, faces cut by its plane.
    QTest::newRow("eye inside the cloud") << Vec3Df(100, 50, 400) << 800.0f << Vec3Df(100, 50, 400);
}

// The same symbols as cloud and as library objects: the same faces shown, at the same place,
// depth and colour. The library computes each corner and normal from the moved vertices, the
// frame from the shared shape, so floats may differ in their last bits: corners and depths by a
// tiny fraction, a colour channel by one step where a value lies on a rounding edge; a face
// exactly edge-on may be seen by one and not the other.
void TestSceneFrame::tetrahedraAsTheLibrarySeesThem()
{
    QFETCH(Vec3Df, eye);
    QFETCH(float, zoom);
    QFETCH(Vec3Df, light);
    Twin twin;
    randomCloud(twin, SymbolCloud::Shape::Tetrahedron, 3000, 11u);
    twin.engine.getViewer()->setPosition(eye);
    twin.engine.getViewer()->setZoom(zoom);
    twin.engine.getLight()->setPosition(light);
    SceneFrame frame;
    WorkerTeam team(1);
    twin.calculate(frame, team);
    QCOMPARE(frame.symbolCount(), twin.cloud.size());

    int faces = 0, shownByFrame = 0, disagreeing = 0, offByOne = 0;
    for (std::size_t i = 0; i < twin.cloud.size(); ++i) {
        const ZOLT3D_II_Object* o = twin.list[i];
        for (int f = 0; f < 4; ++f) {
            const ZOLT3D_II_Element* e = o->elements[size_t(f)];
            const bool libraryShows = e->isVisible(eye);
            const bool frameShows = (frame.shownFaces(i) >> f) & 1u;
            shownByFrame += frameShows;
            if (libraryShows != frameShows) {
                ++disagreeing;
                continue;
            }
            if (!frameShows)
                continue;
            ++faces;
            const std::uint32_t ref = frame.symbolItem(i, f);
            SceneFrame::Point2 p[3];
            QCOMPARE(frame.corners(ref, p), 3);
            const ExtVec3Df* v[3] = { e->vertexA, e->vertexB, e->vertexC };
            for (int k = 0; k < 3; ++k) {
                QVERIFY(testhelpers::fuzzyEqual(p[k].x, v[k]->projected.x, 1e-3));
                QVERIFY(testhelpers::fuzzyEqual(p[k].y, v[k]->projected.y, 1e-3));
            }
            QVERIFY(testhelpers::fuzzyEqual(frame.depth(ref), e->depth, 1e-5));
            const int difference = channelDifference(frame.shadedColor(ref), e->shadedColor);
            QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));
            offByOne += difference;
            QCOMPARE(unsigned(frame.shadedColor(ref)) >> 24, 0xFFu);
        }
    }
    QCOMPARE(frame.symbolItems(), std::size_t(shownByFrame));
    QVERIFY2(faces > 2000, qPrintable(QString::number(faces)));
    QVERIFY2(disagreeing <= 2, qPrintable(QString::number(disagreeing)));
    QVERIFY2(offByOne * 100 <= faces, qPrintable(QString::number(offByOne)));
}

void TestSceneFrame::pointsAsTheLibrarySeesThem()
{
    Twin twin;
    randomCloud(twin, SymbolCloud::Shape::Point, 2000, 5u);
    twin.engine.getViewer()->setPosition(Vec3Df(100, 50, 400)); // some points behind the eye
    twin.engine.getViewer()->setZoom(900);
    twin.engine.getLight()->setPosition(Vec3Df(100, 50, 400));
    SceneFrame frame;
    WorkerTeam team(1);
    twin.calculate(frame, team);
    QCOMPARE(frame.symbolItems(), twin.cloud.size()); // points are always drawn
    for (std::size_t i = 0; i < twin.cloud.size(); ++i) {
        const ZOLT3D_II_Element* e = twin.list[i]->elements[0];
        const ExtVec3Df* v = e->vertexA;
        // The same arithmetic as the engine's: equal to the bit.
        QCOMPARE(frame.corner(i, 0).x, v->projected.x);
        QCOMPARE(frame.corner(i, 0).y, v->projected.y);
        QCOMPARE(frame.depth(std::uint32_t(i)), e->depth);
        QCOMPARE(frame.shadedColor(std::uint32_t(i)), e->shadedColor);
        QCOMPARE(frame.shownFaces(i), 1u);
    }
}

// Split over several threads, the frame is the one a single thread makes.
void TestSceneFrame::sameFrameOnEveryTeam()
{
    Twin twin;
    randomCloud(twin, SymbolCloud::Shape::Tetrahedron, int(SceneFrame::parallelMinimum) * 3 + 17, 3u);
    twin.engine.getViewer()->setPosition(Vec3Df(4000, 3500, 5000));
    twin.engine.getViewer()->setZoom(2000);
    SceneFrame one, three;
    WorkerTeam single(1), team(3);
    twin.calculate(one, single);
    twin.calculate(three, team);
    QCOMPARE(three.symbolItems(), one.symbolItems());
    QCOMPARE(three.itemCount(), one.itemCount());
    for (std::size_t i = 0; i < one.itemCount(); ++i) {
        QCOMPARE(three.item(i), one.item(i));
        QCOMPARE(three.depth(three.item(i)), one.depth(one.item(i)));
        QCOMPARE(three.shadedColor(three.item(i)), one.shadedColor(one.item(i)));
    }
}

// The order of pictures: every visible face and every element once, farthest first; of equal
// depths, symbols before elements.
void TestSceneFrame::orderIsFarthestFirstWithElements()
{
    Twin twin;
    randomCloud(twin, SymbolCloud::Shape::Tetrahedron, 5000, 21u);
    twin.engine.getViewer()->setPosition(Vec3Df(4000, 3500, 5000));
    twin.engine.getViewer()->setZoom(2000);
    twin.engine.getLight()->setPosition(Vec3Df(4000, 3500, 5000));
    // Library elements: lines across the cloud, one at the depth of a face.
    ZOLT3D_II_Creator creator;
    std::vector<std::unique_ptr<ZOLT3D_II_Object>> lines;
    std::vector<ZOLT3D_II_Object*> lineList;
    for (int k = 0; k < 50; ++k) {
        const float t = -1000.0f + 40.0f * float(k);
        lines.emplace_back(creator.createSegmentedLine(Vec3Df(t, -1000, t), Vec3Df(-t, 1000, t), 0.2f, -1));
        lineList.push_back(lines.back().get());
    }
    std::vector<ZOLT3D_II_Element*> elements(250);
    int elementCount = 0;
    twin.engine.calculate(lineList.data(), int(lineList.size()), elements.data(), elementCount, 250);
    QCOMPARE(elementCount, 250);
    SceneFrame frame;
    WorkerTeam team(2);
    frame.calculate(
        twin.cloud, *twin.engine.getViewer(), *twin.engine.getLight(), elements.data(), elementCount, team);
    // One element exactly as far as a face, which must come first.
    std::uint32_t face = 0;
    while (!frame.shownFaces(face >> 2) || !((frame.shownFaces(face >> 2) >> (face & 3)) & 1))
        ++face;
    elements[0]->depth = frame.depth(face);
    frame.calculate(
        twin.cloud, *twin.engine.getViewer(), *twin.engine.getLight(), elements.data(), elementCount, team);

    QCOMPARE(frame.itemCount(), frame.symbolItems() + 250);
    std::vector<int> seen(frame.symbolCount() * 4 + 250, 0);
    float previous = INFINITY;
    bool faceBeforeElement = false;
    for (std::size_t i = 0; i < frame.itemCount(); ++i) {
        const std::uint32_t ref = frame.item(i);
        const bool element = SceneFrame::isElement(ref);
        const float depth = element ? frame.element(ref)->depth : frame.depth(ref);
        QVERIFY(depth <= previous);
        previous = depth;
        ++seen[element ? frame.symbolCount() * 4 + (ref & ~SceneFrame::elementTag) : ref];
        if (ref == face)
            faceBeforeElement = true;
        if (ref == SceneFrame::elementTag)
            QVERIFY(faceBeforeElement);
    }
    for (std::size_t i = 0; i < frame.symbolCount(); ++i)
        for (int f = 0; f < 4; ++f)
            QCOMPARE(seen[i * 4 + std::size_t(f)], int((frame.shownFaces(i) >> f) & 1u));
    for (int j = 0; j < 250; ++j)
        QCOMPARE(seen[frame.symbolCount() * 4 + std::size_t(j)], 1);
}

void TestSceneFrame::reshadeFollowsTheColour()
{
    Twin twin;
    twin.cloud.shape = SymbolCloud::Shape::Tetrahedron;
    twin.add({ 0, 0, 0, 40, int(0xFF2080C0u), 3 });
    twin.engine.getViewer()->setPosition(Vec3Df(4000, 3500, 5000));
    twin.engine.getViewer()->setZoom(2000);
    twin.engine.getLight()->setPosition(Vec3Df(4000, 3500, 5000));
    SceneFrame frame;
    WorkerTeam team(1);
    twin.calculate(frame, team);
    const unsigned faces = frame.shownFaces(0);
    QVERIFY(faces != 0);
    twin.cloud[0].color = int(0xFFFFFFFFu);
    frame.reshade(0);
    for (int f = 0; f < 4; ++f) {
        if ((faces >> f) & 1u) {
            const QRgb c = QRgb(frame.shadedColor(frame.symbolItem(0, f)));
            QCOMPARE(qRed(c), qGreen(c));
            QCOMPARE(qGreen(c), qBlue(c));
        }
    }
}

// All rows at the origin (as after a load) draw the same pixels: the repeats are marked, keep
// the first one's faces for picking, and stay out of the painting order.
void TestSceneFrame::repeatedSymbolsAreDrawnOnce()
{
    Twin twin;
    twin.cloud.shape = SymbolCloud::Shape::Tetrahedron;
    for (int i = 0; i < 5; ++i)
        twin.add({ 0, 0, 0, 30, int(0xFFFFFF00u), i });
    twin.add({ 0, 0, 0, 30, int(0xFFFF0000u), 5 }); // another colour
    twin.add({ 0, 0, 0, 30, int(0xFFFF0000u), 6 });
    twin.engine.getViewer()->setPosition(Vec3Df(4000, 3500, 5000));
    twin.engine.getViewer()->setZoom(2000);
    SceneFrame frame;
    WorkerTeam team(1);
    twin.calculate(frame, team);
    const bool repeats[] = { false, true, true, true, true, false, true };
    for (std::size_t i = 0; i < 7; ++i) {
        QCOMPARE(frame.repeatsPrevious(i), repeats[i]);
        QCOMPARE(frame.shownFaces(i), frame.shownFaces(0));
        // Lit and placed as the symbol it repeats.
        const std::size_t first = i < 5 ? 0 : 5;
        for (int f = 0; f < 4; ++f) {
            if (!((frame.shownFaces(i) >> f) & 1u))
                continue;
            const std::uint32_t ref = frame.symbolItem(i, f);
            QCOMPARE(unsigned(frame.shadedColor(ref)) >> 24, 0xFFu);
            QCOMPARE(frame.shadedColor(ref), frame.shadedColor(frame.symbolItem(first, f)));
            QCOMPARE(frame.depth(ref), frame.depth(frame.symbolItem(first, f)));
            QVERIFY(frame.depth(ref) > 0.0f);
        }
    }
    const std::size_t faces = std::size_t(TetrahedronShape::count(frame.shownFaces(0)));
    QCOMPARE(frame.symbolItems(), 7 * faces);
    QCOMPARE(frame.itemCount(), 2 * faces); // the first of each colour

    // A symbol lit anew (the highlight) has a colour of its own: it is drawn again.
    twin.cloud[3].color = int(0xFFFFFFFFu);
    frame.reshade(3);
    QVERIFY(!frame.repeatsPrevious(3));
    QCOMPARE(frame.itemCount(), 3 * faces); // and in the order that was sorted before
}

void TestSceneFrame::emptyCloudAndClear()
{
    Twin twin;
    SceneFrame frame;
    WorkerTeam team(2);
    twin.calculate(frame, team);
    QCOMPARE(frame.symbolCount(), std::size_t(0));
    QCOMPARE(frame.itemCount(), std::size_t(0));
    randomCloud(twin, SymbolCloud::Shape::Point, 10, 1u);
    twin.calculate(frame, team);
    QCOMPARE(frame.itemCount(), std::size_t(10));
    frame.clear();
    QCOMPARE(frame.symbolCount(), std::size_t(0));
    QCOMPARE(frame.itemCount(), std::size_t(0));
    QCOMPARE(frame.symbolItems(), std::size_t(0));
}

QTEST_APPLESS_MAIN(TestSceneFrame)
#include "tst_sceneframe.moc"
