#include "plot/DrawWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "app/Constants.h"
#include "engine3d/WorkerTeam.h"
#include "plot/DisplayTupel.h"
#include "plot/ElementPainter.h"

namespace {

// Deletes list[from .. to). A scene of a million objects is larger than any cache, and each
// delete would wait for its object, its lists and its parts in turn. So they are asked for
// ahead, in three steps: objects eight places ahead, their lists four places ahead, their parts
// two places ahead.
void deleteObjects(ZOLT3D_II_Object* const* list, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (i + 8 < to)
            __builtin_prefetch(list[i + 8], 0, 3);
        if (i + 4 < to) {
            if (const ZOLT3D_II_Object* ahead = list[i + 4]) {
                __builtin_prefetch(ahead->elements.data(), 0, 3);
                __builtin_prefetch(ahead->vertices.data(), 0, 3);
            }
        }
        if (i + 2 < to) {
            if (const ZOLT3D_II_Object* ahead = list[i + 2]) {
                for (const ZOLT3D_II_Element* e : ahead->elements)
                    __builtin_prefetch(e, 1, 3);
                for (const ExtVec3Df* v : ahead->vertices)
                    __builtin_prefetch(v, 1, 3);
            }
        }
        delete list[i];
    }
}

// Turning rate of a drag, radians per pixel, and of one arrow-key press.
constexpr double kTurnPerPixel = 0.01;
constexpr float kKeyTurn = 0.01f;
// Zoom change of a drag, per pixel of vertical movement.
constexpr double kZoomPerPixel = 0.01;
// One zoom step never shrinks the picture below a tenth: a fast upward flick of 100 pixels or
// more in a single move event would otherwise give a factor of zero or less, a picture
// mirrored through the centre or collapsed for good.
constexpr double kMinZoomFactor = 0.1;
// Bounds of the zoom itself, so that many steps in one direction can neither underflow to
// zero nor overflow to infinity, from where no drag could bring the picture back.
constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 1.0e7;
// Hit box of a point symbol, projected units either side.
constexpr int kPointHitHalfSize = 5;
// Base colour of the highlighted symbol: white, shaded like any other colour.
constexpr int kHighlightColor = int(0xFFFFFFFFu);
// "Center Light" is at full strength as far as this offset along each axis reaches.
constexpr float kCenterLightOffset = 600.0f;

// Far beyond any widget, yet small enough that sums of a few such values stay within int.
// Points projected from next to the eye plane can land anywhere, and a float outside int's
// range has no defined conversion.
constexpr int kUnitLimit = 1 << 28;

// Truncates toward zero, bounded to +-kUnitLimit (a non-number gives -kUnitLimit).
inline int truncateUnits(float v)
{
    if (v >= float(kUnitLimit))
        return kUnitLimit;
    if (v > -float(kUnitLimit))
        return int(v);
    return -kUnitLimit;
}

float zoomAfterStep(float zoom, int step)
{
    const double factor = std::max(1.0 + step * kZoomPerPixel, kMinZoomFactor);
    return float(std::clamp(zoom * factor, kMinZoom, kMaxZoom));
}

} // namespace

DrawWidget::DrawWidget(bool withInfo)
    : QWidget(nullptr)
    , elements(new ZOLT3D_II_Element*[kElementCapacity])
{
    setupUi(this);

    engine = new ZOLT3D_II_Engine;
    viewer = engine->getViewer();
    viewer->setPosition(Vec3Df(4000, 3500, 5000));
    viewer->setZoom(2000);
    light = engine->getLight();

    if (withInfo) {
        rowEdit = new QLineEdit;
        xEdit = new QLineEdit;
        yEdit = new QLineEdit;
        zEdit = new QLineEdit;
        cEdit = new QLineEdit;
        sEdit = new QLineEdit;
        auto* box = new QVBoxLayout;
        for (QLineEdit* edit : { rowEdit, xEdit, yEdit, zEdit, cEdit, sEdit })
            box->addWidget(edit);
        infoBox = new QGroupBox;
        infoBox->setLayout(box);
        infoBox->hide();
        infoLayout = new QGridLayout;
    }

    mouseOverTimer = new QTimer(this);
    connect(mouseOverTimer, &QTimer::timeout, this, &DrawWidget::show_mouse_over);
    paintThreads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));

    calc();
}

