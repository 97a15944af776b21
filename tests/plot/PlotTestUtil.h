#pragma once

// Scenes for plot widget tests. The camera looks straight down -z from (0, 0, 5000) with zoom
// 5000, so a vertex at (x, y, 0) projects to (x, y) and lands on the pixel
// (width/2 + scale x, height/2 - scale y).

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QObject>
#include <QPointingDevice>
#include <QTest>
#include <map>
#include <memory>

#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Point.h"
#include "engine3d/ZOLT3D_II_Polygon.h"
#include "plot/DrawWidget.h"
#include "table/DisplayTupel.h"

namespace plottest {

constexpr float kTopViewDistance = 5000.0f;

inline void useTopView(DrawWidget& w)
{
    w.viewer()->setPosition(Vec3Df(0, 0, kTopViewDistance));
    w.viewer()->setZoom(kTopViewDistance);
}

// A plot of the given size, shown (offscreen) and looking from the top.
inline std::unique_ptr<DrawWidget> shownPlot(bool withInfo, QSize size)
{
    auto w = std::make_unique<DrawWidget>(withInfo);
    w->resize(size);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    useTopView(*w);
    w->calc();
    return w;
}

// The widget as it is painted now.
inline QImage grabbed(DrawWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool allPixelsAre(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

// Builds a plot's scene: data symbols in its symbol cloud (each for a row, whose record the
// value box gets from the scene) and library objects.
class Scene
{
public:
    explicit Scene(DrawWidget& w)
        : m_w(w)
    {
        w.setRowDescriber([this](int row) {
            const auto found = m_records.find(row);
            return found != m_records.end() ? found->second : DisplayTupel();
        });
    }

    // The record the value box shows for `row`.
    DisplayTupel& record(int row)
    {
        DisplayTupel& t = m_records[row];
        t.row = row;
        if (t.values.empty())
            t.values = std::vector<double>(5, 0.0);
        if (t.scaled.empty())
            t.scaled = std::vector<float>(5, 0.0f);
        return t;
    }

    // A point symbol of the given row at (x, y, z), returning its index in the cloud; with
    // row < 0 a library point, which stands for no row (returns -1). The cloud holds points or
    // tetrahedra, not both.
    int point(float x, float y, float z, int color, int row)
    {
        if (row < 0) {
            m_w.addObject(m_creator.createPoint(Vec3Df(x, y, z), color));
            return -1;
        }
        return add(SymbolCloud::Shape::Point, { x, y, z, 0.0f, color, row });
    }

    int tetrahedron(float x, float y, float z, float size, int color, int row)
    {
        return add(SymbolCloud::Shape::Tetrahedron, { x, y, z, size, color, row });
    }

    SymbolCloud::Symbol& symbol(int index) { return m_w.symbols()[std::size_t(index)]; }

    ZOLT3D_II_Object* triangle(Vec3Df a, Vec3Df b, Vec3Df c, int color)
    {
        auto* o = new ZOLT3D_II_Object;
        auto* va = new ExtVec3Df(a);
        auto* vb = new ExtVec3Df(b);
        auto* vc = new ExtVec3Df(c);
        o->addVertex(va);
        o->addVertex(vb);
        o->addVertex(vc);
        o->addElement(new ZOLT3D_II_Polygon(va, vb, vc, color));
        m_w.addObject(o);
        return o;
    }

    ZOLT3D_II_Object* line(Vec3Df from, Vec3Df to, int color)
    {
        ZOLT3D_II_Object* o = m_creator.createLine(from, to, color);
        m_w.addObject(o);
        return o;
    }

    ZOLT3D_II_Object* text(Vec3Df at, const std::string& label, int color)
    {
        ZOLT3D_II_Object* o = m_creator.createText(at, label, color);
        m_w.addObject(o);
        return o;
    }

private:
    int add(SymbolCloud::Shape shape, const SymbolCloud::Symbol& symbol)
    {
        SymbolCloud& cloud = m_w.symbols();
        if (cloud.empty())
            cloud.shape = shape;
        if (cloud.shape != shape)
            qFatal("a scene holds point symbols or tetrahedra, not both");
        record(symbol.row);
        cloud.add(symbol);
        return int(cloud.size()) - 1;
    }

    DrawWidget& m_w;
    ZOLT3D_II_Creator m_creator;
    std::map<int, DisplayTupel> m_records;
};

// The shaded colour of symbol `index`'s nearest face (or its point) in the last frame, or 0
// when none of it shows.
inline int shadedColorOf(const DrawWidget& w, int index)
{
    const SceneFrame& frame = w.frame();
    int colour = 0;
    for (std::size_t i = 0; i < frame.itemCount(); ++i) {
        const std::uint32_t ref = frame.item(i);
        if (!SceneFrame::isElement(ref) && frame.symbolOf(ref) == std::size_t(index))
            colour = frame.shadedColor(ref);
    }
    return colour;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A move of the pointer to `pos`, with `buttons` held.
inline void moveTo(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(
        QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Lets queued repaints happen.
inline void settle()
{
    QTest::qWait(30);
}

} // namespace plottest
