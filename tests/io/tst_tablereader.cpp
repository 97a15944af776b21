// The reader cores on byte ranges: every rule of the delimited text format, of the atom
// records of PDB files and of the atom sites of mmCIF files, without a window.

#include <QtTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/DelimitedReader.h"
#include "io/MmcifReader.h"
#include "io/PdbReader.h"
#include "io/ReadProgress.h"
#include "io/TextBlocks.h"
#include "tests/common/TestHelpers.h"

// Exercises the delimited, PDB and mmCIF readers on bytes built in memory or taken from fixture
// files, and compares the resulting TableReadResult with exact expectations. Delimited input goes
// mostly through readTable(), which reads it whole and again as a stream, so those cases also
// check that cuts between blocks change nothing. Small helpers turn a result's columns, rows,
// category codes and kinds into Qt lists that can be compared and printed. Qt Test runs a _data()
// slot first and then its partner once per row; the metatype declaration lets those rows carry a
// TableReadError.
Q_DECLARE_METATYPE(TableReadError)

namespace {

// Reads the bytes whole, and checks that every streamed read of them gives the same: the
// bytes cut into pieces as a source may give them, the chunks cut at every few bytes (small
// files only: a byte at a time costs a call per byte).
TableReadResult readTable(const QByteArray& bytes)
{
    // Both the whole read and the streamed ones work from this pointer range, so the array has to
    // stay alive and unchanged until the last of them is done.
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // The whole read is the reference for the streamed ones. Its error is not looked at here, so a
    // table that is refused is streamed and compared in the same way as one that loads.
    TableReadResult whole = readDelimitedTable(begin, end);
    struct Cut
    {
        size_t piece;
        size_t block;
        qsizetype upTo; // bytes
    };
    // Three cuts with falling cost: single bytes up to 256 KiB, pieces of 4093 bytes with blocks
    // of 61 up to 16 MiB, and 1 MiB pieces with 64 KiB blocks for practically everything. The odd
    // sizes 4093 and 61 make the cuts drift through the records instead of falling at the same
    // place in them.
    for (const Cut cut :
        { Cut { 1, 1, 1 << 18 }, Cut { 4093, 61, 1 << 24 }, Cut { 1 << 20, 1 << 16, 1LL << 40 } }) {
        // The limit is inclusive. A file of 6 MB, for example, skips the cut at single bytes and
        // runs the other two; one of 100 MB runs just the last.
        if (bytes.size() > cut.upTo)
            continue;
        // A source is used up by reading, so each cut needs a new one over the same range.
        MemorySource source(begin, end, cut.piece);
        const QString difference = testhelpers::differenceOf(
            readDelimitedTable(source, size_t(bytes.size()), nullptr, cut.block), whole);
        if (!difference.isEmpty()) {
            const QByteArray message = QStringLiteral("streamed in pieces of %1, blocks of %2: %3")
                                           .arg(cut.piece)
                                           .arg(cut.block)
                                           .arg(difference)
                                           .toUtf8();
            // qFail() records the failure without leaving the function. QVERIFY and QCOMPARE may
            // expand to a bare return, which does not fit a function that returns a result, so the
            // remaining cuts still run and the caller still gets the whole read.
            QTest::qFail(message.constData(), __FILE__, __LINE__);
        }
    }
    return whole;
}

// The PDB reader is called on a whole byte range here; unlike readTable(), this helper has no
// streamed read to compare with.
TableReadResult readAtoms(const QByteArray& bytes)
{
    return readPdbAtoms(bytes.constData(), bytes.constData() + bytes.size());
}

TableReadResult readSites(const QByteArray& bytes)
{
    return readMmcifAtoms(bytes.constData(), bytes.constData() + bytes.size());
}

// Stops the whole test program when the file yields no bytes, because every later comparison would
// fail for a misleading reason. For the same reason a fixture cannot be an empty file: tests of
// empty input pass QByteArray() instead.
QByteArray fixture(const char* name)
{
    // The directory macro must expand to a string literal, since it is joined to "/" by the
    // compiler.
    const QByteArray bytes
        = testhelpers::readFile(QStringLiteral(KESTROV_TEST_DATA_DIR "/") + QLatin1String(name));
    if (bytes.isEmpty())
        qFatal("missing fixture %s", name);
    return bytes;
}

// Decodes byte by byte as Latin-1, so one byte becomes one character and nothing is lost or
// rejected. A UTF-8 name would come out as several characters; tests of such names therefore
// compare the std::string bytes directly.
QStringList texts(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return list;
}

using Columns = QList<QList<double>>;
using Row = QList<double>;

// Copies the values column by column into lists that QCOMPARE can compare and print. Since nan is
// unequal to itself, this suits tables without missing cells; the others go through rows() and
// sameRows().
Columns columns(const TableReadResult& result)
{
    Columns list;
    for (const NumberColumn& column : result.data) {
        QList<double> values;
        for (std::size_t r = 0; r < column.size(); ++r)
            values.append(column[r]);
        list.append(values);
    }
    return list;
}

// The rows of a result, so that a test can name them one by one.
QList<Row> rows(const TableReadResult& result)
{
    QList<Row> list;
    // Goes by rowCount instead of the columns' own sizes, so every column of the result must hold
    // at least that many values.
    for (int r = 0; r < result.rowCount; ++r) {
        Row row;
        for (const NumberColumn& column : result.data)
            row.append(column[size_t(r)]);
        list.append(row);
    }
    return list;
}

// The rows of an atom file's first five columns: serial number, residue number, x, y, z.
QList<Row> firstFive(const TableReadResult& result)
{
    QList<Row> list;
    // mid() clamps at the end of the row, so a result with fewer than five columns gives shorter
    // rows, and sameRows() then reports a difference instead of reading past the end.
    for (Row row : rows(result))
        list.append(row.mid(0, 5));
    return list;
}

// The texts of a column, as its rows hold them ("" where missing).
QStringList columnTexts(const TableReadResult& result, int column)
{
    QStringList list;
    // For a text column the stored double is the index of the row's category in names, not a value
    // of its own; for a number or date column it is the value itself.
    const NumberColumn& values = result.data[size_t(column)];
    for (size_t r = 0; r < values.size(); ++r) {
        const double v = values[r];
        // The nan test has to come before the index is used, as converting nan to size_t is
        // undefined. An empty kinds list means that all columns are numbers, so it must be checked
        // before kinds is indexed. Numbers come out with six significant digits: 10.38 gives
        // "10.38" and 20.0 gives "20".
        if (std::isnan(v) || result.kinds.empty() || result.kinds[size_t(column)] != ColumnKind::Text)
            list.append(std::isnan(v) ? QString() : QString::number(v));
        else
            list.append(QString::fromStdString(result.texts[size_t(column)].names[size_t(v)]));
    }
    return list;
}

// Rows compared with nan equal to nan, which QCOMPARE on floats does not allow.
bool sameRows(const QList<Row>& actual, const QList<Row>& expected)
{
    // Sizes are compared before any element is touched, both for the list and for each row, so the
    // indexing below stays in range even when a reader returns too few rows or columns.
    if (actual.size() != expected.size())
        return false;
    for (qsizetype r = 0; r < actual.size(); ++r) {
        if (actual[r].size() != expected[r].size())
            return false;
        for (qsizetype c = 0; c < actual[r].size(); ++c) {
            const double a = actual[r][c];
            const double e = expected[r][c];
            // Equality is exact, without a tolerance: a field such as 1.62 has to convert to the
            // same double as the literal in the test. Infinities match through ==, and a nan
            // matches only another nan.
            if (!(a == e || (std::isnan(a) && std::isnan(e))))
                return false;
        }
    }
    return true;
}

// The kinds of a result's columns, one letter each: N numbers, D dates, T text.
QString kindsOf(const TableReadResult& result)
{
    // A table of plain numbers carries no kinds at all, so its letters are made from colCount.
    // That lets a test expect "NN" without caring which form the result uses.
    if (result.kinds.empty())
        return QString(result.colCount, QLatin1Char('N'));
    QString letters;
    for (const ColumnKind kind : result.kinds)
        letters += kind == ColumnKind::Numbers ? 'N' : kind == ColumnKind::Text ? 'T' : 'D';
    return letters;
}

// Builds the text that QVERIFY2 prints when sameRows() fails, since a plain boolean check would
// show no values.
QString rowsText(const QList<Row>& list)
{
    QStringList lines;
    for (const Row& row : list) {
        QStringList values;
        // Seventeen significant digits are enough to tell any two doubles apart, so two rows that
        // differ in the last bit do not look the same in the message.
        for (double v : row)
            values.append(QString::number(v, 'g', 17));
        lines.append(values.join(' '));
    }
    return lines.join(" | ");
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One atom record laid out by the PDB format's columns.
QByteArray atomRecord(const char* serial, const char* name, char altLoc, const char* residue, char chain,
    const char* sequence, char insertion, const char* x, const char* y, const char* z)
{
    // The pieces add up to fixed columns: the serial number ends at 11, the name fills 13 to 16,
    // altLoc is 17, the residue 18 to 20, the chain 22, the sequence 23 to 26, the insertion code
    // 27, and x, y and z end at 38, 46 and 54. Justifying pads but does not cut, so an argument
    // wider than its field, say a nine-character coordinate, would push all later fields to the
    // right. Occupancy 1.00, B-factor 20.00 and element C are the same in every record.
    return QByteArray("ATOM  ") + QByteArray(serial).rightJustified(5) + ' '
        + QByteArray(name).leftJustified(4) + altLoc + QByteArray(residue).rightJustified(3) + ' ' + chain
        + QByteArray(sequence).rightJustified(4) + insertion + "   " + QByteArray(x).rightJustified(8)
        + QByteArray(y).rightJustified(8) + QByteArray(z).rightJustified(8) + "  1.00 20.00           C";
}

} // namespace

// A slot and its _data() partner share nothing but the column names and types given to
// addColumn(), which QFETCH has to repeat exactly. Qt Test finds the slots by name through the
// meta-object, so a new test has to be declared among the private slots to run at all.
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
    void lineEndsAndEncodings();
    void failures_data();
    void failures();
    void traceLines();
    void emptySourceWithoutBytes();
    void traceLinesUnlabelled();
    void hundredMegabyteLine();
    void millionColumns();
    void byteOrderMarkIsSkipped_data();
    void byteOrderMarkIsSkipped();
    void separatorByConsistency_data();
    void separatorByConsistency();
    void tabsByConsistency_data();
    void tabsByConsistency();
    void blankLinesAreSkipped_data();
    void blankLinesAreSkipped();
    void oneColumnOfTexts_data();
    void oneColumnOfTexts();
    void quotedFields_data();
    void quotedFields();
    void quotedFieldOverManyChunks();
    void emptyCellsAndMissingCodes_data();
    void emptyCellsAndMissingCodes();
    void headerLine_data();
    void headerLine();
    void decimalCommas_data();
    void decimalCommas();
    void columnKinds_data();
    void columnKinds();
    void dateColumns();
    void placeOfAFailure_data();
    void placeOfAFailure();
    void longStreamedTables_data();
    void longStreamedTables();
    void streamThatStops();
    // PDB
    void atomRecords();
    void atomRecordsUpperCaseFile();
    void atomRecordColumns_data();
    void atomRecordColumns();
    void atomRecordFields();
    void awkwardRecordsFile();
    void fileWithoutAtoms();
    // mmCIF
    void atomSites();
    void atomSiteTables_data();
    void atomSiteTables();
    void brokenOrAtomlessMmcif_data();
    void brokenOrAtomlessMmcif();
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
    // Without any separator the result holds character 0 and one column, whose label is its
    // number, "1".
    QTest::newRow("none: one column") << QByteArray("5\n6\n7\n") << char(0) << QStringList { "1" };
}

