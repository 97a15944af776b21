// The reader cores on byte ranges: every rule of the delimited text format and of the
// atom records of PDB files, without a window.

#include <QtTest>
#include <cstring>
#include <string>
#include <vector>

#include "app/TableReader.h"
#include "tests/common/TestHelpers.h"

// Feeds byte ranges, either written inline or loaded from fixture files, to readDelimitedTable and
// readPdbAtoms and compares the TableReadResult that comes back. Small helpers wrap the two
// readers and turn names and values into Qt lists, which the data-driven slots use as column
// types. The delimited tests go from the choice of separator through field splitting, labels and
// skipped lines to the error code and line number of a failure. Two further groups pin the trace
// output and the behaviour on very large input, and the last one covers atom records.
Q_DECLARE_METATYPE(TableReadError)

namespace {

// The reader takes a begin pointer and a past-the-end pointer, so the size counts and not a
// closing NUL. Callers pass temporaries and use the result after these are gone, so names and
// values in the result must not point into the bytes.
TableReadResult readTable(const QByteArray& bytes)
{
    return readDelimitedTable(bytes.constData(), bytes.constData() + bytes.size());
}

TableReadResult readAtoms(const QByteArray& bytes)
{
    return readPdbAtoms(bytes.constData(), bytes.constData() + bytes.size());
}

// An empty file is treated like a missing one, and qFatal ends the whole test program rather than
// one test. A fixture therefore cannot be empty; the tests of empty input pass QByteArray()
// instead.
QByteArray fixture(const char* name)
{
    const QByteArray bytes
        = testhelpers::readFile(QStringLiteral(KESTROV_TEST_DATA_DIR "/") + QLatin1String(name));
    if (bytes.isEmpty())
        qFatal("missing fixture %s", name);
    return bytes;
}

// Latin-1 maps each byte to one character, so a byte such as 0xE4 becomes U+00E4 and no name can
// fail to decode. The explicit size keeps a NUL inside a name.
QStringList texts(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return list;
}

using Columns = QList<QList<float>>;

// The outer index is the column and the inner one the row, so expected values read downwards
// through the file: "1 2\n3 4\n" gives { { 1, 3 }, { 2, 4 } }.
Columns columns(const TableReadResult& result)
{
    Columns list;
    for (const std::vector<float>& column : result.data)
        list.append(QList<float>(column.begin(), column.end()));
    return list;
}

} // namespace

class TestTableReader : public QObject
{
    Q_OBJECT

private slots:
    // Delimited text
    void separatorIsChosenFromLine1_data();
    void separatorIsChosenFromLine1();
    void emptyPiecesMakeNoField_data();
    void emptyPiecesMakeNoField();
    void labelledTable();
    void unlabelledTable();
    void lineEndsAndSkippedLines_data();
    void lineEndsAndSkippedLines();
    void specialValuesAreKept();
    void failures_data();
    void failures();
    void traceLines();
    void traceLinesUnlabelled();
    void hundredMegabyteLine();
    void millionColumns();
    // PDB
    void atomRecords();
    void atomRecordsUpperCaseFile();
    void fileWithoutAtoms();
};

void TestTableReader::separatorIsChosenFromLine1_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("labels");

    // A labelled file shows the split of line 1 in its labels.
    //                                                  bytes                    separator  labels
    QTest::newRow("tab before space")
        << QByteArray("a b\tc\nn\t1\t2\nm\t3\t4\n") << '\t' << QStringList { "a b", "c" };
    QTest::newRow("space before ;") << QByteArray("a;b c\nn 1 2\nm 3 4\n") << ' '
                                    << QStringList { "a;b", "c" };
    QTest::newRow("; before ,") << QByteArray("a,b;c\nn;1;2\nm;3;4\n") << ';' << QStringList { "a,b", "c" };
    QTest::newRow(",") << QByteArray("a,b\nn,1,2\nm,3,4\n") << ',' << QStringList { "a", "b" };
    QTest::newRow("tab late in line 1")
        << QByteArray("a b c\td\nn\t1\t2\nm\t3\t4\n") << '\t' << QStringList { "a b c", "d" };
    QTest::newRow("line 2 does not choose")
        << QByteArray("a;b\nn;1;2\t\nm;3;4\n") << ';' << QStringList { "a", "b" };
    // Without a separator the whole line is one field and the separator is reported as 0. The
    // label "1" is the column's number, not text from the file.
    QTest::newRow("none: one column") << QByteArray("5\n6\n7\n") << char(0) << QStringList { "1" };
}

