// Log scales and colour maps through the real window: the tick marks of log axes, the rows a
// log scale leaves out, the legends on a log scale, the symbols' colours under every map in a
// grabbed frame, the colour bar's stripes, the choice kept across column and filter changes and
// dropped by a new load, the default picture untouched, and both command-line options, in the
// window and in the real executable.

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "cli/CommandLine.h"
#include "cli/Program.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/Shading.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "plot/DrawWidget.h"
#include "plot/LegendPainter.h"
#include "scene/ColorMap.h"
#include "scene/SymbolStyle.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using kestrov::ColorMap;
using testhelpers::choose;

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
constexpr int kWhite = int(0xFFFFFFFFu);

// The tick labels of the plot (white texts; the axes' titles have their axes' colours).
QStringList tickLabels(const DrawWidget* plot)
{
    QStringList texts;
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ZOLT3D_II_Element* e : obj->elements)
            if (e->type == ZOLT3D_II_Element::Text && e->color == kWhite)
                texts.append(QString::fromStdString(e->getText()));
    std::sort(texts.begin(), texts.end(),
        [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    return texts;
}

// The rows that the plot draws (alike neighbours share one symbol).
int drawnRows(const DrawWidget* plot)
{
    return int(plot->symbols().rows().size());
}

QCheckBox* box(QtKelm& w, const char* name)
{
    return w.findChild<QCheckBox*>(name);
}

void chooseMap(QtKelm& w, ColorMap map)
{
    auto* chooser = w.findChild<QComboBox*>("mapComboBox");
    chooser->setCurrentIndex(int(map));
    emit chooser->activated(int(map));
}

QImage grabPlot(QtKelm& w)
{
    return w.drawWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestScales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void logTicks_data();
    void logTicks();
    void logAxisWithoutMarks();
    void logScaleFollowsTheChosenColumn();
    void legendsAndCubeFollowTheLogScale();
    void filterStaysInColumnUnits();

    void symbolColoursUnderEachMap_data();
    void symbolColoursUnderEachMap();
    void colourBarStripesFollowTheMap_data();
    void colourBarStripesFollowTheMap();
    void choiceSurvivesColumnsAndFilterAndResetsWithLoad();
    void defaultPictureUnchanged();

    void commandLineInTheWindow();
    void commandLineMistakes_data();
    void commandLineMistakes();
    void exportFollowsScaleAndMap();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // A window showing the three-row colour table: X, Y and Color chosen, tiny symbols.
    void showColourTable(QtKelm& w);
    QTemporaryDir m_dir;
};

void TestScales::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestScales::write(const QString& name, const QByteArray& bytes)
{
    const QString file = m_dir.filePath(name);
    if (!testhelpers::writeFile(file, bytes))
        return QString();
    return file;
}

// One column on a log X axis, five marks: the tick labels read as values, decades alone on long
// spans, 1-2-5 or every multiple between them on short ones; values of 0 or less (and missing
// ones) take no part and are not drawn, and the window says how many a log scale left out.
void TestScales::logTicks_data()
{
    QTest::addColumn<QByteArray>("column");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<int>("drawn");

    // Twelve decades: every other one carries a mark, all written in one form.
    const QStringList twelveDecades { "1e-2", "1e0", "1e2", "1e4", "1e6", "1e8" };
    const QStringList threeDecades { "1", "2", "5", "10", "20", "50", "100", "200", "500", "1000" };
    QTest::newRow("0.001 to 1e9") << QByteArray("0.001\n3\n1e9\n") << twelveDecades << 0 << 3;
    QTest::newRow("0.001 to 1e9, with 0 and negatives")
        << QByteArray("0.001\n0\n3\n-7\n1e9\n-1e12\n") << twelveDecades << 3 << 3;
    QTest::newRow("1 to 1000") << QByteArray("1\n30\n1000\n") << threeDecades << 0 << 3;
    QTest::newRow("1 to 1000, with nan and 0")
        << QByteArray("1\nnan\n30\n0\n1000\n") << threeDecades << 1 << 3;
    QTest::newRow("1 to 100000") << QByteArray("1\n100000\n")
                                 << QStringList { "1", "10", "100", "1000", "10000", "100000" } << 0 << 2;
    QTest::newRow("0.001 to 0.1") << QByteArray("0.001\n0.1\n")
                                  << QStringList { "0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1" }
                                  << 0 << 2;
    QTest::newRow("2 to 8, within a decade")
        << QByteArray("2\n8\n") << QStringList { "2", "3", "4", "5", "6", "7", "8" } << 0 << 2;
    QTest::newRow("2 to 8, with -0.5")
        << QByteArray("-0.5\n2\n8\n") << QStringList { "2", "3", "4", "5", "6", "7", "8" } << 1 << 2;
    QTest::newRow("1e-30 to 1e30") << QByteArray("1e-30\n1e30\n")
                                   << QStringList { "1e-30", "1e-20", "1e-10", "1e0", "1e10", "1e20", "1e30" }
                                   << 0 << 2;
}

void TestScales::logTicks()
{
    QFETCH(QByteArray, column);
    QFETCH(QStringList, ticks);
    QFETCH(int, leftOut);
    QFETCH(int, drawn);

    QtKelm w;
    w.loadFile(write("column.txt", column));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    auto* leftOutLabel = w.findChild<QLabel*>("leftOutLabel");
    QVERIFY(leftOutLabel->text().isEmpty());
    box(w, "xLogCheckBox")->setChecked(true);
    QVERIFY(w.assignment().isLog(0));

    QCOMPARE(tickLabels(w.drawWidget()), ticks);
    QCOMPARE(w.assignment().rowsLeftOut(), leftOut);
    QCOMPARE(drawnRows(w.drawWidget()), drawn);
    if (leftOut == 0)
        QVERIFY(leftOutLabel->text().isEmpty());
    else
        QVERIFY2(leftOutLabel->text().contains(QString::number(leftOut)), qPrintable(leftOutLabel->text()));

    // Each mark sits where its logarithm puts it: the lowest and highest positive values on the
    // ends of the axis's -1000..+1000.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (double v : testhelpers::valuesOf(w.table().values(0)))
        if (v > 0.0 && std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    for (auto it = symbols.begin(); it != symbols.end(); ++it) {
        const double v = w.table().value(0, it.key());
        const double expected
            = -1000.0 + 2000.0 * (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low));
        QVERIFY2(std::fabs(it.value().x - expected) < 0.5,
            qPrintable(QString("%1 at %2").arg(v).arg(it.value().x)));
    }

    // Off again: the linear axis, every finite row drawn, nothing said.
    box(w, "xLogCheckBox")->setChecked(false);
    QVERIFY(!w.assignment().isLog(0));
    QVERIFY(leftOutLabel->text().isEmpty());
    QCOMPARE(drawnRows(w.drawWidget()), drawn + leftOut);
}

void TestScales::logAxisWithoutMarks()
{
    QtKelm w;
    w.loadFile(write("marks.txt", "1\n1000\n"));
    choose(w, "yComboBox", 0);
    box(w, "yLogCheckBox")->setChecked(true);
    QCOMPARE(tickLabels(w.drawWidget()).size(), 10);
    w.findChild<QSpinBox*>("yScaleSpinBox")->setValue(0);
    QCOMPARE(tickLabels(w.drawWidget()), QStringList());
    // One mark asked for: three may be drawn, the decades only, every other one.
    w.findChild<QSpinBox*>("yScaleSpinBox")->setValue(1);
    QCOMPARE(tickLabels(w.drawWidget()), QStringList({ "1", "100" }));
}

// The log scale stays on the dimension, not on the column: another column chosen there is
// placed by its own logarithms.
void TestScales::logScaleFollowsTheChosenColumn()
{
    QtKelm w;
    w.loadFile(write("two.txt", "a\tb\nr1\t1\t100\nr2\t10\t10\nr3\t100\t1\n"));
    choose(w, "xComboBox", 0);
    box(w, "xLogCheckBox")->setChecked(true);
    auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols[0].x, -1000.0f);
    QCOMPARE(symbols[1].x, 0.0f);
    QCOMPARE(symbols[2].x, 1000.0f);
    choose(w, "xComboBox", 1);
    symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols[0].x, 1000.0f);
    QCOMPARE(symbols[1].x, 0.0f);
    QCOMPARE(symbols[2].x, -1000.0f);
    QCOMPARE(tickLabels(w.drawWidget()), QStringList({ "1", "2", "5", "10", "20", "50", "100" }));
}

