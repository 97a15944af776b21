// Scene building through the real main window: the cube and the default axes, data axes with
// their ticks and labels, the symbols' colours, sizes and places, the options that change
// the scene, values that are not finite, and the pixels the main plot finally shows.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "dialogs/Viewer.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::choose;
using testhelpers::dataFile;

constexpr int kRed = int(0xFFFF0000u);
constexpr int kGreen = int(0xFF00FF00u);
constexpr int kBlue = int(0xFF0000FFu);
constexpr int kWhite = int(0xFFFFFFFFu);
constexpr int kYellow = int(0xFFFFFF00u);

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

using testhelpers::symbolsByRow;
using Symbol = SymbolCloud::Symbol;

int countElements(const DrawWidget* plot, int type)
{
    int n = 0;
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ZOLT3D_II_Element* e : obj->elements)
            n += e->type == type;
    return n;
}

bool allVerticesFinite(const DrawWidget* plot)
{
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ExtVec3Df* v : obj->vertices)
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
                return false;
    const SymbolCloud& cloud = plot->symbols();
    for (std::size_t i = 0; i < cloud.size(); ++i)
        if (!std::isfinite(cloud[i].x) || !std::isfinite(cloud[i].y) || !std::isfinite(cloud[i].z)
            || !std::isfinite(cloud[i].size))
            return false;
    return true;
}

// Text of every tick label (white: an axis's title has the axis's colour), with its anchor.
struct Label
{
    QString text;
    Vec3Df at;
};
QList<Label> labels(const DrawWidget* plot)
{
    QList<Label> list;
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ZOLT3D_II_Element* e : obj->elements)
            if (e->type == ZOLT3D_II_Element::Text && e->color == kWhite)
                list.append({ QString::fromStdString(e->getText()), *e->vertexA });
    return list;
}

// Objects of one colour whose elements are all of one type.
int countObjects(const DrawWidget* plot, int color, int type)
{
    int n = 0;
    for (const ZOLT3D_II_Object* obj : plot->objects()) {
        bool match = !obj->elements.empty();
        for (const ZOLT3D_II_Element* e : obj->elements)
            match = match && e->color == color && e->type == type;
        n += match;
    }
    return n;
}

} // namespace

class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void resetShowsCubeOnly();
    void overviewHoldsDefaultAxes();
    void countsAfterLoading();
    void rowsAlikeAreOneSymbol();
    void tickLabelsSitOnTheirAxes();
    void axisLengthAndArrowheads();
    void longSceneIsBuiltInRowOrder();
    void symbolsSitAtTheirRecords();
    void symbolColoursAndSizes_data();
    void symbolColoursAndSizes();
    void unassignedColorAndSize();
    void hideCoordinates();
    void unassignedAxisHasNoAxis();
    void filterExcludingEveryRow();
    void nonFiniteValuesFromAFile();
    void extremeValuesKeepEveryPlaceFinite();
    void pixels();
};

void TestScene::resetShowsCubeOnly()
{
    QtKelm w;
    QCOMPARE(w.drawWidget()->objectCount(), 12);
    QCOMPARE(countObjects(w.drawWidget(), kWhite, ZOLT3D_II_Element::Line), 12);
    QCOMPARE(countElements(w.drawWidget(), ZOLT3D_II_Element::Line), 60);
    for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects())
        for (const ExtVec3Df* v : obj->vertices)
            QCOMPARE(std::max({ std::fabs(v->x), std::fabs(v->y), std::fabs(v->z) }), 1000.0f);

    // A table and then a failed load bring back the cube alone.
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    QVERIFY(w.drawWidget()->objectCount() > 12);
    w.resetData();
    QCOMPARE(w.drawWidget()->objectCount(), 12);
    QCOMPARE(countElements(w.drawWidget(), ZOLT3D_II_Element::Line), 60);
}

