// Our rasteriser: which pixels a filled triangle, an outline, a line and a point cover (the
// rules written above the rasteriser), the depth test between items, bands, corners it must not
// draw, and the comparison with QPainter, whose pixels it must equal inside every triangle.

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "plot/Rasteriser.h"

namespace {

using Pixels = std::set<std::pair<int, int>>; // (x, y)

constexpr std::uint32_t kInk = 0xFF20C040u;
constexpr std::uint32_t kPaper = 0xFF000000u;

// A picture with its depths, and a band over rows [top, bottom) (all rows by default).
struct Canvas
{
    Canvas(int w, int h)
        : image(w, h, QImage::Format_RGB32)
        , depths(std::size_t(w) * std::size_t(h), std::numeric_limits<float>::infinity())
    {
        image.fill(QColor(QRgb(kPaper)));
    }
    PixelBand band(int top = 0, int bottom = -1)
    {
        PixelBand b;
        b.bits = reinterpret_cast<std::uint32_t*>(image.bits());
        b.stride = image.bytesPerLine() / 4;
        b.depths = depths.data();
        b.width = image.width();
        b.top = top;
        b.bottom = bottom < 0 ? image.height() : bottom;
        return b;
    }
    Pixels inked(std::uint32_t colour = kInk) const
    {
        Pixels p;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    p.insert({ x, y });
        return p;
    }
    QImage image;
    std::vector<float> depths;
};

Pixels parse(const QList<QPoint>& points)
{
    Pixels p;
    for (QPoint q : points)
        p.insert({ q.x(), q.y() });
    return p;
}

QByteArray show(const Pixels& p)
{
    QByteArray text;
    for (const auto& [x, y] : p)
        text += '(' + QByteArray::number(x) + ',' + QByteArray::number(y) + ')';
    return text;
}

using Triangle = QList<QPointF>;

} // namespace

Q_DECLARE_METATYPE(Triangle)

class TestRasteriser : public QObject
{
    Q_OBJECT

private slots:
    void fillCoversCentresInsideAndOnEdges_data();
    void fillCoversCentresInsideAndOnEdges();
    void edgeCoversOnePixelPerColumnOrRow_data();
    void edgeCoversOnePixelPerColumnOrRow();
    void pointIsItsPixel();
    void nearerItemWinsEqualDepthLaterWins();
    void bandsDrawWhatOneBandDraws();
    void withoutDepthsItemsInOrderPaintOver();
    void cornersThatCannotBeDrawn_data();
    void cornersThatCannotBeDrawn();
    void insideEveryTriangleAsQPainter();
};

void TestRasteriser::fillCoversCentresInsideAndOnEdges_data()
{
    QTest::addColumn<Triangle>("corners");
    QTest::addColumn<QList<QPoint>>("pixels");
    // Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
    QTest::newRow("right angle on pixel corners")
        << Triangle { { 0, 0 }, { 4, 0 }, { 0, 4 } }
        << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 0, 2 },
               { 1, 2 }, { 0, 3 } };
    // Centres on the edges count.
    QTest::newRow("edges through centres")
        << Triangle { { 0.5, 0.5 }, { 3.5, 0.5 }, { 0.5, 3.5 } }
        << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 0, 2 },
               { 1, 2 }, { 0, 3 } };
    // Just beside the centres: they are outside.
    QTest::newRow("edges just past centres")
        << Triangle { { 0.51, 0.51 }, { 3.47, 0.51 }, { 0.51, 3.47 } } << QList<QPoint> { { 1, 1 } };
    QTest::newRow("winding does not matter")
        << Triangle { { 0, 0 }, { 0, 4 }, { 4, 0 } }
        << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 0, 2 },
               { 1, 2 }, { 0, 3 } };
    QTest::newRow("between centres: nothing")
        << Triangle { { 2.6, 2.6 }, { 3.4, 2.6 }, { 3.0, 3.4 } } << QList<QPoint> {};
    QTest::newRow("a line of corners: nothing")
        << Triangle { { 0, 0 }, { 2, 2 }, { 4, 4 } } << QList<QPoint> {};
}