void TestTableReader::separatorIsChosenFromLine1()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, separator);
    QFETCH(QStringList, labels);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(int(result.separator), int(separator));
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(result.colCount, labels.size());
}

void TestTableReader::emptyPiecesMakeNoField_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Columns>("values");

    //                                                     bytes                          values
    QTest::newRow("runs of spaces") << QByteArray("1  2   3\n4 5 6\n")
                                    << Columns { { 1, 4 }, { 2, 5 }, { 3, 6 } };
    // Were the empty pieces at the ends counted, these lines would hold more fields than the two
    // columns expected here.
    QTest::newRow("spaces at both ends") << QByteArray("  1 2  \n 3 4 \n") << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("tabs at both ends")
        << QByteArray("\t1\t\t2\t\n3\t4\t\n") << Columns { { 1, 3 }, { 2, 4 } };
    // After the last semicolon only the CR of the line end remains; it must not count as a third
    // field.
    QTest::newRow("separator before CRLF")
        << QByteArray("1;2;\r\n3;4;\r\n") << Columns { { 1, 3 }, { 2, 4 } };
    // The tab separates here, so the fields are "1 " and " 2"; the spaces stay in them and must
    // not spoil the numbers.
    QTest::newRow("space around tab fields")
        << QByteArray("1 \t 2\n3\t4 \n") << Columns { { 1, 3 }, { 2, 4 } };
}

void TestTableReader::emptyPiecesMakeNoField()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Columns, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(columns(result), values);
}

void TestTableReader::labelledTable()
{
    const TableReadResult result = readTable(fixture("labelled_tab.txt"));
    QCOMPARE(result.error, TableReadError::None);
    QVERIFY(result.labelled);
    QCOMPARE(result.colCount, 3);
    QCOMPARE(result.rowCount, 3);
    // Latin-1 bytes stay as they are; the last label has no line end.
    QCOMPARE(result.colNames, (std::vector<std::string> { "Height", "Weight", "L\xe4nge" }));
    // The literal is split after \xe4 because a hex escape takes in as many hex digits as follow,
    // and the next letter, c, is one.
    QCOMPARE(result.rowNames,
        (std::vector<std::string> { "anna", "bert",
            "c\xe4"
            "cilie" }));
    QCOMPARE(columns(result), (Columns { { 1.62f, 1.80f, 1.75f }, { 55.5f, 80, 60.25f }, { 3, -150, 7 } }));
}

void TestTableReader::unlabelledTable()
{
    const TableReadResult result = readTable(fixture("spaces_unlabelled.txt"));
    QCOMPARE(result.error, TableReadError::None);
    QVERIFY(!result.labelled);
    QCOMPARE(result.colCount, 3);
    QCOMPARE(result.rowCount, 4);
    // Without labels, columns and rows are named by their numbers, counted from 1.
    QCOMPARE(texts(result.colNames), (QStringList { "1", "2", "3" }));
    QCOMPARE(texts(result.rowNames), (QStringList { "1", "2", "3", "4" }));
    QCOMPARE(columns(result), (Columns { { 1, 4, 7, 10 }, { 2, 5, 8, 11 }, { 3, 6, 9, 12 } }));
}

