// The plot widget's frame: object list and symbols, scale, painting of the frame and the picture
// export that draws the same frame.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <limits>
#include <random>

#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "plot/LabelPlacement.h"
#include "plot/PicturePainter.h"
#include "plot/Rasteriser.h"
#include "plot/ScreenPainter.h"
#include "tests/plot/PlotTestUtil.h"

using namespace plottest;

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Bounding box of the pixels that are not `background`; null when there are none.
QRect inkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// `count` tetrahedra of random colours in the cube of half-edge `reach`, sizes 5 .. maxSize,
// rows 0 .. count - 1.
void addRandomTetrahedra(Scene& scene, int count, float reach, float maxSize, std::mt19937& random)
{
    std::uniform_real_distribution<float> place(-reach, reach);
    std::uniform_real_distribution<float> size(5.0f, maxSize);
    for (int i = 0; i < count; ++i) {
        const int colour = int(0xFF000000u | (random() & 0xFFFFFFu));
        scene.tetrahedron(place(random), place(random), place(random), size(random), colour, i);
    }
}

// Painting options for a picture of `size`, as the export sets them, and the picture in its
// background colour.
FramePaintOptions pictureOptions(QSize size, bool fill, bool white)
{
    FramePaintOptions options;
    options.halfWidth = size.width() / 2;
    options.halfHeight = size.height() / 2;
    options.scale = float(std::min(size.width(), size.height())) / 1000.0f;
    options.fill = fill;
    options.darkenGrey = white;
    return options;
}

QImage blankPicture(QSize size, bool white)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(white ? Qt::white : Qt::black);
    return picture;
}

// The rasteriser's band over all of a picture, with `depths` laid out as its pixels.
PixelBand wholePicture(QImage& picture, std::vector<float>& depths)
{
    PixelBand whole;
    whole.bits = reinterpret_cast<std::uint32_t*>(picture.bits());
    whole.stride = picture.bytesPerLine() / 4;
    depths.resize(std::size_t(whole.stride) * std::size_t(picture.height()));
    whole.depths = depths.data();
    whole.width = picture.width();
    whole.top = 0;
    whole.bottom = picture.height();
    return whole;
}

QRgb opaque(int argb)
{
    return QRgb(argb) | 0xFF000000u;
}

} // namespace

class TestDrawWidget : public QObject
{
    Q_OBJECT

private slots:
    void emptyPlotPaintsOnlyBackground();
    void clearObjectsEmptiesTheFrame();
    void scaleFollowsTheSmallerSide_data();
    void scaleFollowsTheSmallerSide();
    void pointLandsOnItsPixel_data();
    void pointLandsOnItsPixel();
    void textStartsAtItsAnchor();
    void labelOverANearerLabelIsLeftOut_data();
    void labelOverANearerLabelIsLeftOut();
    void lineIsDrawnBetweenItsEnds();
    void trianglesAreOutlinesWhileAButtonIsHeld();
    void nearerTriangleCoversFartherOne();
    void everyElementOfALongListIsPainted();
    void frameHoldsEveryElement();
    void millionSymbolsAreAllDrawn();
    void screenFrameMatchesQPainterInsideEverySymbol_data();
    void screenFrameMatchesQPainterInsideEverySymbol();
    void symbolsAndAxesInDepthOrder();
    void screenFrameIsFacesPaintedFarthestFirst_data();
    void screenFrameIsFacesPaintedFarthestFirst();
    void outlinesInOrderAreTheDepthTestedPicture_data();
    void outlinesInOrderAreTheDepthTestedPicture();
    void labelsAndTiesAlikeFilledOrOutlined();

    void exportSizeCentreAndBackground_data();
    void exportSizeCentreAndBackground();
    void exportColours_data();
    void exportColours();
    void exportPointAndLine();
    void exportLabelPosition();
    void exportWhileButtonHeldDrawsOutlines();
    void exportSkipsTriangleWithCornerNotANumber();
    void exportFormatFollowsSuffix_data();
    void exportFormatFollowsSuffix();
    void exportFailureIsReported_data();
    void exportFailureIsReported();
    void bandsPaintWhatOnePainterPaints_data();
    void bandsPaintWhatOnePainterPaints();
    void screenBandsPaintWhatOnePainterPaints_data();
    void screenBandsPaintWhatOnePainterPaints();
    void hiddenElementsChangeNoPixel_data();
    void hiddenElementsChangeNoPixel();
    void alikeFacesAreDrawnOnce_data();
    void alikeFacesAreDrawnOnce();
};

void TestDrawWidget::emptyPlotPaintsOnlyBackground()
{
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    w->calc();
    QCOMPARE(w->elementCount(), 0);
    const QImage image = grabbed(*w);
    QCOMPARE(image.size(), QSize(800, 600));
    QVERIFY(allPixelsAre(image, kBlack));
}

void TestDrawWidget::clearObjectsEmptiesTheFrame()
{
    auto w = shownPlot(false, QSize(400, 400));
    QVERIFY(w);
    w->clearObjects(); // on an empty list
    QCOMPARE(w->objectCount(), 0);
    QCOMPARE(w->elementCount(), 0);

    Scene scene(*w);
    scene.tetrahedron(0, 0, 0, 300, 0xFFFF0000, 0);
    scene.line(Vec3Df(-400, -400, 0), Vec3Df(400, 400, 0), 0xFFFFFFFF);
    w->calc();
    QCOMPARE(w->objectCount(), 1);
    QCOMPARE(int(w->symbols().size()), 1);
    QCOMPARE(w->elementCount(), 1);
    QVERIFY(w->frame().symbolItems() >= 1);
    QVERIFY(!allPixelsAre(grabbed(*w), kBlack));

    w->clearObjects();
    QCOMPARE(w->objectCount(), 0);
    QCOMPARE(int(w->objects().size()), 0);
    QVERIFY(w->symbols().empty());
    QCOMPARE(w->frame().itemCount(), std::size_t(0));
    QCOMPARE(w->elementCount(), 0);
    QVERIFY(allPixelsAre(grabbed(*w), kBlack)); // without a calc(): nothing stale is drawn
}

void TestDrawWidget::scaleFollowsTheSmallerSide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("scale");
    QTest::newRow("800x600") << QSize(800, 600) << 0.6f;
    QTest::newRow("300x700") << QSize(300, 700) << 0.3f;
    QTest::newRow("640x480") << QSize(640, 480) << 0.48f;
}

void TestDrawWidget::scaleFollowsTheSmallerSide()
{
    QFETCH(QSize, size);
    QFETCH(float, scale);
    auto w = shownPlot(false, size);
    QVERIFY(w);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->scale(), scale);
}

void TestDrawWidget::pointLandsOnItsPixel_data()
{
    QTest::addColumn<QPointF>("projected");
    QTest::addColumn<QPoint>("pixel");
    // 800 x 600, scale 0.6, centre (400, 300), y up.
    QTest::newRow("centre") << QPointF(0, 0) << QPoint(400, 300);
    QTest::newRow("upper right") << QPointF(100, 100) << QPoint(460, 240);
    QTest::newRow("lower left") << QPointF(-100, -100) << QPoint(340, 360);
}