void TestScene::overviewHoldsDefaultAxes()
{
    QtKelm w;
    const DrawWidget* overview = w.overviewWidget();
    QCOMPARE(overview->objectCount(), 6);
    const int colors[] = { kGreen, kGreen, kRed, kRed, kBlue, kBlue };
    for (int k = 0; k < 6; ++k) {
        const ZOLT3D_II_Object* obj = overview->objects()[size_t(k)];
        const bool line = k % 2 == 0;
        QCOMPARE(int(obj->elements.size()), line ? 5 : 6);
        for (const ZOLT3D_II_Element* e : obj->elements) {
            QCOMPARE(e->color, colors[k]);
            QCOMPARE(e->type, line ? int(ZOLT3D_II_Element::Line) : int(ZOLT3D_II_Element::Polygon));
        }
    }
    // Each arrowhead points outward along its axis: its apex lies 90 beyond the line's end.
    const int axisOf[] = { 1, 0, 2 };
    for (int k = 0; k < 3; ++k) {
        const ZOLT3D_II_Object* arrow = overview->objects()[size_t(2 * k + 1)];
        float far = 0;
        for (const ExtVec3Df* v : arrow->vertices) {
            const float coords[] = { v->x, v->y, v->z };
            far = std::max(far, coords[axisOf[k]]);
        }
        QVERIFY2(testhelpers::fuzzyEqual(far, 1190.0, 1e-5), qPrintable(QString::number(far)));
    }
    // Loading a table rebuilds them, still six.
    w.loadFile(dataFile("scene_ticks.txt"));
    QCOMPARE(w.overviewWidget()->objectCount(), 6);
}

void TestScene::countsAfterLoading()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    QVERIFY(w.dataLoaded());
    // Nothing assigned: the three rows sit at the origin as one symbol, and the cube.
    QCOMPARE(w.drawWidget()->objectCount(), 12);
    QCOMPARE(int(w.drawWidget()->symbols().size()), 1);
    QCOMPARE(w.drawWidget()->symbols().rows(), (std::vector<int> { 0, 1, 2 }));
    QCOMPARE(w.visibleCount(), 3);

    choose(w, "xComboBox", 0); // -5..37.2: ticks 0, 10, 20, 30
    choose(w, "yComboBox", 1); // 0..10: ticks 0, 2, 4, 6, 8, 10
    choose(w, "zComboBox", 2); // -10..10: ticks -10, -5, 0, 5, 10
    // Per axis a line, an arrowhead and its title, per tick a mark and a label, the cube; the
    // symbols.
    QCOMPARE(w.drawWidget()->objectCount(), 3 * 3 + 15 * 2 + 12);
    QCOMPARE(int(w.drawWidget()->symbols().size()), 3);
    QCOMPARE(w.drawWidget()->symbols().shape, SymbolCloud::Shape::Tetrahedron);
    QCOMPARE(countElements(w.drawWidget(), ZOLT3D_II_Element::Line), 3 * 5 + 15 + 60);
    QCOMPARE(countElements(w.drawWidget(), ZOLT3D_II_Element::Polygon), 3 * 6);
    QCOMPARE(countElements(w.drawWidget(), ZOLT3D_II_Element::Text), 15 + 3);
    QCOMPARE(w.drawWidget()->objectCount(), int(w.drawWidget()->objects().size()));
}

// Rows that follow each other and sit at one place with one size and colour are drawn as one
// symbol that stands for all of them: the hover shows the last (drawn on top), a rectangle lists
// them all. A fresh load of a long table therefore builds and draws a single symbol.
void TestScene::rowsAlikeAreOneSymbol()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("alike.txt");
    // Rows 0-2 alike in X, then 3, then 4-5 alike again, then 6 not a number in X.
    QVERIFY(testhelpers::writeFile(
        file, "a\tb\nr0\t1\t5\nr1\t1\t6\nr2\t1\t7\nr3\t2\t8\nr4\t1\t9\nr5\t1\t1\nr6\tnan\t2\n"));
    QtKelm w;
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    DrawWidget* plot = w.drawWidget();
    QCOMPARE(int(plot->symbols().size()), 1);
    QCOMPARE(plot->symbols()[0].row, 6);
    QCOMPARE(plot->symbols().rows(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));

    choose(w, "xComboBox", 0);
    const SymbolCloud& cloud = plot->symbols();
    QCOMPARE(int(cloud.size()), 3);
    QCOMPARE(std::vector<int>(cloud.rowsBegin(0), cloud.rowsEnd(0)), (std::vector<int> { 0, 1, 2 }));
    QCOMPARE(std::vector<int>(cloud.rowsBegin(1), cloud.rowsEnd(1)), (std::vector<int> { 3 }));
    QCOMPARE(std::vector<int>(cloud.rowsBegin(2), cloud.rowsEnd(2)), (std::vector<int> { 4, 5 }));
    QCOMPARE(cloud[0].row, 2);
    QCOMPARE(cloud[2].row, 5);

    // A rectangle around the whole plot lists every drawn row, each of a run included.
    QTest::qWait(30);
    QTest::keyPress(plot, Qt::Key_Control);
    QTest::mousePress(plot, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(plot->width() - 3, plot->height() - 3),
        QPointF(plot->mapToGlobal(QPoint(plot->width() - 3, plot->height() - 3))), Qt::NoButton,
        Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(
        plot, Qt::LeftButton, Qt::ControlModifier, QPoint(plot->width() - 3, plot->height() - 3));
    QTest::keyRelease(plot, Qt::Key_Control);
    auto* listing = w.dataViewer()->findChild<QAbstractItemView*>("table");
    QVERIFY(listing);
    QCOMPARE(listing->model()->rowCount(), 6);
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names.append(listing->model()->headerData(i, Qt::Vertical).toString());
    QCOMPARE(names, QStringList({ "r0", "r1", "r2", "r3", "r4", "r5" }));
}