void TestTableReader::separatorIsChosenFromLine1()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, separator);
    QFETCH(QStringList, labels);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    // Both sides are compared as int, so that a failure prints a character code; a tab or the
    // character 0 would be hard to read in the message.
    QCOMPARE(int(result.separator), int(separator));
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(result.colCount, labels.size());
}

// These lines have more separators than fields. Blanks at the ends, doubled separators and a blank
// before the line end must neither add a column nor leave a missing cell.
void TestTableReader::emptyPiecesMakeNoField_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Columns>("values");

    //                                                     bytes                          values
    QTest::newRow("runs of spaces") << QByteArray("1  2   3\n4 5 6\n")
                                    << Columns { { 1, 4 }, { 2, 5 }, { 3, 6 } };
    QTest::newRow("spaces at both ends") << QByteArray("  1 2  \n 3 4 \n") << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("tabs at both ends")
        << QByteArray("\t1\t\t2\t\n3\t4\t\n") << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("separator before CRLF")
        << QByteArray("1 2 \r\n3 4 \r\n") << Columns { { 1, 3 }, { 2, 4 } };
    // Blanks beside a tab belong to neither field: "1 " and " 2" must still convert to numbers, or
    // the columns would become text and hold category codes.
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
    // The name is written as two literals because a hex escape takes all hex digits that follow:
    // "\xe4cilie" would swallow the "c" as part of the escape.
    QCOMPARE(result.rowNames,
        (std::vector<std::string> { "anna", "bert",
            "c\xe4"
            "cilie" }));
    QCOMPARE(columns(result), (Columns { { 1.62, 1.80, 1.75 }, { 55.5, 80, 60.25 }, { 3, -150, 7 } }));
}

void TestTableReader::unlabelledTable()
{
    const TableReadResult result = readTable(fixture("spaces_unlabelled.txt"));
    QCOMPARE(result.error, TableReadError::None);
    QVERIFY(!result.labelled);
    QCOMPARE(result.colCount, 3);
    QCOMPARE(result.rowCount, 4);
    QCOMPARE(texts(result.colNames), (QStringList { "1", "2", "3" }));
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), (QStringList { "1", "2", "3", "4" }));
    QCOMPARE(columns(result), (Columns { { 1, 4, 7, 10 }, { 2, 5, 8, 11 }, { 3, 6, 9, 12 } }));
}

// The row names double as a row count: the test compares their number with rowCount, so a skipped
// line that left a row behind would show up twice.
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
    // The last line has to be taken at the end of the bytes even though nothing ends it; dropping
    // it would lose the row 5, 6.
    QTest::newRow("no final line end")
        << QByteArray("1 2\n3 4\n5 6") << QStringList { "1", "2" } << QStringList { "1", "2", "3" }
        << Columns { { 1, 3, 5 }, { 2, 4, 6 } };
    QTest::newRow("empty lines from line 3")
        << QByteArray("1 2\n3 4\n\n\n5 6\n\n") << QStringList { "1", "2" } << QStringList { "1", "2", "3" }
        << Columns { { 1, 3, 5 }, { 2, 4, 6 } };
    // After the last line feed one carriage return is left. It is a blank line and must not become
    // a third row.
    QTest::newRow("lone CR line") << QByteArray("1 2\n3 4\n\r") << QStringList { "1", "2" }
                                  << QStringList { "1", "2" } << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("line 2 extra fields ignored")
        << QByteArray("a b\nn 1 2 3 4\nm 5 6\n") << QStringList { "a", "b" } << QStringList { "n", "m" }
        << Columns { { 1, 5 }, { 2, 6 } };
    // A name of 100 bytes is longer than the 61-byte blocks of readTable(), so at least one cut
    // falls inside it and the field has to be put together from several blocks.
    QTest::newRow("long row name, CRLF")
        << QByteArray("a b\nn 1 2\r\n" + QByteArray(100, 'N') + " 3 4\r\n") << QStringList { "a", "b" }
        << QStringList { "n", QString(100, 'N') } << Columns { { 1, 3 }, { 2, 4 } };
    // The number is 301 characters long and still means 7. Leading zeros must not run into a
    // length limit, nor may a block cut in the middle of the digits end the number early.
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
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), rowNames);
    // Ties the generated or read names to the table: one name per row, no more and no fewer.
    QCOMPARE(result.rowCount, rowNames.size());
    QCOMPARE(columns(result), values);
}

// The line ends and encodings that other programs write: carriage returns alone (old Mac files),
// UTF-16 with its byte-order mark (a spreadsheet's "Unicode Text"), UTF-8 and Latin-1 texts.
void TestTableReader::lineEndsAndEncodings()
{
    // With carriage returns alone the whole file would be one line to a reader that looks for line
    // feeds.
    const TableReadResult cr = readTable(fixture("cr_only.txt"));
    QCOMPARE(cr.error, TableReadError::None);
    QCOMPARE(columns(cr), (Columns { { 1.5, 2.5, 3.5 } }));
    // Also inside a quoted field, and with labels and row names.
    const TableReadResult quoted = readTable("x,note\r1,\"two\rlines\"\r2,plain\r");
    QCOMPARE(quoted.error, TableReadError::None);
    QCOMPARE(quoted.rowCount, 2);
    QCOMPARE(quoted.texts[1].names, (std::vector<std::string> { "plain", "two\nlines" }));

    // The last line holds a character outside the 16-bit range. In UTF-16 it is a surrogate pair,
    // which has to be joined into one four-byte UTF-8 sequence rather than converted half by half.
    const QString text = QStringLiteral("température\tville\n1.5\tZürich\n2.5\tBern\n-3\t😀\n");
    QByteArray little("\xFF\xFE");
    QByteArray big("\xFE\xFF");
    // Each QChar is one 16-bit unit, written low byte first for the one array and high byte first
    // for the other, after the matching mark.
    for (const QChar ch : text) {
        little += char(ch.unicode() & 0xFF);
        little += char(ch.unicode() >> 8);
        big += char(ch.unicode() >> 8);
        big += char(ch.unicode() & 0xFF);
    }
    // The third form is UTF-8 without any mark, so all three must end in the same bytes.
    for (const QByteArray& bytes : { little, big, text.toUtf8() }) {
        const TableReadResult result = readTable(bytes);
        QCOMPARE(result.error, TableReadError::None);
        // The texts as UTF-8 bytes.
        QCOMPARE(result.colNames, (std::vector<std::string> { "temp\xC3\xA9rature", "ville" }));
        // Byte order here means unsigned bytes: 0x42 ("B"), 0x5A ("Z"), then 0xF0. Compared as
        // signed characters, the last text would sort first.
        QCOMPARE(result.texts[1].names,
            (std::vector<std::string> { "Bern", "Z\xC3\xBCrich", "\xF0\x9F\x98\x80" }));
        QCOMPARE(testhelpers::valuesOf(result.data[0]), (std::vector<double> { 1.5, 2.5, -3 }));
    }
    // UTF-16 with carriage returns alone.
    QByteArray crSixteen("\xFF\xFE");
    // The pieces are plain ASCII, so a zero byte after each one makes it a UTF-16 unit with the
    // low byte first.
    for (const char ch : QByteArray("a\tb\r1\t2\r3\t4\r")) {
        crSixteen += ch;
        crSixteen += '\0';
    }
    QCOMPARE(columns(readTable(crSixteen)), (Columns { { 1, 3 }, { 2, 4 } }));
    // An unpaired surrogate and an odd last byte: replacement characters, not garbage.
    QByteArray broken("\xFF\xFE", 2);
    // The unit 0xD800 opens a surrogate pair that "z" cannot complete. The unit becomes U+FFFD and
    // the "z" is kept, giving the fourth category expected below.
    for (const char16_t u : { u'x', u'\n', u'y', u'\n', char16_t(0xD800), u'z', u'\n' }) {
        broken += char(u & 0xFF);
        broken += char(u >> 8);
    }
    // One byte after the last line feed is half a unit. It makes a line of its own that holds just
    // U+FFFD, so the table has four rows.
    broken += 'w';
    const TableReadResult replaced = readTable(broken);
    QCOMPARE(replaced.error, TableReadError::None);
    QCOMPARE(replaced.texts[0].names,
        (std::vector<std::string> { "x", "y", "\xEF\xBF\xBD",
            "\xEF\xBF\xBD"
            "z" }));
}

// QString::toFloat() takes "inf" and "nan", so they are table values like any other.
void TestTableReader::specialValuesAreKept()
{
    const TableReadResult result = readTable("1 inf\nnan -INF\n");
    QCOMPARE(result.error, TableReadError::None);
    // The data is indexed by column first and row second: data[0] holds 1 and nan, data[1] holds
    // the two infinities. Capital letters are accepted, as "-INF" shows.
    QCOMPARE(result.data[0][0], 1.0);
    QVERIFY(std::isnan(result.data[0][1]));
    QCOMPARE(result.data[1][0], std::numeric_limits<double>::infinity());
    QCOMPARE(result.data[1][1], -std::numeric_limits<double>::infinity());
}

// A line of 0 means that the failure concerns the file as a whole, such as too few rows or an
// unknown encoding; otherwise it is the line number counted from 1, blank lines included.
void TestTableReader::failures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TableReadError>("error");
    QTest::addColumn<int>("line");

    using E = TableReadError;
    //                                                                 bytes               error         line
    QTest::newRow("empty file") << QByteArray() << E::EmptyFile << 0;
    QTest::newRow("only blank lines") << QByteArray("\n  \n\t \r\n") << E::NoFields << 1;
    QTest::newRow("blank line 1, one data line") << QByteArray("   \n1 2\n") << E::TooFewRows << 0;
    // The long field spans several 61-byte blocks. It must count as one field, so that the line
    // has three fields against two, and not more or fewer depending on the cuts.
    QTest::newRow("long field, one too many")
        << QByteArray("1 2\n3 4\n5 " + QByteArray(200, 'x') + " 6\r\n") << E::VaryingColumns << 3;
    // The first two bytes are also the UTF-16 mark with the low byte first, so the two zero bytes
    // after them have to be looked at before UTF-16 is assumed. The length 8 is given because the
    // array would otherwise end at the first zero.
    QTest::newRow("UTF-32") << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << E::UnknownEncoding << 0;
    QTest::newRow("UTF-32, big end first") << QByteArray("\0\0\xFE\xFF\0\0\0a", 8) << E::UnknownEncoding << 0;
    QTest::newRow("quote open to the end") << fixture("quote_open.csv") << E::OpenQuote << 3;
    // The quote is closed nowhere, so the field runs over all following lines; the failure is
    // still reported where the quote opened.
    QTest::newRow("quote open in line 1") << QByteArray("x,\"y\n1,2\n3,4\n") << E::OpenQuote << 1;
    QTest::newRow("quoted line break counts")
        << QByteArray("x,y\n\"a\nb\",2\n3,4,5\n") << E::VaryingColumns << 4;
    // The "x" alone would only turn its column into text. The third field makes the line unusable,
    // and that is what is reported.
    QTest::newRow("count outranks value") << QByteArray("1 2\n3 4\n5 x 6\n") << E::VaryingColumns << 3;
    QTest::newRow("one field too few") << QByteArray("1 2\n3 4\n5\n") << E::VaryingColumns << 3;
    QTest::newRow("empty line counts") << fixture("empty_line_bad_line5.txt") << E::VaryingColumns << 5;
    QTest::newRow("blank lines count") << fixture("blank_line_bad_line5.txt") << E::VaryingColumns << 5;
    // Two labels over a line of three fields set the width to a name and two values, so "3 4" is
    // one field short although it matches the number of labels.
    QTest::newRow("labelled row without name") << QByteArray("a b\nn 1 2\n3 4\n") << E::VaryingColumns << 3;
    QTest::newRow("short line 2") << QByteArray("1 2 3\n4 5\n6 7 8\n") << E::VaryingColumns << 2;
    QTest::newRow("short line 2 after a blank one")
        << QByteArray("1 2 3\n\n4 5\n6 7 8\n") << E::VaryingColumns << 3;
    QTest::newRow("no line 2") << QByteArray("1 2 3\n") << E::TooFewRows << 0;
    QTest::newRow("single line without end") << QByteArray("1 2 3") << E::TooFewRows << 0;
    QTest::newRow("single line with a word") << QByteArray("1 b 3") << E::TooFewRows << 0;
    QTest::newRow("labelled, one data row") << fixture("single_row_labelled.txt") << E::TooFewRows << 0;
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

