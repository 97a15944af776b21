#include "plot/DrawWidget.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/WorkerTeam.h"
#include "table/DisplayTupel.h"
#include "plot/PicturePainter.h"
#include "plot/ScreenPainter.h"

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
// Bounds of the zoom itself, so that many steps in one direction can neither underflow to
// zero nor overflow to infinity, from where no drag could bring the picture back.
constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 1.0e7;
// Hit box of a point symbol, projected units either side.
constexpr int kPointHitHalfSize = 5;
// Base colour of the highlighted symbol: white, shaded like any other colour.
constexpr int kHighlightColor = int(0xFFFFFFFFu);
// Vector pictures: an SVG shows at its size in CSS pixels (96 per inch); a PDF page has one
// point (1/72 inch) per pixel.
constexpr int kVectorDotsPerInch = 96;
constexpr int kPdfDotsPerInch = 72;
// "Center Light" is at full strength as far as this offset along each axis reaches.
constexpr float kCenterLightOffset = 600.0f;

// Whole projected units, as the hover and the area selection compare them.
inline int truncateUnits(float v)
{
    return kestrov::truncateBounded(v);
}

float zoomAfterStep(float zoom, int step)
{
    const double factor = std::max(1.0 + step * kZoomPerPixel, kMinZoomFactor);
    return float(std::clamp(zoom * factor, kMinZoom, kMaxZoom));
}

} // namespace

DrawWidget::DrawWidget(bool withInfo)
    : QWidget(nullptr)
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
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    objects.clear();
    objectCount = 0;
    elementCount = 0;
    cloud.clear(); // keeps its storage for the next scene
    sceneFrame.clear();
    // The highlighted symbol, if any, is gone: forget it without restoring its colour, and take
    // its values off the screen.
    highlightSymbol = -1;
    highlighted = false;
    if (mouseOverTimer)
        mouseOverTimer->stop();
    if (infoBox)
        infoBox->hide();
    infoShown = false;
}

void DrawWidget::setRowDescriber(std::function<DisplayTupel(int row)> describer)
{
    rowDescriber = std::move(describer);
}

void DrawWidget::setLegend(const PlotLegend& legend)
{
    plotLegend = legend;
    update();
}

LegendGeometry DrawWidget::legendGeometry(QSize picture, float pictureScale, bool whiteBackground) const
{
    LegendGeometry g;
    g.picture = picture;
    // A length l at the camera's centre projects to l * zoom / distance units.
    const Vec3Df& eye = viewer->getPosition();
    const Vec3Df& centre = viewer->getCenter();
    const float dx = eye.x - centre.x, dy = eye.y - centre.y, dz = eye.z - centre.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    g.symbolPixelsPerUnit = distance > 0.0f ? viewer->getZoom() / distance * pictureScale : 0.0f;
    g.darkenGrey = whiteBackground;
    return g;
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
    // Room for every element of the library objects: none is ever left out of a frame.
    std::size_t capacity = 0;
    for (const ZOLT3D_II_Object* obj : objects)
        capacity += obj ? obj->elements.size() : 0;
    frameLacksMemory = false;
    try {
        if (elements.size() < capacity)
            elements.resize(capacity);
        engine->calculate(objects.data(), objectCount, elements.data(), elementCount, int(elements.size()));
        engine->sortByDepth(elements.data(), elementCount);
        sceneFrame.calculate(cloud, *viewer, *light, elements.data(), elementCount, WorkerTeam::shared());
    } catch (const std::bad_alloc&) {
        // No memory for this frame: it shows nothing rather than part of the scene.
        elementCount = 0;
        sceneFrame.clear();
        frameLacksMemory = true;
    }
}