void TestScene::tickLabelsSitOnTheirAxes()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);

    // Anchor of a label for value v on axis i: the upper (for Y the right) end of its mark.
    auto expected = [&](int axis, double v) {
        const int c = w.assignment().column(size_t(axis));
        const float p
            = float(int((v - w.table().stats(size_t(c)).center) * w.assignment().axisScale(size_t(axis))));
        return axis == 0 ? Vec3Df(p, 20, 0) : axis == 1 ? Vec3Df(20, p, 0) : Vec3Df(0, 20, p);
    };
    const struct
    {
        const char* text;
        int axis;
        double value;
    } ticks[] = { { "0", 0, 0 }, { "10", 0, 10 }, { "20", 0, 20 }, { "30", 0, 30 }, { "0", 1, 0 },
        { "2", 1, 2 }, { "4", 1, 4 }, { "6", 1, 6 }, { "8", 1, 8 }, { "10", 1, 10 }, { "-10", 2, -10 },
        { "-5", 2, -5 }, { "0", 2, 0 }, { "5", 2, 5 }, { "10", 2, 10 } };
    const QList<Label> found = labels(w.drawWidget());
    QCOMPARE(found.size(), int(std::size(ticks)));
    for (const auto& tick : ticks) {
        const Vec3Df at = expected(tick.axis, tick.value);
        const bool present = std::any_of(
            found.begin(), found.end(), [&](const Label& l) { return l.text == tick.text && l.at == at; });
        QVERIFY2(
            present, qPrintable(QString("%1 at %2").arg(tick.text, QString::fromStdString(at.toString()))));
    }
    // Every label has its white tick mark, 40 units long, across the axis.
    int marks = 0;
    for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects())
        if (obj->elements.size() == 1 && obj->elements[0]->type == ZOLT3D_II_Element::Line) {
            QCOMPARE(obj->elements[0]->color, kWhite);
            QCOMPARE((*obj->vertices[0] - *obj->vertices[1]).length(), 40.0f);
            ++marks;
        }
    QCOMPARE(marks, 15);
}

void TestScene::axisLengthAndArrowheads()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    const ZOLT3D_II_Object* line = nullptr;
    const ZOLT3D_II_Object* arrow = nullptr;
    for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects()) {
        // (the axis's title is red too)
        if (obj->elements.front()->color != kRed || obj->elements.front()->type == ZOLT3D_II_Element::Text)
            continue;
        (obj->elements.front()->type == ZOLT3D_II_Element::Line ? line : arrow) = obj;
    }
    QVERIFY(line && arrow);
    // 10 % beyond the column's range on either side: 1100 scene units, truncated.
    const float L = float(int(1100.0 / w.table().stats(0).scale * w.assignment().axisScale(0)));
    QVERIFY(L == 1100.0f || L == 1099.0f);
    QCOMPARE(int(line->elements.size()), 5);
    QCOMPARE(line->vertices.front()->x, -L);
    QCOMPARE(line->vertices.back()->x, L);
    QCOMPARE(int(arrow->elements.size()), 6);
    float far = -1e9f;
    for (const ExtVec3Df* v : arrow->vertices)
        far = std::max(far, v->x);
    QVERIFY(testhelpers::fuzzyEqual(far, L + 45.0, 1e-5));
}

