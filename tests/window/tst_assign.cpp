// Column assignment through the real choosers: the tick scale of every axis, the axis
// factors of "Scale to cube", the records of the rows' values and the slots that only rebuild
// the scene.

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "plot/DrawWidget.h"
#include "scene/SymbolStyle.h"
#include "table/TickScale.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::choose;
using testhelpers::dataFile;

int symbolCount(const DrawWidget* plot)
{
    return int(plot->symbols().size());
}

// The tick labels (white; an axis's title has the axis's colour).
QStringList labels(const DrawWidget* plot)
{
    QStringList texts;
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ZOLT3D_II_Element* e : obj->elements)
            if (e->type == ZOLT3D_II_Element::Text && e->color == int(0xFFFFFFFFu))
                texts.append(QString::fromStdString(e->getText()));
    return texts;
}

bool endsWithVisibleCount(const QString& line)
{
    return line.endsWith(QLatin1String(" tupel visible"));
}

} // namespace

class TestAssign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tickScale_data();
    void tickScale();
    void tickScaleWithoutMarks_data();
    void tickScaleWithoutMarks();
    void manyMarks();

    void assignmentFollowsChoosers();
    void recordsHoldScaledAndLoadedValues();
    void symbolsFollowTheRecords();
    void visibleRowsAreTraced();
    void scaleToCubeUsesTheSmallestFactor();
    void marksRebuildWithoutRefiltering();
    void tinySymbolsToggle();
    void slotsIgnoreChoosersWithoutTable();
    void hideCoordinatesWorksWithoutTable();

private:
    QString writeColumn(const QString& name, const QByteArray& lines);
    QTemporaryDir m_dir;
};

void TestAssign::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestAssign::writeColumn(const QString& name, const QByteArray& lines)
{
    const QString path = m_dir.filePath(name);
    if (!testhelpers::writeFile(path, lines))
        return QString();
    return path;
}

// A one-column table whose maximum is `top` and minimum `bottom`, put on X with `marks`
// tick marks asked for.
static void loadOnX(QtKelm& w, const QString& path, int marks)
{
    w.loadFile(path);
    QVERIFY(w.dataLoaded());
    w.findChild<QSpinBox*>("xScaleSpinBox")->setValue(marks);
    choose(w, "xComboBox", 0);
    QCOMPARE(w.assignment().column(0), 0);
}

// The tick scale of an axis through the window: round marks, at least two within the column's
// range (its extremes included), about as many as "Marks" asks for; tickMax is the top mark,
// tickMin the lowest, tickStep the step between them.
void TestAssign::tickScale_data()
{
    QTest::addColumn<QByteArray>("top");
    QTest::addColumn<QByteArray>("bottom");
    QTest::addColumn<int>("marks");
    QTest::addColumn<double>("tickMax");
    QTest::addColumn<double>("tickMin");
    QTest::addColumn<double>("tickStep");
    QTest::addColumn<QStringList>("labels");

    //                                 top        bottom  marks  tickMax  tickMin  tickStep  labels drawn
    QTest::newRow("37.2..-5") << QByteArray("37.2") << QByteArray("-5") << 5 << 30.0 << 0.0 << 10.0
                              << QStringList { "0", "10", "20", "30" };
    QTest::newRow("37.2..-5, 10 marks") << QByteArray("37.2") << QByteArray("-5") << 10 << 35.0 << -5.0 << 5.0
                                        << QStringList { "-5", "0", "5", "10", "15", "20", "25", "30", "35" };
    QTest::newRow("150..20: of 7 and 3 marks, the fewer")
        << QByteArray("150") << QByteArray("20") << 5 << 150.0 << 50.0 << 50.0
        << QStringList { "50", "100", "150" };
    QTest::newRow("1234.5..876") << QByteArray("1234.5") << QByteArray("876") << 5 << 1200.0 << 900.0 << 100.0
                                 << QStringList { "900", "1000", "1100", "1200" };
    QTest::newRow("10..-10") << QByteArray("10") << QByteArray("-10") << 5 << 10.0 << -10.0 << 5.0
                             << QStringList { "-10", "-5", "0", "5", "10" };
    QTest::newRow("5..0") << QByteArray("5") << QByteArray("0") << 5 << 5.0 << 0.0 << 1.0
                          << QStringList { "0", "1", "2", "3", "4", "5" };
    QTest::newRow("-2..-7") << QByteArray("-2") << QByteArray("-7") << 5 << -2.0 << -7.0 << 1.0
                            << QStringList { "-7", "-6", "-5", "-4", "-3", "-2" };
    // The stored floats of 0.5 and 0.2 (0.2 a little above it) carry marks of their own.
    QTest::newRow("0.5..0.2") << QByteArray("0.5") << QByteArray("0.2") << 5 << 0.5 << 0.2 << 0.1
                              << QStringList { "0.2", "0.3", "0.4", "0.5" };
    // Counting down from a rounded-up maximum found nothing to count with at a maximum of 0,
    // and a vanishing step between -1 and 0.
    QTest::newRow("maximum 0") << QByteArray("0") << QByteArray("-7") << 5 << 0.0 << -6.0 << 2.0
                               << QStringList { "-6", "-4", "-2", "0" };
    QTest::newRow("-0.5..-0.9") << QByteArray("-0.5") << QByteArray("-0.9") << 5 << -0.5 << -0.9 << 0.1
                                << QStringList { "-0.9", "-0.8", "-0.7", "-0.6", "-0.5" };
    QTest::newRow("1e-20..-1") << QByteArray("1e-20") << QByteArray("-1") << 5 << 0.0 << -1.0 << 0.2
                               << QStringList { "-1.0", "-0.8", "-0.6", "-0.4", "-0.2", "0.0" };
    // The ranges whose axes had no number at all.
    QTest::newRow("300..290") << QByteArray("300") << QByteArray("290") << 5 << 300.0 << 290.0 << 2.0
                              << QStringList { "290", "292", "294", "296", "298", "300" };
    QTest::newRow("2020..1990") << QByteArray("2020") << QByteArray("1990") << 5 << 2020.0 << 1990.0 << 10.0
                                << QStringList { "1990", "2000", "2010", "2020" };
}

