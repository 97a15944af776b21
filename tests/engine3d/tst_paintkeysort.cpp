// The sort of painting orders: entries come out by their keys, smallest first, entries of equal
// keys in the order they came, whatever the spread of the keys (one, two or three digit passes),
// on one thread or on a team, and with the buffers of a longer sort before.

#include "engine3d/PaintKeySort.h"
#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Engine.h"

#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

class TestPaintKeySort : public QObject
{
    Q_OBJECT

private slots:
    void sortsStablyByKey_data();
    void sortsStablyByKey();
    void equalKeysKeepTheirOrder();
    void depthsOfAFrame();
};

namespace {

// Entries with keys low + [0, spread] and payloads counting up.
std::vector<std::uint64_t> randomEntries(
    std::size_t n, std::uint32_t low, std::uint32_t spread, unsigned seed, PaintKeyRange& keys)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> offset(0, spread);
    std::vector<std::uint64_t> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        entries[i] = paintEntry(low + offset(random), std::uint32_t(i));
        keys.add(entries[i]);
    }
    return entries;
}

std::vector<std::uint64_t> stablySorted(std::vector<std::uint64_t> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
        [](std::uint64_t a, std::uint64_t b) { return (a >> 32) < (b >> 32); });
    return entries;
}

} // namespace

void TestPaintKeySort::sortsStablyByKey_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::uint32_t>("low");
    QTest::addColumn<std::uint32_t>("spread");
    QTest::addColumn<int>("members");
    QTest::newRow("one pass") << 5000 << 0x40000000u << 3000u << 1;
    QTest::newRow("two passes") << 5000 << 0x45000000u << 0x00FFFFFFu << 1;
    QTest::newRow("three passes") << 5000 << 0u << 0xFFFFFFFFu << 1;
    QTest::newRow("one pass, team") << 100000 << 7u << 4000u << 3;
    QTest::newRow("two passes, team") << 100000 << 0x45000000u << 0x00FFFFFFu << 3;
    QTest::newRow("three passes, team") << 100000 << 0u << 0xFFFFFFFFu << 3;
    QTest::newRow("three passes, team of one") << 100000 << 0u << 0xFFFFFFFFu << 1;
}

void TestPaintKeySort::sortsStablyByKey()
{
    QFETCH(int, count);
    QFETCH(std::uint32_t, low);
    QFETCH(std::uint32_t, spread);
    QFETCH(int, members);
    WorkerTeam team(members);
    PaintKeySort sort;
    // A longer list first, so that the second sort works in the buffers it left.
    for (const std::size_t n : { std::size_t(count) * 2, std::size_t(count) }) {
        PaintKeyRange keys;
        std::vector<std::uint64_t> entries = randomEntries(n, low, spread, unsigned(n), keys);
        const std::vector<std::uint64_t> expected = stablySorted(entries);
        sort.sort(entries, keys, &team);
        QCOMPARE(entries.size(), n);
        QVERIFY(entries == expected);
    }
}

void TestPaintKeySort::equalKeysKeepTheirOrder()
{
    // All keys equal but one at each end of the range: the low digits of all keys are the same.
    PaintKeyRange keys;
    std::vector<std::uint64_t> entries;
    for (std::uint32_t i = 0; i < 1000; ++i)
        entries.push_back(paintEntry(i % 2 ? 0x10000u : 0x30000u, i));
    for (const std::uint64_t e : entries)
        keys.add(e);
    const std::vector<std::uint64_t> expected = stablySorted(entries);
    PaintKeySort sort;
    sort.sort(entries, keys);
    QVERIFY(entries == expected);

    // One key only: nothing moves.
    std::vector<std::uint64_t> same { paintEntry(5, 2), paintEntry(5, 0), paintEntry(5, 1) };
    PaintKeyRange one;
    for (const std::uint64_t e : same)
        one.add(e);
    const std::vector<std::uint64_t> before = same;
    sort.sort(same, one);
    QVERIFY(same == before);
}

void TestPaintKeySort::depthsOfAFrame()
{
    // Paint keys of depths as a frame has them, awkward ones included: farthest first.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float awkward[] = { 0.0f, -0.0f, inf, nan, 1e-45f, 16777216.0f, 16777218.0f, 7.0f, 7.0f };
    std::mt19937 random(4);
    std::uniform_real_distribution<float> depth(3000.0f, 9000.0f);
    std::vector<float> depths;
    for (int i = 0; i < 20000; ++i)
        depths.push_back(i % 100 < 9 ? awkward[i % 100] : depth(random));
    PaintKeyRange keys;
    std::vector<std::uint64_t> entries;
    for (std::size_t i = 0; i < depths.size(); ++i) {
        entries.push_back(paintEntry(ZOLT3D_II_Engine::paintKey(depths[i]), std::uint32_t(i)));
        keys.add(entries.back());
    }
    const std::vector<std::uint64_t> expected = stablySorted(entries);
    PaintKeySort sort;
    sort.sort(entries, keys);
    QVERIFY(entries == expected);
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        const float a = depths[entries[i] & 0xFFFFFFFFu];
        const float b = depths[entries[i + 1] & 0xFFFFFFFFu];
        QVERIFY(a != a || !(a < b));
    }
}

QTEST_APPLESS_MAIN(TestPaintKeySort)
#include "tst_paintkeysort.moc"