void TestScene::symbolsSitAtTheirRecords()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    const auto symbols = symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.keys(), QList<int>({ 0, 1, 2 }));
    for (int r = 0; r < 3; ++r) {
        const Symbol s = symbols.value(r);
        const std::vector<float> at = w.displayTupel(r).scaled;
        QCOMPARE(s.x, at[0]);
        QCOMPARE(s.y, at[1]);
        QCOMPARE(s.z, at[2]);
    }
    // Row "high" holds every column's maximum.
    QVERIFY(testhelpers::fuzzyEqual(symbols.value(1).x, 1000.0, 1e-5));
    QVERIFY(testhelpers::fuzzyEqual(symbols.value(0).z, -1000.0, 1e-5));
}

// A table long enough for the symbols to be built in parts on all cores: one symbol per row,
// in row order, at its record's place, also after a rebuild with a filter.
void TestScene::longSceneIsBuiltInRowOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("long.txt");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    constexpr int rows = 30011;
    QByteArray text;
    for (int r = 0; r < rows; ++r)
        text += QByteArray::number(r % 97) + ' ' + QByteArray::number(r) + ' '
            + QByteArray::number((r * 7) % 1000) + '\n';
    file.write(text);
    file.close();

    QtKelm w;
    w.loadFile(name);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().rowCount(), rows);
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    const auto check = [&](int firstRow, int count) {
        const SymbolCloud& cloud = w.drawWidget()->symbols();
        QCOMPARE(int(cloud.size()), count);
        for (int k = 0; k < count; ++k) {
            QCOMPARE(cloud[size_t(k)].row, firstRow + k);
            QCOMPARE(cloud[size_t(k)].y, w.assignment().sceneValue(w.table(), 1, firstRow + k));
        }
        for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects())
            QVERIFY(!obj->getUserData()); // the axes and the cube stand for no row
    };
    check(0, rows);

    // Only the upper half of column 1 (the row number) passes: rebuilt with fewer symbols.
    w.rComboBox->setCurrentIndex(1);
    emit w.rComboBox->activated(1);
    w.minSlider->setValue(0);
    QVERIFY(std::abs(w.visibleCount() - rows / 2) <= 2);
    check(rows - w.visibleCount(), w.visibleCount());
}

void TestScene::symbolColoursAndSizes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("color");
    QTest::addColumn<double>("size");

    // One column of -1000, -500, 0, 500, 1000 on Color and Size: normalised = value.
    QTest::newRow("-1000: red, collapsed") << 0 << kRed << 0.0;
    QTest::newRow("-500: orange") << 1 << int(0xFFFF5500u) << 15.0;
    QTest::newRow("0: yellow") << 2 << kYellow << 30.0;
    QTest::newRow("+500: yellow-green") << 3 << int(0xFF55FF00u) << 45.0;
    QTest::newRow("+1000: green") << 4 << kGreen << 60.0;
}

void TestScene::symbolColoursAndSizes()
{
    QFETCH(int, row);
    QFETCH(int, color);
    QFETCH(double, size);

    QtKelm w;
    w.loadFile(dataFile("scene_colors.txt"));
    choose(w, "cComboBox", 0);
    choose(w, "sComboBox", 0);
    QVERIFY(symbolsByRow(w.drawWidget()).contains(row));
    Symbol symbol = symbolsByRow(w.drawWidget()).value(row);
    QCOMPARE(w.drawWidget()->symbols().shape, SymbolCloud::Shape::Tetrahedron);
    QCOMPARE(symbol.color, color);
    QVERIFY2(testhelpers::fuzzyEqual(symbol.size, size, 1e-5), qPrintable(QString::number(symbol.size)));

    // Tiny symbols keep the colour and become a single point.
    w.findChild<QCheckBox*>("forceCheckBox")->setChecked(true);
    QCOMPARE(w.drawWidget()->symbols().shape, SymbolCloud::Shape::Point);
    symbol = symbolsByRow(w.drawWidget()).value(row);
    QCOMPARE(symbol.color, color);
}

void TestScene::unassignedColorAndSize()
{
    QtKelm w;
    w.loadFile(dataFile("scene_colors.txt"));
    choose(w, "xComboBox", 0);
    const auto symbols = symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.size(), 5);
    for (const Symbol& s : symbols) {
        QCOMPARE(s.color, kYellow);
        QVERIFY(testhelpers::fuzzyEqual(s.size, 30.0, 1e-5));
    }
}

