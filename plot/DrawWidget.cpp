#include "plot/DrawWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/WorkerTeam.h"
#include "io/FieldText.h"
#include "io/NumberText.h"
#include "plot/Picking.h"
#include "plot/ScreenPainter.h"
#include "scene/PlotView.h"

namespace {

// Turning rate of a drag, radians per pixel, and of one arrow-key press.
constexpr double kTurnPerPixel = 0.01;
constexpr float kKeyTurn = 0.01f;
// Zoom change of a drag, per pixel of vertical movement.
constexpr double kZoomPerPixel = 0.01;
// One zoom step never shrinks the picture below a tenth: a fast upward flick of 100 pixels or
// more in a single move event would otherwise give a factor of zero or less, a picture
// mirrored through the centre or collapsed for good.
constexpr double kMinZoomFactor = 0.1;
// A notch of a common mouse wheel, in eighths of a degree (QWheelEvent::angleDelta()).
constexpr double kWheelNotch = 120.0;
// Base colour of the highlighted symbol: white, shaded like any other colour.
constexpr int kHighlightColor = int(0xFFFFFFFFu);
// "Center Light" is at full strength as far as this offset along each axis reaches.
constexpr float kCenterLightOffset = 600.0f;

// Whole projected units, as the hover and the area selection compare them.
inline int truncateUnits(float v)
{
    return kestrov::truncateBounded(v);
}

// The zoom's bounds (PlotView.h) keep it where a drag can bring it back from.
float zoomBy(float zoom, double factor)
{
    return float(std::clamp(zoom * factor, double(kestrov::kMinZoom), double(kestrov::kMaxZoom)));
}

float zoomAfterStep(float zoom, int step)
{
    return zoomBy(zoom, std::max(1.0 + step * kZoomPerPixel, kMinZoomFactor));
}

} // namespace

DrawWidget::DrawWidget(bool withInfo)
    : QWidget(nullptr)
{
    setupUi(this);

    if (withInfo) {
        m_rowEdit = new QLineEdit;
        m_xEdit = new QLineEdit;
        m_yEdit = new QLineEdit;
        m_zEdit = new QLineEdit;
        m_cEdit = new QLineEdit;
        m_sEdit = new QLineEdit;
        auto* box = new QVBoxLayout;
        for (QLineEdit* edit : { m_rowEdit, m_xEdit, m_yEdit, m_zEdit, m_cEdit, m_sEdit })
            box->addWidget(edit);
        m_infoBox = new QGroupBox;
        m_infoBox->setLayout(box);
        m_infoBox->hide();
        m_infoLayout = new QGridLayout;
    }

    m_mouseOverTimer = new QTimer(this);
    connect(m_mouseOverTimer, &QTimer::timeout, this, &DrawWidget::show_mouse_over);

    calc();
}

DrawWidget::~DrawWidget()
{
    // Until the first highlight installs it, the grid and the box belong to no widget.
    if (m_infoLayout && layout() != m_infoLayout) {
        delete m_infoLayout;
        delete m_infoBox;
    }
}

void DrawWidget::addObject(ZOLT3D_II_Object* obj)
{
    m_scene.addObject(obj);
}

void DrawWidget::clearObjects()
{
    m_scene.clear();
    m_view.clear();
    // The highlighted symbol, if any, is gone: forget it without restoring its colour, and take
    // its values off the screen.
    m_highlightSymbol = -1;
    m_highlighted = false;
    if (m_mouseOverTimer)
        m_mouseOverTimer->stop();
    if (m_infoBox)
        m_infoBox->hide();
    m_infoShown = false;
}

void DrawWidget::setRowDescriber(std::function<DisplayTupel(int row)> describer)
{
    m_rowDescriber = std::move(describer);
}

void DrawWidget::setLegend(const PlotLegend& legend)
{
    m_scene.legend() = legend;
    update();
}

LegendGeometry DrawWidget::legendGeometry(QSize picture, float pictureScale, bool whiteBackground) const
{
    return ::legendGeometry(*viewer(), picture, pictureScale, whiteBackground);
}

void DrawWidget::setLeftButtonMode(MouseMode mode)
{
    m_leftButtonMode = mode;
}

void DrawWidget::setRightButtonMode(MouseMode mode)
{
    m_rightButtonMode = mode;
}

void DrawWidget::calc()
{
    m_view.calculate(m_scene, m_lightPos == 0);
}

