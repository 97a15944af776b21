// One frame of the main plot: the engine's calc() and the painting of its element list, each
// timed on its own, next to what QPainter alone needs for the same triangles drawn from a
// prepared array (the limit of drawing with QPainter at all) — all three on one thread — and
// the widget's own paint event, which paints long lists in bands on all cores. Also one drag
// step.
//
// Run with QT_QPA_PLATFORM=offscreen. Scenes: random symbols in the +-1000 cube, sizes 0..60,
// random colours, seen from the plot's start camera; 1000 x 800 pixels.

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchUtil.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "plot/DrawWidget.h"
#include "plot/ElementPainter.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;

enum class Symbol
{
    Tetrahedron,
    Point
};

void buildScene(DrawWidget& w, int rows, Symbol symbol, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    std::uniform_int_distribution<std::uint32_t> rgb(0, 0xFFFFFF);
    ZOLT3D_II_Creator creator;
    w.clearObjects();
    for (int i = 0; i < rows; ++i) {
        const Vec3Df p(pos(rng), pos(rng), pos(rng));
        const int colour = int(0xFF000000u | rgb(rng));
        ZOLT3D_II_Object* o;
        if (symbol == Symbol::Point) {
            o = creator.createPoint(Vec3Df(0, 0, 0), colour);
        } else {
            o = creator.createTetrahedron(size(rng), colour);
        }
        o->translate(p.x, p.y, p.z);
        w.addObject(o);
    }
}

template<class F> double bestOf(int runs, F&& f)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        bench::Stopwatch sw;
        f();
        best = std::min(best, sw.ms());
    }
    return best;
}

// The element list of the last calc(), mapped to pixels once, outside any timing.
struct Prepared
{
    std::vector<QPointF> corners; // three per triangle
    std::vector<QPoint> points;
    std::vector<std::uint32_t> colours;
};

Prepared prepare(const DrawWidget& w)
{
    Prepared p;
    const float hw = float(kWidth / 2);
    const float hh = float(kHeight / 2);
    const float s = w.scale;
    for (int i = 0; i < w.elementCount; ++i) {
        const ZOLT3D_II_Element* e = w.elements[i];
        p.colours.push_back(std::uint32_t(e->shadedColor));
        if (e->type == ZOLT3D_II_Element::Polygon) {
            for (const ExtVec3Df* v : { e->vertexA, e->vertexB, e->vertexC })
                p.corners.emplace_back(hw + s * v->projected.x, hh - s * v->projected.y);
        } else {
            p.points.emplace_back(
                int(hw + s * e->vertexA->projected.x), int(hh - s * e->vertexA->projected.y));
        }
    }
    return p;
}