// An empty file may come as no bytes at all, not even an address: it is refused as empty, and
// reading it copies nothing (a copy from no address is undefined even for no bytes).
void TestTableReader::emptySourceWithoutBytes()
{
    // The start and end of the range are both null. Reading must report 0 bytes, the sign for the
    // end of the data, whatever size is asked for.
    MemorySource source(nullptr, nullptr, 5);
    char into[8];
    QCOMPARE(source.read(into, sizeof into), ptrdiff_t(0));
    MemorySource again(nullptr, nullptr, 5);
    const TableReadResult result = readDelimitedTable(again, 0, nullptr, 7);
    // The streamed read from no address has to give the same error as an empty array does. The
    // second check makes sure that the two do not merely agree on success.
    QCOMPARE(result.error, readTable(QByteArray()).error);
    QVERIFY(result.error != TableReadError::None);
}

// The reader is called directly because readTable() reads the same bytes several times, and each
// read would add its own trace lines.
void TestTableReader::traceLines()
{
    // Streamed, as a file is read.
    const QByteArray bytes = fixture("labelled_tab.txt");
    // Pieces of 5 bytes and blocks of 7 do not line up, so the trace also shows that lines put
    // together from several blocks are reported once.
    MemorySource source(bytes.constData(), bytes.constData() + bytes.size(), 5);
    // The capture has to exist before the read starts, as it collects lines while it is alive.
    testhelpers::TraceCapture trace;
    QCOMPARE(readDelimitedTable(source, size_t(bytes.size()), nullptr, 7).error, TableReadError::None);
    // The trace is compared as a whole, in order and letter for letter, so the spellings here have
    // to stay as the reader writes them. The pair "3 4" agrees with three labels over lines of
    // four fields. Names are traced from the second row on: anna, the first row's name, has no
    // line.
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
    const QByteArray bytes("1;2\n3;4\n5;6\n");
    testhelpers::TraceCapture trace;
    QCOMPARE(
        readDelimitedTable(bytes.constData(), bytes.constData() + bytes.size()).error, TableReadError::None);
    QCOMPARE(trace.lines, (QStringList { "Seperator : ;", "2 2", "Cols : 2 Rows : 3" }));
}

// A line of 100 MB is just a long line: its fields are counted once and the load fails
// at its own line number.
void TestTableReader::hundredMegabyteLine()
{
    // At this size readTable() skips its two finer cuts, whose limits are 256 KiB and 16 MiB, and
    // streams the line once in 64 KiB blocks.
    constexpr qsizetype kLength = 100 * 1024 * 1024;
    QByteArray bytes("1 2\n3 4\n");
    // Room for the long line and the short one after it is set aside first, so that appending does
    // not copy 100 MB again.
    bytes.reserve(bytes.size() + kLength + 16);
    bytes.append(QByteArray(kLength, 'x'));
    bytes.append("\n5 6\n");
    TableReadResult result = readTable(bytes);
    // The long line is one field without a separator, in a table of two columns. It fails for its
    // number of fields and not for its length.
    QCOMPARE(result.error, TableReadError::VaryingColumns);
    QCOMPARE(result.line, 3);
}

void TestTableReader::millionColumns()
{
    constexpr int kColumns = 1000000;
    QByteArray row;
    // Two bytes per column and the line feed: 2,000,001 bytes a row and about 6 MB for three rows,
    // which is within the limit of the 61-byte blocks.
    row.reserve(2 * kColumns + 1);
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
    // The last column has the odd index 999,999, and odd columns were filled with 1.
    QCOMPARE(testhelpers::valuesOf(result.data[kColumns - 1]), (std::vector<double> { 1, 1, 1 }));
    // Columns hold about their rows: the reservation follows the rows the file can still hold.
    QVERIFY(result.data[0].capacity() < 16);

    QByteArray bad = row + row + row;
    bad.insert(bad.size() - 1, "\t3");
    const TableReadResult failed = readTable(bad);
    QCOMPARE(failed.error, TableReadError::VaryingColumns);
    QCOMPARE(failed.line, 3);
}

void TestTableReader::byteOrderMarkIsSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<Columns>("values");

    const QByteArray bom("\xEF\xBB\xBF");
    //                                              bytes                             labels        values
    QTest::newRow("labelled") << fixture("bom_labelled.txt") << QStringList { "Temp", "Rain" }
                              << Columns { { 9.6, 8.7, 9.2 }, { 591, 944, 773 } };
    QTest::newRow("unlabelled") << QByteArray(bom + "1;2\n3;4\n") << QStringList { "1", "2" }
                                << Columns { { 1, 3 }, { 2, 4 } };
    QTest::newRow("separator right after it")
        << QByteArray(bom + " 1 2\n3 4\n") << QStringList { "1", "2" } << Columns { { 1, 3 }, { 2, 4 } };
}

// A byte-order mark (spreadsheet programs write one) is no part of the first label or number.
void TestTableReader::byteOrderMarkIsSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(Columns, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(columns(result), values);

    // Only the whole mark at the very start is skipped.
    QCOMPARE(readTable("\xEF\xBB\xBF").error, TableReadError::EmptyFile);
    const TableReadResult partMark = readTable("\xEF\xBB"
                                               "1 2\n3 4\n5 6\n");
    QCOMPARE(partMark.error, TableReadError::None);
    QCOMPARE(partMark.colNames,
        (std::vector<std::string> { "\xEF\xBB"
                                    "1",
            "2" }));
    const TableReadResult lateMark = readTable("1 2\n\xEF\xBB\xBF"
                                               "3 4\n");
    QCOMPARE(lateMark.error, TableReadError::None);
    QCOMPARE(lateMark.kinds[0], ColumnKind::Text);
    // Both atom readers have to skip the mark as well; otherwise the line would not begin with
    // ATOM, and the mmCIF text not with a data block.
    const QByteArray record = atomRecord("1", "CA", ' ', "GLY", 'A', "2", ' ', "1.0", "2.0", "3.0");
    QVERIFY(sameRows(firstFive(readAtoms("\xEF\xBB\xBF" + record + "\n")), { { 1, 2, 1, 2, 3 } }));
    const TableReadResult sites = readSites("\xEF\xBB\xBF"
                                            "data_x\n_atom_site.id 4\n_atom_site.Cartn_x 1\n"
                                            "_atom_site.Cartn_y 2\n_atom_site.Cartn_z 3\n");
    // The single-item block names no residue number, and such an absent item reads as 0 in the
    // second place.
    QVERIFY2(sameRows(firstFive(sites), { { 4, 0, 1, 2, 3 } }), qPrintable(rowsText(firstFive(sites))));
}

void TestTableReader::separatorByConsistency_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("separator");
    QTest::addColumn<int>("columns");

    //                                                  bytes                                 separator
    //                                                  columns
    QTest::newRow("comma and blank") << fixture("comma_space.csv") << ',' << 3;
    QTest::newRow("labels with spaces") << fixture("header_spaces.csv") << ',' << 3;
    QTest::newRow("; before , when both cut evenly") << QByteArray("1,5;2\n3;4,5\n") << ';' << 2;
    QTest::newRow("tab before the others") << QByteArray("a b\tc;d\n1\t2\n3\t4\n") << '\t' << 2;
    QTest::newRow("space when nothing else cuts evenly") << fixture("mixed_separators.txt") << ' ' << 3;
    QTest::newRow("labels one short of the rows") << QByteArray("a,b\nr1,1,2\nr2,3,4\n") << ',' << 2;
    QTest::newRow("quoted separators do not cut") << QByteArray("\"a,b\";c\n1;2\n3;4\n") << ';' << 2;
    // No separator cuts the lines evenly: the first of tab, space, ";" and "," in line 1.
    QTest::newRow("fallback to line 1") << QByteArray("1 2\n3 4 5 6\n7 8 9\n") << ' ' << 2;
}

// The separator is the one that cuts the first lines into the same number of fields.
void TestTableReader::separatorByConsistency()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, separator);
    QFETCH(int, columns);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(int(result.separator), int(separator));
    QCOMPARE(result.colCount, columns);
}

void TestTableReader::tabsByConsistency_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<QList<Row>>("values");

    // Sixty full rows come before the one with the empty cell, so the way tabs are counted has
    // been settled by then. It has to hold for the rest of the file: read as a run, the two tabs
    // in the last row would leave it one field short.
    QByteArray late("x\ty\tz\n");
    for (int r = 0; r < 60; ++r)
        late += "1\t2\t3\n";
    late += "4\t\t6\n";
    // The expected rows are built to match: sixty equal ones and a last one whose middle cell is
    // missing.
    QList<Row> lateRows(60, Row { 1, 2, 3 });
    lateRows.append(Row { 4, NAN, 6 });

    const QStringList numbered2 { "1", "2" };
    QTest::newRow("pandas to_csv(sep='\\t') with index and missing values")
        << fixture("tab_empty_cells.tsv") << QStringList { "x", "y", "z" } << QStringList { "0", "1", "2" }
        << QList<Row> { { 1.5, NAN, 3 }, { NAN, 5, 6 }, { 7, 8, NAN } };
    QTest::newRow("R write.table(sep='\\t', na='')")
        << fixture("r_write_table_na.tsv") << QStringList { "x", "y" } << QStringList { "1", "2", "3" }
        << QList<Row> { { 1, NAN }, { NAN, 4 }, { 5, 6 } };
    QTest::newRow("empty cell without labels")
        << QByteArray("1\t\t3\n4\t5\t6\n") << QStringList { "1", "2", "3" } << numbered2
        << QList<Row> { { 1, NAN, 3 }, { 4, 5, 6 } };
    QTest::newRow("a trailing tab ends one more field, as a comma does")
        << QByteArray("1\t2\t\n3\t4\t\n") << QStringList { "1", "2", "3" } << numbered2
        << QList<Row> { { 1, 2, NAN }, { 3, 4, NAN } };
    // The names are generated from 1 to 61, for the sixty full rows and the last one.
    QTest::newRow("an empty cell after the layout's lines") << late << QStringList { "x", "y", "z" } << [] {
        QStringList names;
        for (int r = 1; r <= 61; ++r)
            names.append(QString::number(r));
        return names;
    }() << lateRows;
    // Single tabs give 3, 2 and 4 fields and runs give 2, 2 and 2, so here the runs are one
    // separator and no cell is missing.
    QTest::newRow("runs of tabs when single tabs do not cut alike")
        << QByteArray("x\t\ty\n1\t2\n3\t\t\t4\n") << QStringList { "x", "y" } << numbered2
        << QList<Row> { { 1, 2 }, { 3, 4 } };
}

