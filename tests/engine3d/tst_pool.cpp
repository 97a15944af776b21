// The small-object pool behind vertices, elements and objects: reuse of freed blocks, size
// classes and the fallback for large sizes, alignment, sized deletes through base pointers,
// the factories' objects, rebuilding without growth, and several threads.

#include "engine3d/SmallObjectPool.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "engine3d/ZOLT3D_II_Point.h"
#include "engine3d/ZOLT3D_II_Polygon.h"
#include "engine3d/ZOLT3D_II_Text.h"

#include <QtTest>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t granularity = SmallObjectPool::granularity;
constexpr std::size_t largestBlock = SmallObjectPool::largestBlock;

std::size_t sizeClassOf(std::size_t size)
{
    return (size - 1) / granularity;
}

std::ptrdiff_t blocksInUse()
{
    return SmallObjectPool::stats().blocksInUse;
}

std::size_t bytesHeld()
{
    return SmallObjectPool::stats().bytesHeld;
}

std::size_t bytesReady()
{
    return SmallObjectPool::stats().bytesReady;
}

bool aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

// A few blocks of every size class at once: a block that was freed twice would be handed out
// twice here.
bool freeListsHandOutDistinctBlocks()
{
    constexpr int perClass = 32;
    std::vector<std::pair<void*, std::size_t>> blocks;
    for (std::size_t size = granularity; size <= largestBlock; size += granularity) {
        for (int i = 0; i < perClass; ++i)
            blocks.emplace_back(SmallObjectPool::allocate(size), size);
    }
    std::vector<void*> addresses;
    for (const auto& b : blocks)
        addresses.push_back(b.first);
    std::sort(addresses.begin(), addresses.end());
    const bool distinct = std::adjacent_find(addresses.begin(), addresses.end()) == addresses.end();
    for (const auto& b : blocks)
        SmallObjectPool::deallocate(b.first, b.second);
    return distinct;
}

// An element too large for the pool, deleted through the base class.
class HugeElement : public ZOLT3D_II_Element
{
public:
    char payload[2 * largestBlock] = {};
};

// An object with room for more than the base object, still within the pool.
class LargerObject : public ZOLT3D_II_Object
{
public:
    double extra[8] = {};
};

enum class Kind
{
    VertexAsVector,
    PolygonAsElement,
    TextAsElement,
    LargerObjectAsObject
};

// A derived object made with new and deleted through its base class pointer, and the size of
// the base class alone.
struct MadeThroughBase
{
    void* address;
    std::size_t derivedSize;
    std::size_t baseSize;
    std::function<void()> destroy;
};

MadeThroughBase makeThroughBase(Kind kind, ExtVec3Df* v)
{
    switch (kind) {
    case Kind::VertexAsVector: {
        Vec3Df* p = new ExtVec3Df(1, 2, 3);
        return { p, sizeof(ExtVec3Df), sizeof(Vec3Df), [p] { delete p; } };
    }
    case Kind::PolygonAsElement: {
        ZOLT3D_II_Element* p = new ZOLT3D_II_Polygon(v, v, v, 0);
        return { p, sizeof(ZOLT3D_II_Polygon), sizeof(ZOLT3D_II_Element), [p] { delete p; } };
    }
    case Kind::TextAsElement: {
        ZOLT3D_II_Element* p = new ZOLT3D_II_Text(v, "label", 0);
        return { p, sizeof(ZOLT3D_II_Text), sizeof(ZOLT3D_II_Element), [p] { delete p; } };
    }
    case Kind::LargerObjectAsObject: {
        ZOLT3D_II_Object* p = new LargerObject;
        return { p, sizeof(LargerObject), sizeof(ZOLT3D_II_Object), [p] { delete p; } };
    }
    }
    return {};
}

// A new object of the base class alone, deleted again by the returned function.
std::pair<void*, std::function<void()>> makeBase(Kind kind)
{
    switch (kind) {
    case Kind::VertexAsVector: {
        auto* p = new Vec3Df;
        return { p, [p] { delete p; } };
    }
    case Kind::PolygonAsElement:
    case Kind::TextAsElement: {
        auto* p = new ZOLT3D_II_Element;
        return { p, [p] { delete p; } };
    }
    case Kind::LargerObjectAsObject: {
        auto* p = new ZOLT3D_II_Object;
        return { p, [p] { delete p; } };
    }
    }
    return {};
}

