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
}

QTEST_APPLESS_MAIN(TestColumnAssignment)
#include "tst_columnassignment.moc"