// Each tab ends one field when that cuts the first lines alike, so that empty cells are kept;
// runs of tabs count as one only when single tabs do not cut alike and runs do.
void TestTableReader::tabsByConsistency()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    QFETCH(QList<Row>, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(int(result.separator), int('\t'));
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), rowNames);
    QVERIFY2(sameRows(rows(result), values), qPrintable(rowsText(rows(result))));
}

void TestTableReader::blankLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<Row>>("values");

    const QStringList numbered { "1", "2" };
    const QList<Row> twoRows { { 1, 2 }, { 3, 4 } };
    //                                                        bytes                         labels     values
    QTest::newRow("right after the labels")
        << fixture("blank_lines.csv") << QStringList { "a", "b" } << twoRows;
    QTest::newRow("empty line 1") << QByteArray("\n1 2\n3 4\n") << numbered << twoRows;
    // Both lines hold just blanks, one of them a tab. That tab must not make the tab the separator
    // of a file cut by semicolons.
    QTest::newRow("blanks before line 1") << QByteArray("  \n\t\r\n1;2\n3;4\n") << numbered << twoRows;
    QTest::newRow("empty line 2") << QByteArray("1 2\n\n3 4\n") << numbered << twoRows;
    QTest::newRow("blanks among the rows") << QByteArray("1 2\n3 4\n   \n5 6\n \t \n") << numbered
                                           << QList<Row> { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    QTest::newRow("blanks in a comma file, CRLF")
        << QByteArray("a,b\r\n \r\n1,2\r\n\t\r\n3,4\r\n") << QStringList { "a", "b" } << twoRows;
    // Two similar lines are told apart: "1" with a tab holds a value and an empty cell and is a
    // row, while the tab alone is a blank line, although cutting it would give two empty cells.
    QTest::newRow("a line of tabs, where each tab ends a field") << QByteArray(
        "a\tb\n1\t\n\t\n3\t4\n") << QStringList { "a", "b" } << QList<Row> { { 1, NAN }, { 3, 4 } };
    // A comma is not a blank, so this line is kept, and both of its cells are missing.
    QTest::newRow("a line of commas is a row of empty cells") << QByteArray(
        "a,b\n1,2\n,\n3,4\n") << QStringList { "a", "b" } << QList<Row> { { 1, 2 }, { NAN, NAN }, { 3, 4 } };
}

// A line that holds nothing but blanks is no row, wherever it stands; it still counts in the
// line numbers of a warning.
void TestTableReader::blankLinesAreSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(QList<Row>, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(texts(result.colNames), labels);
    QVERIFY2(sameRows(rows(result), values), qPrintable(rowsText(rows(result))));
}

void TestTableReader::oneColumnOfTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values");

    // A space cuts both lines into two words, yet one column is expected: spaces between words,
    // with no number among them, make no columns. Commas do so even between words, as "a,b" over
    // "c,d" in headerLine_data() shows.
    QTest::newRow("full name / ann lee")
        << QByteArray("full name\nann lee\n") << QStringList { "full name", "ann lee" };
    QTest::newRow("names of one, two and three words")
        << fixture("one_column_names.txt") << QStringList { "full name", "ann lee", "mary ann smith", "bo" };
    // Cut at spaces, this would look like one label over lines with row names. No field is a
    // number, so the lines stay whole, and "name" is the first row.
    QTest::newRow("one word over names of two")
        << QByteArray("name\nann lee\nbob ray\n") << QStringList { "name", "ann lee", "bob ray" };
    // Commas give 2, 1 and 3 fields. No cut is even, and the text keeps its commas and blanks.
    QTest::newRow("commas in some lines")
        << QByteArray("a,b\nc\nd, e, f\n") << QStringList { "a,b", "c", "d, e, f" };
}

// A table of one column stays one column when no separator cuts every line alike and none cuts
// out a number: blanks and commas inside texts do not make columns.
void TestTableReader::oneColumnOfTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.colCount, 1);
    // The character 0 stands for no separator; the number of columns alone would not show that
    // none was chosen.
    QCOMPARE(int(result.separator), 0);
    QCOMPARE(columnTexts(result, 0), values);

    // A number among the fields keeps the cut: labels over row names, or a line to warn about.
    const TableReadResult named = readTable("x\nr1 5\nr2 6\n");
    QCOMPARE(named.error, TableReadError::None);
    QCOMPARE(texts(named.colNames), QStringList { "x" });
    QCOMPARE(named.rowNames, (std::vector<std::string> { "r1", "r2" }));
    QCOMPARE(readTable("1 2 3\n4 5\n6 7 8\n").line, 2);

    // A separator inside the quoted texts of such a column, as the saved column has them, does
    // not cut line 1: the saved column reads back as one column (a file the fuzzer found).
    const TableReadResult saved = readTable("\"when;v\"\n\"201,2\"\n\"3,4\n5.,6\"\n\"a;7\"\n");
    QCOMPARE(saved.error, TableReadError::None);
    QCOMPARE(saved.colCount, 1);
    QCOMPARE(saved.rowCount, 4);
    QVERIFY(!saved.labelled);
    const TableReadResult found = readTable(fixture("one_column_quoted_separators.txt"));
    QCOMPARE(found.error, TableReadError::None);
    QCOMPARE(found.colCount, 1);
    QCOMPARE(found.rowCount, 5);
}

void TestTableReader::quotedFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<Columns>("values");

    QTest::newRow("R write.csv") << fixture("r_write_csv.csv") << QStringList { "length", "width", "dose" }
                                 << QStringList { "1", "2", "3" }
                                 << Columns { { 5.1, 4.9, 4.7 }, { 3.5, 3, 3.2 }, { NAN, 0.2, 1.5 } };
    QTest::newRow("separator, line break and quote inside")
        << fixture("quoted_fields.csv") << QStringList { "x", "y" }
        << QStringList { "Smith, J.", "two\nlines", "say \"hi\"" } << Columns { { 1, 3, 5 }, { 2, 4, 6 } };
    QTest::newRow("quoted numbers, tabs")
        << QByteArray("\"a\"\t\"b\"\n\"1\"\t\"2.5\"\n\"3\"\t\"4\"\n") << QStringList { "a", "b" }
        << QStringList { "1", "2" } << Columns { { 1, 3 }, { 2.5, 4 } };
    // With quotes in the file the tabs are still counted one by one, so the gap between 1 and 3 is
    // a missing cell.
    QTest::newRow("quoted tab file keeps empty cells")
        << QByteArray("\"a\"\t\"b\"\t\"c\"\n1\t\t3\n4\t5\t6\n") << QStringList { "a", "b", "c" }
        << QStringList { "1", "2" } << Columns { { 1, 4 }, { NAN, 5 }, { 3, 6 } };
    // The space inside "r 1" does not separate, so each line has three fields against two labels,
    // and the quoted field is the row name without its quotes.
    QTest::newRow("R write.table: blanks and quotes")
        << QByteArray("\"x\" \"y\"\n\"r 1\" 1 2\n\"r 2\" 3 4\n") << QStringList { "x", "y" }
        << QStringList { "r 1", "r 2" } << Columns { { 1, 3 }, { 2, 4 } };
}

// A field in double quotes holds separators, line breaks and "" (one quote); a quoted number
// converts as an unquoted one.
void TestTableReader::quotedFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    QFETCH(Columns, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), rowNames);
    QList<Row> expected;
    // The expected values are written by column and turned into rows here, because the missing
    // value in one of the files needs sameRows() for the comparison.
    for (qsizetype r = 0; r < values[0].size(); ++r) {
        Row row;
        for (const auto& column : values)
            row.append(column[r]);
        expected.append(row);
    }
    QVERIFY2(sameRows(rows(result), expected), qPrintable(rowsText(rows(result))));
}

// A quoted field of many lines is scanned on where a chunk cut it, not again from its quote: a
// "" or a carriage return after any cut still reads as in a whole read (readTable() cuts the
// bytes everywhere).
void TestTableReader::quotedFieldOverManyChunks()
{
    // Line ends converted twice ("\r\r\n") are one line break, so that a saved text, which then
    // holds no "\r\n", reads back the same.
    const QByteArray bytes("x,note\r\n1,\"a\r\nb \"\"c\"\"\r\n\r\nd\re\"\r\n2,\"f\"\"\"\r\n3,\"\"\r\n"
                           "4,\"g\r\r\nh\r\"\"\r\n\"\r\n");
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.rowCount, 4);
    QCOMPARE(columnTexts(result, 1), (QStringList { "a\nb \"c\"\n\nd\re", "f\"", QString(), "g\nh\r\"\n" }));

    // An open quote early in many lines fails at its line, however the bytes come.
    QByteArray open("x,y\n1,2\n\"3,4\n");
    for (int i = 0; i < 5000; ++i)
        open += "5,6\n";
    const TableReadResult failed = readTable(open);
    QCOMPARE(failed.error, TableReadError::OpenQuote);
    QCOMPARE(failed.line, 3);
}

void TestTableReader::emptyCellsAndMissingCodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Row>>("values");

    QTest::newRow("empty cells at start, middle and end")
        << fixture("empty_cells.csv") << QList<Row> { { NAN, 2, 3 }, { 4, NAN, 6 }, { 7, 8, NAN } };
    QTest::newRow("runs of commas are empty cells, not one separator")
        << QByteArray("1,,3\n4,5,6\n") << QList<Row> { { 1, NAN, 3 }, { 4, 5, 6 } };
    QTest::newRow("semicolons the same")
        << QByteArray("1;;3\n;5;6\n") << QList<Row> { { 1, NAN, 3 }, { NAN, 5, 6 } };
    // The carriage return belongs to the line end and not to the last field, which is empty and so
    // gives a third column of missing values.
    QTest::newRow("a trailing comma ends one more field")
        << QByteArray("1,2,\r\n3,4,\r\n") << QList<Row> { { 1, 2, NAN }, { 3, 4, NAN } };
    // The first row and the second go through the codes as they stand; the third has them in
    // quotes, as an empty quoted field and with blanks around. None may count as a word, or its
    // column would become text.
    QTest::newRow("every code, quoted or not")
        << QByteArray("a,b,c,d,e\n1,NA,N/A,NaN,nan\n2,null,NULL,.,?\n3,\"NA\",\"\", NA ,\"?\"\n")
        << QList<Row> { { 1, NAN, NAN, NAN, NAN }, { 2, NAN, NAN, NAN, NAN }, { 3, NAN, NAN, NAN, NAN } };
    QTest::newRow("runs of spaces stay one separator")
        << QByteArray("1  2   3\n4 5 6\n") << QList<Row> { { 1, 2, 3 }, { 4, 5, 6 } };
    // Single tabs give three fields and two, runs give two and two, so this doubled tab is one
    // separator and not an empty cell.
    QTest::newRow("runs of tabs stay one separator")
        << QByteArray("1\t\t2\n3\t4\n") << QList<Row> { { 1, 2 }, { 3, 4 } };
}

