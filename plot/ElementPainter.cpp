#include "plot/ElementPainter.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine3d/ExtVec3Df.h"
#include "engine3d/ZOLT3D_II_Element.h"

namespace {

// Far beyond any widget or picture, yet small enough that sums of a few such values stay
// within int. Points projected from next to the eye plane can land at any distance, and a
// float outside int's range has no defined conversion.
constexpr int kPixelLimit = 1 << 28;

inline int truncatePixel(float v)
{
    if (v >= float(kPixelLimit))
        return kPixelLimit;
    if (v > -float(kPixelLimit))
        return int(v); // truncates toward zero
    return -kPixelLimit; // also a non-number
}

// Grey and white (red = green = blue) at a quarter of their brightness, so that axes, ticks,
// labels and the cube stay visible on a white background.
inline std::uint32_t darkenedGrey(std::uint32_t c)
{
    const std::uint32_t r = (c >> 16) & 0xFFu;
    const std::uint32_t g = (c >> 8) & 0xFFu;
    const std::uint32_t b = c & 0xFFu;
    if (r != g || g != b)
        return c;
    return (c & 0xFF000000u) | ((c >> 2) & 0x003F3F3Fu);
}

// The painter's pen and brush for one colour at a time, changed only when the colour changes.
// Recolouring a QPen or QBrush allocates when its data is shared, and the painter shares the
// ones it holds. So two sets are used in turn: the set the painter let go of at the previous
// change is recoloured in place, and a frame of many colours allocates nothing per element.
class ColourState
{
public:
    ColourState()
    {
        for (int k = 0; k < 2; ++k) {
            m_brushes[k] = QBrush(Qt::black, Qt::SolidPattern);
            // Width 0: a cosmetic one-pixel pen whatever the transformation.
            m_pens[k] = QPen(m_brushes[k], 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        }
    }

    void usePen(QPainter& painter, std::uint32_t colour)
    {
        if (m_penSet && colour == m_penColour)
            return;
        const int k = m_current ^ 1;
        // Let the pen drop its share of the brush, so the brush can change in place.
        m_pens[k].setBrush(m_noBrush);
        m_brushes[k].setColor(QColor(QRgb(colour))); // QColor(QRgb) ignores the alpha byte
        m_pens[k].setBrush(m_brushes[k]);
        painter.setPen(m_pens[k]);
        m_current = k;
        m_penColour = colour;
        m_penSet = true;
    }

    // A solid brush of the pen's colour.
    void useBrush(QPainter& painter)
    {
        if (m_brushSet && m_brushColour == m_penColour)
            return;
        painter.setBrush(m_brushes[m_current]);
        m_brushColour = m_penColour;
        m_brushSet = true;
    }

private:
    QPen m_pens[2];
    QBrush m_brushes[2];
    const QBrush m_noBrush { Qt::NoBrush }; // shares Qt's static empty brush
    int m_current = 0;
    std::uint32_t m_penColour = 0;
    std::uint32_t m_brushColour = 0;
    bool m_penSet = false;
    bool m_brushSet = false;
};

// One element as the drawing calls need it: type, colour and pixel coordinates.
struct MappedElement
{
    const ZOLT3D_II_Element* element;
    int type;
    int corners; // mapped corners (set where hidden elements are looked for)
    std::uint32_t colour;
    float x[3];
    float y[3];
};

// The elements of a depth-sorted list lie scattered over the heap, and so do their vertices;
// each one read between two drawing calls would cost its cache misses one after the other.
// Read in a tight loop, a batch's misses overlap; the drawing then works from the batch.
constexpr int kBatchSize = 64;

// How far outside its corners an element may colour pixels: a one-pixel pen and the
// antialiased edge around it.
constexpr float kClipMargin = 3.0f;

// Bands are worth their threads from about this many elements, and each band should be at
// least this many rows high.
constexpr int kMinElementsForBands = 4000;
constexpr int kMinBandRows = 64;

struct Mapping
{
    float halfW;
    float halfH;
    float s;
    bool darken;
};

// Maps the corners the element's type draws to pixel coordinates; returns how many it has
// (0 for a type that is not drawn, whose vertices need not exist).
inline int mapCorners(const ZOLT3D_II_Element* e, int type, const Mapping& map, float x[3], float y[3])
{
    const ExtVec3Df* vertices[3] = { e->vertexA, nullptr, nullptr };
    int used = 1;
    if (type == ZOLT3D_II_Element::Polygon) {
        vertices[1] = e->vertexB;
        vertices[2] = e->vertexC;
        used = 3;
    } else if (type == ZOLT3D_II_Element::Line) {
        vertices[1] = e->vertexB;
        used = 2;
    } else if (type != ZOLT3D_II_Element::Point && type != ZOLT3D_II_Element::Text) {
        return 0;
    }
    for (int k = 0; k < used; ++k) {
        x[k] = map.halfW + map.s * vertices[k]->projected.x;
        y[k] = map.halfH - map.s * vertices[k]->projected.y;
    }
    return used;
}

// Corners whose rows the reach test looks at: texts have none (the painter clips them).
inline int reachCorners(int type)
{
    return type == ZOLT3D_II_Element::Polygon ? 3
        : type == ZOLT3D_II_Element::Line     ? 2
        : type == ZOLT3D_II_Element::Point    ? 1
                                              : 0;
}

int drawElements(QPainter& painter, ZOLT3D_II_Element* const* elements, int count,
    const ElementPaintOptions& options, const Mapping& map)
{
    int drawn = 0;
    const float reachTop = options.clipTop - kClipMargin;
    const float reachBottom = options.clipBottom + kClipMargin;

    // Outlines only: no brush is set during the frame, so make sure none is left over.
    if (!options.fill)
        painter.setBrush(Qt::NoBrush);

    ColourState colours;
    MappedElement batch[kBatchSize];
    for (int first = 0; first < count; first += kBatchSize) {
        const int n = std::min(kBatchSize, count - first);

        for (int j = 0; j < n; ++j) {
            const ZOLT3D_II_Element* e = elements[first + j];
            MappedElement& m = batch[j];
            m.element = e;
            m.type = e->type;
            m.colour
                = map.darken ? darkenedGrey(std::uint32_t(e->shadedColor)) : std::uint32_t(e->shadedColor);
            mapCorners(e, m.type, map, m.x, m.y);
        }

        for (int j = 0; j < n; ++j) {
            const MappedElement& m = batch[j];
            // Points, lines and triangles out of reach are skipped; texts are clipped by the
            // painter, and other types have no mapped corners to test (nothing is drawn).
            const int corners = reachCorners(m.type);
            if (corners > 0) {
                float top = m.y[0], bottom = m.y[0];
                for (int k = 1; k < corners; ++k) {
                    top = std::min(top, m.y[k]);
                    bottom = std::max(bottom, m.y[k]);
                }
                if (bottom < reachTop || top > reachBottom)
                    continue; // out of reach (a non-number is not, and is handled below)
            }
            colours.usePen(painter, m.colour);
            ++drawn;
            switch (m.type) {
            case ZOLT3D_II_Element::Polygon: {
                const QPointF corners[3] = {
                    QPointF(m.x[0], m.y[0]),
                    QPointF(m.x[1], m.y[1]),
                    QPointF(m.x[2], m.y[2]),
                };
                // A corner at infinity or not a number leaves nothing to draw, and Qt's
                // antialiased rasterizer can spend seconds on such a triangle. One sum tests
                // all six values.
                const float sum = m.x[0] + m.y[0] + m.x[1] + m.y[1] + m.x[2] + m.y[2];
                if (!(sum - sum == 0.0f))
                    break;
                if (options.fill)
                    colours.useBrush(painter);
                painter.drawConvexPolygon(corners, 3);
                break;
            }
            case ZOLT3D_II_Element::Line:
                painter.drawLine(truncatePixel(m.x[0]), truncatePixel(m.y[0]), truncatePixel(m.x[1]),
                    truncatePixel(m.y[1]));
                break;
            case ZOLT3D_II_Element::Point:
                painter.drawPoint(truncatePixel(m.x[0]), truncatePixel(m.y[0]));
                break;
            case ZOLT3D_II_Element::Text: {
                // Baseline start on whole pixels, as the integer points of lines and points.
                const QPointF anchor(truncatePixel(m.x[0]), truncatePixel(m.y[0]));
                const std::string text = m.element->getText();
                painter.drawText(anchor, QString::fromLatin1(text.data(), qsizetype(text.size())));
                break;
            }
            default:
                break;
            }
        }
    }
    return drawn;
}

// The pixels of one painter's area whose colour a nearer element already decides.
//
// A pixel that lies wholly inside a filled triangle gets the triangle's opaque colour at full
// coverage, whatever was painted there before: antialiasing blends only where an edge crosses
// a pixel, and the triangle's own outline has the same colour. A point sets its one pixel
// outright. So an element all of whose pixels are decided by nearer ones cannot change the
// picture, and is not drawn. Pixel (x, y) is the square [x, x + 1] x [y, y + 1]; a pixel counts
// as inside a triangle only with a margin around it, which also covers the rasterizers'
// rounding of corners to subpixels.
class CoverMask
{
public:
    // Columns [0, width) of rows [top, bottom).
    CoverMask(int width, int top, int bottom)
        : m_width(width)
        , m_top(top)
        , m_bottom(bottom)
        , m_cells(size_t(width) * size_t(bottom - top), 0)
    { }

