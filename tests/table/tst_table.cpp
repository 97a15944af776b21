// The table made from a read: statistics, normalisation, labels, row names and the lookup of a
// column by name or number; no window involved.

#include <QtTest>
#include <cmath>
#include <vector>

#include "io/DelimitedReader.h"
#include "table/Table.h"

namespace {

Table tableOf(const QByteArray& text)
{
    TableReadResult read = readDelimitedTable(text.constData(), text.constData() + text.size());
    if (!read.ok())
        qFatal("fixture does not read");
    return Table::fromRead(std::move(read));
}

} // namespace

class TestTable : public QObject
{
    Q_OBJECT

private slots:
    void statisticsAndNormalisation();
    void labelsAndRowNames();
    void findColumn_data();
    void findColumn();
};

void TestTable::statisticsAndNormalisation()
{
    // Columns: ordinary; constant; all zero; with inf and nan.
    const Table t = tableOf("1\t10\t0\t5\n"
                            "3\t10\t0\tinf\n"
                            "2\t10\t0\tnan\n"
                            "2\t10\t0\t-1\n");
    QCOMPARE(t.columnCount(), 4);
    QCOMPARE(t.rowCount(), 4);

    QCOMPARE(t.stats(0).max, 3.0);
    QCOMPARE(t.stats(0).min, 1.0);
    QCOMPARE(t.stats(0).center, 2.0);
    QCOMPARE(t.stats(0).scale, 1000.0);
    QCOMPARE(t.normalised(0), (std::vector<float> { -1000, 1000, 0, 0 }));

    // A constant column is widened around its value, and every row keeps that value's place.
    QCOMPARE(t.stats(1).max, 11.0);
    QCOMPARE(t.stats(1).min, 10.0 - 0.1 * 11.0);
    const float constantPlace = float((10.0 - t.stats(1).center) * t.stats(1).scale);
    QCOMPARE(t.normalised(1), std::vector<float>(4, constantPlace));

    QCOMPARE(t.stats(2).max, 1.0);
    QCOMPARE(t.stats(2).min, -1.0);
    QCOMPARE(t.normalised(2), (std::vector<float> { 0, 0, 0, 0 }));

    // inf lies beyond the maximum, at the end of the scale; nan has no place on it.
    QCOMPARE(t.stats(3).max, 5.0);
    QCOMPARE(t.stats(3).min, -1.0);
    QVERIFY(std::isinf(t.values(3)[1]));
    QCOMPARE(t.normalised(3)[0], 1000.0f);
    QCOMPARE(t.normalised(3)[1], 1000.0f);
    QVERIFY(std::isnan(t.normalised(3)[2]));
    QCOMPARE(t.normalised(3)[3], -1000.0f);
}

void TestTable::labelsAndRowNames()
{
    const Table labelled = tableOf("a\tb\nfirst\t1\t2\nsecond\t3\t4\n");
    QCOMPARE(labelled.labels(), (std::vector<std::string> { "a", "b" }));
    QCOMPARE(labelled.labelText(1), QString("b"));
    QCOMPARE(labelled.rowName(0), std::string("first"));
    QCOMPARE(labelled.rowNameText(1), QString("second"));
    QCOMPARE(labelled.value(1, 1), 4.0);

    // Without labels, columns and rows are named by their numbers.
    const Table plain = tableOf("1 2\n3 4\n5 6\n");
    QCOMPARE(plain.labels(), (std::vector<std::string> { "1", "2" }));
    QCOMPARE(plain.rowName(0), std::string("1"));
    QCOMPARE(plain.rowName(2), std::string("3"));

    QVERIFY(Table().empty());
    QCOMPARE(Table().columnCount(), 0);
    QCOMPARE(Table().rowCount(), 0);
}

void TestTable::findColumn_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("column");
    // Labels: "x", "2", "y y"; a label wins over a number that names another column.
    QTest::newRow("label") << "x" << 0;
    QTest::newRow("label with a space") << "y y" << 2;
    QTest::newRow("a label that reads as a number") << "2" << 1;
    QTest::newRow("number") << "3" << 2;
    QTest::newRow("number 1") << "1" << 0;
    QTest::newRow("number beyond the columns") << "4" << -1;
    QTest::newRow("number 0") << "0" << -1;
    QTest::newRow("letter case counts") << "X" << -1;
    QTest::newRow("unknown") << "z" << -1;
}

void TestTable::findColumn()
{
    QFETCH(QString, given);
    QFETCH(int, column);
    const Table t = tableOf("x\t2\ty y\nr1\t1\t2\t3\nr2\t4\t5\t6\n");
    QCOMPARE(t.findColumn(given), column);
}

QTEST_APPLESS_MAIN(TestTable)
#include "tst_table.moc"