// An empty field or a missing-value code is a missing value, in any column of numbers.
void TestTableReader::emptyCellsAndMissingCodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Row>, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QVERIFY2(sameRows(rows(result), values), qPrintable(rowsText(rows(result))));
    // A table of numbers only carries no kinds.
    QVERIFY(result.kinds.empty());
    QVERIFY(result.texts.empty());
}

void TestTableReader::headerLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<int>("rows");

    QTest::newRow("pandas without index")
        << fixture("pandas_no_index.csv") << QStringList { "x", "y", "z" } << QStringList { "1", "2" } << 2;
    QTest::newRow("pandas with index")
        << fixture("pandas_index.csv") << QStringList { "x", "y", "z" } << QStringList { "0", "1", "2" } << 3;
    // A field with a comma in a file of blanks is a word over a number: a header.
    QTest::newRow("comma left in a field")
        << fixture("mixed_separators.txt") << QStringList { "1", "2,5", "3" } << QStringList { "1", "2" }
        << 2;
    QTest::newRow("semicolon header")
        << fixture("header_as_data.txt") << QStringList { "x", "y", "z" } << QStringList { "1", "2" } << 2;
    // The first column has a number over a number and would speak for data; the x over 3 in the
    // second decides, and the 1 becomes a label like any other.
    QTest::newRow("one word over a number is enough")
        << QByteArray("1 x\n2 3\n4 5\n") << QStringList { "1", "x" } << QStringList { "1", "2" } << 2;
    QTest::newRow("fewer fields: labels over row names")
        << QByteArray("x y\na 1 2\nb 3 4\n") << QStringList { "x", "y" } << QStringList { "a", "b" } << 2;
    QTest::newRow("numbers in line 1 are data")
        << QByteArray("1 2\n3 4\n") << QStringList { "1", "2" } << QStringList { "1", "2" } << 2;
    QTest::newRow("words over words are data")
        << QByteArray("a,b\nc,d\n") << QStringList { "1", "2" } << QStringList { "1", "2" } << 2;
    // NA is a missing value and not a number, so the "a" above it proves nothing, and the second
    // column has a number over a number.
    QTest::newRow("a word over a missing value is data")
        << QByteArray("a,1\nNA,2\n") << QStringList { "1", "2" } << QStringList { "1", "2" } << 2;
}

// Line 1 holds the labels when it has fewer fields than line 2, or as many with a word where
// line 2 has a number; an empty first label stands over the row names.
void TestTableReader::headerLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    // This local name hides the helper rows() inside the function, so the rows themselves cannot
    // be listed here.
    QFETCH(int, rows);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(texts(result.colNames), labels);
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), rowNames);
    QCOMPARE(result.rowCount, rows);
}

void TestTableReader::decimalCommas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Row>>("values");
    QTest::addColumn<QString>("kinds"); // N numbers, T text, per column

    QTest::newRow("spreadsheet with mark and CRLF")
        << fixture("spreadsheet_decimal_comma.csv")
        << QList<Row> { { 1.5, 1013.25, -250 }, { 2, 1012, 3.75 } } << "NNN";
    // In a file cut by semicolons both decimal signs are accepted, even side by side: 1.5 in one
    // row and 4,25 in another.
    QTest::newRow("points still convert with ;")
        << QByteArray("1.5;2\n3;4,25\n") << QList<Row> { { 1.5, 2 }, { 3, 4.25 } } << "NN";
    QTest::newRow("quoted decimal comma")
        << QByteArray("\"1,5\";2\n3;4\n") << QList<Row> { { 1.5, 2 }, { 3, 4 } } << "NN";
    // A thousands mark with a decimal comma is no number.
    QTest::newRow("1.234,5 is text") << QByteArray("a;b\n1.234,5;2\n3;4\n")
                                     << QList<Row> { { 0, 2 }, { 1, 4 } } << "TN";
    // Only with ";": with tabs "1,5" is no number.
    QTest::newRow("not with tabs") << QByteArray("a\tb\n1,5\t2\n3\t4\n") << QList<Row> { { 0, 2 }, { 1, 4 } }
                                   << "TN";
}

void TestTableReader::decimalCommas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Row>, values);
    QFETCH(QString, kinds);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    // For a column of kind T the values compared are category codes, not numbers from the file;
    // the kinds are checked next to make that difference visible.
    QVERIFY2(sameRows(rows(result), values), qPrintable(rowsText(rows(result))));
    QCOMPARE(kindsOf(result), kinds);
}

void TestTableReader::columnKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kinds"); // N numbers, D dates, T text, per column
    QTest::addColumn<int>("column"); // a text column and its categories, in byte order
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QList<double>>("values");

    // Capital letters come before small ones in byte order, so Iris is 0, setosa 1 and virginica
    // 2, and the rows read 1, 2, 1, 0.
    QTest::newRow("species") << QByteArray("x,species\n1,setosa\n2,virginica\n3,setosa\n4,Iris\n") << "NT"
                             << 1 << QStringList { "Iris", "setosa", "virginica" }
                             << QList<double> { 1, 2, 1, 0 };
    QTest::newRow("word late in a column of numbers")
        << QByteArray("1 2\n3 4\n5 x\n") << "NT" << 1 << QStringList { "2", "4", "x" }
        << QList<double> { 0, 1, 2 };
    // The categories are the fields as written: 1.5, 1.50 and +1.5 are one number but three texts.
    // The plus sign sorts before the digits, so +1.5 has code 0.
    QTest::newRow("numbers keep the text of their field")
        << QByteArray("1 1.5\n2 3\n4 x\n5 1.50\n6 +1.5\n") << "NT" << 1
        << QStringList { "+1.5", "1.5", "1.50", "3", "x" } << QList<double> { 1, 3, 4, 2, 0 };
    // The word comes in the last row, after three fields that had converted as numbers. The
    // leading zeros of 00123 must still be there, so the text cannot be rebuilt from the number.
    QTest::newRow("number-like texts before the word keep their bytes")
        << QByteArray("id,code\n1,00123\n2,20160629\n3,123456789\n4,abc\n") << "NT" << 1
        << QStringList { "00123", "123456789", "20160629", "abc" } << QList<double> { 0, 2, 1, 3 };
    // The blank inside the quotes is part of the text, unlike blanks around an unquoted field, and
    // it sorts before "x".
    QTest::newRow("quoted number-like texts keep their bytes")
        << QByteArray("id,code\n1,\" 0012\"\n2,x\n") << "NT" << 1 << QStringList { " 0012", "x" }
        << QList<double> { 0, 1 };
    QTest::newRow("TRUE and FALSE under labels")
        << QByteArray("a\tb\nTRUE\tFALSE\nFALSE\tFALSE\n") << "TT" << 0 << QStringList { "FALSE", "TRUE" }
        << QList<double> { 1, 0 };
    // The empty first label stands over the row names 0 and 1, so the flag is column 0 and the
    // only one.
    QTest::newRow("True and False of pandas") << QByteArray(",flag\n0,True\n1,False\n") << "T" << 0
                                              << QStringList { "False", "True" } << QList<double> { 1, 0 };
    QTest::newRow("number glued to text") << QByteArray("1 2\n3 4\n5x 6\n") << "TN" << 0
                                          << QStringList { "1", "3", "5x" } << QList<double> { 0, 1, 2 };
    // A float ends near 3.4e38, but the columns hold doubles, so 1e39 is kept as a number.
    QTest::newRow("beyond the float range: a number")
        << QByteArray("1 2\n3 4\n5 1e39\n") << "NN" << 1 << QStringList {} << QList<double> {};
    // A double ends near 1.8e308. The field 1e400 does not become infinity; it makes the column
    // text, and its text sorts before "2".
    QTest::newRow("beyond the double range: a text")
        << QByteArray("1 2\n3 4\n5 1e400\n") << "NT" << 1 << QStringList { "1e400", "2", "4" }
        << QList<double> { 1, 2, 0 };
    // An empty cell and NA have no category: names holds just "x", and the two rows are nan.
    QTest::newRow("missing cells stay missing") << QByteArray("a,b\n1,x\n2,\n3,NA\n") << "NT" << 1
                                                << QStringList { "x" } << QList<double> { 0, NAN, NAN };
    QTest::newRow("labelled, word in line 2") << QByteArray("a b\nn 1 x\nm 2 3\n") << "NT" << 1
                                              << QStringList { "3", "x" } << QList<double> { 1, 0 };
    // A single field that is no date takes the kind away from the whole column, and the date is
    // then a text like any other.
    QTest::newRow("dates then a word: text")
        << QByteArray("d,v\n2016-06-29,1\nsoon,2\n") << "TN" << 0 << QStringList { "2016-06-29", "soon" }
        << QList<double> { 0, 1 };
    QTest::newRow("a number among dates: text")
        << QByteArray("d,v\n2016-06-29,1\n7,2\n") << "TN" << 0 << QStringList { "2016-06-29", "7" }
        << QList<double> { 0, 1 };
    QTest::newRow("NUL byte") << fixture("binary_nul.dat") << "NT" << 1 << QStringList {} << QList<double> {};
}

// A column whose fields are not all numbers is text: each distinct text one category,
// numbered in byte order; the table still loads.
void TestTableReader::columnKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kinds);
    QFETCH(int, column);
    QFETCH(QStringList, categories);
    QFETCH(QList<double>, values);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(kindsOf(result), kinds);
    // A row without categories checks the kinds alone. Returning here also avoids indexing texts,
    // which is empty when all columns are numbers.
    if (categories.isEmpty())
        return;
    QCOMPARE(texts(result.texts[size_t(column)].names), categories);
    QList<Row> expected;
    QList<Row> actual;
    for (double v : values)
        expected.append(Row { v });
    for (double v : testhelpers::valuesOf(result.data[size_t(column)]))
        actual.append(Row { v });
    QVERIFY2(sameRows(actual, expected), qPrintable(rowsText(actual)));
}