ZOLT3D_II_Object* buildShape(const QString& shape, ZOLT3D_II_Creator& creator, int i)
{
    const float f = float(i);
    if (shape == "tetrahedron")
        return creator.createTetrahedron(30.0f, i)->translate(f, -f, 2 * f);
    if (shape == "point")
        return creator.createPoint(Vec3Df(f, 0, -f), i);
    if (shape == "pyramid")
        return creator.createPyramid(80.0f, 180.0f, i);
    if (shape == "segmented line")
        return creator.createSegmentedLine(Vec3Df(0, -1100, 0), Vec3Df(0, 1100, 0), 0.2f, i);
    if (shape == "text")
        return creator.createText(Vec3Df(f, f, f), "a label longer than the short-string buffer", i);
    return nullptr;
}

// Builds `count` tetrahedra with colours from `firstColor` on, checks that each still has its
// own vertices and colour once all exist, and deletes them. Safe to run on any thread.
bool buildCheckAndDelete(int count, int firstColor)
{
    ZOLT3D_II_Creator creator;
    std::vector<ZOLT3D_II_Object*> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(creator.createTetrahedron(2.0f, firstColor + i)->translate(float(i), 0, 0));
    bool intact = true;
    for (int i = 0; i < count; ++i) {
        ZOLT3D_II_Object* obj = objects[std::size_t(i)];
        intact = intact && obj->getColor() == firstColor + i && obj->vertices.size() == 4
            && obj->elements.size() == 4 && obj->vertices[0]->x == float(i) + 1.0f
            && obj->elements[3]->vertexC == obj->vertices[3] && obj->elements[0]->owner == obj;
    }
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    return intact;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestPool : public QObject
{
    Q_OBJECT

private slots:
    void freedBlockIsReused_data();
    void freedBlockIsReused();
    void sizeClassBoundary_data();
    void sizeClassBoundary();
    void largeSizesFallBack_data();
    void largeSizesFallBack();
    void arraysBypassThePool();
    void blocksAreAligned_data();
    void blocksAreAligned();
    void liveBlocksAreDistinct();
    void derivedDeletedThroughBase_data();
    void derivedDeletedThroughBase();
    void oversizedDerivedFallsBackThroughBase();
    void factoryObjectsFreedOnce_data();
    void factoryObjectsFreedOnce();
    void rebuildReusesMemory();
    void blocksFreedOnAnotherThread();
    void endedThreadHandsOverItsBlocks();
    void concurrentThreads();
    void preparedChunksServeTheNextScene();
};

void TestPool::freedBlockIsReused_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("1 byte") << 1;
    QTest::newRow("one granule") << int(granularity);
    QTest::newRow("just over a granule") << int(granularity) + 1;
    QTest::newRow("vertex") << int(sizeof(ExtVec3Df));
    QTest::newRow("triangle") << int(sizeof(ZOLT3D_II_Polygon));
    QTest::newRow("largest block") << int(largestBlock);
}

void TestPool::freedBlockIsReused()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    QFETCH(int, size);
    const std::ptrdiff_t before = blocksInUse();
    void* p = SmallObjectPool::allocate(std::size_t(size));
    QCOMPARE(blocksInUse(), before + 1);
    SmallObjectPool::deallocate(p, std::size_t(size));
    QCOMPARE(blocksInUse(), before);
    const std::size_t held = bytesHeld();
    void* q = SmallObjectPool::allocate(std::size_t(size));
    QCOMPARE(q, p);
    QCOMPARE(bytesHeld(), held);
    SmallObjectPool::deallocate(q, std::size_t(size));
}

void TestPool::sizeClassBoundary_data()
{
    // A freed block of `freed` bytes; is it the one handed out for `request` bytes?
    QTest::addColumn<int>("freed");
    QTest::addColumn<int>("request");
    QTest::addColumn<bool>("sameBlock");
    const int g = int(granularity);
    const int top = int(largestBlock);
    QTest::newRow("granule, then 1 byte") << g << 1 << true;
    QTest::newRow("granule, then granule + 1") << g << g + 1 << false;
    QTest::newRow("2 granules, then granule + 1") << 2 * g << g + 1 << true;
    QTest::newRow("granule + 1, then 2 granules") << g + 1 << 2 * g << true;
    QTest::newRow("2 granules, then 1 byte") << 2 * g << 1 << false;
    QTest::newRow("largest - granule, then largest") << top - g << top << false;
    QTest::newRow("largest, then largest - granule + 1") << top << top - g + 1 << true;
}

void TestPool::sizeClassBoundary()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    QFETCH(int, freed);
    QFETCH(int, request);
    QFETCH(bool, sameBlock);
    void* p = SmallObjectPool::allocate(std::size_t(freed));
    SmallObjectPool::deallocate(p, std::size_t(freed));
    void* q = SmallObjectPool::allocate(std::size_t(request));
    QCOMPARE(q == p, sameBlock);
    SmallObjectPool::deallocate(q, std::size_t(request));
}