void TestDrawWidget::pointLandsOnItsPixel()
{
    QFETCH(QPointF, projected);
    QFETCH(QPoint, pixel);
    auto w = shownPlot(false, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    scene.point(float(projected.x()), float(projected.y()), 0, 0xFF40C0FF, 1);
    w->calc();
    QCOMPARE(w->frame().itemCount(), std::size_t(1));
    QCOMPARE(w->frame().corner(0, 0).x, float(projected.x()));
    QCOMPARE(w->frame().corner(0, 0).y, float(projected.y()));

    const QImage image = grabbed(*w);
    QCOMPARE(image.pixel(pixel), opaque(shadedColorOf(*w, 0)));
    QVERIFY(image.pixel(pixel) != kBlack);
    // One pixel, nothing else.
    QCOMPARE(inkBox(image, kBlack), QRect(pixel, QSize(1, 1)));
}

void TestDrawWidget::textStartsAtItsAnchor()
{
    auto w = shownPlot(false, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    scene.text(Vec3Df(0, 0, 0), "WW", 0xFFFFFFFF);
    w->calc();
    QCOMPARE(w->elementCount(), 1);

    const QRect box = inkBox(grabbed(*w), kBlack);
    QVERIFY(!box.isNull());
    // Baseline start at the centre pixel (400, 300): the letters stand on it, to its right.
    QVERIFY2(box.left() >= 399 && box.left() <= 403, qPrintable(QString::number(box.left())));
    QVERIFY2(box.bottom() >= 294 && box.bottom() <= 300, qPrintable(QString::number(box.bottom())));
    QVERIFY(box.height() >= 5);
}

void TestDrawWidget::labelOverANearerLabelIsLeftOut_data()
{
    QTest::addColumn<bool>("exported");
    QTest::newRow("screen") << false;
    QTest::newRow("picture") << true;
}

void TestDrawWidget::labelOverANearerLabelIsLeftOut()
{
    QFETCH(bool, exported);
    auto w = shownPlot(false, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    // Both anchored on the centre pixel: the far green label would show around the near red one.
    scene.text(Vec3Df(0, 0, -200), "WWW", int(0xFF00FF00u));
    scene.text(Vec3Df(0, 0, 200), "III", int(0xFFFF0000u));
    // A label of its own elsewhere stays.
    scene.text(Vec3Df(0, -300, 0), "WWW", int(0xFF0000FFu));
    w->calc();
    QCOMPARE(w->elementCount(), 3);

    QImage picture;
    if (exported) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(w->exportAsPicture(dir.filePath("labels.png"), 800, 600, 100, false));
        picture = QImage(dir.filePath("labels.png")).convertToFormat(QImage::Format_RGB32);
    } else {
        picture = grabbed(*w);
    }
    QVERIFY(!picture.isNull());
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            red += qRed(c) > 128;
            green += qGreen(c) > 128;
            blue += qBlue(c) > 128;
        }
    QVERIFY(red > 0);
    QCOMPARE(green, 0);
    QVERIFY(blue > 0);
}

void TestDrawWidget::lineIsDrawnBetweenItsEnds()
{
    auto w = shownPlot(false, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    scene.line(Vec3Df(-100, 0, 0), Vec3Df(100, 0, 0), 0xFFFFFFFF);
    w->calc();
    QCOMPARE(w->elementCount(), 1);
    // From pixel (340, 300) to (460, 300), one pixel thick.
    const QRect box = inkBox(grabbed(*w), kBlack);
    QCOMPARE(box, QRect(QPoint(340, 300), QPoint(460, 300)));
}

void TestDrawWidget::trianglesAreOutlinesWhileAButtonIsHeld()
{
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    w->setRightButtonMode(DrawWidget::MouseMode::None); // a right drag turns nothing, so the view stays put
    Scene scene(*w);
    // Clockwise on the screen; corners at pixels (280, 420), (280, 180), (520, 420).
    scene.triangle(Vec3Df(-200, -200, 0), Vec3Df(-200, 200, 0), Vec3Df(200, -200, 0), 0xFF20A040);
    w->calc();
    QCOMPARE(w->elementCount(), 1);
    const QRgb colour = opaque(w->elements()[0]->shadedColor);
    const QPoint inside(330, 370);
    const QPoint onEdge(280, 300);

    QCOMPARE(grabbed(*w).pixel(inside), colour);

    QTest::mousePress(w.get(), Qt::RightButton, Qt::NoModifier, QPoint(700, 100));
    moveTo(w.get(), QPoint(690, 110), Qt::RightButton);
    QVERIFY(w->mousePressed());
    QImage during = grabbed(*w);
    QCOMPARE(during.pixel(inside), kBlack);
    QCOMPARE(during.pixel(onEdge), colour);

    QTest::mouseRelease(w.get(), Qt::RightButton, Qt::NoModifier, QPoint(690, 110));
    QImage after = grabbed(*w);
    QCOMPARE(after.pixel(inside), colour);
    QCOMPARE(after.pixel(onEdge), colour);
}

void TestDrawWidget::nearerTriangleCoversFartherOne()
{
    auto w = shownPlot(false, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    // Added nearest first, so only the depth sort can put the far one underneath.
    scene.triangle(Vec3Df(-100, -100, 500), Vec3Df(-100, 100, 500), Vec3Df(100, -100, 500), 0xFF0000FF);
    scene.triangle(Vec3Df(-200, -200, 0), Vec3Df(-200, 200, 0), Vec3Df(200, -200, 0), 0xFFFF0000);
    w->calc();
    QCOMPARE(w->elementCount(), 2);
    QVERIFY(w->elements()[0]->depth > w->elements()[1]->depth);
    const QImage image = grabbed(*w);
    const QRgb nearColour = opaque(w->elements()[1]->shadedColor);
    QVERIFY((nearColour & 0xFFu) > 0); // the blue one
    QCOMPARE(image.pixel(380, 310), nearColour);
}

void TestDrawWidget::everyElementOfALongListIsPainted()
{
    auto w = shownPlot(false, QSize(500, 500)); // scale 0.5
    QVERIFY(w);
    Scene scene(*w);
    // 300 points on a grid of distinct pixels with distinct colours, and lines and labels in
    // between, far more than the painter reads at a time.
    for (int i = 0; i < 300; ++i) {
        const int gx = i % 20;
        const int gy = i / 20;
        scene.point(
            float(-400 + 40 * gx), float(-400 + 40 * gy), 0, int(0xFF000000u | (0x010203u * (i + 1))), i);
        if (i % 7 == 0)
            scene.line(Vec3Df(-450, float(-410 + 40 * gy), 0), Vec3Df(-430, float(-410 + 40 * gy), 0),
                int(0xFFFFFFFFu));
    }
    w->calc();
    QCOMPARE(w->frame().itemCount(), std::size_t(300 + w->elementCount()));
    const QImage image = grabbed(*w);
    for (int i = 0; i < 300; ++i) {
        const SceneFrame::Point2& p = w->frame().corner(std::size_t(i), 0);
        const QPoint pixel(250 + int(p.x) / 2, 250 - int(p.y) / 2);
        QCOMPARE(image.pixel(pixel), opaque(shadedColorOf(*w, i)));
    }
}

void TestDrawWidget::frameHoldsEveryElement()
{
    auto w = std::make_unique<DrawWidget>(false);
    useTopView(*w);
    // One object with more visible points than a frame of fixed size would have held.
    auto* o = new ZOLT3D_II_Object;
    const int n = 1000000 + 10;
    o->reserve(1, n);
    auto* v = new ExtVec3Df(0, 0, 0);
    o->addVertex(v);
    for (int i = 0; i < n; ++i)
        o->addElement(new ZOLT3D_II_Point(v, 0xFFFFFFFF));
    w->addObject(o);
    w->calc();
    QCOMPARE(w->elementCount(), n);
    QCOMPARE(w->frame().itemCount(), std::size_t(n));
}

// A million tetrahedra show about two million faces: every one of them is in the frame and is
// handed to the rasteriser, none left out for want of room.
void TestDrawWidget::millionSymbolsAreAllDrawn()
{
    auto w = std::make_unique<DrawWidget>(false);
    w->viewer()->setPosition(Vec3Df(4000, 3500, 5000));
    w->viewer()->setZoom(2000);
    SymbolCloud& cloud = w->symbols();
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
    constexpr int n = 1000000;
    cloud.reserve(n);
    for (int i = 0; i < n; ++i)
        cloud.add({ place(random), place(random), place(random), 30.0f, int(0xFFFFFF00u), i });
    w->calc();
    const SceneFrame& frame = w->frame();
    // One to three faces of every tetrahedron turn toward the eye.
    QVERIFY2(frame.symbolItems() > std::size_t(n), qPrintable(QString::number(frame.symbolItems())));
    QVERIFY(frame.symbolItems() < std::size_t(3) * n);
    QCOMPARE(frame.symbolCount(), std::size_t(n));
    for (std::size_t i = 0; i < frame.symbolCount(); ++i) {
        const int faces = std::popcount(frame.shownFaces(i));
        QVERIFY2(faces >= 1 && faces <= 3, qPrintable(QString::number(i)));
    }

    QImage picture = blankPicture(QSize(1000, 800), false);
    ScreenScratch depths;
    const int drawn = paintFrame(
        picture, depths, frame, pictureOptions(QSize(1000, 800), true, false), WorkerTeam::shared());
    QCOMPARE(std::size_t(drawn), frame.symbolItems());
    // The sorted order for pictures holds them all as well.
    QCOMPARE(frame.itemCount(), frame.symbolItems());
}

void TestDrawWidget::screenFrameMatchesQPainterInsideEverySymbol_data()
{
    QTest::addColumn<bool>("fill");
    QTest::newRow("filled") << true;
    QTest::newRow("outlines while dragging") << false;
}

// A few hundred overlapping symbols with axes between them: the screen's frame has the pixels of
// QPainter drawing every item farthest first (without antialiasing), wherever QPainter's
// picture is uniform around a pixel; they may differ only along edges, and there only in a few
// pixels.
void TestDrawWidget::screenFrameMatchesQPainterInsideEverySymbol()
{
    QFETCH(bool, fill);
    auto w = shownPlot(false, QSize(300, 250));
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(5u);
    // All within the picture: where QPainter clips a polygon at the picture's border, it
    // outlines the border too.
    addRandomTetrahedra(scene, 400, 300.0f, 120.0f, random);
    ZOLT3D_II_Creator creator;
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3Df end(axis == 0 ? 380.0f : 0.0f, axis == 1 ? 380.0f : 0.0f, axis == 2 ? 380.0f : 0.0f);
        w->addObject(creator.createSegmentedLine(end * -1.0f, end, 0.2f, int(0xFFFFFFFFu)));
    }
    w->viewer()->yaw(0.5f);
    w->viewer()->pitch(0.3f);
    w->calc();

    const QSize size(600, 500);
    FramePaintOptions options = pictureOptions(size, fill, false);
    QImage ours = blankPicture(size, false);
    ScreenScratch depths;
    WorkerTeam team(2);
    paintFrame(ours, depths, w->frame(), options, team);
    QImage reference = blankPicture(size, false);
    options.skipHidden = false;
    paintFrameInBands(reference, w->frame(), options, false, team);

    // Whether the pixels around (x, y) all have its colour (and it is not the background).
    const auto uniform = [](const QImage& image, int x, int y) {
        const QRgb c = image.pixel(x, y);
        if (c == kBlack)
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) != c)
                    return false;
        return true;
    };
    int inside = 0, differing = 0, ink = 0;
    for (int y = 1; y + 1 < size.height(); ++y) {
        for (int x = 1; x + 1 < size.width(); ++x) {
            const QRgb r = reference.pixel(x, y);
            ink += r != kBlack;
            if (uniform(reference, x, y))
                ++inside;
            if (ours.pixel(x, y) == r)
                continue;
            ++differing;
            // Inside a face of either picture, the two must agree: they differ on edges only.
            if (uniform(reference, x, y) || uniform(ours, x, y))
                QFAIL(qPrintable(QString("pixel (%1, %2) inside a face").arg(x).arg(y)));
        }
    }
    if (fill) // outlines are thin: no pixel of theirs lies inside a uniform block
        QVERIFY2(inside > 20000, qPrintable(QString::number(inside)));
    // Filled, the edges are a small part of the picture; outlines are all edges.
    QVERIFY2(
        differing * (fill ? 10 : 3) < ink, qPrintable(QString("%1 of %2 differ").arg(differing).arg(ink)));
}

