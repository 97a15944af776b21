// What explains the plot, through the real main window: the axes' titles, the colour bar and
// the size legend (in the main plot, in exported pictures, not in the overview), and tick labels
// that never sit on top of each other.

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "engine3d/ZOLT3D_II_Text.h"
#include "plot/DrawWidget.h"
#include "plot/LabelPlacement.h"
#include "plot/LegendPainter.h"
#include "scene/SymbolStyle.h"
#include "table/TickScale.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::choose;
using testhelpers::dataFile;

constexpr int kRed = int(0xFFFF0000u);
constexpr int kGreen = int(0xFF00FF00u);
constexpr int kBlue = int(0xFF0000FFu);
constexpr QRgb kPureRed = 0xFFFF0000u;
constexpr QRgb kPureGreen = 0xFF00FF00u;
constexpr QRgb kSymbolGrey = 0xFFC0C0C0u;

// Columns of legend_weather.txt.
enum WeatherColumn
{
    Temp,
    Wind,
    Rain,
    Humidity,
    Pressure
};

struct SceneText
{
    QString text;
    int color;
    Vec3Df at;
};

QList<SceneText> texts(const DrawWidget* plot)
{
    QList<SceneText> list;
    for (const ZOLT3D_II_Object* obj : plot->objects())
        for (const ZOLT3D_II_Element* e : obj->elements)
            if (e->type == ZOLT3D_II_Element::Text)
                list.append({ QString::fromStdString(e->getText()), e->color, *e->vertexA });
    return list;
}

// The titles: texts in an axis's colour.
QStringList titles(const DrawWidget* plot)
{
    QStringList list;
    for (const SceneText& t : texts(plot))
        if (t.color == kRed || t.color == kGreen || t.color == kBlue)
            list.append(t.text);
    return list;
}

float along(const Vec3Df& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

LegendLayout screenLayout(const DrawWidget* plot)
{
    return layoutLegend(plot->legend(), plot->legendGeometry(plot->size(), plot->scale(), false));
}

// The screen's mapping of the main plot's frame.
FramePaintOptions screenOptions(const DrawWidget* plot)
{
    FramePaintOptions options;
    options.halfWidth = plot->width() / 2;
    options.halfHeight = plot->height() / 2;
    options.scale = plot->scale();
    return options;
}

} // namespace

class TestAnnotations : public QObject
{
    Q_OBJECT

private slots:
    void axisTitlesFollowTheChoosers();
    void titlesLieBeyondTheArrowheads();
    void colourBarShowsTheRamp();
    void colourBarSpansTheWholeColumn();
    void sizeLegendShowsReferenceSymbols();
    void legendsOnlyWithCoordinatesInTheMainPlot();
    void exportedPictureCarriesLegendsToScale();
    void labelsNeverOverlap_data();
    void labelsNeverOverlap();
    void namesKeepTheirMarks_data();
    void namesKeepTheirMarks();

private:
    void showWindow(QtKelm& w);
};