// The colour bar and the size legend name the values at the ends and the middle of the log
// scale (the middle is the geometric one), and "Scale to cube" compares the axes in decades.
void TestScales::legendsAndCubeFollowTheLogScale()
{
    QtKelm w;
    w.loadFile(write("legend.txt", "a\tb\tc\nr1\t1\t10\t0\nr2\t10000\t20\t-3\nr3\t100\t30\t5\n"));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "cComboBox", 0);
    choose(w, "sComboBox", 1);
    box(w, "cLogCheckBox")->setChecked(true);
    box(w, "sLogCheckBox")->setChecked(true);
    const PlotLegend& legend = w.drawWidget()->legend();
    QVERIFY(legend.colour.log && legend.size.log);
    QVERIFY(testhelpers::fuzzyEqual(legend.colour.low, 1.0));
    QVERIFY(testhelpers::fuzzyEqual(legend.colour.centre, 100.0));
    QVERIFY(testhelpers::fuzzyEqual(legend.colour.high, 10000.0));
    QVERIFY(testhelpers::fuzzyEqual(legend.size.low, 10.0));
    QVERIFY(testhelpers::fuzzyEqual(legend.size.centre, std::sqrt(300.0)));
    QVERIFY(testhelpers::fuzzyEqual(legend.size.high, 30.0));
    // Row r3 (100) sits in the middle of the log Color scale, r1 and r2 at its ends.
    auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols[0].color, kestrov::symbolColor(-1000.0f));
    QCOMPARE(symbols[2].color, kestrov::symbolColor(0.0f));
    QCOMPARE(symbols[1].color, kestrov::symbolColor(1000.0f));

    // Z on column c's log scale leaves out its 0 and -3.
    choose(w, "zComboBox", 2);
    box(w, "zLogCheckBox")->setChecked(true);
    QCOMPARE(w.assignment().rowsLeftOut(), 2);
    QCOMPARE(testhelpers::symbolsByRow(w.drawWidget()).keys(), QList<int>({ 2 }));
    box(w, "zLogCheckBox")->setChecked(false);
    QCOMPARE(w.assignment().rowsLeftOut(), 0);

    // Scale to cube: X spans 4 decades on its log scale, Y 20 units; the common factor is the
    // smaller one, Y's, and X's places follow it from the centre of its decades.
    box(w, "xLogCheckBox")->setChecked(true);
    QCOMPARE(w.assignment().axisScale(0), 500.0f); // 1000 / 2 decades
    w.ratioCheckBox->setChecked(true);
    QCOMPARE(w.assignment().axisScale(0), 100.0f); // 1000 / 10 units of Y
    QCOMPARE(w.assignment().axisScale(1), 100.0f);
    symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols[0].x, -200.0f); // log 1 = 0, two decades below the centre
    QCOMPARE(symbols[2].x, 0.0f);
    QCOMPARE(symbols[1].x, 200.0f);
}