void TestRasteriser::fillCoversCentresInsideAndOnEdges()
{
    QFETCH(Triangle, corners);
    QFETCH(QList<QPoint>, pixels);
    Canvas canvas(8, 8);
    const float x[3] = { float(corners[0].x()), float(corners[1].x()), float(corners[2].x()) };
    const float y[3] = { float(corners[0].y()), float(corners[1].y()), float(corners[2].y()) };
    fillTriangle(canvas.band(), x, y, kInk, 1.0f);
    QCOMPARE(show(canvas.inked()), show(parse(pixels)));
}

void TestRasteriser::edgeCoversOnePixelPerColumnOrRow_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QList<QPoint>>("pixels");
    // Wider than tall: per column, the row at the column's centre line.
    QTest::newRow("shallow") << QPointF(0.5, 0.5) << QPointF(6.5, 2.5)
                             << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 2 },
                                    { 6, 2 } };
    // Taller than wide: per row, the column at the row's centre line.
    QTest::newRow("steep, drawn upward")
        << QPointF(2.5, 6.5) << QPointF(0.5, 0.5)
        << QList<QPoint> { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 5 }, { 2, 6 } };
    // Where the centre line lies beyond the edge, its end is taken: both end pixels are covered.
    QTest::newRow("short, ends off centre")
        << QPointF(1.9, 0.2) << QPointF(4.1, 1.8) << QList<QPoint> { { 1, 0 }, { 2, 0 }, { 3, 1 }, { 4, 1 } };
    QTest::newRow("a point") << QPointF(3.2, 5.7) << QPointF(3.2, 5.7) << QList<QPoint> { { 3, 5 } };
    QTest::newRow("level, on whole pixels") << QPointF(
        1, 3) << QPointF(5, 3) << QList<QPoint> { { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 } };
}

void TestRasteriser::edgeCoversOnePixelPerColumnOrRow()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QList<QPoint>, pixels);
    Canvas line(8, 8);
    drawLine(line.band(), float(from.x()), float(from.y()), float(to.x()), float(to.y()), kInk, 1.0f);
    QCOMPARE(show(line.inked()), show(parse(pixels)));

    // A triangle's outline is its three edges; one of them degenerate gives the same pixels.
    Canvas outline(8, 8);
    const float x[3] = { float(from.x()), float(to.x()), float(to.x()) };
    const float y[3] = { float(from.y()), float(to.y()), float(to.y()) };
    outlineTriangle(outline.band(), x, y, kInk, 1.0f);
    QCOMPARE(show(outline.inked()), show(parse(pixels)));
}

void TestRasteriser::pointIsItsPixel()
{
    Canvas canvas(6, 6);
    drawPixel(canvas.band(), 2, 4, kInk, 1.0f);
    drawPixel(canvas.band(), -1, 4, kInk, 1.0f); // outside: nothing, nothing overwritten
    drawPixel(canvas.band(), 2, 6, kInk, 1.0f);
    QCOMPARE(show(canvas.inked()), show(parse({ { 2, 4 } })));
}

void TestRasteriser::nearerItemWinsEqualDepthLaterWins()
{
    Canvas canvas(10, 10);
    const PixelBand band = canvas.band();
    const float x[3] = { 0, 10, 0 };
    const float y[3] = { 0, 0, 10 };
    constexpr std::uint32_t kNear = 0xFF0000FFu, kFar = 0xFFFF0000u, kSame = 0xFF00FF00u;
    fillTriangle(band, x, y, kNear, 5.0f);
    fillTriangle(band, x, y, kFar, 6.0f); // drawn later, but farther: hidden
    QCOMPARE(canvas.image.pixel(2, 2), QRgb(kNear));
    drawPixel(band, 2, 2, kSame, 5.0f); // as near: drawn later, it shows
    QCOMPARE(canvas.image.pixel(2, 2), QRgb(kSame));
    drawLine(band, 0, 1, 9, 1, kFar, 5.5f);
    QCOMPARE(canvas.image.pixel(4, 1), QRgb(kNear));
    drawLine(band, 0, 1, 9, 1, kFar, 1.0f);
    QCOMPARE(canvas.image.pixel(4, 1), QRgb(kFar));
    QCOMPARE(canvas.image.pixel(9, 9), QRgb(kPaper));
}

