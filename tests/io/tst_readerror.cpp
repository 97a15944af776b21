// The words of a failed read: the German warning box and the trace line before it, as the
// window shows them, and the English sentence of the command line, for every error.

#include <QtTest>

#include "io/DelimitedReader.h"
#include "io/ReadError.h"

// Checks that a ReadError turns an error code and a line into three texts: a German warning, a
// German trace line and an English explanation. One table builds errors directly from code and
// line and compares the exact words. The later tests pass real bytes through readDelimitedTable()
// and readError(), because only a result of the reader carries the field counts, column and label
// that the longer explanations name. The declaration here lets the code be a column of the test
// table.
Q_DECLARE_METATYPE(TableReadError)

class TestReadError : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void everyFailureIsWorded();
    void errorOfAResult();
    void placeOfAResult_data();
    void placeOfAResult();
};

// The columns are matched to QFETCH by name and type, and each row must fill them in this order.
// All texts are compared exactly, including line breaks and spaces.
void TestReadError::texts_data()
{
    QTest::addColumn<TableReadError>("code");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("explanation");

    using E = TableReadError;
    // No error and a cancelled read are the two silent codes: all three texts are empty.
    QTest::newRow("none") << E::None << 0 << QString() << QString() << QString();
    QTest::newRow("cancelled") << E::Cancelled << 0 << QString() << QString() << QString();
    QTest::newRow("cannot open") << E::CannotOpen << 0 << QStringLiteral("Fehler beim Öffnen der Datei!")
                                 << QStringLiteral("Fehler beim Öffnen der Datei")
                                 << QStringLiteral("the file cannot be opened (or is not a regular file)");
    // Shares its trace line with the file that cannot be opened; the warning and the explanation
    // tell the two apart.
    QTest::newRow("empty file") << E::EmptyFile << 0
                                << QStringLiteral("Datei nicht vorhanden oder Datei ist leer!")
                                << QStringLiteral("Fehler beim Öffnen der Datei")
                                << QStringLiteral("the file is empty");
    // A line is passed here, but none of the three texts mentions it.
    QTest::newRow("no fields") << E::NoFields << 1 << QStringLiteral("Keine Daten in der Datei Vorhanden!")
                               << QStringLiteral("Keine Daten in der Datei Vorhanden")
                               << QStringLiteral("the file holds no data");
    // Only the varying columns name their line.
    QTest::newRow("not a number") << E::NotANumber << 7 << QStringLiteral("String statt Zahl!")
                                  << QStringLiteral("String statt Zahl")
                                  << QStringLiteral("a field that should hold a number holds text");
    // The line appears in the warning and the explanation, not in the trace line. The space at the
    // end of the trace text is part of what is compared.
    QTest::newRow("varying columns, line 5")
        << E::VaryingColumns << 5 << QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 5!")
        << QStringLiteral("Ungleiche Anzahl von Datenspalten ! ")
        << QStringLiteral("line 5 has a different number of fields than the lines before");
    // The largest 32-bit int must be printed in full, without digit grouping or overflow.
    QTest::newRow("varying columns, line 2147483647")
        << E::VaryingColumns << 2147483647
        << QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 2147483647!")
        << QStringLiteral("Ungleiche Anzahl von Datenspalten ! ")
        << QStringLiteral("line 2147483647 has a different number of fields than the lines before");
    // Here the trace line is the same as the warning, exclamation mark included, whereas most
    // other rows drop the mark.
    QTest::newRow("too few rows") << E::TooFewRows << 0
                                  << QStringLiteral("Mindestens zwei Zeilen erforderlich !")
                                  << QStringLiteral("Mindestens zwei Zeilen erforderlich !")
                                  << QStringLiteral("the table needs at least two rows of data");
    QTest::newRow("no atoms") << E::NoAtoms << 0 << QStringLiteral("Keine Atome in der Datei gefunden!")
                              << QStringLiteral("Keine Atome in der Datei gefunden")
                              << QStringLiteral("the file holds no atom records");
    QTest::newRow("too large") << E::TooLarge << 0 << QStringLiteral("Datei zu groß für den Speicher!")
                               << QStringLiteral("Datei zu groß")
                               << QStringLiteral("the file is too large for the memory");
    QTest::newRow("bad syntax") << E::BadSyntax << 0 << QStringLiteral("Fehlerhafte mmCIF-Datei!")
                                << QStringLiteral("Fehlerhafte mmCIF-Datei")
                                << QStringLiteral("the mmCIF file is malformed");
    QTest::newRow("bad compression") << E::BadCompression << 0
                                     << QStringLiteral("Komprimierte Datei beschädigt oder unvollständig!")
                                     << QStringLiteral("Komprimierte Datei beschädigt oder unvollständig")
                                     << QStringLiteral("the compressed file is damaged or incomplete");
    // The line number goes into the warning and the explanation but not into the trace line.
    QTest::newRow("quote never closed")
        << E::OpenQuote << 12 << QStringLiteral("Anf\u00fchrungszeichen in Zeile 12\nnicht geschlossen!")
        << QStringLiteral("Anf\u00fchrungszeichen nicht geschlossen")
        << QStringLiteral("line 12 opens a quote that is never closed");
    QTest::newRow("read failed") << E::ReadFailed << 0 << QStringLiteral("Fehler beim Lesen der Datei!")
                                 << QStringLiteral("Fehler beim Lesen der Datei")
                                 << QStringLiteral("the file cannot be read");
    QTest::newRow("file changed") << E::FileChanged << 0
                                  << QStringLiteral(
                                         "Die Datei wurde w\u00e4hrend des Lesens ver\u00e4ndert!\n"
                                         "Bitte erneut laden, wenn sie fertig ist.")
                                  << QStringLiteral("Datei w\u00e4hrend des Lesens ver\u00e4ndert")
                                  << QStringLiteral("the file changed while it was read (cut short, grown or "
                                                    "rewritten); load it again once it is complete");
}