// Seen from the top: a symbol between an axis above it and one below it. The nearer axis is
// drawn over the symbol, the farther one is hidden where the symbol lies over it; the nearer
// arrowhead covers the symbol, and the symbol covers the farther arrowhead.
void TestDrawWidget::symbolsAndAxesInDepthOrder()
{
    auto w = shownPlot(false, QSize(500, 500)); // scale 0.5: projected (x, y) at (250 + x/2, 250 - y/2)
    QVERIFY(w);
    w->setLightPos(1); // the light at the centre: colours stay as they are near it
    Scene scene(*w);
    scene.tetrahedron(0, 0, 0, 300, int(0xFF0000FFu), 1);
    ZOLT3D_II_Creator creator;
    w->addObject(
        creator.createSegmentedLine(Vec3Df(-400, 20, 200), Vec3Df(400, 20, 200), 0.2f, int(0xFFFF0000u)));
    w->addObject(
        creator.createSegmentedLine(Vec3Df(-400, -20, -200), Vec3Df(400, -20, -200), 0.2f, int(0xFF00FF00u)));
    ZOLT3D_II_Object* nearArrow = creator.createPyramid(120, 60, int(0xFFFFFF00u));
    nearArrow->rotate(Vec3Df(0, 0, 0), 1.5707964f, Vec3Df(1, 0, 0));
    nearArrow->translate(60, 60, 300);
    w->addObject(nearArrow);
    ZOLT3D_II_Object* farArrow = creator.createPyramid(120, 60, int(0xFFFF00FFu));
    farArrow->rotate(Vec3Df(0, 0, 0), 1.5707964f, Vec3Df(1, 0, 0));
    farArrow->translate(-60, -60, -300);
    w->addObject(farArrow);
    w->calc();

    const QImage image = grabbed(*w);
    const auto isRed = [](QRgb c) { return qRed(c) > 0 && qGreen(c) == 0 && qBlue(c) == 0; };
    const auto isGreen = [](QRgb c) { return qGreen(c) > 0 && qRed(c) == 0 && qBlue(c) == 0; };
    const auto isBlue = [](QRgb c) { return qBlue(c) > 0 && qRed(c) == 0 && qGreen(c) == 0; };
    const auto isYellow = [](QRgb c) { return qRed(c) > 0 && qRed(c) == qGreen(c) && qBlue(c) == 0; };
    // Whether one of the pixels in the column x from row y - 2 to y + 2 is of the kind.
    const auto near = [&](int x, int y, auto kind) {
        for (int dy = -2; dy <= 2; ++dy)
            if (kind(image.pixel(x, y + dy)))
                return true;
        return false;
    };
    // The nearer axis is seen at projected y 20 * 5000 / 4800 (row 239), the farther one at
    // -20 * 5000 / 5200 (row 259); the symbol spans x -150 .. 150 (columns 175 .. 325).
    QVERIFY(near(200, 239, isRed)); // over the symbol
    QVERIFY(near(100, 239, isRed)); // beside it
    QVERIFY(!near(200, 259, isGreen)); // the farther axis under the symbol
    QVERIFY(isBlue(image.pixel(200, 259)));
    QVERIFY(near(100, 259, isGreen)); // and beside it
    QVERIFY(isYellow(image.pixel(281, 219))); // the nearer arrowhead over the symbol
    QVERIFY(isBlue(image.pixel(221, 281))); // the farther one hidden under it
    QVERIFY(isBlue(image.pixel(200, 300)));
    QVERIFY(!near(280, 239, isRed)); // the nearer arrowhead over the nearer axis
}