// Items across band borders: drawn band by band, each band only into its rows, they give the
// pixels of one band over the whole picture.
void TestRasteriser::bandsDrawWhatOneBandDraws()
{
    std::mt19937 random(3u);
    std::uniform_real_distribution<float> place(-20.0f, 120.0f);
    std::uniform_real_distribution<float> depth(0.0f, 100.0f);
    Canvas whole(100, 90), banded(100, 90);
    const int borders[] = { 0, 7, 30, 31, 64, 90 };
    for (int item = 0; item < 300; ++item) {
        const float x[3] = { place(random), place(random), place(random) };
        const float y[3] = { place(random), place(random), place(random) };
        const std::uint32_t colour = 0xFF000000u | std::uint32_t(random() & 0xFFFFFFu);
        const float d = depth(random);
        const auto draw = [&](const PixelBand& band) {
            if (item % 3 == 0)
                fillTriangle(band, x, y, colour, d);
            if (item % 3 != 2)
                outlineTriangle(band, x, y, colour, d);
            else
                drawLine(band, x[0], y[0], x[1], y[1], colour, d);
            drawPixel(band, int(x[2]), int(y[2]), colour, d);
        };
        draw(whole.band());
        for (int b = 0; b + 1 < int(std::size(borders)); ++b)
            draw(banded.band(borders[b], borders[b + 1]));
    }
    QCOMPARE(banded.image, whole.image);
}

// A band without depths: items that come farthest first, each painting over what is there,
// give the picture that the depth test gives whatever their order. An item whose depth is not
// a number is left out in both ways.
void TestRasteriser::withoutDepthsItemsInOrderPaintOver()
{
    struct Item
    {
        float x[3], y[3];
        std::uint32_t colour;
        float depth;
        int kind;
    };
    std::mt19937 random(11u);
    std::uniform_real_distribution<float> place(-20.0f, 120.0f);
    std::uniform_real_distribution<float> depth(0.0f, 100.0f);
    std::vector<Item> items;
    for (int k = 0; k < 400; ++k) {
        Item item;
        for (int c = 0; c < 3; ++c) {
            item.x[c] = place(random);
            item.y[c] = place(random);
        }
        item.colour = 0xFF000000u | std::uint32_t(random() & 0xFFFFFFu);
        item.depth = k % 50 == 0 ? std::numeric_limits<float>::quiet_NaN() : depth(random);
        item.kind = k % 4;
        items.push_back(item);
    }
    const auto draw = [](const PixelBand& band, const Item& item) {
        switch (item.kind) {
        case 0:
            fillTriangle(band, item.x, item.y, item.colour, item.depth);
            break;
        case 1:
            outlineTriangle(band, item.x, item.y, 5u, item.colour, item.depth);
            break;
        case 2:
            drawLine(band, item.x[0], item.y[0], item.x[1], item.y[1], item.colour, item.depth);
            break;
        default:
            drawPixel(band, int(item.x[0]), int(item.y[0]), item.colour, item.depth);
        }
    };
    Canvas tested(100, 90), ordered(100, 90);
    for (const Item& item : items)
        draw(tested.band(), item);
    // Farthest first; the items without a depth last, where they would show if drawn.
    const auto key = [](const Item& item) { return item.depth == item.depth ? item.depth : -1.0f; };
    std::stable_sort(
        items.begin(), items.end(), [&](const Item& a, const Item& b) { return key(a) > key(b); });
    const int borders[] = { 0, 31, 64, 90 };
    for (int b = 0; b + 1 < int(std::size(borders)); ++b) {
        PixelBand band = ordered.band(borders[b], borders[b + 1]);
        band.depths = nullptr;
        for (const Item& item : items)
            draw(band, item);
    }
    QCOMPARE(ordered.image, tested.image);
    QCOMPARE(tested.inked(kPaper).size() < std::size_t(100 * 90 / 2), true); // mostly painted
}

void TestRasteriser::cornersThatCannotBeDrawn_data()
{
    QTest::addColumn<float>("bad");
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity();
    QTest::newRow("far beyond any picture") << 1.0e9f;
}