void TestTableReader::lineEndsAndSkippedLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<Columns>("values");

    QTest::newRow("final single character")
        << fixture("final_single_char.txt") << QStringList { "1", "2" } << QStringList { "1", "2", "3" }
        << Columns { { 1, 3, 5 }, { 2, 4, 6 } };
    QTest::newRow("CRLF, empty CRLF line") << fixture("crlf_labelled.txt") << QStringList { "A", "B" }
                                           << QStringList { "r1", "r2" } << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("no final line end")
        << QByteArray("1 2\n3 4\n5 6") << QStringList { "1", "2" } << QStringList { "1", "2", "3" }
        << Columns { { 1, 3, 5 }, { 2, 4, 6 } };
    QTest::newRow("empty lines from line 3")
        << QByteArray("1 2\n3 4\n\n\n5 6\n\n") << QStringList { "1", "2" } << QStringList { "1", "2", "3" }
        << Columns { { 1, 3, 5 }, { 2, 4, 6 } };
    // A line holding nothing but CR counts as empty, not as a row with a bad field.
    QTest::newRow("lone CR line") << QByteArray("1 2\n3 4\n\r") << QStringList { "1", "2" }
                                  << QStringList { "1", "2" } << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("line 2 extra fields ignored")
        << QByteArray("a b\nn 1 2 3 4\nm 5 6\n") << QStringList { "a", "b" } << QStringList { "n", "m" }
        << Columns { { 1, 5 }, { 2, 6 } };
    QTest::newRow("long row name, CRLF")
        << QByteArray("a b\nn 1 2\r\n" + QByteArray(100, 'N') + " 3 4\r\n") << QStringList { "a", "b" }
        << QStringList { "n", QString(100, 'N') } << Columns { { 1, 3 }, { 2, 4 } };
    // The 7 comes after 300 zeros, so a reader that cut long fields to a fixed length would return
    // 0 here.
    QTest::newRow("long number, no final line end")
        << QByteArray("1\n2\n" + QByteArray(300, '0') + "7") << QStringList { "1" }
        << QStringList { "1", "2", "3" } << Columns { { 1, 2, 7 } };
    QTest::newRow("one column") << QByteArray("5\n-6\n7e1\n") << QStringList { "1" }
                                << QStringList { "1", "2", "3" } << Columns { { 5, -6, 70 } };
}

void TestTableReader::lineEndsAndSkippedLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    QFETCH(Columns, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(texts(result.rowNames), rowNames);
    QCOMPARE(result.rowCount, rowNames.size());
    QCOMPARE(columns(result), values);
}

// QString::toFloat() takes "inf" and "nan", so they are table values like any other.
void TestTableReader::specialValuesAreKept()
{
    const TableReadResult result = readTable("1 inf\nnan -INF\n");
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.data[0][0], 1.0f);
    // The input gives column 0 the values 1 and NaN. NaN is unequal to itself under ==, so the
    // columns() comparison used elsewhere could not confirm it.
    QVERIFY(std::isnan(result.data[0][1]));
    QCOMPARE(result.data[1][0], std::numeric_limits<float>::infinity());
    QCOMPARE(result.data[1][1], -std::numeric_limits<float>::infinity());
}

