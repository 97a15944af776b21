// Columns of text and of dates through the real window and the real executable: the choosers
// say what a column holds, a text column on Color gives each category its colour and a key, the
// axes of text and dates are marked with names and dates, and the hover box, the filter's
// edits, the saved file and the command line's rows read the fields as they were written.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "dialogs/Viewer.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "plot/DrawWidget.h"
#include "plot/LegendPainter.h"
#include "scene/SymbolStyle.h"
#include "table/Table.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::choose;

// Picks the filter's column (its chooser has no "none" item).
static void chooseFilter(QtKelm& w, int column)
{
    w.rComboBox->setCurrentIndex(column);
    emit w.rComboBox->activated(column);
}

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
constexpr int kWhite = int(0xFFFFFFFFu);

// Flowers with a class and a sampling date; the last one's date is missing.
const QByteArray kFlowers = "sepal,petal,species,date\n"
                            "5.1,1.4,setosa,2016-06-29\n"
                            "7,4.7,versicolor,2016-03-01\n"
                            "6.3,6,virginica,2016-09-15 12:00\n"
                            "4.9,1.5,setosa,NA\n";

QStringList tickLabels(const DrawWidget* plot)
{
    QStringList texts;
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ZOLT3D_II_Element* e : obj->elements)
            if (e->type == ZOLT3D_II_Element::Text && e->color == kWhite)
                texts.append(QString::fromStdString(e->getText()));
    return texts;
}

// Moves the mouse onto the symbol of `row` and waits for the box.
bool hoverOverRow(DrawWidget* plot, int row)
{
    return testhelpers::hoverRow(plot, row)
        && QTest::qWaitFor([plot] { return plot->infoBox()->isVisible(); }, 2 * DrawWidget::kHoverDelayMs);
}

// Types text into a filter edit and finishes it, as a user does with Return.
void typeBound(QtKelm& w, const char* edit, const QString& text)
{
    auto* line = w.findChild<QLineEdit*>(edit);
    line->setText(text);
    emit line->editingFinished();
}

QList<int> listedRows(QtKelm& w)
{
    w.findChild<QPushButton*>("viewButton")->click();
    const QAbstractItemModel* model = w.dataViewer()->findChild<QAbstractItemView*>("table")->model();
    QList<int> rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append(model->headerData(i, Qt::Vertical).toInt() - 1);
    w.dataViewer()->hide();
    return rows;
}

} // namespace

class TestTextColumns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choosersSayWhatAColumnHolds();
    void categoriesColourTheSymbolsWithAKey();
    void keyShowsTwentyCategoriesAndTheRest();
    void axesOfTextAndDatesReadAsNamesAndDates();
    void hoverBoxReadsTheFields();
    void filterTakesNamesAndDates();
    void savedFileHoldsTheFieldsAsRead();
    void savedTextsReadBackAsThemselves();
    void commandLineFiltersByNamesAndDates_data();
    void commandLineFiltersByNamesAndDates();
    void commandLinePictureColouredByCategory();

private:
    void showFlowers(QtKelm& w);
    QTemporaryDir m_dir;
    QString m_flowers;
};

void TestTextColumns::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
    m_flowers = m_dir.filePath("flowers.csv");
    QVERIFY(testhelpers::writeFile(m_flowers, kFlowers));
}

void TestTextColumns::showFlowers(QtKelm& w)
{
    w.resize(1000, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(m_flowers);
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 3);
    choose(w, "cComboBox", 2);
}

