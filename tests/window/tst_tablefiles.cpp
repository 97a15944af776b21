// Tables as programs write them (R, pandas, Stata, spreadsheets), loaded through the real
// window and read back from its "View Visible Data" listing: the labels, the row names, the
// values and the missing cells. Failing files give their warning in the window.

#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "dialogs/Viewer.h"
#include "table/Table.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::dataFile;

namespace {

// Checks what the table reader makes of a file by way of the window's listing rather than the
// parser alone. Each test opens a fresh window. The loading cases go through loadAndList, which
// returns the listing's view or null, and the helpers turn that view's model into lists of text
// for comparison with the expected labels, row names and cells. The refusal cases call the window
// directly, because they need the message box itself. The last test goes past the listing into the
// table, for the codes and offsets behind text and dates.
QStringList rowHeaders(const QAbstractItemView* grid)
{
    const QAbstractItemModel* model = grid->model();
    QStringList labels;
    for (int i = 0; i < model->rowCount(); ++i)
        labels.append(model->headerData(i, Qt::Vertical).toString());
    return labels;
}

QStringList columnHeaders(const QAbstractItemView* grid)
{
    const QAbstractItemModel* model = grid->model();
    QStringList labels;
    for (int j = 0; j < model->columnCount(); ++j)
        labels.append(model->headerData(j, Qt::Horizontal).toString());
    return labels;
}

// The outer list holds rows, the inner ones columns. Cells are compared as the listing words them,
// so expected values are strings such as "3" or "nan", not numbers.
QList<QStringList> cells(const QAbstractItemView* grid)
{
    const QAbstractItemModel* model = grid->model();
    QList<QStringList> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList row;
        for (int j = 0; j < model->columnCount(); ++j)
            row.append(model->data(model->index(i, j)).toString());
        rows.append(row);
    }
    return rows;
}

// Loads the file into the window and lists every row, as a user does. A warning that comes
// all the same is closed and reported; the watch for it ends before the next step.
constexpr int kWarningWatchMs = 300;

// Returns null when the window holds no data after the load, so callers must check before use. The
// view belongs to the window's viewer; use it only while the window lives.
QAbstractItemView* loadAndList(QtKelm& w, const QString& file)
{
    // Shared with the callback, which keeps the string alive even if it outlasts this call.
    auto warning = std::make_shared<QString>();
    // The watch is set before the load, since a modal box may hold up loadFile until something
    // closes it.
    testhelpers::onNextModal(
        [warning](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                *warning = box->text();
            // Closes whatever modal comes, not only message boxes, so that an unexpected dialog
            // cannot stall the test.
            modal->close();
        },
        kWarningWatchMs);
    w.loadFile(file);
    // Waits 350 ms against a watch of 300 ms, so a modal opened by a later step is not closed by
    // mistake.
    QTest::qWait(kWarningWatchMs + 50);
    // A warning alone does not fail the test; whether data was loaded decides that.
    if (!warning->isEmpty())
        qWarning("warning: %s", qPrintable(*warning));
    if (!w.dataLoaded())
        return nullptr;
    w.findChild<QPushButton*>("viewButton")->click();
    return w.dataViewer()->findChild<QAbstractItemView*>("table");
}

} // namespace

// Qt Test finds the tests as private slots. A slot ending in _data fills the table for its
// namesake, which then runs once per row.
class TestTableFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writersStyles_data();
    void writersStyles();
    void refusedWithWarning_data();
    void refusedWithWarning();
    void textAndDateColumns();
};

void TestTableFiles::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
}