void TestScene::hideCoordinates()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    auto* hide = w.findChild<QCheckBox*>("hideCheckBox");
    hide->setChecked(true);
    QCOMPARE(w.drawWidget()->objectCount(), 0);
    QCOMPARE(symbolsByRow(w.drawWidget()).size(), 3);
    QCOMPARE(w.overviewWidget()->objectCount(), 6);
    hide->setChecked(false);
    // Line, arrowhead and title of X, four ticks with their labels, the cube.
    QCOMPARE(w.drawWidget()->objectCount(), 3 + 4 * 2 + 12);
    QCOMPARE(symbolsByRow(w.drawWidget()).size(), 3);
}

void TestScene::unassignedAxisHasNoAxis()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects())
        QVERIFY(obj->elements.front()->color != kRed);
    QCOMPARE(countObjects(w.drawWidget(), kGreen, ZOLT3D_II_Element::Line), 1);
    QCOMPARE(countObjects(w.drawWidget(), kBlue, ZOLT3D_II_Element::Polygon), 1);
    // The cube: twelve white lines of five pieces (tick marks are white lines of one).
    int cubeEdges = 0;
    for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects())
        cubeEdges += obj->elements.size() == 5 && obj->elements[0]->color == kWhite;
    QCOMPARE(cubeEdges, 12);
    // Every symbol lies in the plane X = 0.
    const auto symbols = symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.size(), 3);
    for (const Symbol& s : symbols)
        QCOMPARE(s.x, 0.0f);
}

void TestScene::filterExcludingEveryRow()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    auto* column = w.findChild<QComboBox*>("rComboBox");
    // X from its maximum up: only "high"; then Z down to its minimum: only "low"; both: none.
    typeInto(w.findChild<QLineEdit*>("minEdit"), "37.2");
    QCOMPARE(w.visibleCount(), 1);
    column->setCurrentIndex(2);
    emit column->activated(2);
    testhelpers::TraceCapture trace;
    typeInto(w.findChild<QLineEdit*>("maxEdit"), "-10");
    QCOMPARE(w.visibleCount(), 0);
    QVERIFY(trace.contains("0 tupel visible"));
    QCOMPARE(symbolsByRow(w.drawWidget()).size(), 0);
    QCOMPARE(w.drawWidget()->objectCount(), 3 + 4 * 2 + 12); // line, arrowhead, title; ticks; cube
    QCOMPARE(w.drawWidget()->frame().symbolItems(), std::size_t(0));
}

void TestScene::nonFiniteValuesFromAFile()
{
    QtKelm w;
    w.loadFile(dataFile("scene_nonfinite.txt"));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "cComboBox", 2);
    choose(w, "sComboBox", 3);
    // Every row passes the filter; the rows with a value that is not a finite number in an
    // assigned column are not drawn.
    QCOMPARE(w.visibleCount(), 4);
    QCOMPARE(symbolsByRow(w.drawWidget()).keys(), QList<int>({ 0, 3 }));
    QVERIFY(allVerticesFinite(w.drawWidget()));
    QVERIFY(allVerticesFinite(w.overviewWidget()));

    // Only Y assigned, which is finite everywhere: all four are drawn.
    choose(w, "xComboBox", -1);
    choose(w, "cComboBox", -1);
    choose(w, "sComboBox", -1);
    QCOMPARE(symbolsByRow(w.drawWidget()).keys(), QList<int>({ 0, 1, 2, 3 }));
}

// The table keeps every normalised value finite, or a non-number where the value is one; the
// scene then places every symbol within its axes, also for columns that span nearly the whole
// float range or a hair of it, with and without one scale for all axes.
void TestScene::extremeValuesKeepEveryPlaceFinite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("extremes.txt");
    QVERIFY(testhelpers::writeFile(file,
        "-3.4e38\t1e-38\t3.4e38\t-1\n"
        "3.4e38\t2e-38\t-3.4e38\t1\n"
        "0\t1.5e-38\t1\t0\n"));
    QtKelm w;
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    choose(w, "cComboBox", 3);
    choose(w, "sComboBox", 0);
    for (bool cube : { false, true }) {
        w.ratioCheckBox->setChecked(cube);
        QVERIFY(allVerticesFinite(w.drawWidget()));
        QCOMPARE(symbolsByRow(w.drawWidget()).keys(), QList<int>({ 0, 1, 2 }));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                const float v = w.table().normalised(c)[std::size_t(r)];
                QVERIFY2(v >= -1000.0f && v <= 1000.0f, qPrintable(QString::number(v)));
            }
    }
}