// The filter takes bounds in the column's own units whatever the scale: a bound below 0 keeps
// the row of -3, which the log scale then leaves out of the plot but not out of the listing.
void TestScales::filterStaysInColumnUnits()
{
    QtKelm w;
    w.loadFile(write("filter.txt", "a\tb\nr1\t1\t-3\nr2\t10\t50\nr3\t100\t7\nr4\t1000\t0.5\n"));
    choose(w, "xComboBox", 1);
    box(w, "xLogCheckBox")->setChecked(true);
    QCOMPARE(w.visibleCount(), 4);
    QCOMPARE(testhelpers::symbolsByRow(w.drawWidget()).keys(), QList<int>({ 1, 2, 3 }));

    w.rComboBox->setCurrentIndex(1);
    emit w.rComboBox->activated(1);
    w.minEdit->setText("-3");
    emit w.minEdit->editingFinished();
    w.maxEdit->setText("10");
    emit w.maxEdit->editingFinished();
    QCOMPARE(w.rangeFilter().bounds(1).lower, -3.0f);
    QCOMPARE(w.rangeFilter().bounds(1).upper, 10.0f);
    QCOMPARE(w.visibleCount(), 3); // -3, 7 and 0.5
    QCOMPARE(testhelpers::symbolsByRow(w.drawWidget()).keys(), QList<int>({ 2, 3 }));
    QVERIFY(w.assignment().isLog(0)); // the filter change kept the scale
}

void TestScales::showColourTable(QtKelm& w)
{
    w.resize(1000, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Colour values 2, 5 and 8: low end, centre and high end; far apart in X and Y.
    w.loadFile(write("colours.txt", "x\ty\tc\nlow\t0\t0\t2\ncentre\t10\t10\t5\nhigh\t10\t0\t8\n"));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "cComboBox", 2);
    w.forceCheckBox->setChecked(true);
}