// ---------------------------------------------------------------------------------------------
// Picture export

void TestDrawWidget::screenFrameIsFacesPaintedFarthestFirst_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<int>("threads"); // below 0: -threads, and no frame painted in order
    QTest::addColumn<float>("maxSize"); // 0: points
    QTest::addColumn<int>("count");
    QTest::newRow("filled, one band painter") << true << 1 << 60.0f << 1500;
    QTest::newRow("filled, bands") << true << 2 << 60.0f << 1500;
    // Most symbols lie wholly behind nearer ones, many only just.
    QTest::newRow("filled, symbols many deep") << true << 2 << 40.0f << 30000;
    QTest::newRow("outlines, bands") << false << 2 << 60.0f << 1500;
    QTest::newRow("outlines of large symbols, bands") << false << 3 << 300.0f << 1500;
    // As a frame of more symbols than are painted in order.
    QTest::newRow("outlines with the depth test, bands") << false << -2 << 60.0f << 1500;
    QTest::newRow("points crowded on few pixels, bands") << true << 3 << 0.0f << 40000;
}

// The screen's picture, with its depth test (or its outlines painted in order), the edges that
// neighbouring faces share drawn once and the points placed in their bands ahead, is the very
// picture of filling and outlining every face in full (or setting every point), farthest first.
void TestDrawWidget::screenFrameIsFacesPaintedFarthestFirst()
{
    QFETCH(bool, fill);
    QFETCH(int, threads);
    QFETCH(float, maxSize);
    QFETCH(int, count);
    const QSize size(300, 260);
    auto w = shownPlot(false, size);
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(41u);
    if (maxSize > 0.0f) {
        addRandomTetrahedra(scene, count, 450.0f, maxSize, random);
    } else {
        // Far more points than pixels in a small cube: most pixels are wanted by several.
        std::uniform_real_distribution<float> place(-60.0f, 60.0f);
        for (int i = 0; i < count; ++i)
            scene.point(
                place(random), place(random), place(random), int(0xFF000000u | (random() & 0xFFFFFFu)), i);
    }
    w->viewer()->yaw(0.4f);
    w->viewer()->pitch(-0.3f);
    w->calc();
    const SceneFrame& frame = w->frame();

    const FramePaintOptions options = pictureOptions(size, fill, false);
    QImage ours = blankPicture(size, false);
    ScreenScratch depths;
    if (threads < 0)
        depths.maxSymbolsInOrder = 0;
    WorkerTeam team(std::abs(threads));
    paintFrame(ours, depths, frame, options, team);
    QCOMPARE(depths.inOrder, !fill && maxSize > 0.0f && threads > 0);

    // Every face in the frame's order, each over what is there (depth 0 always wins).
    QImage reference = blankPicture(size, false);
    std::vector<float> noDepth;
    const PixelBand whole = wholePicture(reference, noDepth);
    std::fill(noDepth.begin(), noDepth.end(), 0.0f);
    frame.sortItems();
    std::size_t faces = 0;
    for (std::size_t k = 0; k < frame.itemCount(); ++k) {
        const std::uint32_t ref = frame.item(k);
        QVERIFY(!SceneFrame::isElement(ref));
        SceneFrame::Point2 p[3];
        const int corners = frame.corners(ref, p);
        float x[3], y[3];
        for (int c = 0; c < corners; ++c) {
            x[c] = float(options.halfWidth) + options.scale * p[c].x;
            y[c] = float(options.halfHeight) - options.scale * p[c].y;
        }
        const std::uint32_t colour = std::uint32_t(frame.shadedColor(ref));
        ++faces;
        if (corners == 1) {
            drawPixel(whole, int(x[0]), int(y[0]), colour, 0.0f);
            continue;
        }
        QCOMPARE(corners, 3);
        if (fill)
            fillTriangle(whole, x, y, colour, 0.0f);
        outlineTriangle(whole, x, y, colour, 0.0f);
    }
    QVERIFY(faces > 2000); // most symbols show two or three faces
    QCOMPARE(ours, reference);
}

void TestDrawWidget::outlinesInOrderAreTheDepthTestedPicture_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one band painter") << 1;
    QTest::newRow("bands") << 2;
}

