// Frames of the main plot on the compact symbol cloud, 1000 x 800 pixels, from the plot's start
// camera: random symbols in the +-1000 cube, sizes 0..60, random colours.
//
// For each scene: calc() (projection, back-face culling, lighting), the paint of a filled frame
// and of an outline frame (the rasteriser on all cores and on one), next to what QPainter alone
// needs for the same triangles (or points) from a prepared array on one thread, and one drag
// step as the widget does it (move handler: turn + calc; then the widget's paint event). Medians
// of several runs. The paint of outlines includes sorting the frame's items, on the team that
// calculated it (both cores) also in the paint on one thread.
//
// Then what the axes' titles and the legends add to a frame of 100,000 symbols.
//
// Run with QT_QPA_PLATFORM=offscreen.   bench_frame [10000|100000|1000000|points|legends ...]

#include <QApplication>
#include <QBrush>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/WindowBench.h"
#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Text.h"
#include "plot/DrawWidget.h"
#include "plot/LabelPlacement.h"
#include "plot/LegendPainter.h"
#include "plot/ScreenPainter.h"

namespace {

using bench::median;
using bench::sendMouse;

constexpr int kWidth = 1000;
constexpr int kHeight = 800;

void buildCloud(DrawWidget& w, int rows, SymbolCloud::Shape shape, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    std::uniform_int_distribution<std::uint32_t> rgb(0, 0xFFFFFF);
    w.clearObjects();
    SymbolCloud& cloud = w.symbols();
    cloud.shape = shape;
    cloud.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        cloud.add({ pos(rng), pos(rng), pos(rng), size(rng), int(0xFF000000u | rgb(rng)), i });
}

template<class F> double medianOf(int runs, F&& f)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        bench::Stopwatch sw;
        f();
        times.push_back(sw.ms());
    }
    return median(times);
}

// The frame of the last calc(), mapped to pixels and coloured once, outside any timing.
struct Prepared
{
    std::vector<QPointF> corners; // three per triangle
    std::vector<QPoint> points;
    std::vector<std::uint32_t> colours;
};

Prepared prepare(const DrawWidget& w)
{
    Prepared p;
    const SceneFrame& frame = w.frame();
    const float hw = float(kWidth / 2);
    const float hh = float(kHeight / 2);
    const float s = w.scale();
    for (std::size_t i = 0; i < frame.itemCount(); ++i) {
        const std::uint32_t ref = frame.item(i);
        if (SceneFrame::isElement(ref))
            continue;
        p.colours.push_back(std::uint32_t(frame.shadedColor(ref)));
        SceneFrame::Point2 c[3];
        const int n = frame.corners(ref, c);
        if (n == 3) {
            for (int k = 0; k < 3; ++k)
                p.corners.emplace_back(hw + s * c[k].x, hh - s * c[k].y);
        } else {
            p.points.emplace_back(int(hw + s * c[0].x), int(hh - s * c[0].y));
        }
    }
    return p;
}

// QPainter alone on one thread, without antialiasing as the screen paints: a cosmetic pen and,
// when filling, a solid brush, recoloured in place in two alternating sets only when the colour
// changes (the cheapest way QPainter offers).
void paintPrepared(QImage& image, const Prepared& p, bool fill)
{
    QPainter painter(&image);
    QBrush brushes[2] = { QBrush(Qt::black, Qt::SolidPattern), QBrush(Qt::black, Qt::SolidPattern) };
    QPen pens[2] = { QPen(brushes[0], 0), QPen(brushes[1], 0) };
    const QBrush none(Qt::NoBrush);
    int k = 0;
    std::uint32_t last = 0;
    bool first = true;
    const bool triangles = !p.corners.empty();
    for (std::size_t i = 0; i < p.colours.size(); ++i) {
        const std::uint32_t c = p.colours[i];
        if (first || c != last) {
            k ^= 1;
            pens[k].setBrush(none);
            brushes[k].setColor(QColor(QRgb(c)));
            pens[k].setBrush(brushes[k]);
            painter.setPen(pens[k]);
            if (fill)
                painter.setBrush(brushes[k]);
            last = c;
            first = false;
        }
        if (triangles)
            painter.drawConvexPolygon(&p.corners[3 * i], 3);
        else
            painter.drawPoint(p.points[i]);
    }
}