// Each symbol in a grabbed frame, lit by the camera light, shows the map's colour of its value:
// the first entry of the published table at the column's minimum, entry 128 at its centre, the
// last at its maximum (the ramp: red, yellow, green).
void TestScales::symbolColoursUnderEachMap_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<uint>("low");
    QTest::addColumn<uint>("centre");
    QTest::addColumn<uint>("high");
    QTest::newRow("ramp") << int(ColorMap::Ramp) << 0xFFFF0000u << 0xFFFFFF00u << 0xFF00FF00u;
    QTest::newRow("viridis") << int(ColorMap::Viridis) << 0xFF440154u << 0xFF21918Cu << 0xFFFDE725u;
    QTest::newRow("cividis") << int(ColorMap::Cividis) << 0xFF00224Eu << 0xFF7D7C78u << 0xFFFEE838u;
    QTest::newRow("grey") << int(ColorMap::Grey) << 0xFF262626u << 0xFF868686u << 0xFFE6E6E6u;
    QTest::newRow("diverging") << int(ColorMap::Diverging) << 0xFF0000FFu << 0xFFFFFEFEu << 0xFFFF0000u;
}

void TestScales::symbolColoursUnderEachMap()
{
    QFETCH(int, map);
    QFETCH(uint, low);
    QFETCH(uint, centre);
    QFETCH(uint, high);

    QtKelm w;
    showColourTable(w);
    chooseMap(w, ColorMap(map));
    QCOMPARE(w.findChild<QComboBox*>("mapComboBox")->currentIndex(), map);
    DrawWidget* plot = w.drawWidget();
    QCOMPARE(w.findChild<QComboBox*>("lightComboBox")->currentIndex(), 0); // the camera light

    const auto symbols = testhelpers::symbolsByRow(plot);
    QCOMPARE(symbols.size(), 3);
    const uint expected[3] = { low, centre, high };
    for (int row = 0; row < 3; ++row)
        QCOMPARE(uint(symbols[row].color), expected[row]);

    // In the frame: each symbol's pixel holds its colour as the camera light shades it.
    const QImage image = grabPlot(w);
    const SceneFrame& frame = plot->frame();
    int seen = 0;
    for (std::size_t i = 0; i < frame.itemCount(); ++i) {
        const std::uint32_t ref = frame.item(i);
        if (SceneFrame::isElement(ref))
            continue;
        const SymbolCloud::Symbol& s = plot->symbols()[frame.symbolOf(ref)];
        const int shaded = distanceShade(int(expected[s.row]), Vec3Df(s.x, s.y, s.z), *plot->light());
        QCOMPARE(frame.shadedColor(ref), shaded);
        SceneFrame::Point2 at[3];
        QCOMPARE(frame.corners(ref, at), 1);
        const int px = int(plot->width() / 2 + plot->scale() * at[0].x);
        const int py = int(plot->height() / 2 - plot->scale() * at[0].y);
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) == QRgb(shaded);
        QVERIFY2(found,
            qPrintable(QString("row %1 near %2,%3: %4 expected")
                           .arg(s.row)
                           .arg(px)
                           .arg(py)
                           .arg(uint(shaded), 8, 16)));
        ++seen;
    }
    QCOMPARE(seen, 3);
}

// Every row of the colour bar is the map's colour for its value, the top row the table's last
// entry and the bottom row its first.
void TestScales::colourBarStripesFollowTheMap_data()
{
    QTest::addColumn<int>("map");
    for (int k = 1; k < kestrov::kColorMapCount; ++k)
        QTest::newRow(kestrov::colorMapName(ColorMap(k))) << k;
}

void TestScales::colourBarStripesFollowTheMap()
{
    QFETCH(int, map);
    QtKelm w;
    showColourTable(w);
    chooseMap(w, ColorMap(map));
    DrawWidget* plot = w.drawWidget();
    QCOMPARE(plot->legend().colour.map, ColorMap(map));
    const LegendLayout layout
        = layoutLegend(plot->legend(), plot->legendGeometry(plot->size(), plot->scale(), false));
    const QImage image = grabPlot(w);
    const QRect bar = layout.bar;
    QVERIFY(bar.height() > 100);
    const std::uint32_t* table = kestrov::colorMapTable(ColorMap(map));
    const int x = bar.center().x();
    QCOMPARE(image.pixel(x, bar.top()), QRgb(table[kestrov::kColorMapEntries - 1]));
    QCOMPARE(image.pixel(x, bar.bottom()), QRgb(table[0]));
    for (int k = 0; k < bar.height(); ++k) {
        const double share = 1.0 - double(k) / double(bar.height() - 1);
        const int entry = int(share * (kestrov::kColorMapEntries - 1) + 0.5);
        const QRgb shown = image.pixel(x, bar.top() + k);
        // The stripe's value rounds to this entry or, a float hair away, to its neighbour.
        QVERIFY2(shown == QRgb(table[entry]) || (entry > 0 && shown == QRgb(table[entry - 1]))
                || (entry < 255 && shown == QRgb(table[entry + 1])),
            qPrintable(QString("row %1: %2").arg(k).arg(shown, 8, 16)));
    }
}