void DrawWidget::paintEvent(QPaintEvent*)
{
    // The frame is drawn into a picture of the plot, which then covers the plot. Where the
    // screen has more pixels than the widget, the picture is scaled up to it.
    if (picture.size() != size())
        picture = QImage(size(), QImage::Format_RGB32);
    QPainter painter(this);
    if (!picture.isNull()) {
        FramePaintOptions options;
        options.clear = true; // the bands clear their own rows
        options.background = palette().color(backgroundRole()).rgb();
        options.halfWidth = width() / 2;
        options.halfHeight = height() / 2;
        options.scale = scale;
        options.fill = !mousePressed; // a drag redraws with outlines only
        if (frameLacksMemory) {
            picture.fill(palette().color(backgroundRole()));
        } else {
            try {
                paintFrame(picture, pictureScratch, sceneFrame, options, WorkerTeam::shared());
            } catch (const std::bad_alloc&) {
                // No memory for the picture's scratch: it shows nothing of the scene.
                pictureScratch = ScreenScratch();
                picture.fill(palette().color(backgroundRole()));
                frameLacksMemory = true;
                emit outOfMemory();
            }
        }
        painter.drawImage(0, 0, picture);
    }
    paintLegend(painter, plotLegend, legendGeometry(size(), scale, false));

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

int DrawWidget::symbolAt(int mx, int my) const
{
    // The nearest symbol face (or point) whose hit box holds the pointer: the one drawn on top.
    // Library elements are never data symbols.
    int best = -1;
    float bestDepth = std::numeric_limits<float>::infinity();
    const SceneFrame& frame = sceneFrame;
    for (std::size_t i = 0; i < frame.symbolCount(); ++i) {
        const unsigned faces = frame.shownFaces(i);
        for (int f = 0; faces >> f; ++f) {
            if (!(faces & (1u << f)))
                continue;
            const std::uint32_t ref = frame.symbolItem(i, f);
            SceneFrame::Point2 p[3];
            int cx, cy, dx, dy;
            if (frame.corners(ref, p) == 3) {
                cx = truncateUnits((p[0].x + p[1].x + p[2].x) / 3.0f);
                cy = truncateUnits((p[0].y + p[1].y + p[2].y) / 3.0f);
                // Mean distance of the corners from the centre, plus a little slack for thin faces.
                dx = (std::abs(truncateUnits(float(cx) - p[0].x))
                         + std::abs(truncateUnits(float(cx) - p[1].x))
                         + std::abs(truncateUnits(float(cx) - p[2].x)))
                        / 3
                    + 2;
                dy = (std::abs(truncateUnits(float(cy) - p[0].y))
                         + std::abs(truncateUnits(float(cy) - p[1].y))
                         + std::abs(truncateUnits(float(cy) - p[2].y)))
                        / 3
                    + 2;
            } else {
                cx = truncateUnits(p[0].x);
                cy = truncateUnits(p[0].y);
                dx = dy = kPointHitHalfSize;
            }
            if (mx < cx - dx || mx > cx + dx || my < cy - dy || my > cy + dy)
                continue;
            // Of equal depths the later one is drawn on top.
            const float depth = frame.depth(ref);
            if (best < 0 || depth <= bestDepth) {
                best = int(i);
                bestDepth = depth;
            }
        }
    }
    return best;
}

void DrawWidget::dropHighlight()
{
    if (highlightSymbol >= 0 && std::size_t(highlightSymbol) < cloud.size()) {
        cloud[std::size_t(highlightSymbol)].color = savedColor;
        sceneFrame.reshade(std::size_t(highlightSymbol));
    }
    highlightSymbol = -1;
    highlighted = false;
}

void DrawWidget::hoverAt(int x, int y)
{
    // Pointer and symbols compared in whole projected units.
    const int mx = truncateUnits(float(x - width() / 2) / scale);
    const int my = truncateUnits(float(height() / 2 - y) / scale);

    const int hit = symbolAt(mx, my);
    if (hit >= 0) {
        if (hit == highlightSymbol)
            return; // still on the same symbol: the timer keeps running, nothing to repaint
        if (highlightSymbol >= 0) {
            dropHighlight();
            infoBox->hide();
            infoShown = false;
        }
        SymbolCloud::Symbol& symbol = cloud[std::size_t(hit)];
        savedColor = symbol.color;
        highlightSymbol = hit;
        highlighted = true;
        // A white base colour, lit like any other.
        symbol.color = kHighlightColor;
        sceneFrame.reshade(std::size_t(hit));
        // Left of and below the centre the box would cover the pointer's corner: use the other one.
        placeInfoBox(mx < 0 && my < 0);
        DisplayTupel record;
        if (rowDescriber)
            record = rowDescriber(symbol.row);
        else
            record.row = symbol.row;
        fillInfoBox(record);
        mouseOverTimer->start(kHoverDelayMs);
        update();
        return;
    }

    if (highlightSymbol >= 0) {
        mouseOverTimer->stop();
        dropHighlight();
        infoBox->hide();
        infoShown = false;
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
    if (newCenterMode && highlightSymbol >= 0) {
        // The symbol's first corner (for a point its position), as its first vertex would be.
        const SymbolCloud::Symbol& s = cloud[std::size_t(highlightSymbol)];
        const float h = s.size * 0.5f;
        const Vec3Df p = cloud.shape == SymbolCloud::Shape::Tetrahedron ? Vec3Df(h + s.x, -h + s.y, h + s.z)
                                                                        : Vec3Df(s.x, s.y, s.z);
        viewer->setCenter(p);
        if (lightPos == 0)
            light->setReferencePoint(p);
        calc();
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
    for (std::size_t i = 0; i < sceneFrame.symbolCount(); ++i) {
        const unsigned faces = sceneFrame.shownFaces(i);
        for (int f = 0; faces >> f; ++f) {
            if (!(faces & (1u << f)))
                continue;
            SceneFrame::Point2 p[3];
            int px, py;
            if (sceneFrame.corners(sceneFrame.symbolItem(i, f), p) == 3) {
                px = truncateUnits((p[0].x + p[1].x + p[2].x) / 3.0f);
                py = truncateUnits((p[0].y + p[1].y + p[2].y) / 3.0f);
            } else {
                px = truncateUnits(p[0].x);
                py = truncateUnits(p[0].y);
            }
            if (px > x1 && px < x2 && py > y1 && py < y2) {
                rows.push_back(cloud[i].row);
                break; // the row once, however many of its faces lie inside
            }
        }
    }
    if (rows.empty())
        return;

    // Each row once, ascending, whatever the depth order and however many faces it has inside.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    emit dataArea(&rows); // receivers copy what they need: the list dies with this call
    areaMode = false;
}

FramePaintOptions DrawWidget::pictureOptions(int width, int height, bool white_bg) const
{
    // The frame of the last calc(), mapped to a picture's own centre and scale.
    FramePaintOptions options;
    options.halfWidth = width / 2;
    options.halfHeight = height / 2;
    options.scale = float(std::min(width, height)) / kestrov::kProjectedSpan;
    options.fill = !mousePressed;
    options.darkenGrey = white_bg;
    return options;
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

    // Antialiased, and painted in bands on all cores.
    const FramePaintOptions options = pictureOptions(width, height, white_bg);
    paintFrameInBands(image, sceneFrame, options, true, WorkerTeam::shared());
    if (!plotLegend.empty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintLegend(painter, plotLegend, legendGeometry(image.size(), options.scale, white_bg));
    }
    return image.save(fileNamepath, nullptr, quality);
}

void DrawWidget::paintVectorPicture(QPainter& painter, int width, int height, bool white_bg) const
{
    painter.fillRect(QRect(0, 0, width, height), white_bg ? Qt::white : Qt::black);
    // Labels as large as in the raster picture, whatever the device's resolution.
    QFont font;
    font.setPixelSize(QFontInfo(QFont()).pixelSize());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setBrush(QBrush(Qt::white));
    const FramePaintOptions options = pictureOptions(width, height, white_bg);
    paintFrameWithPainter(painter, sceneFrame, options);
    paintLegend(painter, plotLegend, legendGeometry(QSize(width, height), options.scale, white_bg));
}

bool DrawWidget::exportAsSvg(const QString& fileName, int width, int height, bool white_bg)
{
    if (width <= 0 || height <= 0)
        return false;
    QSvgGenerator svg;
    svg.setFileName(fileName);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    // Shown at width x height pixels by programs that take a CSS pixel as 1/96 inch.
    svg.setResolution(kVectorDotsPerInch);
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    paintVectorPicture(painter, width, height, white_bg);
    return painter.end() && QFileInfo(fileName).size() > 0;
}

bool DrawWidget::exportAsPdf(const QString& fileName, int width, int height, bool white_bg)
{
    if (width <= 0 || height <= 0)
        return false;
    QPdfWriter pdf(fileName);
    // One point of the page per pixel of the picture, no margins.
    pdf.setResolution(kPdfDotsPerInch);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!pdf.setPageSize(
            QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch)))
        return false;
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    paintVectorPicture(painter, width, height, white_bg);
    return painter.end() && QFileInfo(fileName).size() > 0;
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