void DrawWidget::paintEvent(QPaintEvent*)
{
    // The frame is drawn into a picture of the plot, which then covers the plot. Where the
    // screen has more pixels than the widget, the picture is scaled up to it.
    if (m_picture.size() != size())
        m_picture = QImage(size(), QImage::Format_RGB32);
    QPainter painter(this);
    if (!m_picture.isNull()) {
        FramePaintOptions options;
        options.clear = true; // the bands clear their own rows
        options.background = palette().color(backgroundRole()).rgb();
        options.halfWidth = width() / 2;
        options.halfHeight = height() / 2;
        options.scale = m_scale;
        options.fill = !m_mousePressed; // a drag redraws with outlines only
        if (m_view.failed()) {
            m_picture.fill(palette().color(backgroundRole()));
        } else {
            try {
                paintFrame(m_picture, m_pictureScratch, m_view.frame(), options, WorkerTeam::shared());
            } catch (const std::bad_alloc&) {
                // No memory for the picture's scratch: it shows nothing of the scene.
                m_pictureScratch = ScreenScratch();
                m_picture.fill(palette().color(backgroundRole()));
                m_view.setFailed();
                emit outOfMemory();
            }
        }
        painter.drawImage(0, 0, m_picture);
    }
    paintLegend(painter, m_scene.legend(), legendGeometry(size(), m_scale, false));

    if (m_areaShown) {
        painter.setPen(QPen(QBrush(Qt::gray), 1.0, Qt::DashDotDotLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QBrush(Qt::transparent));
        painter.drawRect(QRect(QPoint(m_lastX, m_lastY), QPoint(m_areaX - 1, m_areaY - 1)));
    }
}

void DrawWidget::mousePressEvent(QMouseEvent* e)
{
    m_mousePressed = true;
    m_dragMovedCamera = false;
    const QPoint pos = e->position().toPoint();
    m_lastX = pos.x();
    m_lastY = pos.y();
    m_pressedButton = e->button();
}

void DrawWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    // The press corner of the selection stays where the first click was.
    m_areaMode = true;
    m_mousePressed = true;
}

void DrawWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // So that the arrow keys and Ctrl reach the plot under the pointer.
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (m_mousePressed)
        dragTo(pos.x(), pos.y());
    else if (m_infoBox) // only a plot with a value box shows what is under the pointer
        hoverAt(pos.x(), pos.y());
}

void DrawWidget::hideInfoBox()
{
    m_infoBox->hide();
    m_infoShown = false;
}

void DrawWidget::dragTo(int x, int y)
{
    if (m_infoShown) {
        m_mouseOverTimer->stop();
        hideInfoBox();
    }
    if (m_areaMode) {
        m_areaShown = true;
        m_areaX = x;
        m_areaY = y;
        update();
        return;
    }
    m_areaShown = false;

    MouseMode mode = MouseMode::None; // any button but left and right turns nothing
    if (m_pressedButton == Qt::LeftButton)
        mode = m_leftButtonMode;
    else if (m_pressedButton == Qt::RightButton)
        mode = m_rightButtonMode;

    ZOLT3D_II_Viewer* camera = viewer();
    switch (mode) {
    case MouseMode::Rotate:
        // Up gives a positive pitch and left a positive yaw, so the scene follows the pointer.
        if (y != m_lastY) {
            camera->pitch(float((m_lastY - y) * kTurnPerPixel));
            m_lastY = y;
        }
        if (x != m_lastX) {
            camera->yaw(float((m_lastX - x) * kTurnPerPixel));
            m_lastX = x;
            if (m_uprightMode)
                camera->makeUpright();
        }
        m_dragMovedCamera = true;
        calc();
        update();
        emit viewerChanged(camera);
        break;
    case MouseMode::Zoom:
        if (y != m_lastY) {
            camera->setZoom(zoomAfterStep(camera->getZoom(), y - m_lastY));
            m_lastY = y;
        }
        if (!m_uprightMode && x != m_lastX) {
            camera->roll(float((m_lastX - x) * kTurnPerPixel));
            m_lastX = x;
        }
        m_dragMovedCamera = true;
        calc();
        update();
        // No signal: each plot keeps its own zoom.
        break;
    case MouseMode::None:
        break;
    }
}

void DrawWidget::dropHighlight()
{
    SymbolCloud& cloud = m_scene.symbols();
    if (m_highlightSymbol >= 0 && std::size_t(m_highlightSymbol) < cloud.size()) {
        cloud[std::size_t(m_highlightSymbol)].color = m_savedColor;
        m_view.frame().reshade(std::size_t(m_highlightSymbol));
    }
    m_highlightSymbol = -1;
    m_highlighted = false;
}