void TestTableReader::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // An enum can serve as a column type because Q_DECLARE_METATYPE above makes it known to
    // QVariant.
    QTest::addColumn<TableReadError>("error");
    // Line numbers count from 1; 0 stands for failures of the file as a whole, such as an empty
    // file or too few rows.
    QTest::addColumn<int>("line");

    using E = TableReadError;
    //                                                                 bytes               error         line
    QTest::newRow("empty file") << QByteArray() << E::EmptyFile << 0;
    QTest::newRow("empty line 1") << QByteArray("\n1 2\n3 4\n") << E::NoFields << 1;
    QTest::newRow("line 1 only separators") << QByteArray("   \n1 2\n") << E::NoFields << 1;
    QTest::newRow("comma left in a field") << fixture("mixed_separators.txt") << E::NotANumber << 1;
    QTest::newRow("header taken as data") << fixture("header_as_data.txt") << E::NotANumber << 1;
    QTest::newRow("bad line 2, labelled") << QByteArray("a b\nn 1 x\nm 2 3\n") << E::NotANumber << 2;
    QTest::newRow("bad line 2, unlabelled") << QByteArray("1 2\n3 x\n") << E::NotANumber << 2;
    QTest::newRow("bad value line 3") << QByteArray("1 2\n3 4\n5 x\n") << E::NotANumber << 3;
    QTest::newRow("number glued to text") << QByteArray("1 2\n3 4\n5x 6\n") << E::NotANumber << 3;
    QTest::newRow("long field, right count")
        << QByteArray("1 2\n3 4\n" + QByteArray(200, 'x') + " 5\n") << E::NotANumber << 3;
    QTest::newRow("long field, one too many")
        << QByteArray("1 2\n3 4\n5 " + QByteArray(200, 'x') + " 6\r\n") << E::VaryingColumns << 3;
    QTest::newRow("long last field") << QByteArray("1 2\n3 4\n5 " + QByteArray(100, 'x') + "\n6 7\n")
                                     << E::NotANumber << 3;
    // 1e39 is beyond the largest float, about 3.4e38, and is refused rather than stored as
    // infinity, although the written word "inf" is accepted.
    QTest::newRow("too large value") << QByteArray("1 2\n3 4\n5 1e39\n") << E::NotANumber << 3;
    QTest::newRow("NUL byte") << fixture("binary_nul.dat") << E::NotANumber << 2;
    QTest::newRow("CR-only line ends: one line") << fixture("cr_only.txt") << E::NotANumber << 1;
    QTest::newRow("count outranks value") << QByteArray("1 2\n3 4\n5 x 6\n") << E::VaryingColumns << 3;
    QTest::newRow("one field too few") << QByteArray("1 2\n3 4\n5\n") << E::VaryingColumns << 3;
    // A line of separators is not an empty line: it is not skipped but counted, with zero fields
    // where two are due.
    QTest::newRow("only separators line 3") << QByteArray("1 2\n3 4\n   \n") << E::VaryingColumns << 3;
    // Skipped empty lines still count towards the reported line number, so it matches what an
    // editor shows.
    QTest::newRow("empty line counts") << fixture("empty_line_bad_line5.txt") << E::VaryingColumns << 5;
    // In a labelled table a row needs the name plus one value per label, so "3 4" is one field
    // short of three.
    QTest::newRow("labelled row without name") << QByteArray("a b\nn 1 2\n3 4\n") << E::VaryingColumns << 3;
    QTest::newRow("short line 2") << QByteArray("1 2 3\n4 5\n6 7 8\n") << E::VaryingColumns << 2;
    QTest::newRow("empty line 2") << QByteArray("1 2 3\n\n4 5 6\n") << E::VaryingColumns << 2;
    QTest::newRow("no line 2") << QByteArray("1 2 3\n") << E::TooFewRows << 0;
    QTest::newRow("single line without end") << QByteArray("1 2 3") << E::TooFewRows << 0;
    QTest::newRow("bad single line") << QByteArray("1 b 3") << E::NotANumber << 1;
    QTest::newRow("labelled, one data row") << fixture("single_row_labelled.txt") << E::TooFewRows << 0;
    // The last line, x, has one field where three are due, yet the result is TooFewRows and not
    // VaryingColumns.
    QTest::newRow("labelled, one row, short lines") << QByteArray("a b\nn 1 2\n\nx") << E::TooFewRows << 0;
}

void TestTableReader::failures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TableReadError, error);
    QFETCH(int, line);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, error);
    QCOMPARE(result.line, line);
}

void TestTableReader::traceLines()
{
    // The capture has to exist before the reader runs, since the lines are traced during the read.
    testhelpers::TraceCapture trace;
    QCOMPARE(readTable(fixture("labelled_tab.txt")).error, TableReadError::None);
    const QStringList expected {
        QStringLiteral("Seperator : \t"),
        QStringLiteral("3 4"),
        QStringLiteral("Lables vorhanden"),
        QStringLiteral("stored dat_name : bert"),
        QStringLiteral("stored dat_name : c\u00e4cilie"),
        QStringLiteral("Cols : 3 Rows : 3"),
    };
    QCOMPARE(trace.lines, expected);
}

void TestTableReader::traceLinesUnlabelled()
{
    testhelpers::TraceCapture trace;
    QCOMPARE(readTable("1;2\n3;4\n5;6\n").error, TableReadError::None);
    // Equal counts, "2 2", mean no labels, so neither the label line nor any row name is traced.
    QCOMPARE(trace.lines, (QStringList { "Seperator : ;", "2 2", "Cols : 2 Rows : 3" }));
}