void TestAnnotations::showWindow(QtKelm& w)
{
    w.resize(1000, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

void TestAnnotations::axisTitlesFollowTheChoosers()
{
    QtKelm w;
    w.loadFile(dataFile("legend_weather.txt"));
    QVERIFY(w.dataLoaded());
    QVERIFY(titles(w.drawWidget()).isEmpty());

    choose(w, "xComboBox", Temp);
    choose(w, "yComboBox", Wind);
    // Each in its axis's colour; none for the unassigned Z axis.
    QList<SceneText> found = texts(w.drawWidget());
    const auto has = [&](const QString& text, int color) {
        return std::any_of(found.begin(), found.end(),
            [&](const SceneText& t) { return t.text == text && t.color == color; });
    };
    QVERIFY(has("Temp", kRed));
    QVERIFY(has("Wind", kGreen));
    QCOMPARE(titles(w.drawWidget()).size(), 2);

    choose(w, "zComboBox", Pressure);
    found = texts(w.drawWidget());
    QVERIFY(has("Pressure", kBlue));

    // Back to "none" on X: its title goes with its axis.
    auto* x = w.findChild<QComboBox*>("xComboBox");
    x->setCurrentIndex(0);
    emit x->activated(0);
    QCOMPARE(titles(w.drawWidget()), QStringList({ "Wind", "Pressure" }));

    auto* hide = w.findChild<QCheckBox*>("hideCheckBox");
    hide->setChecked(true);
    QVERIFY(texts(w.drawWidget()).isEmpty());
    hide->setChecked(false);
    QCOMPARE(titles(w.drawWidget()).size(), 2);

    // A title is a label of the scene: it is in the frame, ordered by depth with the others.
    int framed = 0;
    const SceneFrame& frame = w.drawWidget()->frame();
    for (int j = 0; j < frame.elementCount(); ++j) {
        const ZOLT3D_II_Element* e = frame.element(j);
        framed += e->type == ZOLT3D_II_Element::Text && e->color == kGreen && e->getText() == "Wind";
    }
    QCOMPARE(framed, 1);
}

void TestAnnotations::titlesLieBeyondTheArrowheads()
{
    QtKelm w;
    w.loadFile(dataFile("legend_weather.txt"));
    choose(w, "xComboBox", Temp);
    choose(w, "yComboBox", Wind);
    choose(w, "zComboBox", Rain);
    const int colours[3] = { kRed, kGreen, kBlue };
    for (int axis = 0; axis < 3; ++axis) {
        // The farthest point of the axis's line and arrowhead along the axis.
        float tip = -1e30f;
        for (const ZOLT3D_II_Object* obj : w.drawWidget()->objects()) {
            const ZOLT3D_II_Element* e = obj->elements.front();
            if (e->color != colours[axis] || e->type == ZOLT3D_II_Element::Text)
                continue;
            for (const ExtVec3Df* v : obj->vertices)
                tip = std::max(tip, along(*v, axis));
        }
        int seen = 0;
        for (const SceneText& t : texts(w.drawWidget())) {
            if (t.color != colours[axis])
                continue;
            ++seen;
            QVERIFY2(along(t.at, axis) > tip, qPrintable(t.text));
        }
        QCOMPARE(seen, 1);
    }
}

void TestAnnotations::colourBarShowsTheRamp()
{
    QtKelm w;
    showWindow(w);
    w.loadFile(dataFile("legend_weather.txt"));
    choose(w, "cComboBox", Temp);
    const PlotLegend& legend = w.drawWidget()->legend();
    QVERIFY(legend.colour.shown);
    QVERIFY(!legend.size.shown);
    QCOMPARE(legend.colour.title, QString("Temp"));

    const LegendLayout layout = screenLayout(w.drawWidget());
    // Round marks over -12.5..31.25, the highest on top, as an axis of the column is marked.
    QCOMPARE(layout.colourLabels, (std::vector<QString> { "30", "20", "10", "0", "-10" }));
    QCOMPARE(layout.colourTitle, QString("Temp"));

    // Along the right edge, and its end rows in the colours of the column's extremes.
    const QImage shown = w.drawWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect bar = layout.bar;
    QVERIFY(bar.right() < shown.width() && bar.left() > shown.width() * 3 / 4);
    QCOMPARE(shown.pixel(bar.center().x(), bar.top()), kPureGreen);
    QCOMPARE(shown.pixel(bar.center().x(), bar.bottom()), kPureRed);
    // Yellow in the middle, as a symbol of the column's centre value (within a row's step of it
    // when the bar has an even number of rows).
    const QRgb middle = shown.pixel(bar.center().x(), bar.top() + (bar.height() - 1) / 2);
    QVERIFY2(qRed(middle) >= 250 && qGreen(middle) >= 250 && qBlue(middle) == 0,
        qPrintable(QString::number(middle, 16)));
    // Every row of the bar is the colour a symbol of its value gets, evenly from top to bottom.
    const int rows = bar.height();
    for (int k = 0; k < rows; ++k) {
        const float v = 1000.0f - 2000.0f * float(k) / float(rows - 1);
        QCOMPARE(shown.pixel(bar.center().x(), bar.top() + k), QRgb(kestrov::symbolColor(v)));
    }
    // Each mark on the row of its value, its line at the bar's left edge and its label beside it.
    QCOMPARE(layout.colourTicks.size(), std::size_t(5));
    const double values[] = { 30, 20, 10, 0, -10 };
    for (std::size_t k = 0; k < 5; ++k) {
        const double place = (values[k] - 9.375) * 1000.0 / 21.875;
        const int row = bar.top() + qRound((1000.0 - place) / 2000.0 * (rows - 1));
        const QLineF& tick = layout.colourTicks[k];
        QVERIFY2(std::abs(int(tick.y1()) - row) <= 1, qPrintable(QString::number(tick.y1())));
        QCOMPARE(tick.x2(), double(bar.left()));
        QVERIFY(tick.x1() < tick.x2());
        QVERIFY(std::fabs(layout.colourLabelAt[k].y() - tick.y1()) < layout.font.pixelSize());
        QVERIFY(layout.colourLabelAt[k].x() < tick.x1());
    }

    // The symbols: the minimum's row red, the maximum's row green.
    const auto symbols = testhelpers::symbolsByRow(w.drawWidget());
    QCOMPARE(QRgb(symbols[0].color), kPureRed);
    QCOMPARE(QRgb(symbols[1].color), kPureGreen);
}

void TestAnnotations::colourBarSpansTheWholeColumn()
{
    QtKelm w;
    w.loadFile(dataFile("legend_weather.txt"));
    choose(w, "cComboBox", Humidity);
    // Narrow the filter on the Color column: the ramp (and so the legend) keeps the whole range.
    auto* range = w.findChild<QComboBox*>("rComboBox");
    range->setCurrentIndex(Humidity);
    emit range->activated(Humidity);
    auto* minEdit = w.findChild<QLineEdit*>("minEdit");
    QVERIFY(minEdit);
    minEdit->setText("50");
    emit minEdit->editingFinished();
    QCOMPARE(w.visibleCount(), 3);
    const PlotLegend& legend = w.drawWidget()->legend();
    QCOMPARE(legend.colour.low, 20.0);
    QCOMPARE(legend.colour.high, 100.0);
    QCOMPARE(legend.colour.centre, 60.0);
}

void TestAnnotations::sizeLegendShowsReferenceSymbols()
{
    QtKelm w;
    showWindow(w);
    w.loadFile(dataFile("legend_weather.txt"));
    choose(w, "sComboBox", Pressure);
    const PlotLegend& legend = w.drawWidget()->legend();
    QVERIFY(legend.size.shown);
    QVERIFY(!legend.colour.shown);
    const LegendLayout layout = screenLayout(w.drawWidget());
    QCOMPARE(layout.sizeTitle, QString("Pressure"));
    // Round marks over 980..1040, the largest first; symbol sizes grow linearly from 0 at the
    // column's minimum, so 1020 and 1000 are two thirds and one third of 1040's.
    QCOMPARE(layout.sizeLabels, (std::vector<QString> { "1040", "1020", "1000", "980" }));
    QVERIFY(layout.symbolEdge[0] > 4.0f);
    QVERIFY(std::fabs(layout.symbolEdge[1] * 3.0f - layout.symbolEdge[0] * 2.0f) < 1e-3f);
    QVERIFY(std::fabs(layout.symbolEdge[2] * 3.0f - layout.symbolEdge[0]) < 1e-3f);
    QCOMPARE(layout.symbolEdge[3], 0.0f);
    // With nothing on Color, the size legend starts at the top.
    QVERIFY(layout.sizeTitleAt.y() < w.drawWidget()->height() / 8);

    const QImage shown = w.drawWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint largest = layout.symbolAt[0].toPoint();
    QCOMPARE(shown.pixel(largest), kSymbolGrey);

    // With the colour bar, the size legend goes under it.
    choose(w, "cComboBox", Temp);
    const LegendLayout both = screenLayout(w.drawWidget());
    QVERIFY(both.sizeTitleAt.y() > both.bar.bottom());
    QVERIFY(both.symbolAt.back().y() < w.drawWidget()->height());

    // Tiny symbols are one pixel whatever their size: no size legend then.
    w.findChild<QCheckBox*>("forceCheckBox")->setChecked(true);
    QVERIFY(!w.drawWidget()->legend().size.shown);
    QVERIFY(w.drawWidget()->legend().colour.shown);
}

void TestAnnotations::legendsOnlyWithCoordinatesInTheMainPlot()
{
    QtKelm w;
    showWindow(w);
    w.loadFile(dataFile("legend_weather.txt"));
    QVERIFY(w.drawWidget()->legend().empty());
    choose(w, "cComboBox", Temp);
    choose(w, "sComboBox", Wind);
    QVERIFY(!w.drawWidget()->legend().empty());
    QVERIFY(w.overviewWidget()->legend().empty());

    const LegendLayout layout = screenLayout(w.drawWidget());
    auto* hide = w.findChild<QCheckBox*>("hideCheckBox");
    hide->setChecked(true);
    QVERIFY(w.drawWidget()->legend().empty());
    // No bar on the screen either.
    const QImage shown = w.drawWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shown.pixel(layout.bar.center().x(), layout.bar.top()) != kPureGreen);
    hide->setChecked(false);
    QVERIFY(w.drawWidget()->legend().colour.shown);

    // Choosing "none" takes the legend away.
    auto* c = w.findChild<QComboBox*>("cComboBox");
    c->setCurrentIndex(0);
    emit c->activated(0);
    QVERIFY(!w.drawWidget()->legend().colour.shown);
    QVERIFY(w.drawWidget()->legend().size.shown);

    // A new load starts without legends.
    w.loadFile(dataFile("labels_crowded.txt"));
    QVERIFY(w.drawWidget()->legend().empty());
}

void TestAnnotations::exportedPictureCarriesLegendsToScale()
{
    QtKelm w;
    showWindow(w);
    w.loadFile(dataFile("legend_weather.txt"));
    choose(w, "cComboBox", Temp);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("legend.png");
    const QSize size(1600, 1200);
    QVERIFY(w.drawWidget()->exportAsPicture(file, size.width(), size.height(), 100, true));
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), size);
    const float scale = float(std::min(size.width(), size.height())) / 1000.0f;
    const LegendLayout layout
        = layoutLegend(w.drawWidget()->legend(), w.drawWidget()->legendGeometry(size, scale, true));
    // Larger than on the screen, and at the picture's own right edge.
    QVERIFY(layout.font.pixelSize() > screenLayout(w.drawWidget()).font.pixelSize());
    QVERIFY(layout.bar.right() < size.width() && layout.bar.left() > size.width() * 3 / 4);
    QCOMPARE(picture.pixel(layout.bar.center().x(), layout.bar.top()), kPureGreen);
    QCOMPARE(picture.pixel(layout.bar.center().x(), layout.bar.bottom()), kPureRed);
    // The title darkened like the labels on a white background: some pixels in its box are dark.
    const QFontMetrics metrics(layout.font);
    const QRect title = metrics.boundingRect(layout.colourTitle).translated(layout.colourTitleAt.toPoint());
    int dark = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    QVERIFY(dark > 10);
}