// ISO 8601 dates and date-times: seconds after the column's earliest date, which is kept in
// full, and each field as read.
void TestTableReader::dateColumns()
{
    // Rows 1 and 2 carry no zone and are read as UTC. In row 5, 14:00 at +02:00 is 12:00 UTC; in
    // row 6, 12:00 at -0030 is 12:30 UTC.
    const TableReadResult result = readTable("when;v\n"
                                             "2016-06-29;1\n"
                                             "2016-06-29 12:00;2\n"
                                             "2016-06-29T12:00:01.5Z;3\n"
                                             ";4\n"
                                             "2016-06-29T14:00:00+02:00;5\n"
                                             "2016-06-29T12:00:00-0030;6\n"
                                             "1969-12-31T23:59:59+00;7\n");
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.kinds[0], ColumnKind::Dates);
    const ColumnTexts& dates = result.texts[0];
    // The earliest moment is one second before 1970, so the origin is -1 and all values are
    // counted from there: a time after 1970 is one more than its seconds since then.
    QVERIFY(dates.origin == (DateTime { -1, 0 }));
    const double day = 1467158400.0; // 2016-06-29 00:00 UTC
    // For example, 12:00 is 43200 seconds into the day and gives day + 43201; 12:30 is 45000 and
    // gives day + 45001; the last row is the origin itself, 0.
    const QList<Row> expected { { day + 1 }, { day + 43201 }, { day + 43202.5 }, { NAN }, { day + 43201 },
        { day + 45001 }, { 0 } };
    QList<Row> actual;
    for (double v : testhelpers::valuesOf(result.data[0]))
        actual.append(Row { v });
    QVERIFY2(sameRows(actual, expected), qPrintable(rowsText(actual)));
    // A date column has one code per row. The code of a missing row is no index, so it must be
    // tested before names or moments is looked up with it.
    QCOMPARE(dates.codes[3], kMissingCode);
    QCOMPARE(dates.names[dates.codes[2]], std::string("2016-06-29T12:00:01.5Z"));
    // The second counter is 1467158400 + 43201, and the half second is kept apart as 500,000,000
    // nanoseconds instead of being rounded into a double.
    QVERIFY(dates.moments[dates.codes[2]] == (DateTime { 1467201601, 500000000 }));

    // Whole seconds stay apart whatever the span, and a fraction is kept to the nanosecond.
    const TableReadResult wide = readTable("when,v\n"
                                           "2000-01-01,1\n"
                                           "2020-06-29 12:00:01,2\n"
                                           "2020-06-29 12:00:03,3\n"
                                           "2020-06-29 12:00:05,4\n"
                                           "2020-06-29T12:00:05.000000001Z,5\n"
                                           "2020-06-29T12:00:05.0000000019Z,6\n");
    QCOMPARE(wide.kinds[0], ColumnKind::Dates);
    const std::vector<double> seconds = testhelpers::valuesOf(wide.data[0]);
    // The span is about 647 million seconds, where neighbouring floats are 64 apart. Two seconds
    // remain distinct only if the differences are kept as doubles.
    QCOMPARE(seconds[1] + 2, seconds[2]);
    QCOMPARE(seconds[2] + 2, seconds[3]);
    // At this size neighbouring doubles are about 1.2e-7 apart, so adding a nanosecond would round
    // back to the value of the row before. The later moment must still get a greater value, so
    // that sorting by the column keeps the order in time.
    QVERIFY(seconds[4] > seconds[3]);
    const ColumnTexts& moments = wide.texts[0];
    QCOMPARE(moments.moments[moments.codes[4]].nanoseconds, 1);
    // The field has the decimals 0000000019: the first nine make 1, where rounding would make 2.
    QCOMPARE(moments.moments[moments.codes[5]].nanoseconds, 1); // digits beyond the ninth are cut off

    // Not a date: a day past the month's end, hour 24, a lone "T".
    for (const char* bad : { "2015-02-29", "2016-04-31", "2016-06-29T24:00", "2016-06-29T", "16-06-29" }) {
        const QByteArray bytes = QByteArray("d\n2016-06-29\n") + bad + "\n";
        QCOMPARE(readTable(bytes).kinds[0], ColumnKind::Text);
    }
}

void TestTableReader::placeOfAFailure_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TableReadError>("error");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");

    using E = TableReadError;
    // The column is counted from 1. The extra field is the fourth, lies past the labelled columns
    // and so has no label, but its text is given.
    QTest::newRow("one field more") << fixture("one_field_more.csv") << E::VaryingColumns << 3 << 4
                                    << QString() << "7";
    // When a field is missing there is none to point at: the column is 0, and both the label and
    // the field are empty.
    QTest::newRow("one field less") << QByteArray("x,y\n1,2\n3\n") << E::VaryingColumns << 3 << 0 << QString()
                                    << QString();
    QTest::newRow("quote open") << fixture("quote_open.csv") << E::OpenQuote << 3 << 1 << "x" << QString();
    QTest::newRow("quote open, row names")
        << QByteArray("a b\nr 1 2\ns 3 \"4\n") << E::OpenQuote << 3 << 2 << "b" << QString();
}

// A refused file tells where: the line, the column and its label, the field as read.
void TestTableReader::placeOfAFailure()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TableReadError, error);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, label);
    QFETCH(QString, field);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, error);
    QCOMPARE(result.line, line);
    QCOMPARE(result.errorColumn, column);
    QCOMPARE(QString::fromStdString(result.errorLabel), label);
    QCOMPARE(QString::fromStdString(result.errorField), field);
}

// Tables past the first block and the layout's bytes, read whole and streamed (readTable()):
// later blocks are read after the part of a record that the last one cut, quoted fields with
// line breaks run across blocks, and failures far into the file keep their line numbers.
void TestTableReader::longStreamedTables_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TableReadError>("error");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastNote"); // the last row's text in column 2

    // R's write.csv with line ends of Windows and a note of two lines in every row: 3000 rows,
    // each of two lines, about 170 KB.
    const auto quotedRows = [](int rows) {
        // The empty first label stands over the quoted row numbers. In a result x is therefore
        // column 0 and the note column 1, which is where the test looks for the last text.
        QByteArray bytes("\"\",\"x\",\"note\"\r\n");
        for (int r = 1; r <= rows; ++r) {
            bytes += "\"" + QByteArray::number(r) + "\"," + QByteArray::number(r * 0.5) + ",\"row "
                + QByteArray::number(r) + ", \"\"said\"\"\r\nsecond line\"\r\n";
        }
        return bytes;
    };
    // The "\r\n" inside the note is stored as "\n", and the doubled quotes around said become
    // single ones.
    QTest::newRow("quoted lines across blocks") << quotedRows(3000) << TableReadError::None << 0 << 3000
                                                << QString("row 3000, \"said\"\nsecond line");
    // Row 3001 opens a note on line 6002 that no later line closes.
    QByteArray open = quotedRows(3000) + "\"3001\",1,\"open note\r\n";
    // All of these lines are inside the open note. They look like complete rows, but the error has
    // to name the line of the quote and not one of them or the last.
    for (int r = 0; r < 3000; ++r)
        open += "1,2,3\r\n";
    QTest::newRow("quote left open far in") << open << TableReadError::OpenQuote << 6002 << 0 << "";

    // Plain rows with a word only near the end: the column becomes text there.
    QByteArray words("a\tb\n");
    for (int r = 1; r <= 20000; ++r)
        words += QByteArray::number(r) + '\t' + (r == 19000 ? QByteArray("late") : QByteArray::number(r % 7))
            + '\n';
    // Row 19000 turns the second column into text, so the last value is looked up as a category:
    // 20000 % 7 is 1, hence "1".
    QTest::newRow("text found late") << words << TableReadError::None << 0 << 20000 << "1";
    QByteArray varying = words;
    varying.insert(varying.indexOf("\n15000\t") + 1, "1\t2\t3\n");
    QTest::newRow("wrong line far in") << varying << TableReadError::VaryingColumns << 15001 << 0 << "";
    // The last line without its line end, a carriage return left at the end.
    QTest::newRow("no line end at the end") << words + "7\t8\r" << TableReadError::None << 0 << 20001 << "8";
}

void TestTableReader::longStreamedTables()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TableReadError, error);
    QFETCH(int, line);
    QFETCH(int, rows);
    QFETCH(QString, lastNote);
    const TableReadResult result = readTable(bytes);
    QCOMPARE(result.error, error);
    QCOMPARE(result.line, line);
    // A refused table holds no columns, so nothing below may be evaluated for it.
    if (error != TableReadError::None)
        return;
    QCOMPARE(result.rowCount, rows);
    const size_t last = size_t(rows - 1);
    const NumberColumn& column = result.data[1];
    // A column without categories is formatted as a number. Otherwise the value is a code, and the
    // text comes from names.
    const QString text = result.texts.empty() || result.texts[1].names.empty()
        ? QString::number(column[last])
        : QString::fromStdString(result.texts[1].names[size_t(column[last])]);
    QCOMPARE(text, lastNote);
}

namespace {

// Gives the bytes of a table, then fails to read after `failAfter` of them.
class FailingSource : public ByteSource
{
public:
    // Both numbers are byte counts from the start. The array is held as a member, so the source
    // does not depend on the caller's copy.
    FailingSource(const QByteArray& bytes, size_t failAfter)
        : m_bytes(bytes)
        , m_failAfter(failAfter)
    { }
    // Follows what the reader expects of a source: a positive count of bytes written, 0 at the end
    // of the data and a negative value for a failure.
    ptrdiff_t read(char* into, size_t size) noexcept override
    {
        // The check comes first, so once the position is reached all further calls fail too. It
        // also keeps the subtraction below from wrapping around, as these are unsigned numbers.
        if (m_pos >= m_failAfter)
            return -1;
        // The smallest of the space offered, the bytes left before the failure and the bytes left
        // in the table. With 100 bytes before the failure and a request for 64, two calls give 64
        // and 36, and the third fails.
        const size_t count = std::min({ size, m_failAfter - m_pos, size_t(m_bytes.size()) - m_pos });
        std::memcpy(into, m_bytes.constData() + m_pos, count);
        m_pos += count;
        return ptrdiff_t(count);
    }

private:
    QByteArray m_bytes;
    size_t m_failAfter;
    size_t m_pos = 0;
};

} // namespace

// A stream that fails or is cancelled gives no table, not the rows before; its progress goes
// up block by block over the whole size.
void TestTableReader::streamThatStops()
{
    QByteArray bytes("x\ty\n");
    // Rows are added until the table passes 3 MiB, which is 48 blocks of 64 KiB, so that progress
    // can be watched over many steps. The first field is the current size, so it differs from row
    // to row.
    while (bytes.size() < 3 * (1 << 20))
        bytes += QByteArray::number(bytes.size()) + "\t1.5\n";
    const size_t size = size_t(bytes.size());

    // The failure comes in the middle, after about 24 blocks have been read without trouble.
    FailingSource failing(bytes, size / 2);
    const TableReadResult failed = readDelimitedTable(failing, size, nullptr, 1 << 16);
    QCOMPARE(failed.error, TableReadError::ReadFailed);
    // The rows read before the failure must be gone, or half a table could be taken for the whole
    // one.
    QVERIFY(failed.data.empty());

    ReadProgress progress;
    std::vector<size_t> reports;
    // The hook is set for the class, not for one object, and refers to locals of this function, so
    // it has to be cleared before they go out of scope. A check that fails inside it leaves the
    // hook alone and not the test.
    ReadProgress::setReportHook([&](const ReadProgress& p) {
        QCOMPARE(p.stage(), ReadProgress::Stage::Table);
        QCOMPARE(p.total(), size);
        reports.push_back(p.done());
    });
    MemorySource whole(bytes.constData(), bytes.constData() + bytes.size(), 1 << 16);
    const TableReadResult read = readDelimitedTable(whole, size, &progress, 1 << 16);
    QCOMPARE(read.error, TableReadError::None);
    // At least one report per full block, so 48 or more, starting from 0 before anything is done.
    QVERIFY(reports.size() >= size / (1 << 16) && reports.front() == 0);
    // The position may stand still between reports but not go back, and the last one lies less
    // than one block before the end.
    QVERIFY(std::is_sorted(reports.begin(), reports.end()) && reports.back() > size - (1 << 16));

    // The list is emptied for the second read. The same progress object is used again, and the
    // limit checked at the end requires its count to start over.
    reports.clear();
    ReadProgress::setReportHook([&](const ReadProgress& p) {
        reports.push_back(p.done());
        // Cancels from inside the report, as a user might in the middle of a load. Later reports
        // may repeat the call.
        if (p.done() > size / 3)
            progress.cancel();
    });
    // The first source has been read to its end, so the second read needs a new one.
    MemorySource again(bytes.constData(), bytes.constData() + bytes.size(), 1 << 16);
    const TableReadResult cancelled = readDelimitedTable(again, size, &progress, 1 << 16);
    // Cleared before the checks, since a failing check returns at once and would leave the hook
    // pointing at locals that are gone.
    ReadProgress::setReportHook(nullptr);
    QCOMPARE(cancelled.error, TableReadError::Cancelled);
    QVERIFY(cancelled.data.empty());
    // Between a third and a half of the size there are 8 blocks of 64 KiB, so the reader has to
    // notice the cancelling within a few blocks and not at the end.
    QVERIFY(reports.back() < size / 2);
}