void DrawWidget::hoverAt(int x, int y)
{
    // Pointer and symbols compared in whole projected units.
    const int mx = truncateUnits(float(x - width() / 2) / m_scale);
    const int my = truncateUnits(float(height() / 2 - y) / m_scale);

    const int hit = symbolAt(m_view.frame(), mx, my);
    if (hit >= 0) {
        if (hit == m_highlightSymbol)
            return; // still on the same symbol: the timer keeps running, nothing to repaint
        if (m_highlightSymbol >= 0) {
            dropHighlight();
            hideInfoBox();
        }
        SymbolCloud::Symbol& symbol = m_scene.symbols()[std::size_t(hit)];
        m_savedColor = symbol.color;
        m_highlightSymbol = hit;
        m_highlighted = true;
        // A white base colour, lit like any other.
        symbol.color = kHighlightColor;
        m_view.frame().reshade(std::size_t(hit));
        // Left of and below the centre the box would cover the pointer's corner: use the other one.
        placeInfoBox(mx < 0 && my < 0);
        DisplayTupel record;
        if (m_rowDescriber)
            record = m_rowDescriber(symbol.row);
        else
            record.row = symbol.row;
        fillInfoBox(record);
        m_mouseOverTimer->start(kHoverDelayMs);
        update();
        return;
    }

    if (m_highlightSymbol >= 0) {
        m_mouseOverTimer->stop();
        dropHighlight();
        hideInfoBox();
        update();
    }
    // Nothing under the pointer and nothing highlighted: no repaint.
}

void DrawWidget::placeInfoBox(bool lowerRight)
{
    // Adding the box to a cell takes it out of the cell it held.
    if (lowerRight) {
        m_infoLayout->addWidget(m_infoBox, 1, 1);
        m_infoLayout->setRowStretch(0, 1);
        m_infoLayout->setColumnStretch(0, 1);
        m_infoLayout->setColumnStretch(1, 0);
    } else {
        m_infoLayout->addWidget(m_infoBox, 1, 0);
        m_infoLayout->setRowStretch(0, 1);
        m_infoLayout->setColumnStretch(1, 1);
        m_infoLayout->setColumnStretch(0, 0);
    }
    if (layout() != m_infoLayout)
        setLayout(m_infoLayout);
}

void DrawWidget::fillInfoBox(const DisplayTupel& tupel)
{
    m_rowEdit->setText(QStringLiteral("Row : ") + fieldText(tupel.name));
    QLineEdit* const edits[] = { m_xEdit, m_yEdit, m_zEdit, m_cEdit, m_sEdit };
    const QLatin1StringView labels[] = { QLatin1StringView("X : "), QLatin1StringView("Y : "),
        QLatin1StringView("Z : "), QLatin1StringView("C : "), QLatin1StringView("S : ") };
    for (std::size_t k = 0; k < std::size(edits); ++k) {
        // A record with fewer than five values shows 0 for the missing ones; a number shows as
        // the shortest text that gives it back, as the listing shows it.
        const double value = k < tupel.values.size() ? tupel.values[k] : 0.0;
        const bool text = k < tupel.texts.size() && !tupel.texts[k].isNull();
        edits[k]->setText(labels[k] + (text ? tupel.texts[k] : numberText(value)));
    }
}

void DrawWidget::show_mouse_over()
{
    if (!m_infoBox)
        return;
    m_infoBox->show();
    m_infoShown = true;
}

void DrawWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_mousePressed = false;
    bool recentred = false;
    if (m_areaMode) {
        collectTupel();
        m_areaMode = false; // the rectangle stays painted until the next drag or release
    } else {
        m_areaShown = false;
    }
    if (m_newCenterMode && m_highlightSymbol >= 0) {
        // The symbol's first corner (for a point its position), as its first vertex would be.
        const SymbolCloud& cloud = m_scene.symbols();
        const SymbolCloud::Symbol& s = cloud[std::size_t(m_highlightSymbol)];
        const float h = s.size * 0.5f;
        const Vec3Df p = cloud.shape == SymbolCloud::Shape::Tetrahedron ? Vec3Df(h + s.x, -h + s.y, h + s.z)
                                                                        : Vec3Df(s.x, s.y, s.z);
        viewer()->setCenter(p);
        if (m_lightPos == 0)
            light()->setReferencePoint(p);
        calc();
        recentred = true;
    }
    update();
    const bool moved = m_dragMovedCamera;
    m_dragMovedCamera = false;
    if (recentred)
        emit viewMoved(Gesture::NewCenter);
    else if (moved)
        emit viewMoved(Gesture::Drag);
}