void TestAssign::tickScale()
{
    QFETCH(QByteArray, top);
    QFETCH(QByteArray, bottom);
    QFETCH(int, marks);
    QFETCH(double, tickMax);
    QFETCH(double, tickMin);
    QFETCH(double, tickStep);
    QFETCH(QStringList, labels);

    const QString path = writeColumn(QStringLiteral("ticks.txt"), top + "\n" + bottom + "\n");
    QVERIFY(!path.isEmpty());
    QtKelm w;
    loadOnX(w, path, marks);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w.assignment().ticks(0).max, tickMax);
    QCOMPARE(w.assignment().ticks(0).min, tickMin);
    QCOMPARE(w.assignment().ticks(0).step, tickStep);
    // Y and Z carry no column, so no tick step.
    QCOMPARE(w.assignment().ticks(1).step, 0.0);
    QCOMPARE(w.assignment().ticks(2).step, 0.0);
    QCOMPARE(::labels(w.drawWidget()), labels);
}

void TestAssign::tickScaleWithoutMarks_data()
{
    QTest::addColumn<QByteArray>("top");
    QTest::addColumn<QByteArray>("bottom");

    QTest::newRow("37.2..-5") << QByteArray("37.2") << QByteArray("-5");
    QTest::newRow("maximum 0") << QByteArray("0") << QByteArray("-7");
}

// No marks asked for: none drawn.
void TestAssign::tickScaleWithoutMarks()
{
    QFETCH(QByteArray, top);
    QFETCH(QByteArray, bottom);

    const QString path = writeColumn(QStringLiteral("nomarks.txt"), top + "\n" + bottom + "\n");
    QtKelm w;
    loadOnX(w, path, 0);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(::labels(w.drawWidget()).isEmpty());
    QCOMPARE(w.assignment().ticks(0).step, 0.0);
    // The axis itself is drawn: its line, its arrowhead, its title and the cube; and the two
    // symbols.
    QCOMPARE(w.drawWidget()->objectCount(), 3 + 12);
    QCOMPARE(symbolCount(w.drawWidget()), 2);
}

// A hundred marks asked for over -0.9..-0.5: 81 marks 0.005 apart, each on its value.
void TestAssign::manyMarks()
{
    const QString path = writeColumn(QStringLiteral("many.txt"), "-0.5\n-0.9\n");
    QtKelm w;
    loadOnX(w, path, 100);
    if (QTest::currentTestFailed())
        return;
    const QStringList texts = ::labels(w.drawWidget());
    QCOMPARE(texts.size(), 81);
    QCOMPARE(texts.front(), QString("-0.900"));
    QCOMPARE(texts.at(1), QString("-0.895"));
    QCOMPARE(texts.back(), QString("-0.500"));
    QCOMPARE(w.assignment().ticks(0).step, 0.005);
}