void TestPool::largeSizesFallBack_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("largest + 1") << int(largestBlock) + 1;
    QTest::newRow("4 KiB") << 4096;
    QTest::newRow("zero") << 0;
}

void TestPool::largeSizesFallBack()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    QFETCH(int, size);
    const std::ptrdiff_t before = blocksInUse();
    const std::size_t held = bytesHeld();
    auto* p = static_cast<unsigned char*>(SmallObjectPool::allocate(std::size_t(size)));
    QVERIFY(p != nullptr);
    QVERIFY(aligned(p));
    std::memset(p, 0xA5, std::size_t(size));
    QCOMPARE(blocksInUse(), before);
    QCOMPARE(bytesHeld(), held);
    SmallObjectPool::deallocate(p, std::size_t(size));
    QCOMPARE(blocksInUse(), before);
    // Had the block gone onto a free list, the next request of a pooled size could get it.
    void* q = SmallObjectPool::allocate(largestBlock);
    QVERIFY(q != p);
    SmallObjectPool::deallocate(q, largestBlock);
}

void TestPool::arraysBypassThePool()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    const std::ptrdiff_t before = blocksInUse();
    auto* vertices = new ExtVec3Df[3];
    QCOMPARE(blocksInUse(), before);
    vertices[2].x = 5.0f;
    delete[] vertices;
    QCOMPARE(blocksInUse(), before);
}

void TestPool::blocksAreAligned_data()
{
    QTest::addColumn<int>("size");
    for (int size : { 1, 8, 20, int(sizeof(ExtVec3Df)), 100, int(largestBlock), int(largestBlock) + 8, 1000 })
        QTest::newRow(QByteArray::number(size).constData()) << size;
}

void TestPool::blocksAreAligned()
{
    QFETCH(int, size);
    // Both blocks cut from a chunk and blocks given back and handed out again.
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(SmallObjectPool::allocate(std::size_t(size)));
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        SmallObjectPool::deallocate(blocks[i], std::size_t(size));
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        blocks[i] = SmallObjectPool::allocate(std::size_t(size));
    for (void* p : blocks) {
        QVERIFY2(aligned(p), QByteArray::number(quintptr(p), 16).constData());
        SmallObjectPool::deallocate(p, std::size_t(size));
    }
    // And through the classes' own operator new.
    auto* v = new ExtVec3Df;
    auto* e = new ZOLT3D_II_Polygon(v, v, v, 0);
    auto* o = new ZOLT3D_II_Object;
    QVERIFY(aligned(v) && aligned(e) && aligned(o));
    delete o;
    delete e;
    delete v;
}

void TestPool::liveBlocksAreDistinct()
{
    // Several chunks' worth of vertex-sized blocks, some freed and taken again in between;
    // each is filled with its own number, so an overlap shows as a changed number.
    constexpr std::size_t size = sizeof(ExtVec3Df);
    const std::size_t count = 3 * SmallObjectPool::chunkBytes / size;
    std::vector<std::uint64_t*> blocks(count);
    auto fill = [](std::uint64_t* p, std::uint64_t n) { std::fill(p, p + size / sizeof(std::uint64_t), n); };
    for (std::size_t i = 0; i < count; ++i) {
        blocks[i] = static_cast<std::uint64_t*>(SmallObjectPool::allocate(size));
        fill(blocks[i], i);
        if (i % 3 == 2) { // give back two earlier ones and take two blocks again at once
            SmallObjectPool::deallocate(blocks[i - 2], size);
            SmallObjectPool::deallocate(blocks[i - 1], size);
            for (std::size_t k : { i - 2, i - 1 }) {
                blocks[k] = static_cast<std::uint64_t*>(SmallObjectPool::allocate(size));
                fill(blocks[k], k);
            }
        }
    }
    bool intact = true;
    for (std::size_t i = 0; i < count; ++i)
        intact = intact
            && std::all_of(
                blocks[i], blocks[i] + size / sizeof(std::uint64_t), [i](std::uint64_t n) { return n == i; });
    QVERIFY(intact);
    std::vector<std::uintptr_t> addresses;
    for (std::uint64_t* p : blocks)
        addresses.push_back(reinterpret_cast<std::uintptr_t>(p));
    std::sort(addresses.begin(), addresses.end());
    for (std::size_t i = 1; i < addresses.size(); ++i)
        QVERIFY(addresses[i] - addresses[i - 1] >= size);
    for (std::uint64_t* p : blocks)
        SmallObjectPool::deallocate(p, size);
}