void TestRasteriser::cornersThatCannotBeDrawn()
{
    QFETCH(float, bad);
    Canvas canvas(16, 16);
    const float x[3] = { 1, 10, bad };
    const float y[3] = { 1, 2, 12 };
    fillTriangle(canvas.band(), x, y, kInk, 1.0f);
    outlineTriangle(canvas.band(), x, y, kInk, 1.0f);
    drawLine(canvas.band(), 2, 2, bad, 3, kInk, 1.0f);
    QVERIFY(canvas.inked().empty());
}

// Random triangles of a few to a thousand pixels, filled and outlined as the screen draws a face,
// next to QPainter's filled polygon with a one-pixel pen: every pixel more than one and a half
// pixels inside all three edges is covered by both, every pixel more than one and a half pixels
// outside one of them by neither. The rules differ only along the edges.
void TestRasteriser::insideEveryTriangleAsQPainter()
{
    std::mt19937 random(9u);
    // Within the picture: where QPainter clips a polygon at the picture's border, it outlines
    // the border too.
    std::uniform_real_distribution<float> centre(30.0f, 70.0f);
    std::uniform_real_distribution<float> reach(2.0f, 28.0f);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    int compared = 0, edgeDifferences = 0, edgePixels = 0;
    for (int t = 0; t < 80; ++t) {
        const float cx = centre(random), cy = centre(random);
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const float r = reach(random), a = turn(random);
            x[k] = cx + r * std::cos(a);
            y[k] = cy + r * std::sin(a);
        }
        Canvas ours(100, 100);
        fillTriangle(ours.band(), x, y, kInk, 1.0f);
        outlineTriangle(ours.band(), x, y, kInk, 1.0f);
        QImage theirs(100, 100, QImage::Format_RGB32);
        theirs.fill(QColor(QRgb(kPaper)));
        {
            QPainter painter(&theirs);
            painter.setPen(QPen(QColor(QRgb(kInk)), 0));
            painter.setBrush(QColor(QRgb(kInk)));
            const QPointF corners[3] = { { x[0], y[0] }, { x[1], y[1] }, { x[2], y[2] } };
            painter.drawConvexPolygon(corners, 3);
        }
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (std::fabs(area) < 1e-3)
            continue;
        double lengths[3];
        for (int k = 0; k < 3; ++k)
            lengths[k] = std::hypot(x[(k + 1) % 3] - x[k], y[(k + 1) % 3] - y[k]);
        for (int j = 0; j < 100; ++j) {
            const auto* ourRow = reinterpret_cast<const QRgb*>(ours.image.constScanLine(j));
            const auto* theirRow = reinterpret_cast<const QRgb*>(theirs.constScanLine(j));
            for (int i = 0; i < 100; ++i) {
                // Signed distance of the pixel's centre from each edge, inside positive.
                double nearest = 1e9;
                for (int k = 0; k < 3; ++k) {
                    const int n = (k + 1) % 3;
                    const double ex = x[n] - x[k], ey = y[n] - y[k];
                    const double cross = ex * (j + 0.5 - y[k]) - ey * (i + 0.5 - x[k]);
                    nearest = std::min(nearest, (area > 0 ? cross : -cross) / lengths[k]);
                }
                const bool a = ourRow[i] == QRgb(kInk);
                const bool b = theirRow[i] == QRgb(kInk);
                if (std::fabs(nearest) > 1.5) {
                    if (a != b || a != (nearest > 0))
                        QFAIL(
                            qPrintable(QString("triangle %1 (%2,%3 %4,%5 %6,%7), pixel (%8, %9), %10 inside: "
                                               "ours %11, QPainter's %12")
                                           .arg(t)
                                           .arg(x[0])
                                           .arg(y[0])
                                           .arg(x[1])
                                           .arg(y[1])
                                           .arg(x[2])
                                           .arg(y[2])
                                           .arg(i)
                                           .arg(j)
                                           .arg(nearest)
                                           .arg(a)
                                           .arg(b)));
                    ++compared;
                } else {
                    ++edgePixels;
                    edgeDifferences += a != b;
                }
            }
        }
    }
    QVERIFY(compared > 40000);
    // Along the edges the two rules mostly agree as well.
    QVERIFY2(edgeDifferences * 4 < edgePixels,
        qPrintable(QString("%1 of %2").arg(edgeDifferences).arg(edgePixels)));
}

QTEST_MAIN(TestRasteriser)
#include "tst_rasteriser.moc"
