// The end of every read: rows counted, names made for what has none, the trace line, and a
// table with too few rows failing before or after its trace line as its reader always did.

#include <QtTest>
#include <climits>
#include <string>
#include <vector>

#include "io/ReadEnd.h"
#include "tests/common/TestHelpers.h"

Q_DECLARE_METATYPE(TableReadError)

namespace {

// A table of two columns as a reader leaves it before its end: rows values in each column,
// and with labels its own names.
TableReadResult unfinishedTable(int rows, bool labelled)
{
    TableReadResult table;
    table.colCount = 2;
    table.labelled = labelled;
    table.data.resize(2);
    for (int r = 0; r < rows; ++r) {
        table.data[0].appendValue(double(r));
        table.data[1].appendValue(double(-r));
        if (labelled)
            table.rowNames.push_back("row" + std::to_string(r));
    }
    if (labelled)
        table.colNames = { "x", "y" };
    return table;
}

QStringList texts(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromStdString(name));
    return list;
}

} // namespace

class TestReadEnd : public QObject
{
    Q_OBJECT

private slots:
    void finish_data();
    void finish();
    void failureLine_data();
    void failureLine();
};

void TestReadEnd::finish_data()
{
    QTest::addColumn<bool>("atoms"); // the atom readers' minimum, else the table reader's
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<TableReadError>("error");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QStringList>("colNames");
    QTest::addColumn<QStringList>("rowNames");

    using E = TableReadError;
    const QStringList none;
    QTest::newRow("table") << false << 3 << false << E::None << QStringList { "Cols : 2 Rows : 3" }
                           << QStringList { "1", "2" } << QStringList { "1", "2", "3" };
    QTest::newRow("labelled table") << false << 2 << true << E::None << QStringList { "Cols : 2 Rows : 2" }
                                    << QStringList { "x", "y" } << QStringList { "row0", "row1" };
    // A table of one row is counted in the trace before it fails.
    QTest::newRow("table of one row")
        << false << 1 << false << E::TooFewRows << QStringList { "Cols : 2 Rows : 1" } << none << none;
    QTest::newRow("labelled table of one row")
        << false << 1 << true << E::TooFewRows << QStringList { "Cols : 2 Rows : 1" } << none << none;
    QTest::newRow("atom") << true << 1 << false << E::None << QStringList { "Cols : 2 Rows : 1" }
                          << QStringList { "1", "2" } << QStringList { "1" };
    // A file without atoms fails before its trace line.
    QTest::newRow("no atom") << true << 0 << false << E::NoAtoms << none << none << none;
}

void TestReadEnd::finish()
{
    QFETCH(bool, atoms);
    QFETCH(int, rows);
    QFETCH(bool, labelled);
    QFETCH(TableReadError, error);
    QFETCH(QStringList, trace);
    QFETCH(QStringList, colNames);
    QFETCH(QStringList, rowNames);

    testhelpers::TraceCapture capture;
    const TableReadResult result
        = finishRead(unfinishedTable(rows, labelled), atoms ? kAtomRows : kTableRows);
    QCOMPARE(result.error, error);
    QCOMPARE(capture.lines, trace);
    QCOMPARE(texts(result.colNames), colNames);
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), rowNames);
    // Rows are named by their numbers without a stored name each.
    QCOMPARE(result.rowNames.size(), size_t(labelled ? rowNames.size() : 0));
    if (result.ok()) {
        QCOMPARE(result.rowCount, rows);
        QCOMPARE(result.colCount, 2);
        QCOMPARE(result.labelled, labelled);
        QCOMPARE(result.data, unfinishedTable(rows, labelled).data);
    } else {
        // A failure keeps nothing of the table.
        QCOMPARE(result.rowCount, 0);
        QCOMPARE(result.colCount, 0);
        QVERIFY(result.data.empty());
        QCOMPARE(result.line, 0);
    }
}

void TestReadEnd::failureLine_data()
{
    QTest::addColumn<qint64>("line");
    QTest::addColumn<int>("kept");

    QTest::newRow("none") << qint64(0) << 0;
    QTest::newRow("line 3") << qint64(3) << 3;
    QTest::newRow("last an int counts") << qint64(INT_MAX) << INT_MAX;
    QTest::newRow("beyond an int") << qint64(INT_MAX) + 1 << INT_MAX;
    QTest::newRow("far beyond an int") << (qint64(1) << 40) << INT_MAX;
}

void TestReadEnd::failureLine()
{
    QFETCH(qint64, line);
    QFETCH(int, kept);
    const TableReadResult result = failedRead(TableReadError::VaryingColumns, line);
    QCOMPARE(result.error, TableReadError::VaryingColumns);
    QCOMPARE(result.line, kept);
    QVERIFY(result.data.empty() && result.colNames.empty() && result.rowNames.empty());
}

QTEST_GUILESS_MAIN(TestReadEnd)
#include "tst_readend.moc"