void TestScales::choiceSurvivesColumnsAndFilterAndResetsWithLoad()
{
    QtKelm w;
    const QString file = write("keep.txt", "a\tb\tc\nr1\t1\t10\t0\nr2\t10000\t20\t-3\nr3\t100\t30\t5\n");
    w.loadFile(file);
    choose(w, "xComboBox", 0);
    choose(w, "cComboBox", 1);
    box(w, "xLogCheckBox")->setChecked(true);
    box(w, "cLogCheckBox")->setChecked(true);
    chooseMap(w, ColorMap::Cividis);
    const auto cividisOf
        = [](float normalised) { return kestrov::symbolColor(normalised, ColorMap::Cividis); };

    // Another column on X and on Color: still log, still cividis.
    choose(w, "xComboBox", 2);
    choose(w, "cComboBox", 0);
    QVERIFY(w.assignment().isLog(0) && w.assignment().isLog(3));
    QCOMPARE(w.assignment().rowsLeftOut(), 2); // 0 and -3 in column c
    auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.keys(), QList<int>({ 2 }));
    QCOMPARE(symbols[2].color, cividisOf(0.0f)); // 100 is the middle of 1..10000 in decades
    QCOMPARE(w.drawWidget()->legend().colour.map, ColorMap::Cividis);

    // A filter change keeps them.
    emit w.rComboBox->activated(0);
    w.maxEdit->setText("5000");
    emit w.maxEdit->editingFinished();
    QVERIFY(w.assignment().isLog(0) && w.assignment().isLog(3));
    QCOMPARE(w.findChild<QComboBox*>("mapComboBox")->currentIndex(), int(ColorMap::Cividis));
    QCOMPARE(testhelpers::symbolsByRow(w.drawWidget())[2].color, cividisOf(0.0f));

    // A new load starts linear with the ramp.
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    for (const char* name :
        { "xLogCheckBox", "yLogCheckBox", "zLogCheckBox", "cLogCheckBox", "sLogCheckBox" })
        QVERIFY2(!box(w, name)->isChecked(), name);
    QCOMPARE(w.findChild<QComboBox*>("mapComboBox")->currentIndex(), 0);
    QVERIFY(w.findChild<QLabel*>("leftOutLabel")->text().isEmpty());
    choose(w, "cComboBox", 0);
    QVERIFY(!w.assignment().isLog(3));
    QCOMPARE(testhelpers::symbolsByRow(w.drawWidget())[0].color, kestrov::symbolColor(-1000.0f));
}

// The default picture (linear scales, the red-yellow-green ramp) is the same before and after
// going through every scale and map and back.
void TestScales::defaultPictureUnchanged()
{
    QtKelm w;
    w.resize(1000, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(testhelpers::dataFile("legend_weather.txt"));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    choose(w, "cComboBox", 3);
    const QImage before = grabPlot(w);
    for (int k = 0; k < kestrov::kColorMapCount; ++k)
        chooseMap(w, ColorMap(k));
    for (const char* name :
        { "xLogCheckBox", "yLogCheckBox", "zLogCheckBox", "cLogCheckBox", "sLogCheckBox" })
        box(w, name)->setChecked(true);
    QVERIFY(grabPlot(w) != before);
    for (const char* name :
        { "xLogCheckBox", "yLogCheckBox", "zLogCheckBox", "cLogCheckBox", "sLogCheckBox" })
        box(w, name)->setChecked(false);
    chooseMap(w, ColorMap::Ramp);
    QCOMPARE(grabPlot(w), before);
    // And the ramp is the computed one: the symbol of the column's minimum pure red.
    int minRow = w.table().stats(3).minRow;
    QCOMPARE(uint(testhelpers::symbolsByRow(w.drawWidget())[minRow].color), 0xFFFF0000u);
}

// The window started with --log and --colormap: the boxes are checked and the map chosen, as a
// user would have done after the load.
void TestScales::commandLineInTheWindow()
{
    const QString file = write("cli.txt", "a\tb\tc\nr1\t1\t10\t0\nr2\t10000\t20\t-3\nr3\t100\t30\t5\n");
    const CommandLine line = CommandLine::parse({ "kestrov", "--x", "c", "--y", "b", "--color", "a", "--log",
        "x,COLOR", "--colormap", "Viridis", file });
    QCOMPARE(int(line.action), int(CommandLine::Action::Window));
    QtKelm w;
    QCOMPARE(loadFromCommandLine(w, file, line.exportOptions), QString());
    QVERIFY(box(w, "xLogCheckBox")->isChecked());
    QVERIFY(!box(w, "yLogCheckBox")->isChecked());
    QVERIFY(box(w, "cLogCheckBox")->isChecked());
    QCOMPARE(w.findChild<QComboBox*>("mapComboBox")->currentIndex(), int(ColorMap::Viridis));
    QCOMPARE(w.assignment().rowsLeftOut(), 2);
    const auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.keys(), QList<int>({ 2 }));
    QCOMPARE(uint(symbols[2].color), 0xFF21918Cu); // 100: the middle of 1..10000, viridis's entry 128
    QVERIFY(w.findChild<QLabel*>("leftOutLabel")->text().contains("2"));
}