// Each row must stream its values in the order and with the types of the columns added here.
// Missing cells are expected as "nan", infinities as "inf" and "-inf".
void TestTableFiles::writersStyles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("rowNames");
    QTest::addColumn<QList<QStringList>>("grid");

    const QStringList numbered3 { "1", "2", "3" };
    QTest::newRow("R write.csv: quoted labels and row names, NA")
        << dataFile("r_write_csv.csv") << QStringList { "length", "width", "dose" } << numbered3
        << QList<QStringList> { { "5.1", "3.5", "nan" }, { "4.9", "3", "0.2" }, { "4.7", "3.2", "1.5" } };
    // The row names start at 0 because they come from the index column; without one, as in the
    // next case, rows are numbered from 1.
    QTest::newRow("pandas to_csv with index")
        << dataFile("pandas_index.csv") << QStringList { "x", "y", "z" } << QStringList { "0", "1", "2" }
        << QList<QStringList> { { "1.5", "2", "3" }, { "4", "nan", "6" }, { "7", "8", "9" } };
    QTest::newRow("pandas to_csv without index")
        << dataFile("pandas_no_index.csv") << QStringList { "x", "y", "z" } << QStringList { "1", "2" }
        << QList<QStringList> { { "1", "2", "3" }, { "4", "5", "6" } };
    // The id column stays data although it equals the row numbers, so 1 to 3 appear both as names
    // and as cells.
    QTest::newRow("Stata export: . is missing")
        << dataFile("stata_missing.csv") << QStringList { "id", "height", "weight" } << numbered3
        << QList<QStringList> { { "1", "1.72", "nan" }, { "2", "nan", "80.5" }, { "3", "1.65", "62" } };
    QTest::newRow("spreadsheet: byte-order mark, semicolons, decimal commas, CRLF")
        << dataFile("spreadsheet_decimal_comma.csv") << QStringList { "Temperatur", "Druck", "Wert" }
        << QStringList { "1", "2" }
        << QList<QStringList> { { "1.5", "1013.25", "-250" }, { "2", "1012", "3.75" } };
    QTest::newRow("labels with spaces")
        << dataFile("header_spaces.csv") << QStringList { "Sepal Length", "Sepal Width", "Petal Length" }
        << QStringList { "1", "2" } << QList<QStringList> { { "5.1", "3.5", "1.4" }, { "4.9", "3", "1.3" } };
    QTest::newRow("empty cells at start, middle and end")
        << dataFile("empty_cells.csv") << QStringList { "a", "b", "c" } << numbered3
        << QList<QStringList> { { "nan", "2", "3" }, { "4", "nan", "6" }, { "7", "8", "nan" } };
    QTest::newRow("quoted separator, line break and quote")
        << dataFile("quoted_fields.csv") << QStringList { "x", "y" }
        << QStringList { "Smith, J.", "two\nlines", "say \"hi\"" }
        << QList<QStringList> { { "1", "2" }, { "3", "4" }, { "5", "6" } };
    // Here numbered3 gives the column labels, not the row names: columns without labels of their
    // own are numbered from 1.
    QTest::newRow("comma and blank") << dataFile("comma_space.csv") << numbered3 << QStringList { "1", "2" }
                                     << QList<QStringList> { { "1", "2", "3" }, { "4", "5", "6" } };
    QTest::newRow("header with as many fields as the data")
        << dataFile("header_as_data.txt") << QStringList { "x", "y", "z" } << QStringList { "1", "2" }
        << QList<QStringList> { { "1", "2", "3" }, { "4", "5", "6" } };
    // Neighbouring tabs must not merge: in row "1" the empty x has to stay "nan", or 5 would slip
    // from y into x.
    QTest::newRow("pandas to_csv(sep='\\t'): empty cells kept")
        << dataFile("tab_empty_cells.tsv") << QStringList { "x", "y", "z" } << QStringList { "0", "1", "2" }
        << QList<QStringList> { { "1.5", "nan", "3" }, { "nan", "5", "6" }, { "7", "8", "nan" } };
    QTest::newRow("R write.table(sep='\\t', na=''): labels over row names")
        << dataFile("r_write_table_na.tsv") << QStringList { "x", "y" } << numbered3
        << QList<QStringList> { { "1", "nan" }, { "nan", "4" }, { "5", "6" } };
    // Blank lines make no rows and use up no row number.
    QTest::newRow("blank lines after the labels and among the rows")
        << dataFile("blank_lines.csv") << QStringList { "a", "b" } << QStringList { "1", "2" }
        << QList<QStringList> { { "1", "2" }, { "3", "4" } };
    QTest::newRow("one column of names with blanks")
        << dataFile("one_column_names.txt") << QStringList { "1" } << QStringList { "1", "2", "3", "4" }
        << QList<QStringList> { { "full name" }, { "ann lee" }, { "mary ann smith" }, { "bo" } };
    // Part of the files that loaded before: they load as they did.
    QTest::newRow("tab-separated with labels and row names")
        << dataFile("missing_values.txt") << QStringList { "X", "Y", "Size", "Note" }
        << QStringList { "a", "b", "c", "d", "e" }
        << QList<QStringList> { { "1", "10", "5", "1" }, { "2", "nan", "6", "2" }, { "3", "30", "inf", "3" },
               { "4", "40", "7", "nan" }, { "5", "-inf", "8", "5" } };
}

void TestTableFiles::writersStyles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, rowNames);
    QFETCH(QList<QStringList>, grid);

    QtKelm w;
    w.show();
    const QAbstractItemView* listing = loadAndList(w, file);
    QVERIFY(listing);
    QCOMPARE(columnHeaders(listing), labels);
    QCOMPARE(rowHeaders(listing), rowNames);
    QCOMPARE(cells(listing), grid);
    w.dataViewer()->hide();
}