void TestPool::derivedDeletedThroughBase_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("vertex as Vec3Df") << Kind::VertexAsVector;
    QTest::newRow("polygon as element") << Kind::PolygonAsElement;
    QTest::newRow("text as element") << Kind::TextAsElement;
    QTest::newRow("larger object as object") << Kind::LargerObjectAsObject;
}

void TestPool::derivedDeletedThroughBase()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    QFETCH(Kind, kind);
    ExtVec3Df corner(1, 2, 3);
    const std::ptrdiff_t before = blocksInUse();
    MadeThroughBase first = makeThroughBase(kind, &corner);
    // Only meaningful while the derived class needs a larger block than its base.
    QVERIFY(sizeClassOf(first.derivedSize) != sizeClassOf(first.baseSize));
    QVERIFY(first.derivedSize <= largestBlock);
    first.destroy();
    QCOMPARE(blocksInUse(), before);

    // Freed with the size of the base, the block would be handed out for the base next.
    auto [base, destroyBase] = makeBase(kind);
    QVERIFY(base != first.address);
    MadeThroughBase second = makeThroughBase(kind, &corner);
    QCOMPARE(second.address, first.address);
    second.destroy();
    destroyBase();
    QCOMPARE(blocksInUse(), before);
}

void TestPool::oversizedDerivedFallsBackThroughBase()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    const std::ptrdiff_t before = blocksInUse();
    ZOLT3D_II_Element* huge = new HugeElement;
    QCOMPARE(blocksInUse(), before);
    void* address = huge;
    delete huge;
    QCOMPARE(blocksInUse(), before);
    // Freed with the size of the base, the block would now be on the elements' free list.
    auto* e = new ZOLT3D_II_Element;
    QVERIFY(static_cast<void*>(e) != address);
    delete e;
}

void TestPool::factoryObjectsFreedOnce_data()
{
    QTest::addColumn<QString>("shape");
    for (const char* shape : { "tetrahedron", "point", "pyramid", "segmented line", "text" })
        QTest::newRow(shape) << QString(shape);
}

void TestPool::factoryObjectsFreedOnce()
{
    QFETCH(QString, shape);
    ZOLT3D_II_Creator creator;
    const std::ptrdiff_t before = blocksInUse();
    std::vector<ZOLT3D_II_Object*> objects;
    for (int i = 0; i < 100; ++i)
        objects.push_back(buildShape(shape, creator, i));
    QVERIFY(objects.front() != nullptr);
    // The object, its vertices and elements, and the buffers of its two lists that are small
    // enough for the pool.
    const ZOLT3D_II_Object& first = *objects.front();
    const auto listBlocks = [](std::size_t capacity) {
        return capacity > 0 && capacity * sizeof(void*) <= SmallObjectPool::largestBlock ? 1u : 0u;
    };
    const std::size_t perObject = 1 + first.vertices.size() + first.elements.size()
        + listBlocks(first.vertices.capacity()) + listBlocks(first.elements.capacity());
    if (SmallObjectPool::pooling())
        QCOMPARE(blocksInUse(), before + std::ptrdiff_t(objects.size() * perObject));
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    if (SmallObjectPool::pooling())
        QCOMPARE(blocksInUse(), before);
    QVERIFY(freeListsHandOutDistinctBlocks());
}

void TestPool::rebuildReusesMemory()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    // As the plot rebuilds its scene: enough tetrahedra for several chunks, all deleted, then
    // built again. Points need blocks of another size for their elements, so the first scene
    // of points may take chunks of its own; after that, switching between the two takes none.
    constexpr int rows = 30000;
    ZOLT3D_II_Creator creator;
    std::vector<ZOLT3D_II_Object*> objects;
    const std::ptrdiff_t before = blocksInUse();
    const std::size_t heldAtStart = bytesHeld();
    auto rebuild = [&](bool points) {
        for (ZOLT3D_II_Object* obj : objects)
            delete obj;
        objects.clear();
        for (int i = 0; i < rows; ++i)
            objects.push_back(points ? creator.createPoint(Vec3Df(float(i), 0, 0), i)
                                     : creator.createTetrahedron(10.0f, i)->translate(float(i), 0, 0));
    };
    rebuild(false);
    std::size_t held = bytesHeld();
    QVERIFY(held >= heldAtStart + 2 * SmallObjectPool::chunkBytes);
    rebuild(false);
    QCOMPARE(bytesHeld(), held);
    rebuild(true);
    held = bytesHeld();
    for (bool points : { false, true, false }) {
        rebuild(points);
        QCOMPARE(bytesHeld(), held);
    }
    QCOMPARE(objects[rows - 1]->vertices[0]->x, float(rows - 1) + 5.0f);
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    QCOMPARE(blocksInUse(), before);
}

