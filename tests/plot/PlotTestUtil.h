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
#include <deque>
#include <memory>

#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Point.h"
#include "engine3d/ZOLT3D_II_Polygon.h"
#include "plot/DisplayTupel.h"
#include "plot/DrawWidget.h"

namespace plottest {

constexpr float kTopViewDistance = 5000.0f;

inline void useTopView(DrawWidget& w)
{
    w.viewer->setPosition(Vec3Df(0, 0, kTopViewDistance));
    w.viewer->setZoom(kTopViewDistance);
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

// Owns the display records that the symbols point to (stable addresses).
class Scene
{
public:
    explicit Scene(DrawWidget& w)
        : m_w(w)
    { }

    DisplayTupel* record(int row, const std::string& name = std::string(), std::vector<float> values = {})
    {
        DisplayTupel& t = m_tupels.emplace_back();
        t.row = row;
        t.name = name;
        t.values = values.empty() ? std::vector<float>(5, 0.0f) : std::move(values);
        t.scaled = std::vector<float>(5, 0.0f);
        return &t;
    }

    // A point symbol of the given row at (x, y, z); row < 0 gives no display record.
    ZOLT3D_II_Object* point(float x, float y, float z, int color, int row)
    {
        ZOLT3D_II_Object* o = m_creator.createPoint(Vec3Df(x, y, z), color);
        if (row >= 0)
            o->setUserData(record(row));
        m_w.addObject(o);
        return o;
    }

    ZOLT3D_II_Object* tetrahedron(float x, float y, float z, float size, int color, int row)
    {
        ZOLT3D_II_Object* o = m_creator.createTetrahedron(size, color);
        o->translate(x, y, z);
        if (row >= 0)
            o->setUserData(record(row));
        m_w.addObject(o);
        return o;
    }

    // One triangle in the plane z = 0, wound so that the top camera sees it: a, b, c must run
    // clockwise on the screen.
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
    DrawWidget& m_w;
    ZOLT3D_II_Creator m_creator;
    std::deque<DisplayTupel> m_tupels;
};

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