void TestReadError::texts()
{
    QFETCH(TableReadError, code);
    QFETCH(int, line);
    QFETCH(QString, warning);
    QFETCH(QString, trace);
    QFETCH(QString, explanation);
    // Built from code and line alone, the error knows no field counts or columns, so the
    // explanations in this table are the short forms.
    const ReadError error(code, line);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.line(), line);
    QCOMPARE(error.warning(), warning);
    QCOMPARE(error.traceLine(), trace);
    QCOMPARE(error.explanation(), explanation);
}

// A failure without words would show an empty warning box; None and Cancelled show none.
void TestReadError::everyFailureIsWorded()
{
    // Walks the codes by their integer values, so they must be contiguous. A code declared after
    // OpenQuote is not visited unless this bound moves with it.
    for (int c = int(TableReadError::None); c <= int(TableReadError::OpenQuote); ++c) {
        const auto code = TableReadError(c);
        const bool silent = code == TableReadError::None || code == TableReadError::Cancelled;
        // The line is an arbitrary positive number for the codes whose texts name one.
        const ReadError error(code, 3);
        // Comparing with silent checks both directions: a failure must have words, and a silent
        // code must have none. The message gives the number of the code that broke the rule.
        QVERIFY2(error.warning().isEmpty() == silent, qPrintable(QString::number(c)));
        QVERIFY2(error.traceLine().isEmpty() == silent, qPrintable(QString::number(c)));
        QVERIFY2(error.explanation().isEmpty() == silent, qPrintable(QString::number(c)));
    }
}

void TestReadError::errorOfAResult()
{
    // The third line is blank. It does not itself count as a line with a different number of
    // fields, but it is counted, so the short line is number 4.
    const QByteArray bytes("1 2\n3 4\n\n5\n");
    const ReadError failed
        = readError(readDelimitedTable(bytes.constData(), bytes.constData() + bytes.size()));
    QCOMPARE(failed.code(), TableReadError::VaryingColumns);
    QCOMPARE(failed.line(), 4);
    QCOMPARE(failed.warning(), QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 4!"));
    // Unlike an error made from code and line only, this one adds the counts. One field is written
    // in the singular, two in the plural in the table below.
    QCOMPARE(failed.explanation(),
        QStringLiteral("line 4 has a different number of fields than the lines before: 1 field where they "
                       "have 2"));

    // Two rows, the fewest a table may have, so that nothing is left to fail.
    const QByteArray good("1 2\n3 4\n");
    const ReadError none = readError(readDelimitedTable(good.constData(), good.constData() + good.size()));
    QCOMPARE(none.code(), TableReadError::None);
    QVERIFY(none.warning().isEmpty());
}

void TestReadError::placeOfAResult_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("explanation");

    QTest::newRow("one field more") << QByteArray("x,dose,z\n1,2,3\n4,5,6,\"7 8\"\n")
                                    << QStringLiteral(
                                           "line 3, column 4: \"7 8\" is one field more than the 3 "
                                           "of the lines before");
    // With a field too few there is no surplus field to point at, so the sentence gives only the
    // line and both counts.
    QTest::newRow("one field less")
        << QByteArray("x,dose,z\n1,2,3\n4,5\n")
        << QStringLiteral("line 3 has a different number of fields than the lines before: 2 fields where "
                          "they have 3");
    // The open quote swallows everything up to the end of the bytes, yet the place named is where
    // it opens. The label of column 2 comes from the first line.
    QTest::newRow("quote open, labelled")
        << QByteArray("x,dose,z\n1,2,3\n4,\"5,6\n")
        << QStringLiteral("line 3, column 2 (\"dose\"): the quote that opens this field is never closed");
    // The first line holds numbers, so there are no labels and the column is named by its number
    // alone.
    QTest::newRow("quote open, unlabelled")
        << QByteArray("1;2\n3;4\n5;\"6\n")
        << QStringLiteral("line 3, column 2: the quote that opens this field is never closed");
}

// The command line's sentence names the line, the column with its label and the field.
void TestReadError::placeOfAResult()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, explanation);
    const ReadError error
        = readError(readDelimitedTable(bytes.constData(), bytes.constData() + bytes.size()));
    QCOMPARE(error.explanation(), explanation);
    // The window's warning stays the short German one.
    QVERIFY(!error.warning().contains(u"column"));
}

// The texts are compared as strings and no box is shown, so the test runs without a GUI
// application.
QTEST_GUILESS_MAIN(TestReadError)
#include "tst_readerror.moc"