// QPainter alone, with the same pen and brush changes as the plot: a cosmetic pen and, when
// filling, a solid brush, both changed only when the colour changes. Pens and brushes are
// recoloured in place in two alternating sets (the cheapest way QPainter offers).
void paintPrepared(QPainter& painter, const Prepared& p, bool fill)
{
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

// The plain way: a new pen and brush from the colour at every change.
void paintPreparedPlain(QPainter& painter, const Prepared& p, bool fill)
{
    std::uint32_t last = 0;
    bool first = true;
    const bool triangles = !p.corners.empty();
    for (std::size_t i = 0; i < p.colours.size(); ++i) {
        const std::uint32_t c = p.colours[i];
        if (first || c != last) {
            painter.setPen(QPen(QColor(QRgb(c)), 0));
            if (fill)
                painter.setBrush(QBrush(QColor(QRgb(c))));
            last = c;
            first = false;
        }
        if (triangles)
            painter.drawConvexPolygon(&p.corners[3 * i], 3);
        else
            painter.drawPoint(p.points[i]);
    }
}

struct PaintFigures
{
    double plot, alone, plain;
    double widget; // the widget's own paint event (banded over paintThreads for long lists)
};

PaintFigures timePaint(DrawWidget& w, QImage& image, const Prepared& prepared, bool fill, int runs)
{
    ElementPaintOptions options;
    options.halfWidth = kWidth / 2;
    options.halfHeight = kHeight / 2;
    options.scale = w.scale;
    options.fill = fill;
    PaintFigures f {};
    // Interleaved, so that drifts of the machine hit all three alike.
    f.plot = f.alone = f.plain = f.widget = 1e300;
    for (int r = 0; r < runs; ++r) {
        image.fill(Qt::black);
        f.plot = std::min(f.plot, bestOf(1, [&] {
            QPainter painter(&image);
            paintElements(painter, w.elements.get(), w.elementCount, options);
        }));
        image.fill(Qt::black);
        f.alone = std::min(f.alone, bestOf(1, [&] {
            QPainter painter(&image);
            paintPrepared(painter, prepared, fill);
        }));
        image.fill(Qt::black);
        f.plain = std::min(f.plain, bestOf(1, [&] {
            QPainter painter(&image);
            paintPreparedPlain(painter, prepared, fill);
        }));
        w.mousePressed = !fill;
        f.widget = std::min(f.widget, bestOf(1, [&] { w.render(&image); }));
        w.mousePressed = false;
    }
    return f;
}

void report(const char* label, int rows, int elements, double calcMs, const PaintFigures& f)
{
    std::printf("%-34s rows %8d  elements %8d  calc %8.2f ms  paint %8.2f ms  QPainter alone %8.2f ms"
                "  (plain pens %8.2f ms)  paint/alone %.3f  | widget paint event %8.2f ms\n",
        label, rows, elements, calcMs, f.plot, f.alone, f.plain, f.plot / f.alone, f.widget);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // The format a widget of this platform paints into.
    QPixmap probe(8, 8);
    probe.fill(Qt::black);
    const QImage::Format format = probe.toImage().format();
    QImage image(kWidth, kHeight, format);
    std::printf("platform %s, image %d x %d, format %s\n", qPrintable(QGuiApplication::platformName()),
        kWidth, kHeight,
        format == QImage::Format_RGB32                      ? "Format_RGB32"
            : format == QImage::Format_ARGB32_Premultiplied ? "Format_ARGB32_Premultiplied"
                                                            : "other");

    auto w = std::make_unique<DrawWidget>(true);
    w->resize(kWidth, kHeight);
    w->show();
    QCoreApplication::processEvents();
    std::printf("scale %.3f, best of several runs each\n\n", double(w->scale));

    // Optional arguments pick the scenes: "10000", "100000", "points"; none runs all.
    const QStringList only = QCoreApplication::arguments().mid(1);
    const auto wanted = [&only](const char* name) { return only.isEmpty() || only.contains(QString(name)); };

    for (int rows : { 10000, 100000 }) {
        if (!wanted(rows == 10000 ? "10000" : "100000"))
            continue;
        buildScene(*w, rows, Symbol::Tetrahedron, 12345u + std::uint32_t(rows));
        const double calcMs = bestOf(5, [&] { w->calc(); });
        const Prepared prepared = prepare(*w);
        const int runs = rows > 50000 ? 12 : 20;
        char label[64];
        std::snprintf(label, sizeof label, "tetrahedra, filled");
        report(label, rows, w->elementCount, calcMs, timePaint(*w, image, prepared, true, runs));
        std::snprintf(label, sizeof label, "tetrahedra, outlines (drag)");
        report(label, rows, w->elementCount, calcMs, timePaint(*w, image, prepared, false, runs));

        if (rows == 100000) {
            // One drag step as the widget does it: the move handler (turn, calc, update request),
            // then one paint with outlines.
            QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(500, 400), QPointF(500, 400),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &pressEvent);
            ElementPaintOptions outlines;
            outlines.halfWidth = kWidth / 2;
            outlines.halfHeight = kHeight / 2;
            outlines.scale = w->scale;
            outlines.fill = false;
            double best = 1e300, bestMove = 0, bestPaint = 0, bestWidget = 1e300;
            for (int step = 1; step <= 5; ++step) {
                QMouseEvent move(QEvent::MouseMove, QPointF(500 - step, 400), QPointF(500 - step, 400),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                bench::Stopwatch sw;
                QCoreApplication::sendEvent(w.get(), &move);
                const double moveMs = sw.ms();
                image.fill(Qt::black);
                sw.restart();
                {
                    QPainter painter(&image);
                    paintElements(painter, w->elements.get(), w->elementCount, outlines);
                }
                const double paintMs = sw.ms();
                if (moveMs + paintMs < best) {
                    best = moveMs + paintMs;
                    bestMove = moveMs;
                    bestPaint = paintMs;
                }
                // The same frame through the widget's paint event, as the screen gets it.
                sw.restart();
                w->render(&image);
                bestWidget = std::min(bestWidget, moveMs + sw.ms());
            }
            QMouseEvent releaseEvent(QEvent::MouseButtonRelease, QPointF(495, 400), QPointF(495, 400),
                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.get(), &releaseEvent);
            std::printf("%-34s rows %8d  move handler (turn + calc) %8.2f ms  outline paint %8.2f ms"
                        "  step %8.2f ms  | with the widget's paint event (%d threads) %8.2f ms\n",
                "drag step", rows, bestMove, bestPaint, best, w->paintThreads, bestWidget);
        }
    }

    if (wanted("points")) {
        const int rows = 1000000;
        buildScene(*w, rows, Symbol::Point, 777u);
        const double calcMs = bestOf(3, [&] { w->calc(); });
        const Prepared prepared = prepare(*w);
        report(
            "tiny symbols (points)", rows, w->elementCount, calcMs, timePaint(*w, image, prepared, true, 6));
    }
    std::printf("\npeak memory %ld MiB\n", bench::peakRssKiB() / 1024);
    w->clearObjects();
    return 0;
}