void TestAnnotations::labelsNeverOverlap_data()
{
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<int>("marks");

    // Ten marks over -10..10 put a tick on 0 on every axis: the labels of X and Z at the very
    // same place, Y's next to them.
    QTest::newRow("start view") << 0.0f << 0.0f << 10;
    QTest::newRow("turned") << 0.7f << 0.3f << 10;
    QTest::newRow("along X") << -0.9f << 0.0f << 10;
    QTest::newRow("many marks") << 0.2f << -0.2f << 40;
}

void TestAnnotations::labelsNeverOverlap()
{
    QFETCH(float, yaw);
    QFETCH(float, pitch);
    QFETCH(int, marks);

    QtKelm w;
    showWindow(w);
    w.loadFile(dataFile("labels_crowded.txt"));
    for (const char* name : { "xScaleSpinBox", "yScaleSpinBox", "zScaleSpinBox" })
        w.findChild<QSpinBox*>(name)->setValue(marks);
    // Three axes over the same range: their labels meet at the centre.
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    DrawWidget* plot = w.drawWidget();
    plot->viewer()->yaw(yaw);
    plot->viewer()->pitch(pitch);
    plot->calc();

    const SceneFrame& frame = plot->frame();
    LabelPlacement placement;
    placeLabels(frame, screenOptions(plot), QFontMetrics(QFont()), placement);
    int labels = 0, leftOut = 0;
    for (int j = 0; j < frame.elementCount(); ++j) {
        labels += frame.element(j)->type == ZOLT3D_II_Element::Text;
        leftOut += placement.leftOut[size_t(j)];
    }
    QVERIFY(labels > 6);
    // Some had to give way, and the rest are all drawn.
    QVERIFY2(leftOut > 0, qPrintable(QString::number(labels)));
    QCOMPARE(int(placement.boxes.size()) + leftOut, labels);
    // No two drawn labels share a pixel.
    for (size_t a = 0; a < placement.boxes.size(); ++a)
        for (size_t b = a + 1; b < placement.boxes.size(); ++b)
            QVERIFY2(!placement.boxes[a].intersects(placement.boxes[b]),
                qPrintable(QString("%1 %2").arg(a).arg(b)));

    // A label left out gives way to a nearer one it would have covered.
    const QFontMetrics metrics { QFont() };
    const FramePaintOptions options = screenOptions(plot);
    for (int j = 0; j < frame.elementCount(); ++j) {
        if (!placement.leftOut[size_t(j)])
            continue;
        const ZOLT3D_II_Element* e = frame.element(j);
        const QRect box = metrics.boundingRect(QString::fromStdString(e->getText()))
                              .translated(int(options.halfWidth + options.scale * e->vertexA->projected.x),
                                  int(options.halfHeight - options.scale * e->vertexA->projected.y));
        bool yields = false;
        for (int k = 0; k < frame.elementCount(); ++k) {
            const ZOLT3D_II_Element* other = frame.element(k);
            if (k == j || other->type != ZOLT3D_II_Element::Text || placement.leftOut[size_t(k)])
                continue;
            const QRect otherBox
                = metrics.boundingRect(QString::fromStdString(other->getText()))
                      .translated(int(options.halfWidth + options.scale * other->vertexA->projected.x),
                          int(options.halfHeight - options.scale * other->vertexA->projected.y));
            yields = yields || (otherBox.intersects(box) && other->depth <= e->depth);
        }
        QVERIFY2(yields, e->getText().c_str());
    }
}