// Outlines are painted in the frame's far-to-near order, each item over what is there. The
// picture must be the one of a depth test with the items in their lists' order (symbols, their
// faces, then the elements): each pixel shows the nearest item, and of items at the same depth
// the later one, also where symbol faces, lines, points and the library's triangles meet.
void TestDrawWidget::outlinesInOrderAreTheDepthTestedPicture()
{
    QFETCH(int, threads);
    const QSize size(320, 280);
    auto w = shownPlot(false, size);
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(53u);
    std::uniform_real_distribution<float> place(-450.0f, 450.0f);
    addRandomTetrahedra(scene, 12000, 450.0f, 60.0f, random);
    // Twins in place and size but not in colour: their faces lie at the very same depths.
    for (int i = 0; i < 80; ++i) {
        const float x = place(random), y = place(random), z = place(random);
        scene.tetrahedron(x, y, z, 70.0f, int(0xFFFF0000u), 5000 + 2 * i);
        scene.tetrahedron(x, y, z, 70.0f, int(0xFF00FFFFu), 5001 + 2 * i);
    }
    for (int i = 0; i < 100; ++i) {
        scene.line(Vec3Df(place(random), place(random), place(random)),
            Vec3Df(place(random), place(random), place(random)), int(0xFFFFFFFFu));
        scene.point(place(random), place(random), place(random), int(0xFF00FF00u), -1);
    }
    for (int i = 0; i < 20; ++i) {
        const Vec3Df a(place(random), place(random), place(random));
        scene.triangle(a, a + Vec3Df(120, 0, 0), a + Vec3Df(0, 120, 40), int(0xFFFFFF00u));
    }
    w->viewer()->yaw(0.6f);
    w->viewer()->pitch(0.2f);
    w->calc();
    const SceneFrame& frame = w->frame();

    const FramePaintOptions options = pictureOptions(size, false, false);
    QImage ours = blankPicture(size, false);
    ScreenScratch scratch;
    WorkerTeam team(threads);
    paintFrame(ours, scratch, frame, options, team);

    QImage reference = blankPicture(size, false);
    std::vector<float> depths;
    const PixelBand whole = wholePicture(reference, depths);
    std::fill(depths.begin(), depths.end(), std::numeric_limits<float>::infinity());
    const auto pixelX = [&](float px) { return float(options.halfWidth) + options.scale * px; };
    const auto pixelY = [&](float py) { return float(options.halfHeight) - options.scale * py; };
    for (std::size_t i = 0; i < frame.symbolCount(); ++i) {
        if (frame.repeatsPrevious(i))
            continue;
        for (int f = 0; f < 4; ++f) {
            if (!(frame.shownFaces(i) & (1u << f)))
                continue;
            const std::uint32_t ref = frame.symbolItem(i, f);
            SceneFrame::Point2 p[3];
            QCOMPARE(frame.corners(ref, p), 3);
            const float x[3] = { pixelX(p[0].x), pixelX(p[1].x), pixelX(p[2].x) };
            const float y[3] = { pixelY(p[0].y), pixelY(p[1].y), pixelY(p[2].y) };
            outlineTriangle(whole, x, y, std::uint32_t(frame.shadedColor(ref)), frame.depth(ref));
        }
    }
    int lines = 0;
    for (int j = 0; j < frame.elementCount(); ++j) {
        const ZOLT3D_II_Element* e = frame.element(SceneFrame::elementTag | std::uint32_t(j));
        const std::uint32_t colour = std::uint32_t(e->shadedColor);
        const Simple2Df& a = e->vertexA->projected;
        if (e->type == ZOLT3D_II_Element::Point) {
            drawPixel(whole, int(pixelX(a.x)), int(pixelY(a.y)), colour, e->depth);
        } else if (e->type == ZOLT3D_II_Element::Line) {
            // Between whole pixels, as the screen draws lines.
            const Simple2Df& b = e->vertexB->projected;
            drawLine(whole, float(int(pixelX(a.x))), float(int(pixelY(a.y))), float(int(pixelX(b.x))),
                float(int(pixelY(b.y))), colour, e->depth);
            ++lines;
        } else {
            QCOMPARE(e->type, int(ZOLT3D_II_Element::Polygon));
            const Simple2Df& b = e->vertexB->projected;
            const Simple2Df& c = e->vertexC->projected;
            const float x[3] = { pixelX(a.x), pixelX(b.x), pixelX(c.x) };
            const float y[3] = { pixelY(a.y), pixelY(b.y), pixelY(c.y) };
            outlineTriangle(whole, x, y, colour, e->depth);
        }
    }
    QVERIFY(frame.itemCount() >= SceneFrame::parallelMinimum); // the order is binned in runs
    QCOMPARE(lines, 100);
    QCOMPARE(ours, reference);
}

// Lines, points and labels are the same in a filled frame and in a frame of outlines, whose
// items are painted in order without a depth test: a label shows over farther items and over
// items at its own depth, and nearer ones cover it.
void TestDrawWidget::labelsAndTiesAlikeFilledOrOutlined()
{
    const QSize size(400, 300);
    auto w = shownPlot(false, size);
    QVERIFY(w);
    Scene scene(*w);
    scene.tetrahedron(0, 0, 0, 0, int(0xFFFFFFFFu), 0); // no faces, yet a frame of tetrahedra
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> place(-300.0f, 300.0f);
    for (int i = 0; i < 30; ++i) {
        const Vec3Df at(place(random), place(random), place(random));
        scene.text(at, "WWWW", int(0xFFFF8000u));
        // Lines through the label's anchor at its depth, one before it and one after it in
        // the list, and a nearer and a farther one across it.
        scene.line(at - Vec3Df(40, 3, 0), at + Vec3Df(40, 3, 0), int(0xFF0000FFu));
        scene.line(at - Vec3Df(40, -6, 0), at + Vec3Df(40, -6, 0), int(0xFF00FF00u));
        scene.line(at + Vec3Df(-10, 8, 150), at + Vec3Df(60, 8, 150), int(0xFFFF00FFu));
        scene.line(at + Vec3Df(-10, 4, -150), at + Vec3Df(60, 4, -150), int(0xFF00FFFFu));
        scene.point(at.x + 5, at.y + 5, at.z, int(0xFFFFFF00u), -1);
    }
    w->viewer()->yaw(0.3f);
    w->calc();
    QCOMPARE(w->frame().symbolItems(), std::size_t(0));

    QImage filled = blankPicture(size, false);
    QImage outlined = filled.copy();
    ScreenScratch scratch;
    WorkerTeam team(2);
    const int drawnFilled = paintFrame(filled, scratch, w->frame(), pictureOptions(size, true, false), team);
    const int drawnOutlined
        = paintFrame(outlined, scratch, w->frame(), pictureOptions(size, false, false), team);
    int labelPixels = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = outlined.pixel(x, y); // orange, over black or darkened
            labelPixels += qRed(c) > qGreen(c) && qGreen(c) > 0 && qBlue(c) == 0;
        }
    QVERIFY(labelPixels > 200);
    QCOMPARE(outlined, filled);
    QCOMPARE(drawnOutlined, drawnFilled);
}

void TestDrawWidget::exportSizeCentreAndBackground_data()
{
    QTest::addColumn<bool>("whiteBackground");
    QTest::addColumn<QRgb>("background");
    QTest::newRow("black") << false << kBlack;
    QTest::newRow("white") << true << kWhite;
}