DrawWidget::~DrawWidget()
{
    clearObjects();
    // Until the first highlight installs it, the grid and the box belong to no widget.
    if (infoLayout && layout() != infoLayout) {
        delete infoLayout;
        delete infoBox;
    }
    delete engine;
}

void DrawWidget::addObject(ZOLT3D_II_Object* obj)
{
    objects.push_back(obj);
    objectCount = int(objects.size());
}

void DrawWidget::clearObjects()
{
    // Long lists are deleted in parts on all cores; each part goes back to the thread that
    // will build the same part of the next scene (see WorkerTeam).
    const size_t n = objects.size();
    WorkerTeam& team = WorkerTeam::shared();
    const int parts = n >= size_t(kParallelObjectsMinimum) ? team.members() : 1;
    team.run(parts, [&](int part) {
        deleteObjects(objects.data(), n * size_t(part) / size_t(parts), n * size_t(part + 1) / size_t(parts));
    });
    objects.clear();
    objectCount = 0;
    elementCount = 0;
    // The highlighted object, if any, is gone: forget it without restoring its colour, and take
    // its values off the screen.
    highlightObject = nullptr;
    highlighted = false;
    if (mouseOverTimer)
        mouseOverTimer->stop();
    if (infoBox)
        infoBox->hide();
    infoShown = false;
}

void DrawWidget::setLeftButtonMode(int mode)
{
    leftButtonMode = mode;
}

void DrawWidget::setRightButtonMode(int mode)
{
    rightButtonMode = mode;
}

void DrawWidget::calc()
{
    if (lightPos == 0)
        light->setPosition(viewer->getPosition());
    engine->calculate(objects.data(), objectCount, elements.get(), elementCount, kElementCapacity);
    engine->sortByDepth(elements.get(), elementCount);
}

void DrawWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ElementPaintOptions options;
    options.halfWidth = width() / 2;
    options.halfHeight = height() / 2;
    options.scale = scale;
    options.fill = !mousePressed; // a drag redraws with outlines only

    // A long list is painted in bands on all cores into a picture of the plot, which then
    // covers the plot: the same pixels, as each band's painter sees the whole picture. Only
    // where the picture's pixels are the widget's (no scaling for high-density screens).
    bool painted = false;
    if (paintThreads > 1 && elementCount >= kBandedPaintMinimum && devicePixelRatioF() == 1.0) {
        if (frame.size() != size())
            frame = QImage(size(), QImage::Format_RGB32);
        if (!frame.isNull()) {
            frame.fill(palette().color(backgroundRole()));
            paintElementsInBands(frame, elements.get(), elementCount, options, false, paintThreads);
            painter.drawImage(0, 0, frame);
            painted = true;
        }
    }
    if (!painted)
        paintElements(painter, elements.get(), elementCount, options);

    if (areaShown) {
        painter.setPen(QPen(QBrush(Qt::gray), 1.0, Qt::DashDotDotLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QBrush(Qt::transparent));
        painter.drawRect(QRect(QPoint(lastX, lastY), QPoint(areaX - 1, areaY - 1)));
    }
}

void DrawWidget::mousePressEvent(QMouseEvent* e)
{
    mousePressed = true;
    const QPoint pos = e->position().toPoint();
    lastX = pos.x();
    lastY = pos.y();
    pressedButton = int(e->button());
}

void DrawWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // The press corner of the selection stays where the first click was.
    areaMode = true;
    mousePressed = true;
}

void DrawWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // So that the arrow keys and Ctrl reach the plot under the pointer.
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (mousePressed)
        dragTo(pos.x(), pos.y());
    else if (infoBox) // only a plot with a value box shows what is under the pointer
        hoverAt(pos.x(), pos.y());
}

void DrawWidget::dragTo(int x, int y)
{
    if (infoShown) {
        mouseOverTimer->stop();
        infoBox->hide();
        infoShown = false;
    }
    if (areaMode) {
        areaShown = true;
        areaX = x;
        areaY = y;
        update();
        return;
    }
    areaShown = false;

    int mode = 2; // any button but left and right turns nothing
    if (pressedButton == int(Qt::LeftButton))
        mode = leftButtonMode;
    else if (pressedButton == int(Qt::RightButton))
        mode = rightButtonMode;

    if (mode == 1) {
        // Up gives a positive pitch and left a positive yaw, so the scene follows the pointer.
        if (y != lastY) {
            viewer->pitch(float((lastY - y) * kTurnPerPixel));
            lastY = y;
        }
        if (x != lastX) {
            viewer->yaw(float((lastX - x) * kTurnPerPixel));
            lastX = x;
            if (uprightMode)
                viewer->makeUpright();
        }
        calc();
        update();
        emit viewerChanged(viewer);
    } else if (mode == 0) {
        if (y != lastY) {
            viewer->setZoom(zoomAfterStep(viewer->getZoom(), y - lastY));
            lastY = y;
        }
        if (!uprightMode && x != lastX) {
            viewer->roll(float((lastX - x) * kTurnPerPixel));
            lastX = x;
        }
        calc();
        update();
        // No signal: each plot keeps its own zoom.
    }
}

void DrawWidget::hoverAt(int x, int y)
{
    // Pointer and symbols compared in whole projected units.
    const int mx = truncateUnits(float(x - width() / 2) / scale);
    const int my = truncateUnits(float(height() / 2 - y) / scale);

    ZOLT3D_II_Object* hit = nullptr;
    // Nearest first: the symbol drawn on top wins.
    for (int i = elementCount - 1; i >= 0; --i) {
        const ZOLT3D_II_Element* e = elements[i];
        int cx, cy, dx, dy;
        if (e->type == ZOLT3D_II_Element::Polygon) {
            const Simple2Df& a = e->vertexA->projected;
            const Simple2Df& b = e->vertexB->projected;
            const Simple2Df& c = e->vertexC->projected;
            cx = truncateUnits((a.x + b.x + c.x) / 3.0f);
            cy = truncateUnits((a.y + b.y + c.y) / 3.0f);
            // Mean distance of the corners from the centre, plus a little slack for thin faces.
            dx = (std::abs(truncateUnits(float(cx) - a.x)) + std::abs(truncateUnits(float(cx) - b.x))
                     + std::abs(truncateUnits(float(cx) - c.x)))
                    / 3
                + 2;
            dy = (std::abs(truncateUnits(float(cy) - a.y)) + std::abs(truncateUnits(float(cy) - b.y))
                     + std::abs(truncateUnits(float(cy) - c.y)))
                    / 3
                + 2;
        } else if (e->type == ZOLT3D_II_Element::Point) {
            cx = truncateUnits(e->vertexA->projected.x);
            cy = truncateUnits(e->vertexA->projected.y);
            dx = dy = kPointHitHalfSize;
        } else {
            continue;
        }
        if (mx < cx - dx || mx > cx + dx || my < cy - dy || my > cy + dy)
            continue;
        if (e->owner && e->owner->getUserData()) {
            hit = e->owner;
            break;
        }
    }

    if (hit) {
        if (hit == highlightObject)
            return; // still on the same symbol: the timer keeps running, nothing to repaint
        if (highlightObject) {
            highlightObject->setColor(savedColor);
            infoBox->hide();
            infoShown = false;
        }
        savedColor = hit->getColor();
        highlightObject = hit;
        highlighted = true;
        hit->setColor(kHighlightColor);
        calc();
        // Left of and below the centre the box would cover the pointer's corner: use the other one.
        placeInfoBox(mx < 0 && my < 0);
        fillInfoBox(*static_cast<const DisplayTupel*>(hit->getUserData()));
        mouseOverTimer->start(kHoverDelayMs);
        update();
        return;
    }

    if (highlightObject) {
        mouseOverTimer->stop();
        highlighted = false;
        infoBox->hide();
        infoShown = false;
        highlightObject->setColor(savedColor);
        highlightObject = nullptr;
        calc();
        update();
    }
    // Nothing under the pointer and nothing highlighted: no repaint.
}