    // Whether an element whose corners are (x[k], y[k]) is hidden, or lies wholly outside the
    // area; false for corners that are not all finite.
    bool hides(const float* x, const float* y, int corners) const
    {
        float left = x[0], right = x[0], top = y[0], bottom = y[0];
        for (int k = 1; k < corners; ++k) {
            left = std::min(left, x[k]);
            right = std::max(right, x[k]);
            top = std::min(top, y[k]);
            bottom = std::max(bottom, y[k]);
        }
        const float sum = left + right + top + bottom;
        if (!(sum - sum == 0.0f))
            return false;
        // Everything the element can colour: its corners' box (points and lines go to whole
        // pixels first, which moves them by less than a pixel), the pen and the antialiased
        // edge around it.
        const int x0 = std::max(pixelBelow(left) - kReach, 0);
        const int x1 = std::min(pixelBelow(right) + kReach, m_width - 1);
        const int y0 = std::max(pixelBelow(top) - kReach, m_top);
        const int y1 = std::min(pixelBelow(bottom) + kReach, m_bottom - 1);
        for (int row = y0; row <= y1; ++row) {
            if (x0 <= x1 && std::memchr(cells(row) + x0, 0, size_t(x1 - x0 + 1)))
                return false;
        }
        return true;
    }

    // A point is drawn as exactly its one whole pixel, antialiased or not. Whether that pixel is
    // decided already, or lies outside the area (nothing is drawn then).
    bool hidesPixel(int x, int y) const
    {
        return x < 0 || x >= m_width || y < m_top || y >= m_bottom || cells(y)[x] != 0;
    }
    void markPixel(int x, int y)
    {
        if (x >= 0 && x < m_width && y >= m_top && y < m_bottom)
            cells(y)[x] = 1;
    }