void TestDrawWidget::exportSizeCentreAndBackground()
{
    QFETCH(bool, whiteBackground);
    QFETCH(QRgb, background);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    Scene scene(*w);
    scene.point(0, 0, 0, 0xFFFF0000, 0); // a coloured symbol keeps its colour either way
    w->calc();
    const QRgb red = opaque(shadedColorOf(*w, 0));

    const QString file = dir.filePath("pic.png");
    QVERIFY(w->exportAsPicture(file, 1000, 500, 100, whiteBackground));
    QImage picture(file);
    QCOMPARE(picture.size(), QSize(1000, 500));
    picture = picture.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.pixel(500, 250), red); // centre (500, 250) of the picture, not of the widget
    for (QPoint corner : { QPoint(0, 0), QPoint(999, 0), QPoint(0, 499), QPoint(999, 499) })
        QCOMPARE(picture.pixel(corner), background);
    QCOMPARE(inkBox(picture, background), QRect(500, 250, 1, 1));
}

void TestDrawWidget::exportColours_data()
{
    QTest::addColumn<int>("shaded");
    QTest::addColumn<bool>("whiteBackground");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("white on black") << int(0xFFFFFFFFu) << false << kWhite;
    QTest::newRow("grey on black") << int(0xFF808080u) << false << QRgb(0xFF808080u);
    QTest::newRow("white on white") << int(0xFFFFFFFFu) << true << QRgb(0xFF3F3F3Fu);
    QTest::newRow("grey 200 on white") << int(0xFFC8C8C8u) << true << QRgb(0xFF323232u);
    QTest::newRow("green on white") << int(0xFF00FF00u) << true << QRgb(0xFF00FF00u);
    QTest::newRow("nearly grey on white") << int(0xFF808081u) << true << QRgb(0xFF808081u);
}

void TestDrawWidget::exportColours()
{
    QFETCH(int, shaded);
    QFETCH(bool, whiteBackground);
    QFETCH(QRgb, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    Scene scene(*w);
    scene.triangle(Vec3Df(-400, -400, 0), Vec3Df(-400, 400, 0), Vec3Df(400, -400, 0), 0xFFFFFFFF);
    w->calc();
    QCOMPARE(w->elementCount(), 1);
    // The export paints what the last calc() left, shaded colours included.
    w->elements()[0]->shadedColor = shaded;

    const QString file = dir.filePath("pic.png");
    QVERIFY(w->exportAsPicture(file, 1000, 500, 100, whiteBackground));
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    // Scale 0.5: projected (-200, -200) is pixel (400, 350), well inside the triangle.
    QCOMPARE(picture.pixel(400, 350), expected);
}

void TestDrawWidget::exportPointAndLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    w->setLightPos(1); // light at the centre: elements there keep their base colour
    Scene scene(*w);
    scene.line(Vec3Df(-400, 0, 0), Vec3Df(400, 0, 0), 0xFFFFFFFF);
    scene.point(-200, 200, 0, 0xFFFFFFFF, -1);
    w->calc();
    QCOMPARE(w->elementCount(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(QRgb(w->elements()[i]->shadedColor), kWhite);

    const QString file = dir.filePath("pic.bmp");
    QVERIFY(w->exportAsPicture(file, 1000, 500, 100, false));
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    // The point at projected (-200, 200): pixel (400, 150).
    QCOMPARE(picture.pixel(400, 150), kWhite);
    // The line at y = 250, from x = 300 to 700. Antialiased on whole-pixel coordinates, it
    // shares its brightness between the rows above and below the line.
    for (int x : { 320, 500, 680 }) {
        const int above = qRed(picture.pixel(x, 249));
        const int below = qRed(picture.pixel(x, 250));
        QVERIFY2(above + below >= 250 && above > 0 && below > 0,
            qPrintable(QString("%1: %2 + %3").arg(x).arg(above).arg(below)));
        QCOMPARE(picture.pixel(x, 247), kBlack);
        QCOMPARE(picture.pixel(x, 252), kBlack);
    }
    QCOMPARE(picture.pixel(250, 250), kBlack);
    QCOMPARE(picture.pixel(750, 250), kBlack);
}

void TestDrawWidget::exportLabelPosition()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    Scene scene(*w);
    scene.text(Vec3Df(100, 100, 0), "WW", 0xFFFFFFFF);
    w->calc();

    const QString file = dir.filePath("pic.png");
    QVERIFY(w->exportAsPicture(file, 1000, 500, 100, false));
    const QRect box = inkBox(QImage(file).convertToFormat(QImage::Format_RGB32), kBlack);
    // Anchored at projected (100, 100): baseline start at pixel (550, 200).
    QVERIFY2(box.left() >= 549 && box.left() <= 553, qPrintable(QString::number(box.left())));
    QVERIFY2(box.bottom() >= 194 && box.bottom() <= 200, qPrintable(QString::number(box.bottom())));
}

void TestDrawWidget::exportWhileButtonHeldDrawsOutlines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    Scene scene(*w);
    scene.triangle(Vec3Df(-400, -400, 0), Vec3Df(-400, 400, 0), Vec3Df(400, -400, 0), 0xFF2080FF);
    w->calc();
    // A button held down over the plot, as during a drag.
    QTest::mousePress(w.get(), Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(w->mousePressed());
    const QString file = dir.filePath("pic.png");
    QVERIFY(w->exportAsPicture(file, 1000, 500, 100, false));
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    // Neither filled in its colour nor in the white that the painter starts with.
    QCOMPARE(picture.pixel(400, 350), kBlack);
    QVERIFY(picture.pixel(300, 250) != kBlack); // the outline, x = 300
}

void TestDrawWidget::exportSkipsTriangleWithCornerNotANumber()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    Scene scene(*w);
    scene.triangle(Vec3Df(-400, -400, 0), Vec3Df(-400, 400, 0), Vec3Df(400, -400, 0), 0xFF2080FF);
    w->calc();
    QCOMPARE(w->elementCount(), 1);
    w->elements()[0]->vertexB->projected.x = std::numeric_limits<float>::quiet_NaN();

    const QString file = dir.filePath("pic.png");
    QVERIFY(w->exportAsPicture(file, 1000, 500, 100, false));
    QVERIFY(allPixelsAre(QImage(file).convertToFormat(QImage::Format_RGB32), kBlack));
    QVERIFY(allPixelsAre(grabbed(*w), kBlack));
}

void TestDrawWidget::exportFormatFollowsSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "pic.png" << QByteArray("png");
    QTest::newRow("bmp") << "pic.bmp" << QByteArray("bmp");
    QTest::newRow("upper case PNG") << "pic.PNG" << QByteArray("png");
}

void TestDrawWidget::exportFormatFollowsSuffix()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    const QString file = dir.filePath(name);
    QVERIFY(w->exportAsPicture(file, 64, 48, 50, false));
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.size(), QSize(64, 48));
}