void DrawWidget::placeInfoBox(bool lowerRight)
{
    // Adding the box to a cell takes it out of the cell it held.
    if (lowerRight) {
        infoLayout->addWidget(infoBox, 1, 1);
        infoLayout->setRowStretch(0, 1);
        infoLayout->setColumnStretch(0, 1);
        infoLayout->setColumnStretch(1, 0);
    } else {
        infoLayout->addWidget(infoBox, 1, 0);
        infoLayout->setRowStretch(0, 1);
        infoLayout->setColumnStretch(1, 1);
        infoLayout->setColumnStretch(0, 0);
    }
    if (layout() != infoLayout)
        setLayout(infoLayout);
}

void DrawWidget::fillInfoBox(const DisplayTupel& tupel)
{
    rowEdit->setText(
        QStringLiteral("Row : ") + QString::fromLatin1(tupel.name.data(), qsizetype(tupel.name.size())));
    QLineEdit* const edits[] = { xEdit, yEdit, zEdit, cEdit, sEdit };
    const QLatin1StringView labels[] = { QLatin1StringView("X : "), QLatin1StringView("Y : "),
        QLatin1StringView("Z : "), QLatin1StringView("C : "), QLatin1StringView("S : ") };
    for (std::size_t k = 0; k < std::size(edits); ++k) {
        // A record with fewer than five values shows 0 for the missing ones.
        const float value = k < tupel.values.size() ? tupel.values[k] : 0.0f;
        edits[k]->setText(labels[k] + QString::number(double(value), 'g', 6));
    }
}

void DrawWidget::show_mouse_over()
{
    if (!infoBox)
        return;
    infoBox->show();
    infoShown = true;
}

void DrawWidget::mouseReleaseEvent(QMouseEvent*)
{
    mousePressed = false;
    if (areaMode) {
        collectTupel();
        areaMode = false; // the rectangle stays painted until the next drag or release
    } else {
        areaShown = false;
    }
    if (newCenterMode && highlightObject) {
        int vertexCount = 0;
        ExtVec3Df** vertices = highlightObject->getVertices(vertexCount);
        if (vertexCount > 0) {
            const Vec3Df p(*vertices[0]);
            viewer->setCenter(p);
            if (lightPos == 0)
                light->setReferencePoint(p);
            calc();
        }
    }
    update();
}

void DrawWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        viewer->pitch(kKeyTurn);
        calc();
        break;
    case Qt::Key_Down:
        viewer->pitch(-kKeyTurn);
        calc();
        break;
    case Qt::Key_Left:
        viewer->yaw(kKeyTurn);
        calc();
        break;
    case Qt::Key_Right:
        viewer->yaw(-kKeyTurn);
        calc();
        break;
    case Qt::Key_Control:
        areaMode = true; // armed while Ctrl is held
        break;
    default:
        break;
    }
    update();
}

void DrawWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        areaMode = false;
        areaShown = false;
    }
}