void TestScene::pixels()
{
    QtKelm w;
    w.resize(1200, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(dataFile("scene_pixels.txt"));
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "cComboBox", 2);
    choose(w, "sComboBox", 3);
    DrawWidget* plot = w.drawWidget();
    QVERIFY(plot->width() > 300 && plot->height() > 300);
    QCOMPARE(plot->scale(), std::min(plot->width(), plot->height()) / 1000.0f);
    const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), plot->size());

    const int halfW = plot->width() / 2;
    const int halfH = plot->height() / 2;
    auto pixelOf = [&](const Simple2Df& p) {
        return QPoint(int(halfW + plot->scale() * p.x), int(halfH - plot->scale() * p.y));
    };
    auto midpoint = [](const ZOLT3D_II_Element* e) {
        return Simple2Df((e->vertexA->projected.x + e->vertexB->projected.x) / 2,
            (e->vertexA->projected.y + e->vertexB->projected.y) / 2);
    };
    // Somewhere in the 3 x 3 pixels around p a pixel for which accept is true.
    auto near = [&](QPoint p, auto accept) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(p.x() + dx, p.y() + dy) && accept(image.pixel(p.x() + dx, p.y() + dy)))
                    return true;
        return false;
    };

    QCOMPARE(image.pixel(1, 1), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(plot->width() - 2, plot->height() - 2), qRgb(0, 0, 0));

    // A cube edge: the middle piece of the edge from (1000, 1000, 1000) down to (1000, -1000, 1000).
    const ZOLT3D_II_Object* edge = nullptr;
    const ZOLT3D_II_Object* xAxis = nullptr;
    for (const ZOLT3D_II_Object* obj : plot->objects()) {
        const ZOLT3D_II_Element* first = obj->elements.front();
        if (obj->elements.size() == 5 && first->color == kWhite && *first->vertexA == Vec3Df(1000, 1000, 1000)
            && obj->vertices.back()->y == -1000.0f)
            edge = obj;
        if (obj->elements.size() == 5 && first->color == kRed)
            xAxis = obj;
    }
    QVERIFY(edge && xAxis);
    const QPoint edgePixel = pixelOf(midpoint(edge->elements[2]));
    QVERIFY2(
        near(edgePixel, [](QRgb c) { return qRed(c) > 0 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }),
        qPrintable(QString("grey at %1,%2").arg(edgePixel.x()).arg(edgePixel.y())));
    // The X axis between two of its tick marks (at 0.4 of its half-length).
    const QPoint axisPixel = pixelOf(midpoint(xAxis->elements[3]));
    QVERIFY2(near(axisPixel, [](QRgb c) { return qRed(c) > 0 && qGreen(c) == 0 && qBlue(c) == 0; }),
        qPrintable(QString("red at %1,%2").arg(axisPixel.x()).arg(axisPixel.y())));

    // The symbol of row "red" (lowest Color, largest Size): its nearest face seen from the
    // camera is filled with its shaded colour, a shade of pure red.
    const SceneFrame& frame = plot->frame();
    std::uint32_t face = SceneFrame::elementTag;
    for (std::size_t i = 0; i < frame.itemCount(); ++i) {
        const std::uint32_t ref = frame.item(i);
        if (!SceneFrame::isElement(ref) && plot->symbols()[frame.symbolOf(ref)].row == 2)
            face = ref;
    }
    QVERIFY(!SceneFrame::isElement(face));
    const QRgb shaded = QRgb(frame.shadedColor(face));
    QVERIFY(qRed(shaded) > 0 && qGreen(shaded) == 0 && qBlue(shaded) == 0);
    SceneFrame::Point2 corners[3];
    QCOMPARE(frame.corners(face, corners), 3);
    const Simple2Df centroid(
        (corners[0].x + corners[1].x + corners[2].x) / 3, (corners[0].y + corners[1].y + corners[2].y) / 3);
    const QPoint symbolPixel = pixelOf(centroid);
    QCOMPARE(image.pixel(symbolPixel) & 0xFFFFFFu, shaded & 0xFFFFFFu);
}

QTEST_MAIN(TestScene)
#include "tst_scene.moc"