void TestScales::commandLineMistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("unknown dimension") << QStringList { "--log", "x,w" } << "--log 'x,w': expected";
    QTest::newRow("empty dimension") << QStringList { "--log", "x,,y" } << "--log 'x,,y': expected";
    QTest::newRow("unknown map") << QStringList { "--colormap", "jet" } << "--colormap 'jet': expected";
    QTest::newRow("empty map") << QStringList { "--colormap", "" } << "--colormap '': expected";
}

// Through the real executable: a bad value is one line on standard error, status 1, and no
// picture.
void TestScales::commandLineMistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    const QString out = m_dir.filePath("mistake.png");
    QFile::remove(out);
    const QString file = write("mistake.txt", "1\t2\n3\t4\n");
    const testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(
        kProgram, QStringList { "--export", out, "--x", "1" } + arguments + QStringList { file });
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.startsWith("kestrov: " + complaint), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFile::exists(out));
}

// A picture written by the executable with --log and --colormap: its colour bar is the map's
// table, its labels those of the log scale, and it equals the picture the window exports.
void TestScales::exportFollowsScaleAndMap()
{
    const QString file = write("export.txt", "a\tb\tc\nr1\t1\t10\t0.5\nr2\t10000\t20\t-3\nr3\t100\t30\t50\n");
    const QString out = m_dir.filePath("scales.png");
    const QStringList choices { "--x", "a", "--color", "c", "--log", "x,color", "--colormap", "cividis" };
    const testhelpers::ProgramRun r = testhelpers::runWithoutDisplay(
        kProgram, QStringList { "--export", out, "--size-px", "800x600" } + choices + QStringList { file });
    QVERIFY(r.finished);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    const QImage picture = QImage(out).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(800, 600));

    // The same choices in the window, for the legend's values and the tick labels.
    QtKelm w;
    const CommandLine line = CommandLine::parse(QStringList { "kestrov" } + choices + QStringList { file });
    QCOMPARE(loadFromCommandLine(w, file, line.exportOptions), QString());
    const PlotLegend& legend = w.drawWidget()->legend();
    QVERIFY(testhelpers::fuzzyEqual(legend.colour.low, 0.5));
    QVERIFY(testhelpers::fuzzyEqual(legend.colour.centre, 5.0));
    QVERIFY(testhelpers::fuzzyEqual(legend.colour.high, 50.0));
    QCOMPARE(tickLabels(w.drawWidget()), QStringList({ "1", "10", "100", "1000", "10000" }));

    // The picture's colour bar: cividis from its last entry at the top to its first at the bottom.
    LegendGeometry geometry;
    geometry.picture = picture.size();
    const LegendLayout layout = layoutLegend(legend, geometry);
    const std::uint32_t* cividis = kestrov::colorMapTable(ColorMap::Cividis);
    QCOMPARE(picture.pixel(layout.bar.center().x(), layout.bar.top()), QRgb(cividis[255]));
    QCOMPARE(picture.pixel(layout.bar.center().x(), layout.bar.bottom()), QRgb(cividis[0]));
    QCOMPARE(picture.pixel(layout.bar.center().x(), layout.bar.top() + (layout.bar.height() - 1) / 2),
        QRgb(cividis[128]));
}

QTEST_MAIN(TestScales)
#include "tst_scales.moc"