void TestDrawWidget::exportFailureIsReported_data()
{
    QTest::addColumn<QString>("relativeName");
    QTest::addColumn<QSize>("size");
    QTest::newRow("folder does not exist") << "missing/pic.png" << QSize(100, 100);
    QTest::newRow("name is a folder") << "folder" << QSize(100, 100);
    QTest::newRow("unknown format") << "pic.xyz" << QSize(100, 100);
    // Wider than any QImage can be: refused before anything is allocated, on any machine.
    QTest::newRow("picture too large to create") << "big.png" << QSize(100000000, 10);
}

void TestDrawWidget::exportFailureIsReported()
{
    QFETCH(QString, relativeName);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    auto w = shownPlot(false, QSize(400, 300));
    QVERIFY(w);
    const QString file = dir.filePath(relativeName);
    QVERIFY(!w->exportAsPicture(file, size.width(), size.height(), 100, false));
    QVERIFY(!QFileInfo(file).isFile());
}

void TestDrawWidget::bandsPaintWhatOnePainterPaints_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("white");
    QTest::addColumn<int>("threads");
    QTest::newRow("filled, two bands") << true << false << 2;
    QTest::newRow("filled, three uneven bands") << true << false << 3;
    QTest::newRow("outlines on white, four bands") << false << true << 4;
}

// Thousands of overlapping symbols of many colours, lines, points and labels, many of them
// across the band borders: every band count must give the very pixels of a single painter.
void TestDrawWidget::bandsPaintWhatOnePainterPaints()
{
    QFETCH(bool, fill);
    QFETCH(bool, white);
    QFETCH(int, threads);
    auto w = shownPlot(false, QSize(200, 150));
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(17u);
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    addRandomTetrahedra(scene, 6000, 600.0f, 90.0f, random);
    for (int i = 0; i < 200; ++i) {
        scene.line(Vec3Df(place(random), place(random), 0), Vec3Df(place(random), place(random), 0),
            int(0xFFFFFFFFu));
        scene.point(place(random), place(random), 0, int(0xFF00FF00u), -1);
    }
    for (int i = 0; i < 40; ++i)
        scene.text(Vec3Df(place(random), place(random), 0), "label " + std::to_string(i), int(0xFFC0C0C0u));
    w->viewer()->yaw(0.4f);
    w->viewer()->pitch(0.3f);
    w->calc();
    QVERIFY(w->frame().itemCount() > 6000); // enough to be split into bands

    const FramePaintOptions options = pictureOptions(QSize(640, 481), fill, white);
    QImage one = blankPicture(QSize(640, 481), white);
    QImage banded = one.copy();
    WorkerTeam single(1);
    WorkerTeam team(threads);
    paintFrameInBands(one, w->frame(), options, true, single);
    paintFrameInBands(banded, w->frame(), options, true, team);
    const QRect ink = inkBox(one, white ? kWhite : kBlack);
    QVERIFY(ink.height() > 300 && ink.width() > 300); // the scene spans all bands
    QCOMPARE(banded, one);
}

void TestDrawWidget::screenBandsPaintWhatOnePainterPaints_data()
{
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<int>("threads");
    QTest::newRow("filled, two bands") << false << 2;
    QTest::newRow("outlines while dragging, three bands") << true << 3;
}

// The screen's painter with a frame long enough for bands: the same pixels from every band
// count, the lines and labels drawn by each band's own painter included.
void TestDrawWidget::screenBandsPaintWhatOnePainterPaints()
{
    QFETCH(bool, dragging);
    QFETCH(int, threads);
    auto w = shownPlot(false, QSize(420, 333));
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(29u);
    std::uniform_real_distribution<float> place(-600.0f, 600.0f);
    addRandomTetrahedra(scene, 21000, 700.0f, 60.0f, random);
    for (int i = 0; i < 200; ++i)
        scene.line(Vec3Df(place(random), place(random), 0), Vec3Df(place(random), place(random), 0),
            int(0xFFFFFFFFu));
    for (int i = 0; i < 40; ++i)
        scene.text(Vec3Df(place(random), place(random), 0), "label " + std::to_string(i), int(0xFFC0C0C0u));
    w->viewer()->yaw(0.7f);
    w->calc();

    const FramePaintOptions options = pictureOptions(QSize(420, 333), !dragging, false);
    QImage one = blankPicture(QSize(420, 333), false);
    QImage banded = one.copy();
    WorkerTeam single(1);
    WorkerTeam team(threads);
    ScreenScratch depths;
    const int drawnByOne = paintFrame(one, depths, w->frame(), options, single);
    const int drawnInBands = paintFrame(banded, depths, w->frame(), options, team);
    QVERIFY(inkBox(one, kBlack).height() > 300); // the symbols fill the plot from top to bottom
    QCOMPARE(banded, one);
    QCOMPARE(drawnInBands, drawnByOne); // each item counted once
}

void TestDrawWidget::hiddenElementsChangeNoPixel_data()
{
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<bool>("white");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<float>("maxSize");
    QTest::addColumn<int>("symbols"); // tetrahedra in the cube of half-edge 500
    QTest::addColumn<int>("points"); // points of many colours in the cube of half-edge 150
    QTest::addColumn<bool>("mostlyHidden");
    QTest::newRow("export on black, one painter")
        << true << false << 1 << true << 90.0f << 10000 << 300 << true;
    QTest::newRow("export on white, three bands")
        << true << true << 3 << true << 90.0f << 10000 << 300 << true;
    QTest::newRow("screen (aliased), two bands")
        << false << false << 2 << true << 90.0f << 10000 << 300 << true;
    QTest::newRow("large symbols across the bands")
        << true << false << 4 << true << 250.0f << 10000 << 300 << true;
    // Triangles of a few pixels have hardly a pixel wholly inside: few are left out, and the
    // edges of those that are must still come out right.
    QTest::newRow("symbols of a few pixels") << true << false << 2 << true << 25.0f << 20000 << 300 << false;
    QTest::newRow("cloud of points, export") << true << false << 2 << true << 90.0f << 0 << 100000 << true;
    // Outlines hide nothing; points still do.
    QTest::newRow("points and outlines while dragging")
        << false << false << 2 << false << 90.0f << 10000 << 100000 << true;
}