void TestTextColumns::choosersSayWhatAColumnHolds()
{
    QtKelm w;
    showFlowers(w);
    for (const char* name : { "xComboBox", "cComboBox" }) {
        const auto* chooser = w.findChild<QComboBox*>(name);
        QCOMPARE(chooser->itemText(1), QString("sepal"));
        QCOMPARE(chooser->itemText(3), QString("species (text, 3)"));
        QCOMPARE(chooser->itemText(4), QString("date (dates)"));
    }
    // The filter's chooser too, also when it marks a narrowed column.
    chooseFilter(w, 2);
    QCOMPARE(w.rComboBox->itemText(2), QString("species (text, 3)"));
    typeBound(w, "minEdit", "versicolor");
    QCOMPARE(w.rComboBox->itemText(2), QString("species (text, 3)*"));
    // The listing keeps the bare labels.
    w.findChild<QPushButton*>("viewButton")->click();
    const QAbstractItemModel* model = w.dataViewer()->findChild<QAbstractItemView*>("table")->model();
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("species"));
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("date"));
    w.dataViewer()->hide();
}

void TestTextColumns::categoriesColourTheSymbolsWithAKey()
{
    QtKelm w;
    showFlowers(w);
    DrawWidget* plot = w.drawWidget();

    // Row 3 has no date on Z and is not drawn; the others take their category's colour.
    const auto symbols = testhelpers::symbolsByRow(plot);
    QCOMPARE(symbols.keys(), (QList<int> { 0, 1, 2 }));
    QCOMPARE(symbols[0].color, kestrov::categoryColor(0));
    QCOMPARE(symbols[1].color, kestrov::categoryColor(1));
    QCOMPARE(symbols[2].color, kestrov::categoryColor(2));
    QCOMPARE(uint(kestrov::categoryColor(0)), 0xFFE69F00u); // Okabe and Ito's orange
    QVERIFY(kestrov::categoryColor(7) != kestrov::categoryColor(0));

    // The key in place of the colour bar: a swatch and a name per category, on screen.
    const PlotLegend& legend = plot->legend();
    QCOMPARE(legend.colour.title, QString("species"));
    QCOMPARE(int(legend.key.size()), 3);
    QCOMPARE(legend.moreCategories, 0);
    const LegendLayout layout
        = layoutLegend(legend, plot->legendGeometry(plot->size(), plot->scale(), false));
    QCOMPARE(int(layout.swatches.size()), 3);
    QVERIFY(layout.bar.isEmpty());
    const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const char* names[] = { "setosa", "versicolor", "virginica" };
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(legend.key[std::size_t(k)].name, QString(names[k]));
        QCOMPARE(image.pixel(layout.swatches[std::size_t(k)].center()), QRgb(kestrov::categoryColor(k)));
    }

    // A column of numbers on Color brings the colour bar back.
    choose(w, "cComboBox", 0);
    QVERIFY(plot->legend().key.empty());
    QVERIFY(!layoutLegend(plot->legend(), plot->legendGeometry(plot->size(), plot->scale(), false))
                 .bar.isEmpty());
}

void TestTextColumns::keyShowsTwentyCategoriesAndTheRest()
{
    QByteArray bytes = "x\tkind\n";
    for (int k = 0; k < 25; ++k)
        bytes += QByteArray::number(k) + "\tk" + QByteArray::number(100 + k) + "\n";
    const QString file = m_dir.filePath("many.tsv");
    QVERIFY(testhelpers::writeFile(file, bytes));
    QtKelm w;
    w.resize(1000, 800);
    w.show();
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "cComboBox", 1);
    const PlotLegend& legend = w.drawWidget()->legend();
    QCOMPARE(int(legend.key.size()), 20);
    QCOMPARE(legend.moreCategories, 5);
    QCOMPARE(legend.key.back().name, QString("k119"));
    const LegendLayout layout
        = layoutLegend(legend, w.drawWidget()->legendGeometry(w.drawWidget()->size(), 1.0f, false));
    QCOMPARE(layout.moreText, QString("+ 5 more"));
}

void TestTextColumns::axesOfTextAndDatesReadAsNamesAndDates()
{
    QtKelm w;
    showFlowers(w);
    choose(w, "xComboBox", 2);
    QStringList ticks = tickLabels(w.drawWidget());
    for (const char* name : { "setosa", "versicolor", "virginica" })
        QVERIFY2(ticks.contains(name), qPrintable(ticks.join(' ')));
    QVERIFY(!ticks.contains("0") && !ticks.contains("1"));

    // Z holds the dates, 2016-03-01 to 2016-09-15 12:00: marked on every other month, the year
    // named once.
    choose(w, "xComboBox", -1);
    choose(w, "yComboBox", -1);
    ticks = tickLabels(w.drawWidget());
    QCOMPARE(ticks, QStringList({ "2016-03", "May", "Jul", "Sep" }));
}