void TestAssign::assignmentFollowsChoosers()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, -1, -1, -1 }));

    choose(w, "xComboBox", 2);
    choose(w, "zComboBox", 0);
    choose(w, "sComboBox", 4);
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { 2, -1, 0, -1, 4 }));
    choose(w, "xComboBox", -1);
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, 0, -1, 4 }));
    QCOMPARE(w.assignment().ticks(0).step, 0.0);
    QVERIFY(w.assignment().ticks(2).step > 0.0);
}

void TestAssign::recordsHoldScaledAndLoadedValues()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    QVERIFY(w.dataLoaded());
    // After a load every row sits at the origin with zeros everywhere.
    for (int r = 0; r < w.table().rowCount(); ++r) {
        const DisplayTupel t = w.displayTupel(r);
        QCOMPARE(t.scaled, std::vector<float>(5, 0.0f));
        QCOMPARE(t.values, std::vector<double>(5, 0.0));
    }

    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "cComboBox", 3);
    choose(w, "sComboBox", 4);
    QCOMPARE(w.table().rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        const DisplayTupel t = w.displayTupel(r);
        QCOMPARE(t.row, r);
        QCOMPARE(t.name, w.table().rowName(size_t(r)));
        QCOMPARE(t.values[0], w.table().values(0)[size_t(r)]);
        QCOMPARE(t.values[1], w.table().values(1)[size_t(r)]);
        QCOMPARE(t.values[2], 0.0); // Z is "none"
        QCOMPARE(t.scaled[2], 0.0f);
        QCOMPARE(t.values[3], w.table().values(3)[size_t(r)]);
        QCOMPARE(t.values[4], w.table().values(4)[size_t(r)]);
        // Without "Scale to cube" every axis spans -1000..+1000: scene = normalised.
        QVERIFY(testhelpers::fuzzyEqual(t.scaled[0], w.table().normalised(0)[size_t(r)], 1e-6));
        QVERIFY(testhelpers::fuzzyEqual(t.scaled[1], w.table().normalised(1)[size_t(r)], 1e-6));
        QCOMPARE(t.scaled[3], w.table().normalised(3)[size_t(r)]);
        QCOMPARE(t.scaled[4], w.table().normalised(4)[size_t(r)]);
    }
    QVERIFY(testhelpers::fuzzyEqual(w.displayTupel(0).scaled[0], -1000.0, 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(w.displayTupel(1).scaled[1], 1000.0, 1e-6));
    QCOMPARE(w.displayTupel(1).values[0], 37.2);
    // A row that does not exist has no values.
    QVERIFY(w.displayTupel(3).values.empty());
    QVERIFY(w.displayTupel(-1).values.empty());
}

// Every choice rebuilds the symbols from the records of their rows: place, colour and size.
void TestAssign::symbolsFollowTheRecords()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    choose(w, "xComboBox", 1);
    choose(w, "cComboBox", 3);
    QCOMPARE(w.displayTupel(1).values[0], 10.0f);
    const auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(symbols.keys(), QList<int>({ 0, 1, 2 }));
    for (int r = 0; r < 3; ++r) {
        const DisplayTupel t = w.displayTupel(r);
        const SymbolCloud::Symbol s = symbols.value(r);
        QCOMPARE(s.x, t.scaled[0]);
        QCOMPARE(s.y, 0.0f);
        QCOMPARE(s.color, kestrov::symbolColor(t.scaled[3]));
        QCOMPARE(s.size, kestrov::symbolSize(0.0f)); // no Size column: the middle size
    }
}

void TestAssign::visibleRowsAreTraced()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    testhelpers::TraceCapture trace;
    choose(w, "xComboBox", 0);
    QVERIFY(trace.contains("3 tupel visible"));
}