void TestAnnotations::namesKeepTheirMarks_data()
{
    QTest::addColumn<int>("categories");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<QString>("named"); // "all", "some" (not all) or "any"

    // Three names in the start view: the middle one sits where the axes cross, among the other
    // axes' middle marks, and still shows.
    QTest::newRow("three, start view") << 3 << 0.0f << 0.0f << "all";
    QTest::newRow("three, turned") << 3 << 0.7f << 0.3f << "any";
    // Eleven seen along their axis: they cover each other, and those that give way take their
    // marks with them.
    QTest::newRow("eleven, along their axis") << 11 << -0.9f << 0.0f << "some";
    QTest::newRow("eleven, from above") << 11 << 0.3f << -1.4f << "any";
}

// The names of a text axis are placed before the numbers of the others, and a name that has to
// give way to another name takes its mark with it: no mark without its name.
void TestAnnotations::namesKeepTheirMarks()
{
    QFETCH(int, categories);
    QFETCH(float, yaw);
    QFETCH(float, pitch);
    QFETCH(QString, named);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray table = "class\tb\tc\n";
    for (int row = 0; row < 3 * categories; ++row)
        table += "category_" + QByteArray::number(row % categories) + "\t" + QByteArray::number(row % 7 - 3)
            + "\t" + QByteArray::number((row * 5) % 11 - 5) + "\n";
    const QString file = dir.filePath("classes.txt");
    QVERIFY(testhelpers::writeFile(file, table));
    QtKelm w;
    showWindow(w);
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    choose(w, "xComboBox", 0);
    choose(w, "yComboBox", 1);
    choose(w, "zComboBox", 2);
    DrawWidget* plot = w.drawWidget();
    plot->viewer()->yaw(yaw);
    plot->viewer()->pitch(pitch);
    plot->calc();

    const SceneFrame& frame = plot->frame();
    LabelPlacement placement;
    placeLabels(frame, screenOptions(plot), QFontMetrics(QFont()), placement);
    const QFontMetrics metrics { QFont() };
    const FramePaintOptions options = screenOptions(plot);
    const auto boxOf = [&](const ZOLT3D_II_Element* e) {
        return metrics.boundingRect(QString::fromStdString(e->getText()))
            .translated(int(options.halfWidth + options.scale * e->vertexA->projected.x),
                int(options.halfHeight - options.scale * e->vertexA->projected.y));
    };
    int names = 0, namesLeftOut = 0;
    for (int j = 0; j < frame.elementCount(); ++j) {
        const ZOLT3D_II_Element* e = frame.element(j);
        if (e->type != ZOLT3D_II_Element::Text)
            continue;
        const ZOLT3D_II_Element* mark = static_cast<const ZOLT3D_II_Text*>(e)->namedMark;
        if (!mark)
            continue;
        ++names;
        int markIndex = -1;
        for (int k = 0; k < frame.elementCount(); ++k)
            if (frame.element(k) == mark)
                markIndex = k;
        QVERIFY(markIndex >= 0);
        // The mark shows exactly when its name does.
        QCOMPARE(placement.leftOut[size_t(markIndex)], placement.leftOut[size_t(j)]);
        if (!placement.leftOut[size_t(j)])
            continue;
        ++namesLeftOut;
        // Only another name, drawn, takes a name's place.
        bool yields = false;
        for (int k = 0; k < frame.elementCount(); ++k) {
            const ZOLT3D_II_Element* other = frame.element(k);
            if (k == j || other->type != ZOLT3D_II_Element::Text || placement.leftOut[size_t(k)])
                continue;
            if (static_cast<const ZOLT3D_II_Text*>(other)->namedMark && boxOf(other).intersects(boxOf(e)))
                yields = true;
        }
        QVERIFY2(yields, e->getText().c_str());
    }
    QCOMPARE(names, categories);
    if (named == "all")
        QCOMPARE(namesLeftOut, 0);
    else if (named == "some")
        QVERIFY2(namesLeftOut > 0 && namesLeftOut < names, qPrintable(QString::number(namesLeftOut)));
}

QTEST_MAIN(TestAnnotations)
#include "tst_annotations.moc"