void TestTableFiles::refusedWithWarning_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");

    QTest::newRow("quote never closed") << dataFile(
        "quote_open.csv") << QStringLiteral("Anf\u00fchrungszeichen in Zeile 3\nnicht geschlossen!");
    QTest::newRow("one field more") << dataFile("one_field_more.csv")
                                    << QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 3!");
    // The number in the warning counts lines of the file, blank ones included, not rows of data.
    QTest::newRow("blank lines count in the line number") << dataFile(
        "blank_line_bad_line5.txt") << QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 5!");
}

void TestTableFiles::refusedWithWarning()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);

    QtKelm w;
    w.show();
    testhelpers::MessageBoxRecord box;
    // The recorder must be set before the load, and box must outlive it because it is filled
    // through the pointer.
    testhelpers::recordNextMessageBox(&box);
    w.loadFile(file);
    // Polls instead of checking once, since the box may be recorded only after loadFile returns.
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("QtKelm"));
    QCOMPARE(box.text, warning);
    QVERIFY(!w.dataLoaded());
}

// A column of words and one of dates no longer refuse the file: their kinds, categories and
// dates as read come with the table, and the listing places their rows.
void TestTableFiles::textAndDateColumns()
{
    QtKelm w;
    w.show();
    const QAbstractItemView* listing = loadAndList(w, dataFile("kinds.tsv"));
    QVERIFY(listing);
    QCOMPARE(columnHeaders(listing), (QStringList { "x", "species", "date" }));
    QCOMPARE(listing->model()->rowCount(), 4);

    const Table& table = w.table();
    QCOMPARE(table.kind(0), ColumnKind::Numbers);
    QCOMPARE(table.kind(1), ColumnKind::Text);
    QCOMPARE(table.kind(2), ColumnKind::Dates);
    QCOMPARE(table.categories(1), (std::vector<std::string> { "setosa", "versicolor", "virginica" }));
    // Values of a text column are indices into its categories: 0, 2, 0, 1 reads setosa, virginica,
    // setosa, versicolor. The order is alphabetical, not that of appearance, or virginica would be
    // 1.
    QCOMPARE(testhelpers::valuesOf(table.values(1)), (std::vector<double> { 0, 2, 0, 1 }));

    // 2016-06-29 00:00:30+01:00 is the earliest: 2016-06-28 23:00:30 UTC.
    const double origin = 1467158400.0 + 30 - 3600;
    // Date values are seconds after the column's earliest date. Midnight UTC on 2016-06-29 is
    // 1467158400, so the origin is 1467154830, that midnight lies at 3600 - 30 = 3570, and the
    // earliest row at 0.
    QCOMPARE(table.dateOrigin(2), origin);
    QCOMPARE(table.value(2, 0), 3570.0);
    QCOMPARE(table.value(2, 1), double(86400 + 43200 + 3570));
    // A missing date stays NaN and has no part in finding the origin.
    QVERIFY(std::isnan(table.value(2, 2)));
    QCOMPARE(table.value(2, 3), 0.0f);
    // dateSeconds gives the absolute time again: 1467154830 + 133170 = 1467288000, noon UTC on
    // 2016-06-30.
    QCOMPARE(table.dateSeconds(2, 1), 1467158400.0 + 86400 + 43200);

    // cellText takes the column first, then the row. Dates come back in their written form, with
    // "Z" or "+01:00" kept rather than converted to one zone.
    const QStringList texts { table.cellText(0, 0), table.cellText(1, 1), table.cellText(2, 1),
        table.cellText(2, 2), table.cellText(2, 3) };
    QCOMPARE(texts,
        (QStringList { "1", "virginica", "2016-06-30T12:00:00Z", "nan", "2016-06-29 00:00:30+01:00" }));

    // The choosers say what a column of text or dates holds; the listing keeps the bare labels.
    const auto* xChooser = w.findChild<QComboBox*>("xComboBox");
    QCOMPARE(xChooser->itemText(1), QString("x"));
    QCOMPARE(xChooser->itemText(2), QString("species (text, 3)"));
    QCOMPARE(xChooser->itemText(3), QString("date (dates)"));
    // This chooser has no leading "none" item, so item 1 is the second column here, while in
    // xComboBox it is the first. The 3 counts categories, not rows.
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->itemText(1), QString("species (text, 3)"));
    w.dataViewer()->hide();
}

QTEST_MAIN(TestTableFiles)
#include "tst_tablefiles.moc"