// A dense cloud hides most of its symbols behind nearer ones. Leaving those out must give the
// very pixels of drawing every element, antialiased or not, on either background, with the
// lines, points and labels in between; and it must leave out many.
void TestDrawWidget::hiddenElementsChangeNoPixel()
{
    QFETCH(bool, antialiased);
    QFETCH(bool, white);
    QFETCH(int, threads);
    QFETCH(bool, fill);
    QFETCH(float, maxSize);
    QFETCH(int, symbols);
    QFETCH(int, points);
    QFETCH(bool, mostlyHidden);
    auto w = shownPlot(false, QSize(200, 150));
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(41u);
    std::uniform_real_distribution<float> place(-500.0f, 500.0f);
    std::uniform_real_distribution<float> near(-150.0f, 150.0f);
    addRandomTetrahedra(scene, symbols, 500.0f, maxSize, random);
    for (int i = 0; i < 300; ++i) {
        scene.line(Vec3Df(place(random), place(random), place(random)),
            Vec3Df(place(random), place(random), place(random)), int(0xFFFFFFFFu));
    }
    for (int i = 0; i < points; ++i)
        scene.point(near(random), near(random), near(random), int(0xFF000000u | (random() & 0xFFFFFFu)), -1);
    for (int i = 0; i < 40; ++i)
        scene.text(Vec3Df(place(random), place(random), place(random)), "label " + std::to_string(i),
            int(0xFFC0C0C0u));
    w->viewer()->yaw(0.5f);
    w->viewer()->pitch(0.2f);
    w->calc();
    const int items = int(w->frame().itemCount());
    QVERIFY(items > symbols + points);

    FramePaintOptions options = pictureOptions(QSize(700, 523), fill, white);
    QImage everything = blankPicture(QSize(700, 523), white);
    QImage shown = everything.copy();
    WorkerTeam single(1);
    WorkerTeam team(threads);
    options.skipHidden = false;
    const int all = paintFrameInBands(everything, w->frame(), options, antialiased, single);
    options.skipHidden = true;
    const int drawn = paintFrameInBands(shown, w->frame(), options, antialiased, team);
    // The whole cloud lies in the picture; labels that would cover nearer ones are left out.
    LabelPlacement labels;
    placeLabels(w->frame(), options, QFontMetrics(QFont()), labels);
    const int leftOut = int(std::count(labels.leftOut.begin(), labels.leftOut.end(), 1));
    QCOMPARE(all, items - leftOut);
    QCOMPARE(shown, everything);
    if (mostlyHidden)
        QVERIFY2(drawn < all / 2, qPrintable(QStringLiteral("%1 of %2 drawn").arg(drawn).arg(all)));
}

void TestDrawWidget::alikeFacesAreDrawnOnce_data()
{
    QTest::addColumn<int>("axes"); // 1: symbols on a line along x, 2: on the plane z = 0
    QTest::addColumn<bool>("white");
    // Every other symbol of the half x > 0 in a second colour, a little farther along z: where
    // the two layers overlap, the nearer colour must stay in front.
    QTest::addColumn<bool>("twoLayers");
    QTest::newRow("a line") << 1 << false << false;
    QTest::newRow("a plane") << 2 << false << false;
    QTest::newRow("a plane on white") << 2 << true << false;
    QTest::newRow("two lines of two colours") << 1 << false << true;
    QTest::newRow("two planes of two colours") << 2 << false << true;
}

// Symbols of one look on a line or a plane, many to a pixel, hide little of each other: their
// faces are drawn once for all that are lit alike with their corners in the same pixels. The
// picture changes only along the antialiased edges of what is drawn (the silhouette, and where
// faces of two colours meet), by less than a pixel; the nearer layer stays in front.
void TestDrawWidget::alikeFacesAreDrawnOnce()
{
    QFETCH(int, axes);
    QFETCH(bool, white);
    QFETCH(bool, twoLayers);
    auto w = shownPlot(false, QSize(200, 150));
    QVERIFY(w);
    Scene scene(*w);
    std::mt19937 random(7u);
    // About twenty symbols to a pixel of the line's length or of the plane.
    const int symbols = axes == 1 ? 15000 : 100000;
    const float reach = axes == 1 ? 500.0f : 60.0f;
    std::uniform_real_distribution<float> place(-reach, reach);
    for (int i = 0; i < symbols; ++i) {
        const float x = place(random);
        const float y = axes > 1 ? place(random) : 0.0f;
        const bool second = twoLayers && i % 2 == 1 && x > 0.0f;
        scene.tetrahedron(x, y, second ? 12.0f : 0.0f, 30.0f, int(second ? 0xFF2060E0u : 0xFFE0C020u), i);
    }
    w->viewer()->yaw(0.5f);
    w->viewer()->pitch(0.4f);
    w->calc();

    const QSize size(700, 523);
    FramePaintOptions options = pictureOptions(size, true, white);
    WorkerTeam team(2);
    QImage everyFace = blankPicture(size, white);
    options.mergeAlike = false;
    const int all = paintFrameInBands(everyFace, w->frame(), options, true, team);
    QImage once = blankPicture(size, white);
    options.mergeAlike = true;
    const int drawn = paintFrameInBands(once, w->frame(), options, true, team);
    // Two layers have half as many faces alike to a pixel.
    QVERIFY2(
        drawn * (twoLayers ? 2 : 4) < all, qPrintable(QStringLiteral("%1 of %2 drawn").arg(drawn).arg(all)));

    // A face left out could show only by less than a pixel beyond the nearer one alike, so each
    // pixel of either picture must be within the colours of the other picture's pixels around
    // it (one pixel each way): a mix there, never a colour from elsewhere, nor another symbol
    // in front. Give or take a few levels: along an antialiased edge, a little of what lies
    // behind the nearest face mixes in where the faces left out no longer cover it.
    constexpr int kMix = 16;
    const auto withinAround = [&](QRgb c, const QImage& other, int x, int y) {
        const int channel[3] = { qRed(c), qGreen(c), qBlue(c) };
        int low[3] = { 255, 255, 255 }, high[3] = { 0, 0, 0 };
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb o = other.pixel(x + dx, y + dy);
                const int around[3] = { qRed(o), qGreen(o), qBlue(o) };
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], around[k]);
                    high[k] = std::max(high[k], around[k]);
                }
            }
        }
        for (int k = 0; k < 3; ++k)
            if (channel[k] < low[k] - kMix || channel[k] > high[k] + kMix)
                return false;
        return true;
    };
    const QRgb background = white ? kWhite : kBlack;
    int ink = 0, differing = 0, strayed = 0, blueish = 0, yellowish = 0;
    QPoint firstStray;
    for (int y = 1; y + 1 < size.height(); ++y) {
        for (int x = 1; x + 1 < size.width(); ++x) {
            const QRgb a = everyFace.pixel(x, y);
            const QRgb b = once.pixel(x, y);
            ink += a != background;
            blueish += qBlue(a) > qRed(a) + 60;
            yellowish += qRed(a) > qBlue(a) + 60;
            if (a == b)
                continue;
            ++differing;
            if (!withinAround(a, once, x, y) || !withinAround(b, everyFace, x, y)) {
                if (strayed++ == 0)
                    firstStray = QPoint(x, y);
            }
        }
    }
    QVERIFY(ink > 1000);
    if (twoLayers)
        QVERIFY2(blueish > 1000 && yellowish > 1000,
            qPrintable(QStringLiteral("%1 and %2").arg(blueish).arg(yellowish)));
    QVERIFY2(strayed == 0,
        qPrintable(QStringLiteral("%1 of %2 differing pixels stray, the first at (%3, %4)")
                       .arg(strayed)
                       .arg(differing)
                       .arg(firstStray.x())
                       .arg(firstStray.y())));
}

QTEST_MAIN(TestDrawWidget)
#include "tst_drawwidget.moc"