void TestTableReader::atomRecords()
{
    const TableReadResult result = readAtoms(fixture("atoms_mixed.pdb"));
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.colCount, 14);
    QVERIFY(result.labelled);
    // The first five columns have numbers as labels and hold serial number, residue number, x, y
    // and z. The named ones start at index 5, which gives the column numbers used below: 5 is
    // name, 8 chain, 11 bfactor and 12 element.
    QCOMPARE(texts(result.colNames),
        (QStringList { "1", "2", "3", "4", "5", "name", "altloc", "resname", "chain", "icode", "occupancy",
            "bfactor", "element", "charge" }));
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), (QStringList { "1", "2", "3", "4", "5" }));
    // Rows: a record with chain identifier; one without, read by its columns all the same;
    // one with a coordinate that is no number; a record of four fields, too short for the
    // columns and split at spaces; a short record cut at tabs, which do not separate, so
    // it has no field past the first. HETATM and "atom" are not read.
    const QList<Row> expected {
        { 1, 1, 27.340, 24.430, 2.614 },
        { 4, 1, 26.266, 25.413, 2.842 },
        { 5, 1, 0, 26.913, 1.000 },
        { 6, 0, 0, 0, 0 },
        { 0, 0, 0, 0, 0 },
    };
    QVERIFY2(sameRows(firstFive(result), expected), qPrintable(rowsText(firstFive(result))));
    QCOMPARE(result.rowCount, 5);
    // The other fields by their columns; a record too short for them has none.
    QCOMPARE(columnTexts(result, 5), (QStringList { "N", "CA", "C", "", "" }));
    QCOMPARE(columnTexts(result, 8), (QStringList { "A", "", "A", "", "" }));
    QCOMPARE(columnTexts(result, 12), (QStringList { "N", "C", "C", "", "" }));
    QCOMPARE(result.data[11][1], 10.38);
}

void TestTableReader::atomRecordsUpperCaseFile()
{
    const TableReadResult result = readAtoms(fixture("atoms_upper.PDB"));
    QCOMPARE(result.error, TableReadError::None);
    // Cut down to the first five columns because those hold no nan, so QCOMPARE can compare them
    // directly.
    QCOMPARE(columns(result).mid(0, 5),
        (Columns { { 1, 2 }, { 1, 1 }, { 11.104, 11.639 }, { 6.134, 6.071 }, { -6.504, -5.147 } }));
}

void TestTableReader::atomRecordColumns_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<Row>("row");

    // Serial number, residue sequence number, x, y, z.
    //                                       record                                            row
    QTest::newRow("standard") << atomRecord("1", "N", ' ', "GLY", 'A', "1", ' ', "11.104", "6.134", "-6.504")
                              << Row { 1, 1, 11.104, 6.134, -6.504 };
    QTest::newRow("alternate location") << atomRecord("17", "ND1", 'A', "HIS", 'A', "228", ' ', "12.345",
        "-3.210", "7.000") << Row { 17, 228, 12.345, -3.21, 7 };
    // The insertion code touches the residue number, as in "9A". It has its own column and must
    // neither spoil the number nor be lost in it.
    QTest::newRow("insertion code") << atomRecord("20", "CA", ' ', "PHE", 'A', "9", 'A', "1.500", "2.250",
        "-0.500") << Row { 20, 9, 1.5, 2.25, -0.5 };
    QTest::newRow("blank chain") << atomRecord("3", "CA", ' ', "MET", ' ', "1", ' ', "26.266", "25.413",
        "2.842") << Row { 3, 1, 26.266, 25.413, 2.842 };
    // Chain and number form "A1000" in the record. Split at spaces this would be one field, and
    // all fields after it would move up by one.
    QTest::newRow("four-digit residue beside chain") << atomRecord("4", "N", ' ', "GLY", 'A', "1000", ' ',
        "3.000", "4.000", "5.000") << Row { 4, 1000, 3, 4, 5 };
    // All three coordinates run together as "-12.345-100.234-200.567", so the fixed width of eight
    // characters is the only thing that separates them.
    QTest::newRow("touching negative coordinates") << atomRecord("5", "O", ' ', "SER", 'B', "-7", ' ',
        "-12.345", "-100.234", "-200.567") << Row { 5, -7, -12.345, -100.234, -200.567 };
    QTest::newRow("five-digit serial touching the name")
        << QByteArray("ATOM  12345 CA   GLY A   1       1.000   2.000   3.000") << Row { 12345, 1, 1, 2, 3 };
    // This record is exactly 54 characters long, the last column of z, which is the shortest
    // length that can still be read by columns.
    QTest::newRow("coordinates end the record")
        << QByteArray("ATOM      9  CA  GLY A   1       1.000   2.000   3.000") << Row { 9, 1, 1, 2, 3 };
    // The carriage return has to be taken off before the length of the record is judged and its
    // fields are read.
    QTest::newRow("CRLF line end") << atomRecord("2", "C", ' ', "GLY", 'A', "5", ' ', "1", "2", "3") + "\r"
                                   << Row { 2, 5, 1, 2, 3 };
    // A coordinate that does not convert becomes 0, and the fields beside it are not affected.
    QTest::newRow("field that is no number") << atomRecord("6", "C", ' ', "ALA", 'A', "12", ' ', "xx.xxx",
        "8.000", "9.000") << Row { 6, 12, 0, 8, 9 };
    QTest::newRow("blank fields") << atomRecord("", "C", ' ', "ALA", 'A', "", ' ', "", "8.000", "9.000")
                                  << Row { 0, 0, 0, 8, 9 };
    // Too short for the coordinate columns: split at spaces, as a hand-written file is.
    QTest::newRow("short, space-separated")
        << QByteArray("ATOM 7 CA GLY A 5 1.5 2.5 3.5") << Row { 7, 5, 1.5, 2.5, 3.5 };
    // With 53 characters the record just misses the coordinate columns and is split at spaces. The
    // values are the same, which shows that the change from one way to the other leaves no gap.
    QTest::newRow("one short of the columns")
        << QByteArray("ATOM      9  CA  GLY A   1       1.000   2.000   3.00") << Row { 9, 1, 1, 2, 3 };
    // The fields that a short record does not reach read as 0, here y and z.
    QTest::newRow("short, fields missing") << QByteArray("ATOM 8 CA GLY A 6 1.5") << Row { 8, 6, 1.5, 0, 0 };
}

// Neighbouring fields of real records touch; read by columns they still come apart.
void TestTableReader::atomRecordColumns()
{
    QFETCH(QByteArray, record);
    QFETCH(Row, row);
    // The record stands between two lines of other kinds, one of them with a number, so the single
    // expected row also shows that those lines are passed over.
    const TableReadResult result = readAtoms("REMARK   1\n" + record + "\nEND\n");
    QCOMPARE(result.error, TableReadError::None);
    QVERIFY2(sameRows(firstFive(result), { row }), qPrintable(rowsText(firstFive(result))));
}

// The record's other fields by their fixed columns, as text columns (names, chains, elements)
// and numbers (occupancy, B-factor); a line that ends before a field leaves it missing.
void TestTableReader::atomRecordFields()
{
    // The first 54 characters run up to the end of z. Occupancy and B-factor then fill 55 to 66,
    // ten blanks reach 76, the element is right-justified in 77 and 78, and the charge stands in
    // 79 and 80.
    const QByteArray full
        = atomRecord("17", "ND1", 'A', "HIS", 'B', "228", 'C', "12.345", "-3.210", "7.000").left(54)
        + "  0.50 10.38" + QByteArray(10, ' ') + " N1+";
    // Cut after column 66, the end of the B-factor: the value 20.0 is still read, and the element
    // and the charge are missing.
    const QByteArray bare = atomRecord("18", "CA", ' ', "GLY", 'B', "229", ' ', "1.5", "2.5", "3.5").left(66);
    // Name, residue and chain are digits here, to show that the kind of these columns is fixed by
    // the format and not found from the fields, as it is in delimited text.
    const QByteArray numbered = atomRecord("19", "1", ' ', "123", '7', "230", ' ', "1", "2", "3");
    const TableReadResult result = readAtoms(full + "\n" + bare + "\n" + numbered + "\n");
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.rowCount, 3);
    QCOMPARE(columnTexts(result, 5), (QStringList { "ND1", "CA", "1" }));
    // A blank in a column of one character is a missing value and not a category that consists of
    // a space.
    QCOMPARE(columnTexts(result, 6), (QStringList { "A", "", "" }));
    QCOMPARE(columnTexts(result, 7), (QStringList { "HIS", "GLY", "123" }));
    QCOMPARE(columnTexts(result, 8), (QStringList { "B", "B", "7" }));
    QCOMPARE(columnTexts(result, 9), (QStringList { "C", "", "" }));
    QCOMPARE(result.data[10][0], 0.5);
    QCOMPARE(result.data[11][0], 10.38);
    QCOMPARE(result.data[11][1], 20.0);
    QCOMPARE(columnTexts(result, 12), (QStringList { "N", "", "C" }));
    QCOMPARE(columnTexts(result, 13), (QStringList { "1+", "", "" }));
    // Texts stay texts even where they look like numbers (a residue "123", a chain "7").
    QCOMPARE(result.kinds[7], ColumnKind::Text);
    QCOMPARE(result.kinds[8], ColumnKind::Text);
}

void TestTableReader::awkwardRecordsFile()
{
    const TableReadResult result = readAtoms(fixture("atoms_awkward.pdb"));
    QCOMPARE(result.error, TableReadError::None);
    // Records of full width and a short one at the end stand in one file. The way of reading is
    // therefore chosen for each record by its own length and not once for the file.
    const QList<Row> expected {
        { 1, 228, 12.345, -3.21, 7 },
        { 2, 9, 1.5, 2.25, -0.5 },
        { 3, 1, 26.266, 25.413, 2.842 },
        { 4, 1000, 3, 4, 5 },
        { 5, -7, -12.345, -100.234, -200.567 },
        { 6, 12, 0, 8, 9 },
        { 7, 5, 1.5, 2.5, 3.5 },
    };
    QVERIFY2(sameRows(firstFive(result), expected), qPrintable(rowsText(firstFive(result))));
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), (QStringList { "1", "2", "3", "4", "5", "6", "7" }));
}