FramePaintOptions screenOptions(const DrawWidget& w, bool fill)
{
    FramePaintOptions options;
    options.halfWidth = kWidth / 2;
    options.halfHeight = kHeight / 2;
    options.scale = w.scale();
    options.fill = fill;
    return options;
}

// Drag steps of one pixel to the left: the move handler (turn, calc, update request), then the
// widget's paint event with outlines, as the screen gets it.
void dragSteps(DrawWidget& w, int steps, double& moveMs, double& paintMs)
{
    sendMouse(w, QEvent::MouseButtonPress, QPointF(500, 400), Qt::LeftButton, Qt::LeftButton);
    std::vector<double> moves, paints;
    for (int step = 1; step <= steps; ++step) {
        bench::Stopwatch sw;
        sendMouse(w, QEvent::MouseMove, QPointF(500 - step, 400), Qt::NoButton, Qt::LeftButton);
        moves.push_back(sw.ms());
        sw.restart();
        w.repaint();
        paints.push_back(sw.ms());
    }
    sendMouse(w, QEvent::MouseButtonRelease, QPointF(500 - steps, 400), Qt::LeftButton, Qt::NoButton);
    moveMs = median(moves);
    paintMs = median(paints);
}

void runScene(DrawWidget& w, const char* label, int rows, SymbolCloud::Shape shape, int runs)
{
    buildCloud(w, rows, shape, 12345u + std::uint32_t(rows) + (shape == SymbolCloud::Shape::Point ? 1u : 0u));
    const double calcMs = medianOf(runs, [&] { w.calc(); });
    const std::size_t items = w.frame().itemCount();
    std::printf("%s, %d rows: %zu items drawn; calc %.2f ms\n", label, rows, items, calcMs);

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    ScreenScratch depths;
    WorkerTeam one(1);
    const Prepared prepared = prepare(w);
    for (bool fill : { true, false }) {
        if (shape == SymbolCloud::Shape::Point && !fill)
            continue; // points are the same either way
        // Interleaved, so that drifts of the machine hit all three alike.
        std::vector<double> ours, oursOne, alone;
        for (int r = 0; r < runs; ++r) {
            // A fresh frame for each paint, so that the outlines' paint includes sorting it.
            w.calc();
            image.fill(Qt::black);
            bench::Stopwatch sw;
            paintFrame(image, depths, w.frame(), screenOptions(w, fill), WorkerTeam::shared());
            ours.push_back(sw.ms());
            w.calc();
            image.fill(Qt::black);
            sw.restart();
            paintFrame(image, depths, w.frame(), screenOptions(w, fill), one);
            oursOne.push_back(sw.ms());
            image.fill(Qt::black);
            sw.restart();
            paintPrepared(image, prepared, fill);
            alone.push_back(sw.ms());
        }
        std::printf(
            "  %-9s paint %8.2f ms (%d threads), %8.2f ms (1 thread) | QPainter alone, 1 thread %8.2f ms"
            "  -> ours/QPainter: %.2f (1 thread) %.2f (all)\n",
            fill ? "filled" : "outlines", median(ours), WorkerTeam::shared().members(), median(oursOne),
            median(alone), median(oursOne) / median(alone), median(ours) / median(alone));
    }
    // The widget's own paint event with a filled frame.
    const double widgetMs = medianOf(runs, [&] { w.repaint(); });
    double moveMs = 0, paintMs = 0;
    dragSteps(w, runs, moveMs, paintMs);
    std::printf("  widget paint event, filled %.2f ms | drag step: move (turn + calc) %.2f ms + paint %.2f ms"
                " = %.2f ms\n\n",
        widgetMs, moveMs, paintMs, moveMs + paintMs);
}