void DrawWidget::keyPressEvent(QKeyEvent* event)
{
    bool turned = true;
    switch (event->key()) {
    case Qt::Key_Up:
        viewer()->pitch(kKeyTurn);
        calc();
        break;
    case Qt::Key_Down:
        viewer()->pitch(-kKeyTurn);
        calc();
        break;
    case Qt::Key_Left:
        viewer()->yaw(kKeyTurn);
        calc();
        break;
    case Qt::Key_Right:
        viewer()->yaw(-kKeyTurn);
        calc();
        break;
    case Qt::Key_Control:
        m_areaMode = true; // armed while Ctrl is held
        turned = false;
        break;
    default:
        turned = false;
        break;
    }
    update();
    if (turned)
        emit viewMoved(Gesture::Keys);
}

void DrawWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        m_areaMode = false;
        m_areaShown = false;
    }
}

void DrawWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (!m_wheelZooms || delta == 0 || m_mousePressed) {
        event->ignore();
        return;
    }
    event->accept();
    // Forward (away from the user) enlarges, as a drag downwards does; smooth wheels send parts
    // of a notch.
    viewer()->setZoom(zoomBy(viewer()->getZoom(), std::pow(kWheelZoomFactor, delta / kWheelNotch)));
    calc();
    update();
    emit viewMoved(Gesture::Wheel);
}

void DrawWidget::collectTupel()
{
    const int halfW = width() / 2;
    const int halfH = height() / 2;
    // The rectangle in whole projected units, y up.
    const int x1 = truncateUnits(float(std::min(m_lastX, m_areaX) - halfW) / m_scale);
    const int x2 = truncateUnits(float(std::max(m_lastX, m_areaX) - halfW) / m_scale);
    const int y1 = truncateUnits(float(halfH - std::max(m_lastY, m_areaY)) / m_scale);
    const int y2 = truncateUnits(float(halfH - std::min(m_lastY, m_areaY)) / m_scale);

    std::vector<int> rows = rowsInside(m_view.frame(), m_scene.symbols(), x1, x2, y1, y2);
    if (rows.empty())
        return;
    emit dataArea(&rows); // receivers copy what they need: the list dies with this call
    m_areaMode = false;
}

PictureExporter DrawWidget::exporter() const
{
    // A picture of a drag in progress shows the outlines, as the screen does.
    PictureExporter exporter(m_view.frame(), m_scene.legend(), *viewer(), m_mousePressed);
    exporter.setTitle(windowTitle());
    exporter.setView(m_pictureView);
    return exporter;
}

bool DrawWidget::exportAsPicture(QString fileNamepath, int width, int height, int quality, bool white_bg)
{
    return exporter().writeRaster(fileNamepath, width, height, quality, white_bg);
}

bool DrawWidget::exportAsSvg(const QString& fileName, int width, int height, bool white_bg)
{
    return exporter().writeSvg(fileName, width, height, white_bg);
}

bool DrawWidget::exportAsPdf(const QString& fileName, int width, int height, bool white_bg)
{
    return exporter().writePdf(fileName, width, height, white_bg);
}

void DrawWidget::resizeEvent(QResizeEvent*)
{
    m_scale = float(std::min(width(), height())) / kestrov::kProjectedSpan;
}

void DrawWidget::updateViewer(void* v)
{
    // Orientation and position only: each plot keeps its own zoom. No signal, so two
    // cross-connected plots do not bounce.
    viewer()->copyViewFrom(*static_cast<ZOLT3D_II_Viewer*>(v));
    calc();
    update();
}

void DrawWidget::chooseNewCenter()
{
    m_newCenterMode = !m_newCenterMode;
}

void DrawWidget::resetCenter()
{
    m_newCenterMode = false;
    viewer()->setCenter(Vec3Df(0, 0, 0));
    if (m_lightPos == 0)
        light()->setReferencePoint(Vec3Df(0, 0, 0));
    calc();
    update();
}

void DrawWidget::setUprightMode(int state)
{
    m_uprightMode = state != 0;
    if (m_uprightMode) {
        viewer()->makeUpright();
        calc();
        update();
        emit viewerChanged(viewer());
    }
}

void DrawWidget::setLightPos(int pos)
{
    m_lightPos = pos;
    if (pos != 0) {
        // "Center Light": fixed at the centre of rotation, full strength out to the cube's corner.
        const Vec3Df ctr = viewer()->getCenter();
        light()->setPosition(ctr);
        light()->setReferencePoint(ctr + Vec3Df(kCenterLightOffset, kCenterLightOffset, kCenterLightOffset));
    } else {
        // "Camera Light": calc() puts the light at the eye.
        light()->setReferencePoint(Vec3Df(0, 0, 0));
    }
    calc();
    update();
}