void TestTableReader::fileWithoutAtoms()
{
    QCOMPARE(readAtoms(fixture("no_atoms.pdb")).error, TableReadError::NoAtoms);
    // Empty bytes give the same error as a file without atoms; the EmptyFile of the delimited
    // reader does not occur here.
    QCOMPARE(readAtoms(QByteArray()).error, TableReadError::NoAtoms);
    // "ATO" is too short and "ATOMS" starts with the four letters, so one row is read. A single
    // atom is enough, while a delimited table needs two rows.
    QCOMPARE(readAtoms("ATO\nATOMS 1\n").rowCount, 1); // only the four letters count
}

void TestTableReader::atomSites()
{
    testhelpers::TraceCapture trace;
    // The trace capture above must already be alive, since the line checked at the end is written
    // during this read.
    const TableReadResult result = readSites(fixture("atoms_small.cif"));
    QCOMPARE(result.error, TableReadError::None);
    QCOMPARE(result.colCount, 15);
    QVERIFY(result.labelled);
    // Here the first five columns have names, and a last one tells ATOM from HETATM rows. The
    // order up to charge is that of the PDB table, so the same column numbers apply to both.
    QCOMPARE(texts(result.colNames),
        (QStringList { "serial", "resseq", "x", "y", "z", "name", "altloc", "resname", "chain", "icode",
            "occupancy", "bfactor", "element", "charge", "record" }));
    QCOMPARE(texts(testhelpers::rowNamesOf(result)), (QStringList { "1", "2", "3", "4", "5", "6" }));
    // Every row, the HETATM row too: id, auth_seq_id (not label_seq_id), x, y, z. A quoted
    // value with a quote inside is one value; "?" is an unknown value.
    const QList<Row> expected {
        { 1, 101, 27.340, 24.430, 2.614 },
        { 2, 101, 26.266, 25.413, 2.842 },
        { 3, 101, -12.345, -100.234, -200.567 },
        { 4, 301, 10, 10, 10 },
        { 5, 1000, 1.5, 2.5, 3.5 },
        { 6, kNaN, kNaN, 8, 9 },
    };
    QVERIFY2(sameRows(firstFive(result), expected), qPrintable(rowsText(firstFive(result))));
    // The other items under the PDB file's labels; the file has no auth_atom_id, so the names
    // are label_atom_id's, and "?" and "." are missing.
    QCOMPARE(columnTexts(result, 5), (QStringList { "N", "CA", "C", "O", "C1'", "CB" }));
    QCOMPARE(columnTexts(result, 6), (QStringList { "", "", "A", "", "", "" }));
    QCOMPARE(columnTexts(result, 7), (QStringList { "MET", "MET", "MET", "HOH", "DA", "ALA" }));
    QCOMPARE(columnTexts(result, 8), (QStringList { "A", "A", "A", "W", "C", "A" }));
    QCOMPARE(columnTexts(result, 9), (QStringList { "", "", "", "", "B", "" }));
    QCOMPARE(columnTexts(result, 11), (QStringList { "9.67", "10.38", "9.62", "20", "30", "9" }));
    QCOMPARE(columnTexts(result, 12), (QStringList { "N", "C", "C", "O", "C", "C" }));
    QCOMPARE(columnTexts(result, 14), (QStringList { "ATOM", "ATOM", "ATOM", "HETATM", "ATOM", "ATOM" }));
    // An item that the file does not have still gets its column, filled with missing values, so
    // the layout is the same for all files.
    QVERIFY(std::isnan(result.data[13][0])); // no pdbx_formal_charge: missing
    QVERIFY(trace.contains(QStringLiteral("Cols : 15 Rows : 6")));
}

void TestTableReader::atomSiteTables_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Row>>("expected");

    // A table of one row may be written as tags with their values and without loop_. The items are
    // put together into one atom.
    QTest::newRow("one atom as single items")
        << QByteArray("data_one\n_atom_site.group_PDB ATOM\n_atom_site.id 7\n_atom_site.auth_seq_id 3\n"
                      "_atom_site.Cartn_x 1.5\n_atom_site.Cartn_y -2\n_atom_site.Cartn_z 0.25\n")
        << QList<Row> { { 7, 3, 1.5, -2, 0.25 } };
    // The loop after the items belongs to another category. It must end the atom's items without
    // adding rows or replacing the one found.
    QTest::newRow("single HETATM item") << QByteArray(
        "data_one\n_atom_site.group_PDB HETATM\n_atom_site.id 7\n"
        "_atom_site.Cartn_x 1\n_atom_site.Cartn_y 2\n_atom_site.Cartn_z 3\n"
        "loop_\n_other.a\n1\n") << QList<Row> { { 7, 0, 1, 2, 3 } };
    QTest::newRow("no group: every row")
        << QByteArray("data_x\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n"
                      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 1 2 3\n2 4 5 6\n")
        << QList<Row> { { 1, 0, 1, 2, 3 }, { 2, 0, 4, 5, 6 } };
    // The keywords data_ and loop_ and the tags are compared without regard to letter case.
    QTest::newRow("names in any letter case")
        << QByteArray("DATA_x\nLOOP_\n_ATOM_SITE.GROUP_pdb\n_Atom_Site.ID\n_atom_site.cartn_X\n"
                      "_atom_site.CARTN_Y\n_atom_site.Cartn_z\nATOM 1 1 2 3\n")
        << QList<Row> { { 1, 0, 1, 2, 3 } };
    // The second row has a "." for its residue number, which is nan. That differs from the other
    // cases, where neither residue item exists and the number is 0.
    QTest::newRow("label_seq_id without auth_seq_id")
        << QByteArray("data_x\nloop_\n_atom_site.id\n_atom_site.label_seq_id\n_atom_site.Cartn_x\n"
                      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 12 1 2 3\n2 . 1 2 3\n")
        << QList<Row> { { 1, 12, 1, 2, 3 }, { 2, kNaN, 1, 2, 3 } };
    // A quoted value and a text field between semicolons at the start of a line convert as plain
    // ones do: 4, 5.5 and 6. The word abc is a value but no number and gives 0.
    QTest::newRow("quoted, text field, no number")
        << QByteArray("data_x\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                      "_atom_site.Cartn_z\n'4' \"5.5\"\n;6\n;\nabc\n")
        << QList<Row> { { 4, 0, 5.5, 6, 0 } };
    // The quoted marks are ordinary texts that do not convert, so the serial number and x are 0.
    // The bare ones mean that no value is known, so y and z are nan.
    QTest::newRow("quoted marks are text")
        << QByteArray("data_x\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n"
                      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n'?' '.' ? .\n")
        << QList<Row> { { 0, 0, 0, kNaN, kNaN } };
    // The second block has a complete table of its own, which must not be appended to the first.
    QTest::newRow("only the first block's table")
        << QByteArray("data_a\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                      "_atom_site.Cartn_z\n1 1 1 1\ndata_b\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n"
                      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n2 2 2 2\n")
        << QList<Row> { { 1, 0, 1, 1, 1 } };
    // A block without atom items does not end the search; the table is taken from the first block
    // that has one.
    QTest::newRow("a block without the table first")
        << QByteArray("data_a\n_cell.length_a 10\ndata_b\n_atom_site.id 2\n_atom_site.Cartn_x 1\n"
                      "_atom_site.Cartn_y 2\n_atom_site.Cartn_z 3\n")
        << QList<Row> { { 2, 0, 1, 2, 3 } };
    // The items inside the save frame would make a valid atom with the number 9. They must be
    // passed over, and the loop after the frame is still found.
    QTest::newRow("not in a save frame")
        << QByteArray("data_a\nsave_f\n_atom_site.id 9\n_atom_site.Cartn_x 9\n_atom_site.Cartn_y 9\n"
                      "_atom_site.Cartn_z 9\nsave_\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n"
                      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 2 3 4\n")
        << QList<Row> { { 1, 0, 2, 3, 4 } };
    QTest::newRow("CRLF, comments") << QByteArray("# c\r\ndata_x\r\nloop_ # tags\r\n_atom_site.id\r\n"
                                                  "_atom_site.Cartn_x\r\n_atom_site.Cartn_y\r\n"
                                                  "_atom_site.Cartn_z\r\n1 2 3 4 # row\r\n")
                                    << QList<Row> { { 1, 0, 2, 3, 4 } };
}

void TestTableReader::atomSiteTables()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Row>, expected);
    const TableReadResult result = readSites(bytes);
    if (expected.isEmpty()) {
        QCOMPARE(result.error, TableReadError::NoAtoms);
        return;
    }
    QCOMPARE(result.error, TableReadError::None);
    QVERIFY2(sameRows(firstFive(result), expected), qPrintable(rowsText(firstFive(result))));
}

// Two outcomes are kept apart: BadSyntax for text that breaks the rules of the format, and NoAtoms
// for text that keeps them but holds no usable table of atoms.
void TestTableReader::brokenOrAtomlessMmcif_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TableReadError>("error");

    using E = TableReadError;
    QTest::newRow("unterminated quote") << fixture("atoms_broken.cif") << E::BadSyntax;
    // Seven values do not fill rows of four. The complete first row is not returned either, as the
    // checks for an empty result show.
    QTest::newRow("loop row cut short")
        << QByteArray("data_x\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                      "_atom_site.Cartn_z\n1 2 3 4\n5 6 7\n")
        << E::BadSyntax;
    // The rule holds for loops that have nothing to do with atoms too: three values for two tags
    // make the whole file invalid.
    QTest::newRow("another loop cut short")
        << QByteArray("data_x\nloop_\n_a.b\n_a.c\n1 2 3\n") << E::BadSyntax;
    // The second tag stands where the value of the first should be.
    QTest::newRow("tag without value")
        << QByteArray("data_x\n_cell.length_a\n_cell.length_b 2\n") << E::BadSyntax;
    QTest::newRow("unterminated text field") << QByteArray("data_x\n_a.b\n;text\n") << E::BadSyntax;
    // An item before any data block belongs nowhere, even if it is an atom item.
    QTest::newRow("no data block") << QByteArray("_atom_site.id 1\n") << E::BadSyntax;
    QTest::newRow("a PDB file") << fixture("atoms_mixed.pdb") << E::BadSyntax;
    QTest::newRow("binary") << QByteArray("data_x\n_a.b \x01\x02\n") << E::BadSyntax;
    QTest::newRow("empty") << QByteArray() << E::NoAtoms;
    QTest::newRow("comments only") << QByteArray("# nothing\n\n") << E::NoAtoms;
    QTest::newRow("no atom site") << QByteArray("data_x\n_cell.length_a 10\n") << E::NoAtoms;
    // The syntax is in order, but with y and z not declared there is no position to read, so the
    // result is NoAtoms.
    QTest::newRow("no coordinates") << QByteArray("data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n"
                                                  "_atom_site.Cartn_x\nATOM 1 1\n")
                                    << E::NoAtoms;
    // A loop with tags and no values is not a syntax error here; it simply holds no atoms.
    QTest::newRow("empty loop") << QByteArray("data_x\nloop_\n_atom_site.id\n_atom_site.Cartn_x\n")
                                << E::NoAtoms;
}

void TestTableReader::brokenOrAtomlessMmcif()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TableReadError, error);
    const TableReadResult result = readSites(bytes);
    QCOMPARE(result.error, error);
    // With an error, the result must carry no data, labels or row names that a caller could show
    // by mistake.
    QVERIFY(result.data.empty() && result.colNames.empty() && result.rowNames.empty());
}

// The readers need no window, so the program runs with a core application and without a display.
// The .moc file has to be included after it because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestTableReader)
#include "tst_tablereader.moc"
