// The column assignment on a table: axis factors with and without "Scale to cube", tick scales,
// scene values and the record of a row; no window involved.

#include <QtTest>

#include "io/DelimitedReader.h"
#include "table/ColumnAssignment.h"
#include "table/Table.h"
#include "tests/common/TestHelpers.h"

namespace {

Table tableOf(const QByteArray& text)
{
    TableReadResult read = readDelimitedTable(text.constData(), text.constData() + text.size());
    if (!read.ok())
        qFatal("fixture does not read");
    return Table::fromRead(std::move(read));
}

// X spans 0..10, Y 0..1000, C -5..5.
const QByteArray kTable = "x\ty\tc\n"
                          "a\t0\t0\t-5\n"
                          "b\t10\t1000\t5\n"
                          "c\t5\t250\t0\n";

} // namespace

class TestColumnAssignment : public QObject
{
    Q_OBJECT

private slots:
    void axisFactors();
    void recordOfARow();
    void ticksOnlyForAssignedAxes();
    void ticksOfEveryKindOfColumn();
};

void TestColumnAssignment::axisFactors()
{
    const Table t = tableOf(kTable);
    ColumnAssignment a;
    a.assign(t, { 0, 1, -1, -1, -1 }, false);
    QCOMPARE(a.axisScale(0), t.stats(0).scale);
    QCOMPARE(a.axisScale(1), t.stats(1).scale);
    // Every assigned axis fills the cube.
    QCOMPARE(a.sceneValue(t, ColumnAssignment::X, 1), 1000.0f);
    QCOMPARE(a.sceneValue(t, ColumnAssignment::Y, 0), -1000.0f);

    // One common factor, the smallest: Y keeps -1000..1000, X shrinks to its share.
    a.assign(t, { 0, 1, -1, -1, -1 }, true);
    QCOMPARE(a.axisScale(0), 2.0f);
    QCOMPARE(a.axisScale(1), 2.0f);
    QCOMPARE(a.axisScale(2), 2.0f);
    QCOMPARE(a.sceneValue(t, ColumnAssignment::X, 1), 10.0f);
    QCOMPARE(a.sceneValue(t, ColumnAssignment::Y, 1), 1000.0f);

    // A column the table does not have is none; nothing assigned is 0.
    a.assign(t, { 7, -1, -1, -1, -1 }, false);
    QCOMPARE(a.column(ColumnAssignment::X), -1);
    QCOMPARE(a.sceneValue(t, ColumnAssignment::X, 1), 0.0f);
}

void TestColumnAssignment::recordOfARow()
{
    const Table t = tableOf(kTable);
    ColumnAssignment a;
    a.assign(t, { 0, -1, -1, 2, 1 }, false);
    const DisplayTupel r = a.displayTupel(t, 1);
    QCOMPARE(r.row, 1);
    QCOMPARE(r.name, std::string("b"));
    QCOMPARE(r.values, (std::vector<double> { 10, 0, 0, 5, 1000 }));
    // Colour and Size stay normalised.
    QCOMPARE(r.scaled, (std::vector<float> { 1000, 0, 0, 1000, 1000 }));

    const DisplayTupel outside = a.displayTupel(t, 3);
    QCOMPARE(outside.row, 3);
    QVERIFY(outside.name.empty() && outside.values.empty());
}

void TestColumnAssignment::ticksOnlyForAssignedAxes()
{
    const Table t = tableOf(kTable);
    ColumnAssignment a;
    a.assign(t, { 0, -1, -1, -1, -1 }, false);
    a.updateTicks(t, { 5, 5, 5 });
    QVERIFY(a.ticks(0).step > 0);
    QCOMPARE(a.ticks(1).step, 0.0);
    QCOMPARE(a.ticks(2).step, 0.0);
    // Taking X away ends its marks but keeps its other figures.
    const double top = a.ticks(0).max;
    a.assign(t, { -1, -1, -1, -1, -1 }, false);
    a.updateTicks(t, { 5, 5, 5 });
    QCOMPARE(a.ticks(0).step, 0.0);
    QCOMPARE(a.ticks(0).max, top);
    QVERIFY(a.ticks(0).ticks.empty());
}

// Every dimension's scale, Color and Size too, is marked by the kind of its column: round
// numbers, decades, names of categories, dates (in seconds after the column's earliest date).
void TestColumnAssignment::ticksOfEveryKindOfColumn()
{
    const Table t = tableOf("n\tkind\twhen\tpositive\n"
                            "a\t-5.3329\tsmall\t2016-06-29 06:00\t0.001\n"
                            "b\t7.5052\tlarge\t2016-06-30 05:30\t1e9\n"
                            "c\t1.1\tmedium\t2016-06-29 12:00\t3\n");
    ColumnAssignment a;
    a.assign(t, { 1, 2, -1, 0, 3 }, false, { false, false, false, false, true });
    const auto labels = [](const kestrov::TickScale& s) {
        QStringList list;
        for (const kestrov::Tick& tick : s.ticks)
            list.append(tick.label);
        return list;
    };
    // Color: numbers from -5.3329 to 7.5052.
    QCOMPARE(
        labels(a.tickScale(t, ColumnAssignment::Color, 5)), QStringList({ "-4", "-2", "0", "2", "4", "6" }));
    // Size, on a log scale: 0.001 to 1e9.
    const kestrov::TickScale size = a.tickScale(t, ColumnAssignment::Size, 5);
    QVERIFY(size.log);
    QCOMPARE(labels(size), QStringList({ "1e-2", "1e0", "1e2", "1e4", "1e6", "1e8" }));
    // X: the categories, in byte order, on their numbers.
    const kestrov::TickScale names = a.tickScale(t, ColumnAssignment::X, 5);
    QCOMPARE(labels(names), QStringList({ "large", "medium", "small" }));
    QCOMPARE(names.ticks[2].value, 2.0);
    // Y: every six hours from the first date.
    const kestrov::TickScale dates = a.tickScale(t, ColumnAssignment::Y, 5);
    QCOMPARE(labels(dates), QStringList({ "2016-06-29 06:00", "12:00", "18:00", "2016-06-30" }));
    QCOMPARE(dates.ticks[0].value, 0.0);
    QCOMPARE(dates.ticks[1].value, 6 * 3600.0);
    // The axes' own scales are the same ones.
    a.updateTicks(t, { 5, 5, 5 });
    QCOMPARE(labels(a.ticks(0)), labels(names));
    QCOMPARE(labels(a.ticks(1)), labels(dates));
    // No column, no marks.
    QVERIFY(a.tickScale(t, ColumnAssignment::Z, 5).ticks.empty());
}

QTEST_APPLESS_MAIN(TestColumnAssignment)
#include "tst_columnassignment.moc"