// What titles and legends add to a frame: the widget's frame (calc and paint event) of a cloud
// with three axes' tick labels, then the same with the axes' titles and both legends; and the
// two added steps on their own (placing the labels, drawing the legends).
void runAnnotations(DrawWidget& w, int rows, int runs)
{
    buildCloud(w, rows, SymbolCloud::Shape::Tetrahedron, 777u);
    ZOLT3D_II_Creator creator;
    const auto addText = [&](Vec3Df at, const std::string& text, int colour) {
        w.addObject(creator.createText(at, text, colour));
    };
    // Ten tick labels per axis, as "Marks" gives them.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = -5; k < 5; ++k) {
            const float p = float(k) * 200.0f;
            const Vec3Df at = axis == 0 ? Vec3Df(p, 20, 0) : axis == 1 ? Vec3Df(20, p, 0) : Vec3Df(0, 20, p);
            addText(at, std::to_string(k * 10), int(0xFFFFFFFFu));
        }
    // The titles and the legends are switched on and off between runs (a title without text is
    // not drawn), so that drifts of the machine hit both alike.
    std::vector<ZOLT3D_II_Text*> titles;
    const std::string names[3] = { "mean_temp_C", "rain_mm", "altitude_m" };
    const int colours[3] = { int(0xFFFF0000u), int(0xFF00FF00u), int(0xFF0000FFu) };
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3Df at = axis == 0 ? Vec3Df(1230, 0, 0)
            : axis == 1             ? Vec3Df(0, 1230, 0)
                                    : Vec3Df(0, 0, 1230);
        ZOLT3D_II_Object* title = creator.createText(at, names[axis], colours[axis]);
        titles.push_back(static_cast<ZOLT3D_II_Text*>(title->elements.front()));
        w.addObject(title);
    }
    PlotLegend legend;
    legend.colour
        = { true, QStringLiteral("sunshine_h"), 1203.5, 1650.25, 2097.0, false, kestrov::ColorMap::Ramp, {} };
    legend.size = { true, QStringLiteral("wind_km/h"), 2.5, 11.0, 19.5, false, kestrov::ColorMap::Ramp, {} };
    const auto annotate = [&](bool on) {
        for (int axis = 0; axis < 3; ++axis)
            titles[std::size_t(axis)]->text = on ? names[axis] : std::string();
        w.setLegend(on ? legend : PlotLegend());
    };
    std::vector<double> without, with;
    for (int r = 0; r < runs; ++r) {
        for (bool on : { false, true }) {
            annotate(on);
            bench::Stopwatch sw;
            w.calc();
            w.repaint();
            (on ? with : without).push_back(sw.ms());
        }
    }
    const double plain = median(without);
    const double annotated = median(with);

    LabelPlacement placement;
    const QFontMetrics metrics { QFont() };
    const double placeMs
        = medianOf(runs, [&] { placeLabels(w.frame(), screenOptions(w, true), metrics, placement); });
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    const double legendMs = medianOf(runs, [&] {
        QPainter painter(&image);
        paintLegend(painter, legend, w.legendGeometry(image.size(), w.scale(), false));
    });
    std::printf("titles and legends, %d rows: frame (calc + paint event) %.2f ms without, %.2f ms with"
                " (+%.2f ms); placing %d labels %.3f ms, drawing the legends %.3f ms\n\n",
        rows, plain, annotated, annotated - plain, int(placement.boxes.size()), placeMs, legendMs);
    w.setLegend(PlotLegend());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto w = std::make_unique<DrawWidget>(true);
    w->resize(kWidth, kHeight);
    w->show();
    QCoreApplication::processEvents();
    std::printf("plot %d x %d, scale %.3f, %d cores in the worker team, medians of several runs\n\n", kWidth,
        kHeight, double(w->scale()), WorkerTeam::shared().members());

    const QStringList only = QCoreApplication::arguments().mid(1);
    const auto wanted = [&only](const char* name) { return only.isEmpty() || only.contains(QString(name)); };
    if (wanted("10000"))
        runScene(*w, "tetrahedra", 10000, SymbolCloud::Shape::Tetrahedron, 15);
    if (wanted("100000"))
        runScene(*w, "tetrahedra", 100000, SymbolCloud::Shape::Tetrahedron, 15);
    if (wanted("1000000"))
        runScene(*w, "tetrahedra", 1000000, SymbolCloud::Shape::Tetrahedron, 7);
    if (wanted("points"))
        runScene(*w, "tiny symbols (points)", 1000000, SymbolCloud::Shape::Point, 9);
    if (wanted("legends"))
        runAnnotations(*w, 100000, 21);
    std::printf("peak memory %ld MiB\n", bench::peakRssKiB() / 1024);
    return 0;
}