// A line of 100 MB is just a long line: its fields are counted once and the load fails
// at its own line number.
void TestTableReader::hundredMegabyteLine()
{
    constexpr qsizetype kLength = 100 * 1024 * 1024;
    QByteArray bytes("1 2\n3 4\n");
    // One allocation covers the 8 bytes present, the long line and the 5 bytes of the tail, so the
    // 100 MB are not copied again while appending.
    bytes.reserve(bytes.size() + kLength + 16);
    bytes.append(QByteArray(kLength, 'x'));
    bytes.append("\n5 6\n");
    TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::VaryingColumns);
    QCOMPARE(result.line, 3);

    // The same line made of digits, in a file of one column, is one number too large for a float.
    std::memset(bytes.data() + 8, '7', size_t(kLength));
    bytes.replace(0, 8, "1\n2\n    ");
    result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::NotANumber);
    QCOMPARE(result.line, 3);
}

void TestTableReader::millionColumns()
{
    constexpr int kColumns = 1000000;
    QByteArray row;
    row.reserve(2 * kColumns + 1);
    // Values alternate 2, 1, 2, 1, so the last column, index 999999, holds 1. Each row ends in a
    // tab before its LF, which must not add a column.
    for (int c = 0; c < kColumns; ++c)
        row.append(c % 2 ? "1\t" : "2\t");
    row.append('\n');
    const QByteArray bytes = row + row + row;

    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.colCount, kColumns);
    QCOMPARE(result.rowCount, 3);
    QCOMPARE(int(result.data.size()), kColumns);
    QCOMPARE(result.colNames.back(), std::to_string(kColumns));
    QCOMPARE(result.data[kColumns - 1], (std::vector<float> { 1, 1, 1 }));
    // Columns hold about their rows: the reservation follows the rows the file can still hold.
    QVERIFY(result.data[0].capacity() < 16);

    QByteArray bad = row + row + row;
    bad.insert(bad.size() - 1, "\t3");
    const TableReadResult failed = readTable(bad);
    QCOMPARE(failed.error, TableReadError::VaryingColumns);
    QCOMPARE(failed.line, 3);
}

void TestTableReader::atomRecords()
{
    // Atom records are read leniently, unlike delimited text: a field that is no number, or one
    // that is absent, becomes 0 and the read still succeeds. There are five columns however short
    // a record is.
    const TableReadResult result = readAtoms(fixture("atoms_mixed.pdb"));
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.colCount, 5);
    QCOMPARE(texts(result.colNames), (QStringList { "1", "2", "3", "4", "5" }));
    QCOMPARE(texts(result.rowNames), (QStringList { "1", "2", "3", "4", "5" }));
    // Rows: a record with chain identifier; one without (the coordinates move one column
    // left and the occupancy follows); one with a field that is no number; a record of
    // four fields; a record cut at tabs, which do not separate. HETATM and "atom" are not read.
    const Columns expected {
        { 1, 4, 5, 6, 0 },
        { 1, 26.266f, 1, 0, 0 },
        { 27.340f, 25.413f, 0, 0, 0 },
        { 24.430f, 2.842f, 26.913f, 0, 0 },
        { 2.614f, 1.00f, 1.000f, 0, 0 },
    };
    // Row r is made of the r-th value of each column: the first record is 1, 1, 27.340, 24.430,
    // 2.614 and the record of four fields is 6, 0, 0, 0, 0.
    QCOMPARE(columns(result), expected);
    QCOMPARE(result.rowCount, 5);
}

void TestTableReader::atomRecordsUpperCaseFile()
{
    // Only the bytes reach the reader, so the upper-case suffix of the file name has no part in
    // the result.
    const TableReadResult result = readAtoms(fixture("atoms_upper.PDB"));
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(columns(result),
        (Columns { { 1, 2 }, { 1, 1 }, { 11.104f, 11.639f }, { 6.134f, 6.071f }, { -6.504f, -5.147f } }));
}

void TestTableReader::fileWithoutAtoms()
{
    QCOMPARE(readAtoms(fixture("no_atoms.pdb")).error, TableReadError::NoAtoms);
    // Empty input gives NoAtoms here, whereas readDelimitedTable reports EmptyFile for it.
    QCOMPARE(readAtoms(QByteArray()).error, TableReadError::NoAtoms);
    // "ATO" is one letter short and is passed over; "ATOMS 1" begins with the four letters and
    // makes the single row.
    QCOMPARE(readAtoms("ATO\nATOMS 1\n").rowCount, 1); // only the four letters count
}

// This main creates a QCoreApplication but no GUI application, so the tests run without a display.
// The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTableReader)
#include "tst_tablereader.moc"