void TestTextColumns::hoverBoxReadsTheFields()
{
    QtKelm w;
    showFlowers(w);
    DrawWidget* plot = w.drawWidget();
    QTest::qWait(30);
    QVERIFY(hoverOverRow(plot, 2));
    QCOMPARE(plot->rowEdit()->text(), QString("Row : 3"));
    QCOMPARE(plot->xEdit()->text(), QString("X : 6.3"));
    QCOMPARE(plot->zEdit()->text(), QString("Z : 2016-09-15 12:00"));
    QCOMPARE(plot->cEdit()->text(), QString("C : virginica"));
}

void TestTextColumns::filterTakesNamesAndDates()
{
    QtKelm w;
    showFlowers(w);
    chooseFilter(w, 2);
    QCOMPARE(w.findChild<QLineEdit*>("minEdit")->text(), QString("setosa"));
    QCOMPARE(w.findChild<QLineEdit*>("maxEdit")->text(), QString("virginica"));

    typeBound(w, "minEdit", "versicolor");
    QCOMPARE(w.rangeFilter().bounds(2).lower, 1.0f);
    QCOMPARE(w.findChild<QLineEdit*>("minEdit")->text(), QString("versicolor"));
    QCOMPARE(listedRows(w), (QList<int> { 1, 2 }));

    // A name the column lacks is no bound: the edit shows the one in force.
    typeBound(w, "maxEdit", "tulip");
    QCOMPARE(w.findChild<QLineEdit*>("maxEdit")->text(), QString("virginica"));
    typeBound(w, "maxEdit", "versicolor");
    QCOMPARE(listedRows(w), (QList<int> { 1 }));

    // Dates: up to the end of June; the missing date passes, as missing values do.
    typeBound(w, "minEdit", "setosa");
    typeBound(w, "maxEdit", "virginica");
    chooseFilter(w, 3);
    QCOMPARE(w.findChild<QLineEdit*>("minEdit")->text(), QString("2016-03-01"));
    typeBound(w, "maxEdit", "2016-06-30");
    QCOMPARE(w.findChild<QLineEdit*>("maxEdit")->text(), QString("2016-06-30"));
    QCOMPARE(listedRows(w), (QList<int> { 0, 1, 3 }));
}

void TestTextColumns::savedFileHoldsTheFieldsAsRead()
{
    QtKelm w;
    showFlowers(w);
    const QString saved = m_dir.filePath("saved.txt");
    testhelpers::MessageBoxRecord box;
    testhelpers::acceptFileDialogThenRecordMessage(saved, &box);
    w.saveButton->click();
    QVERIFY(!box.seen);
    // The labels line and the rows' numbers as names, as a labelled table is saved.
    QCOMPARE(testhelpers::readFile(saved),
        QByteArray("sepal\tpetal\tspecies\tdate\n"
                   "1\t5.1\t1.4\tsetosa\t2016-06-29\n"
                   "2\t7\t4.7\tversicolor\t2016-03-01\n"
                   "3\t6.3\t6\tvirginica\t2016-09-15 12:00\n"
                   "4\t4.9\t1.5\tsetosa\tnan\n"));
}