    // Marks the pixels that lie wholly inside the triangle, margin included.
    void markInside(const float* x, const float* y)
    {
        for (int k = 0; k < 3; ++k) {
            // Far corners take no part: beyond this the rasterizers clip or give up on the
            // triangle, and such triangles do not hide small elements anyway.
            if (!(std::fabs(x[k]) < kFarCorner && std::fabs(y[k]) < kFarCorner))
                return;
        }
        const double area2
            = (double(x[1]) - x[0]) * (double(y[2]) - y[0]) - (double(y[1]) - y[0]) * (double(x[2]) - x[0]);
        const double side = 1.0 + 2.0 * kInsideMargin;
        if (!(std::fabs(area2) >= 2.0 * side * side))
            return; // too small to hold a whole pixel with its margin
        const double orientation = area2 > 0 ? 1.0 : -1.0;

        // The rows whose squares fit between the top and bottom corners.
        const double top = std::min({ y[0], y[1], y[2] });
        const double bottom = std::max({ y[0], y[1], y[2] });
        int firstRow = std::max(ceilToInt(top + kInsideMargin), m_top);
        int lastRow = std::min(floorToInt(bottom - 1.0 - kInsideMargin), m_bottom - 1);

        // Edge k holds the triangle on the side where a x + b y + c >= 0. A square lies on
        // that side when its corner deepest outside does; along a row that bounds x from
        // one side, linearly in the row: x >= p + q row (a > 0) or x <= p + q row (a < 0).
        double lowP[3], lowQ[3], highP[3], highQ[3];
        int lows = 0, highs = 0;
        for (int k = 0; k < 3; ++k) {
            const int next = (k + 1) % 3;
            const double dx = double(x[next]) - x[k];
            const double dy = double(y[next]) - y[k];
            const double a = -dy * orientation;
            const double b = dx * orientation;
            const double c = (dy * x[k] - dx * y[k]) * orientation - kInsideSlack;
            const double cornerDy = b > 0 ? -kInsideMargin : 1.0 + kInsideMargin; // corner y - row
            const double rest = b * cornerDy + c; // a x + b row + rest >= 0 at the corner's x
            if (a > 0) { // x - margin >= -(b row + rest) / a
                lowP[lows] = -rest / a + kInsideMargin;
                lowQ[lows++] = -b / a;
            } else if (a < 0) { // x + 1 + margin <= -(b row + rest) / a
                highP[highs] = -rest / a - 1.0 - kInsideMargin;
                highQ[highs++] = -b / a;
            } else if (b > 0) { // a level edge: b row + rest >= 0
                firstRow = std::max(firstRow, ceilToInt(-rest / b));
            } else {
                lastRow = std::min(lastRow, floorToInt(-rest / b));
            }
        }
        for (int row = firstRow; row <= lastRow; ++row) {
            double from = 0.0;
            double to = double(m_width - 1);
            for (int k = 0; k < lows; ++k)
                from = std::max(from, lowP[k] + lowQ[k] * row);
            for (int k = 0; k < highs; ++k)
                to = std::min(to, highP[k] + highQ[k] * row);
            const int first = ceilToInt(from);
            const int last = floorToInt(to);
            if (first <= last)
                std::memset(cells(row) + first, 1, size_t(last - first + 1));
        }
    }

private:
    // A pen of one pixel and the antialiased edge around it, plus the move to whole pixels.
    static constexpr int kReach = 3;
    static constexpr double kInsideMargin = 0.25;
    static constexpr double kInsideSlack = 1e-3;
    static constexpr float kFarCorner = 1.0e5f;