void TestPool::blocksFreedOnAnotherThread()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    constexpr int rows = 5000;
    std::vector<ZOLT3D_II_Object*> objects;
    std::thread worker([&objects] {
        ZOLT3D_II_Creator creator;
        for (int i = 0; i < rows; ++i)
            objects.push_back(creator.createTetrahedron(1.0f, i));
    });
    worker.join();
    const std::ptrdiff_t before = blocksInUse();
    // The object, four vertices, four triangles and the buffers of its two lists.
    const std::size_t blocks = objects.size() * (1 + 4 + 4 + 2);
    QCOMPARE(objects.front()->vertices.size(), std::size_t(4));
    QCOMPARE(objects.front()->elements.size(), std::size_t(4));
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    // The blocks now belong to this thread, which builds the same scene from them.
    QCOMPARE(blocksInUse(), before - std::ptrdiff_t(blocks));
    const std::size_t held = bytesHeld();
    QVERIFY(buildCheckAndDelete(rows, 0));
    QCOMPARE(bytesHeld(), held);
}

void TestPool::endedThreadHandsOverItsBlocks()
{
    if (!SmallObjectPool::pooling())
        QSKIP("the pool is bypassed in this build");
    constexpr int rows = 20000;
    bool intact = false;
    std::thread first([&intact] { intact = buildCheckAndDelete(rows, 0); });
    first.join();
    QVERIFY(intact);
    // A new thread starts without a chunk; it takes over the free lists of the ended one.
    const std::size_t held = bytesHeld();
    std::thread second([&intact] { intact = buildCheckAndDelete(rows, 7); });
    second.join();
    QVERIFY(intact);
    QCOMPARE(bytesHeld(), held);
}

void TestPool::concurrentThreads()
{
    // Threads building and deleting scenes at the same time must not hand one block to two of
    // them.
    constexpr int threadCount = 4;
    constexpr int rounds = 5;
    constexpr int rows = 5000;
    std::vector<char> intact(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &intact] {
            bool ok = true;
            for (int r = 0; r < rounds; ++r)
                ok = buildCheckAndDelete(rows, (t * rounds + r) * rows) && ok;
            intact[std::size_t(t)] = ok;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < threadCount; ++t)
        QVERIFY2(intact[std::size_t(t)], QByteArray::number(t).constData());
}

// A scene announced ahead gets its chunks prepared by the helper; only the memory the pool
// does not hold yet is prepared, and taking it brings the helper back to its usual lead.
void TestPool::preparedChunksServeTheNextScene()
{
    if (!SmallObjectPool::pooling())
        QSKIP("every block comes from operator new in this build");
    constexpr std::size_t chunk = SmallObjectPool::chunkBytes;
    constexpr std::size_t usualLead = 2 * chunk;

    // No more than the pool holds: nothing beyond the usual lead.
    SmallObjectPool::prepareFor(bytesHeld());
    QTest::qWait(50);
    QVERIFY(bytesReady() <= usualLead);

    const std::size_t heldBefore = bytesHeld();
    constexpr std::size_t extraChunks = 8;
    SmallObjectPool::prepareFor(heldBefore + extraChunks * chunk);
    QTRY_VERIFY_WITH_TIMEOUT(bytesReady() >= extraChunks * chunk, 20000);

    // Blocks for those chunks and one more: they come from the prepared ones.
    constexpr std::size_t size = 128;
    std::vector<void*> blocks((extraChunks + 1) * chunk / size);
    for (void*& b : blocks)
        b = SmallObjectPool::allocate(size);
    QVERIFY(bytesHeld() >= heldBefore + extraChunks * chunk);
    QTRY_VERIFY_WITH_TIMEOUT(bytesReady() <= usualLead, 20000);
    for (void* b : blocks)
        SmallObjectPool::deallocate(b, size);

    // A scene announced and then not built: its chunks go back.
    SmallObjectPool::prepareFor(bytesHeld() + extraChunks * chunk);
    QTRY_VERIFY_WITH_TIMEOUT(bytesReady() >= extraChunks * chunk, 20000);
    SmallObjectPool::releasePrepared();
    // A chunk the helper was still preparing may join the usual lead afterwards.
    QVERIFY(bytesReady() <= usualLead + chunk);
    QTest::qWait(100);
    QVERIFY(bytesReady() <= usualLead + chunk);
}

QTEST_APPLESS_MAIN(TestPool)
#include "tst_pool.moc"