// Texts that a tab-separated line cannot hold as they are (a tab, a line break, quotes, white
// space at an end, which reading trims) are saved in quotes: the saved file loads into the
// window with the same rows and texts.
void TestTextColumns::savedTextsReadBackAsThemselves()
{
    const QString notes = m_dir.filePath("notes.csv");
    QVERIFY(testhelpers::writeFile(notes,
        "x,note\n"
        "1.5,\"tab\there\"\n"
        "2.5,\"two\nlines\"\n"
        "3.5,\"she said \"\"hi\"\"\"\n"
        "4.5,\" padded \"\n"
        "5.5,plain\n"));
    const QStringList texts { "tab\there", "two\nlines", "she said \"hi\"", " padded ", "plain" };
    QtKelm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(notes);
    QVERIFY(w.dataLoaded());
    const QString saved = m_dir.filePath("notes_saved.txt");
    testhelpers::MessageBoxRecord box;
    testhelpers::acceptFileDialogThenRecordMessage(saved, &box);
    w.saveButton->click();
    QVERIFY(!box.seen);
    QVERIFY(testhelpers::readFile(saved).contains("1\t1.5\t\"tab\there\"\n2\t2.5\t\"two\nlines\"\n"));

    w.loadFile(saved);
    QVERIFY(w.dataLoaded());
    const Table& table = w.table();
    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(table.rowCount(), int(texts.size()));
    for (int r = 0; r < table.rowCount(); ++r) {
        QCOMPARE(table.cellText(0, r), QString::number(1.5 + r));
        QCOMPARE(table.cellText(1, r), texts[r]);
    }
}

void TestTextColumns::commandLineFiltersByNamesAndDates_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QByteArray>("rows");
    const QByteArray labels = "sepal\tpetal\tspecies\tdate\n";
    QTest::newRow("categories") << QStringList { "species=setosa:versicolor" }
                                << labels
            + "1\t5.1\t1.4\tsetosa\t2016-06-29\n"
              "2\t7\t4.7\tversicolor\t2016-03-01\n"
              "4\t4.9\t1.5\tsetosa\tnan\n";
    QTest::newRow("dates") << QStringList { "date=2016-06-01:2016-12-31" }
                           << labels
            + "1\t5.1\t1.4\tsetosa\t2016-06-29\n"
              "3\t6.3\t6\tvirginica\t2016-09-15 12:00\n"
              "4\t4.9\t1.5\tsetosa\tnan\n";
    QTest::newRow("both") << QStringList { "species=virginica:virginica", "date=2016-01-01:2016-12-31" }
                          << labels + "3\t6.3\t6\tvirginica\t2016-09-15 12:00\n";
}

void TestTextColumns::commandLineFiltersByNamesAndDates()
{
    QFETCH(QStringList, filters);
    QFETCH(QByteArray, rows);
    const QString out = m_dir.filePath("rows.tsv");
    QFile::remove(out);
    QStringList arguments { "--export", out };
    for (const QString& f : filters)
        arguments << "--filter" << f;
    const testhelpers::ProgramRun run = testhelpers::runWithoutDisplay(kProgram, arguments << m_flowers);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(testhelpers::readFile(out), rows);

    // A name that the column does not hold is refused, with the column's kinds named.
    const testhelpers::ProgramRun wrong = testhelpers::runWithoutDisplay(
        kProgram, { "--export", out, "--filter", "species=tulip:virginica", m_flowers });
    QCOMPARE(wrong.status, 1);
    QVERIFY2(wrong.err.contains("numbers or categories"), qPrintable(wrong.err));
}

void TestTextColumns::commandLinePictureColouredByCategory()
{
    const QString out = m_dir.filePath("flowers.png");
    const testhelpers::ProgramRun run = testhelpers::runWithoutDisplay(kProgram,
        { "--export", out, "--x", "sepal", "--y", "petal", "--color", "species", "--size-px", "600x400",
            m_flowers });
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QImage image(out);
    QCOMPARE(image.size(), QSize(600, 400));
    // The key's swatches hold the categories' colours as they are, unlit.
    for (int k = 0; k < 3; ++k) {
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = image.width() / 2; x < image.width() && !found; ++x)
                found = image.pixel(x, y) == QRgb(kestrov::categoryColor(k));
        QVERIFY2(found, qPrintable(QString("no swatch of category %1").arg(k)));
    }
}

QTEST_MAIN(TestTextColumns)
#include "tst_textcolumns.moc"