void TestAssign::scaleToCubeUsesTheSmallestFactor()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ratio.txt"));
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0); // 0..10: factor 200
    choose(w, "yComboBox", 1); // 0..1000: factor 2
    choose(w, "cComboBox", 2);
    auto* ratio = w.findChild<QCheckBox*>("ratioCheckBox");

    ratio->setChecked(true);
    for (int axis = 0; axis < 3; ++axis)
        QCOMPARE(w.assignment().axisScale(axis), 2.0f);
    DisplayTupel second = w.displayTupel(1); // X 10, Y 1000
    QVERIFY(testhelpers::fuzzyEqual(second.scaled[0], 10.0, 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(second.scaled[1], 1000.0, 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(w.displayTupel(0).scaled[0], -10.0, 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(testhelpers::symbolsByRow(w.drawWidget()).value(1).x, 10.0, 1e-6));
    // Color stays normalised whatever the scaling (third row: the column's maximum).
    QCOMPARE(w.displayTupel(2).scaled[3], 1000.0f);

    ratio->setChecked(false);
    QCOMPARE(w.assignment().axisScale(0), 200.0f);
    QCOMPARE(w.assignment().axisScale(1), 2.0f);
    second = w.displayTupel(1);
    QVERIFY(testhelpers::fuzzyEqual(second.scaled[0], 1000.0, 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(w.displayTupel(0).scaled[0], -1000.0, 1e-6));
    QVERIFY(testhelpers::fuzzyEqual(testhelpers::symbolsByRow(w.drawWidget()).value(1).x, 1000.0, 1e-6));
    QCOMPARE(w.displayTupel(2).scaled[3], 1000.0f);
}

void TestAssign::marksRebuildWithoutRefiltering()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    QCOMPARE(labels(w.drawWidget()), QStringList({ "0", "10", "20", "30" }));

    testhelpers::TraceCapture trace;
    w.findChild<QSpinBox*>("xScaleSpinBox")->setValue(10);
    QCOMPARE(w.assignment().ticks(0).step, 5.0);
    QCOMPARE(labels(w.drawWidget()), QStringList({ "-5", "0", "5", "10", "15", "20", "25", "30", "35" }));
    QCOMPARE(symbolCount(w.drawWidget()), 3);
    QVERIFY(std::none_of(trace.lines.begin(), trace.lines.end(), endsWithVisibleCount));
}

void TestAssign::tinySymbolsToggle()
{
    QtKelm w;
    w.loadFile(dataFile("scene_ticks.txt"));
    choose(w, "xComboBox", 0);
    auto* tiny = w.findChild<QCheckBox*>("forceCheckBox");
    const SymbolCloud& symbols = w.drawWidget()->symbols();
    const SceneFrame& frame = w.drawWidget()->frame();
    QCOMPARE(symbols.shape, SymbolCloud::Shape::Tetrahedron);
    QCOMPARE(int(symbols.size()), 3);
    // One to three faces of each tetrahedron face the camera.
    QVERIFY(frame.symbolItems() >= 3 && frame.symbolItems() <= 9);
    tiny->setChecked(true);
    QCOMPARE(symbols.shape, SymbolCloud::Shape::Point);
    QCOMPARE(int(symbols.size()), 3);
    QCOMPARE(frame.symbolItems(), std::size_t(3));
    tiny->setChecked(false);
    QCOMPARE(symbols.shape, SymbolCloud::Shape::Tetrahedron);
    QVERIFY(frame.symbolItems() >= 3 && frame.symbolItems() <= 9);
}

void TestAssign::slotsIgnoreChoosersWithoutTable()
{
    QtKelm w;
    testhelpers::TraceCapture trace;
    choose(w, "xComboBox", -1);
    w.findChild<QCheckBox*>("ratioCheckBox")->setChecked(true);
    w.findChild<QSpinBox*>("xScaleSpinBox")->setValue(9);
    w.findChild<QCheckBox*>("forceCheckBox")->setChecked(true);
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, -1, -1, -1 }));
    for (int axis = 0; axis < 3; ++axis)
        QCOMPARE(w.assignment().ticks(axis).step, 0.0);
    QVERIFY(trace.lines.isEmpty());
    QCOMPARE(w.drawWidget()->objectCount(), 12);
}

void TestAssign::hideCoordinatesWorksWithoutTable()
{
    QtKelm w;
    auto* hide = w.findChild<QCheckBox*>("hideCheckBox");
    hide->setChecked(true);
    QCOMPARE(w.drawWidget()->objectCount(), 0);
    QCOMPARE(w.overviewWidget()->objectCount(), 6);
    hide->setChecked(false);
    QCOMPARE(w.drawWidget()->objectCount(), 12);
}

QTEST_MAIN(TestAssign)
#include "tst_assign.moc"