void DrawWidget::collectTupel()
{
    const int halfW = width() / 2;
    const int halfH = height() / 2;
    // The rectangle in whole projected units, y up.
    const int x1 = truncateUnits(float(std::min(lastX, areaX) - halfW) / scale);
    const int x2 = truncateUnits(float(std::max(lastX, areaX) - halfW) / scale);
    const int y1 = truncateUnits(float(halfH - std::max(lastY, areaY)) / scale);
    const int y2 = truncateUnits(float(halfH - std::min(lastY, areaY)) / scale);

    std::vector<int> rows;
    for (int i = elementCount - 1; i >= 0; --i) {
        const ZOLT3D_II_Element* e = elements[i];
        int px, py;
        if (e->type == ZOLT3D_II_Element::Polygon) {
            const Simple2Df& a = e->vertexA->projected;
            const Simple2Df& b = e->vertexB->projected;
            const Simple2Df& c = e->vertexC->projected;
            px = truncateUnits((a.x + b.x + c.x) / 3.0f);
            py = truncateUnits((a.y + b.y + c.y) / 3.0f);
        } else if (e->type == ZOLT3D_II_Element::Point) {
            px = truncateUnits(e->vertexA->projected.x);
            py = truncateUnits(e->vertexA->projected.y);
        } else {
            continue; // axes, ticks and labels are never selected
        }
        if (px <= x1 || px >= x2 || py <= y1 || py >= y2)
            continue;
        if (!e->owner)
            continue;
        if (const auto* tupel = static_cast<const DisplayTupel*>(e->owner->getUserData()))
            rows.push_back(tupel->row);
    }
    if (rows.empty())
        return;

    // Each row once, ascending, whatever the depth order and however many faces it has inside.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    emit dataArea(&rows); // receivers copy what they need: the list dies with this call
    areaMode = false;
}

bool DrawWidget::exportAsPicture(QString fileNamepath, int width, int height, int quality, bool white_bg)
{
    if (width <= 0 || height <= 0)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false; // too large to allocate
    // The whole picture in the background colour, edge pixels included.
    image.fill(white_bg ? Qt::white : Qt::black);

    // The element list of the last calc(), mapped to the picture's own centre and scale,
    // antialiased, and painted in bands by as many threads as the plot paints with.
    ElementPaintOptions options;
    options.halfWidth = width / 2;
    options.halfHeight = height / 2;
    options.scale = float(std::min(width, height)) / kestrov::kProjectedSpan;
    options.fill = !mousePressed;
    options.darkenGrey = white_bg;
    paintElementsInBands(image, elements.get(), elementCount, options, true, paintThreads);
    return image.save(fileNamepath, nullptr, quality);
}

void DrawWidget::resizeEvent(QResizeEvent*)
{
    scale = float(std::min(width(), height())) / kestrov::kProjectedSpan;
}

void DrawWidget::updateViewer(void* v)
{
    // Orientation and position only: each plot keeps its own zoom. No signal, so two
    // cross-connected plots do not bounce.
    viewer->copyViewFrom(*static_cast<ZOLT3D_II_Viewer*>(v));
    calc();
    update();
}

void DrawWidget::chooseNewCenter()
{
    newCenterMode = !newCenterMode;
}

void DrawWidget::resetCenter()
{
    newCenterMode = false;
    viewer->setCenter(Vec3Df(0, 0, 0));
    if (lightPos == 0)
        light->setReferencePoint(Vec3Df(0, 0, 0));
    calc();
    update();
}

void DrawWidget::setUprightMode(int state)
{
    uprightMode = state != 0;
    if (uprightMode) {
        viewer->makeUpright();
        calc();
        update();
        emit viewerChanged(viewer);
    }
}

void DrawWidget::setLightPos(int pos)
{
    lightPos = pos;
    if (pos != 0) {
        // "Center Light": fixed at the centre of rotation, full strength out to the cube's corner.
        const Vec3Df ctr = viewer->getCenter();
        light->setPosition(ctr);
        light->setReferencePoint(ctr + Vec3Df(kCenterLightOffset, kCenterLightOffset, kCenterLightOffset));
    } else {
        // "Camera Light": calc() puts the light at the eye.
        light->setReferencePoint(Vec3Df(0, 0, 0));
    }
    calc();
    update();
}