    // Rounding without a library call; values beyond int's reach are cut to it first.
    static int floorToInt(double v)
    {
        v = std::clamp(v, -1.0e9, 1.0e9);
        const int i = int(v);
        return i - (double(i) > v);
    }
    static int ceilToInt(double v)
    {
        v = std::clamp(v, -1.0e9, 1.0e9);
        const int i = int(v);
        return i + (double(i) < v);
    }
    static int pixelBelow(float v)
    {
        return int(std::floor(std::clamp(v, -float(kPixelLimit), float(kPixelLimit))));
    }
    unsigned char* cells(int row) { return m_cells.data() + size_t(row - m_top) * size_t(m_width); }
    const unsigned char* cells(int row) const
    {
        return m_cells.data() + size_t(row - m_top) * size_t(m_width);
    }

    int m_width;
    int m_top;
    int m_bottom;
    std::vector<unsigned char> m_cells;
};

// Hidden elements are looked for only in frames of at least this many elements: a shorter
// list paints in a few milliseconds, and the search pays where symbols pile up many deep.
constexpr int kMinElementsToHide = 20000;
constexpr int kShownReserve = 1 << 16;

// Whether enough of the elements can hide others (points, and triangles of a filled frame) for
// the search to pay: a spread sample of the types decides, so that a frame of outlines and
// lines costs next to nothing.
bool worthLookingForHidden(ZOLT3D_II_Element* const* elements, int count, bool fill)
{
    constexpr int kSamples = 1024;
    const int step = std::max(1, count / kSamples);
    int samples = 0;
    int hiding = 0;
    for (int i = 0; i < count; i += step) {
        const int type = elements[i]->type;
        hiding += type == ZOLT3D_II_Element::Point || (fill && type == ZOLT3D_II_Element::Polygon);
        ++samples;
    }
    return hiding * 8 >= samples;
}

// Puts the elements that may show into `shown`, in painting order.
void dropHidden(ZOLT3D_II_Element* const* elements, int count, const Mapping& map, bool fill, CoverMask& mask,
    std::vector<ZOLT3D_II_Element*>& shown)
{
    MappedElement batch[kBatchSize];
    for (int last = count - 1; last >= 0; last -= kBatchSize) {
        // Nearest first: batch[j] is elements[last - j]. The corners are read in a tight loop,
        // as for drawing, so that the cache misses overlap.
        const int n = std::min(kBatchSize, last + 1);
        for (int j = 0; j < n; ++j) {
            MappedElement& m = batch[j];
            m.element = elements[last - j];
            m.type = m.element->type;
            m.corners = m.type == ZOLT3D_II_Element::Text ? 0 : mapCorners(m.element, m.type, map, m.x, m.y);
        }
        for (int j = 0; j < n; ++j) {
            const MappedElement& m = batch[j];
            if (m.type == ZOLT3D_II_Element::Point) {
                // The very pixel the drawing call below is given.
                const int x = truncatePixel(m.x[0]);
                const int y = truncatePixel(m.y[0]);
                if (mask.hidesPixel(x, y))
                    continue;
                shown.push_back(elements[last - j]);
                mask.markPixel(x, y);
                continue;
            }
            if (m.corners > 0 && mask.hides(m.x, m.y, m.corners))
                continue;
            shown.push_back(elements[last - j]);
            if (fill && m.type == ZOLT3D_II_Element::Polygon)
                mask.markInside(m.x, m.y);
        }
    }
    std::reverse(shown.begin(), shown.end()); // farthest first again
}

} // namespace

// Allocates nothing per element but the string of a text; pen and brush change only with the
// colour.
int paintElements(
    QPainter& painter, ZOLT3D_II_Element* const* elements, int count, const ElementPaintOptions& options)
{
    const Mapping map { float(options.halfWidth), float(options.halfHeight), options.scale,
        options.darkenGrey };
    QPaintDevice* device = painter.device();
    // Only where a triangle's pixels are the device's own and it paints over what is there.
    const bool canHide = options.skipHidden && count >= kMinElementsToHide && device
        && worthLookingForHidden(elements, count, options.fill) && painter.deviceTransform().isIdentity()
        && painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (canHide) {
        const int top = std::max(0, int(std::max(options.clipTop, -float(kPixelLimit))));
        const int bottom = std::min(device->height(), int(std::min(options.clipBottom, float(kPixelLimit))));
        if (device->width() > 0 && top < bottom) {
            // A mask the size of the picture, and the list of what shows, which in a deep
            // cloud is a small part: without memory for them (a very large picture),
            // everything is drawn.
            std::optional<CoverMask> mask;
            std::vector<ZOLT3D_II_Element*> shown;
            try {
                mask.emplace(device->width(), top, bottom);
                shown.reserve(static_cast<size_t>(std::min(count, kShownReserve)));
                dropHidden(elements, count, map, options.fill, *mask, shown);
            } catch (const std::bad_alloc&) {
                mask.reset();
            }
            if (mask)
                return drawElements(painter, shown.data(), int(shown.size()), options, map);
        }
    }
    return drawElements(painter, elements, count, options, map);
}

namespace {

// The pixels of the image that the bands share, taken once by the calling thread.
struct Pixels
{
    uchar* bits;
    int width;
    int height;
    qsizetype bytesPerLine;
    QImage::Format format;
};

int paintBand(const Pixels& image, int top, int rows, ZOLT3D_II_Element* const* elements, int count,
    const ElementPaintOptions& options, bool antialiased)
{
    // A second image over the same pixels, so that each band has its own painter; its clip
    // keeps the band's writes to its own rows. Every painter sees the whole image, so edges,
    // antialiasing and clipped geometry come out exactly as with a single painter.
    QImage whole(image.bits, image.width, image.height, image.bytesPerLine, image.format);
    QPainter painter(&whole);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setClipRect(QRect(0, top, image.width, rows));
    painter.setPen(Qt::white);
    painter.setBrush(QBrush(Qt::white));
    ElementPaintOptions bandOptions = options;
    bandOptions.clipTop = float(top);
    bandOptions.clipBottom = float(top + rows);
    return paintElements(painter, elements, count, bandOptions);
}

} // namespace

int paintElementsInBands(QImage& image, ZOLT3D_II_Element* const* elements, int count,
    const ElementPaintOptions& options, bool antialiased, int threads)
{
    const int height = image.height();
    const Pixels pixels { image.bits(), image.width(), height, image.bytesPerLine(), image.format() };
    int bands = std::max(1, std::min(threads, height / kMinBandRows));
    if (count < kMinElementsForBands)
        bands = 1;
    if (bands == 1) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setPen(Qt::white);
        painter.setBrush(QBrush(Qt::white));
        return paintElements(painter, elements, count, options);
    }
    // Each band writes its own count.
    std::vector<int> drawn(size_t(bands), 0);
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(bands - 1));
    const auto bandTop = [&](int b) { return int(qint64(height) * b / bands); };
    for (int b = 1; b < bands; ++b) {
        const int top = bandTop(b);
        const int rows = bandTop(b + 1) - top;
        int* bandDrawn = &drawn[size_t(b)];
        try {
            helpers.emplace_back([&pixels, top, rows, elements, count, &options, antialiased, bandDrawn] {
                *bandDrawn = paintBand(pixels, top, rows, elements, count, options, antialiased);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this thread paints the band after its own.
            *bandDrawn = paintBand(pixels, top, rows, elements, count, options, antialiased);
        }
    }
    drawn[0] = paintBand(pixels, 0, bandTop(1), elements, count, options, antialiased);
    for (std::thread& t : helpers)
        t.join();
    int total = 0;
    for (int n : drawn)
        total += n;
    return total;
}
