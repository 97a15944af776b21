#include "plot/FramePainter.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/ExtVec3Df.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/TetrahedronShape.h"
#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "engine3d/ZOLT3D_II_Engine.h"
#include "plot/Rasteriser.h"

namespace {

using kestrov::kPixelLimit;

inline int truncatePixel(float v)
{
    return kestrov::truncateBounded(v);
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

// One item as the drawing calls need it: type and pixel coordinates. Its colour is looked up
// only when it is drawn (a symbol's face is lit then).
struct MappedItem
{
    std::uint32_t ref;
    int type;
    int corners; // mapped corners: 3 for a triangle, 2 for a line, 1 for a point or text
    float x[3];
    float y[3];
};

// Items in depth order lie scattered over memory, and so do their corners; each one read
// between two drawing calls would cost its cache misses one after the other. Read in a tight
// loop, a batch's misses overlap; the drawing then works from the batch.
constexpr int kBatchSize = 64;

// How far outside its corners an item may colour pixels: a one-pixel pen and the antialiased
// edge around it.
constexpr float kClipMargin = 3.0f;

// Bands are worth their threads from about this many items, and each band should be at least
// this many rows high.
constexpr std::size_t kMinItemsForBands = 4000;
constexpr int kMinBandRows = 64;

struct Mapping
{
    float halfW;
    float halfH;
    float s;
    bool darken;
};

inline void mapPoint(const Mapping& map, float px, float py, float& x, float& y)
{
    x = map.halfW + map.s * px;
    y = map.halfH - map.s * py;
}

// Type and pixel corners of an item; an element of a type that is not drawn gets no corners.
inline void mapItem(const SceneFrame& frame, std::uint32_t ref, const Mapping& map, MappedItem& m)
{
    m.ref = ref;
    if (!SceneFrame::isElement(ref)) {
        SceneFrame::Point2 p[3];
        m.corners = frame.corners(ref, p);
        m.type = m.corners == 3 ? ZOLT3D_II_Element::Polygon : ZOLT3D_II_Element::Point;
        for (int k = 0; k < m.corners; ++k)
            mapPoint(map, p[k].x, p[k].y, m.x[k], m.y[k]);
        return;
    }
    const ZOLT3D_II_Element* e = frame.element(ref);
    m.type = e->type;
    const ExtVec3Df* vertices[3] = { e->vertexA, e->vertexB, e->vertexC };
    switch (m.type) {
    case ZOLT3D_II_Element::Polygon:
        m.corners = 3;
        break;
    case ZOLT3D_II_Element::Line:
        m.corners = 2;
        break;
    case ZOLT3D_II_Element::Point:
    case ZOLT3D_II_Element::Text:
        m.corners = 1;
        break;
    default:
        m.corners = 0;
        return;
    }
    for (int k = 0; k < m.corners; ++k)
        mapPoint(map, vertices[k]->projected.x, vertices[k]->projected.y, m.x[k], m.y[k]);
}

inline std::uint32_t itemColour(const SceneFrame& frame, std::uint32_t ref, const Mapping& map)
{
    const std::uint32_t c = std::uint32_t(
        SceneFrame::isElement(ref) ? frame.element(ref)->shadedColor : frame.shadedColor(ref));
    return map.darken ? darkenedGrey(c) : c;
}

// The rows an item's corners span; false for texts (their box is the font's) and for items
// without corners.
inline bool cornerRows(const MappedItem& m, float& top, float& bottom)
{
    if (m.type == ZOLT3D_II_Element::Text || m.corners == 0)
        return false;
    top = bottom = m.y[0];
    for (int k = 1; k < m.corners; ++k) {
        top = std::min(top, m.y[k]);
        bottom = std::max(bottom, m.y[k]);
    }
    return true;
}

// A corner at infinity or not a number leaves nothing to draw, and Qt's antialiased rasterizer
// can spend seconds on such a triangle. One sum tests all six values.
inline bool finiteCorners(const MappedItem& m)
{
    const float sum = m.x[0] + m.y[0] + m.x[1] + m.y[1] + m.x[2] + m.y[2];
    return sum - sum == 0.0f;
}

inline QString textOf(const SceneFrame& frame, std::uint32_t ref)
{
    const std::string text = frame.element(ref)->getText();
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Draws the items refs(0) .. refs(count - 1) with the painter, in order.
template<class Refs>
int drawWithPainter(QPainter& painter, const SceneFrame& frame, const Refs& refs, std::size_t count,
    const FramePaintOptions& options, const Mapping& map, const std::vector<std::uint8_t>& labelsLeftOut)
{
    int drawn = 0;
    const float reachTop = options.clipTop - kClipMargin;
    const float reachBottom = options.clipBottom + kClipMargin;

    // Outlines only: no brush is set during the frame, so make sure none is left over.
    if (!options.fill)
        painter.setBrush(Qt::NoBrush);

    ColourState colours;
    MappedItem batch[kBatchSize];
    for (std::size_t first = 0; first < count; first += kBatchSize) {
        const int n = int(std::min<std::size_t>(kBatchSize, count - first));
        for (int j = 0; j < n; ++j)
            mapItem(frame, refs(first + std::size_t(j)), map, batch[j]);

        for (int j = 0; j < n; ++j) {
            const MappedItem& m = batch[j];
            if (m.corners == 0)
                continue; // a type that is not drawn
            if (m.type == ZOLT3D_II_Element::Text && labelsLeftOut[m.ref & ~SceneFrame::elementTag])
                continue; // it would cover a nearer label
            // Points, lines and triangles out of reach are skipped; texts are clipped by the
            // painter.
            float top, bottom;
            if (cornerRows(m, top, bottom) && (bottom < reachTop || top > reachBottom))
                continue; // (a non-number is not out of reach, and is handled below)
            colours.usePen(painter, itemColour(frame, m.ref, map));
            ++drawn;
            switch (m.type) {
            case ZOLT3D_II_Element::Polygon: {
                if (!finiteCorners(m))
                    break;
                const QPointF corners[3] = {
                    QPointF(m.x[0], m.y[0]),
                    QPointF(m.x[1], m.y[1]),
                    QPointF(m.x[2], m.y[2]),
                };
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
            case ZOLT3D_II_Element::Text:
                // Baseline start on whole pixels, as the integer points of lines and points.
                painter.drawText(QPointF(truncatePixel(m.x[0]), truncatePixel(m.y[0])), textOf(frame, m.ref));
                break;
            default:
                break;
            }
        }
    }
    return drawn;
}

// The pixels of one painter's area whose colour a nearer item already decides.
//
// A pixel that lies wholly inside a filled triangle gets the triangle's opaque colour at full
// coverage, whatever was painted there before: antialiasing blends only where an edge crosses
// a pixel, and the triangle's own outline has the same colour. A point sets its one pixel
// outright. So an item all of whose pixels are decided by nearer ones cannot change the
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

    // Whether an item whose corners are (x[k], y[k]) is hidden, or lies wholly outside the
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
        // Everything the item can colour: its corners' box (points and lines go to whole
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
            // triangle, and such triangles do not hide small items anyway.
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

// Hidden items are looked for only in frames of at least this many items: a shorter list paints
// in a few milliseconds, and the search pays where symbols pile up many deep.
constexpr std::size_t kMinItemsToHide = 20000;
constexpr std::size_t kShownReserve = 1 << 16;

// Whether enough of the items can hide others (points, and triangles of a filled frame) for the
// search to pay: a spread sample of the types decides, so that a frame of outlines and lines
// costs next to nothing.
bool worthLookingForHidden(const SceneFrame& frame, bool fill)
{
    constexpr std::size_t kSamples = 1024;
    const std::size_t count = frame.itemCount();
    const std::size_t step = std::max<std::size_t>(1, count / kSamples);
    std::size_t samples = 0;
    std::size_t hiding = 0;
    for (std::size_t i = 0; i < count; i += step) {
        const std::uint32_t ref = frame.item(i);
        int type;
        if (SceneFrame::isElement(ref))
            type = frame.element(ref)->type;
        else
            type = frame.tetrahedra() ? ZOLT3D_II_Element::Polygon : ZOLT3D_II_Element::Point;
        hiding += type == ZOLT3D_II_Element::Point || (fill && type == ZOLT3D_II_Element::Polygon);
        ++samples;
    }
    return hiding * 8 >= samples;
}

// Puts the items that may show into `shown`, in painting order.
void dropHidden(const SceneFrame& frame, const Mapping& map, bool fill, CoverMask& mask,
    std::vector<std::uint32_t>& shown)
{
    const std::size_t count = frame.itemCount();
    MappedItem batch[kBatchSize];
    for (std::size_t done = 0; done < count; done += kBatchSize) {
        // Nearest first: batch[j] is item count - 1 - (done + j).
        const int n = int(std::min<std::size_t>(kBatchSize, count - done));
        for (int j = 0; j < n; ++j)
            mapItem(frame, frame.item(count - 1 - (done + std::size_t(j))), map, batch[j]);
        for (int j = 0; j < n; ++j) {
            const MappedItem& m = batch[j];
            if (m.type == ZOLT3D_II_Element::Point) {
                // The very pixel the drawing call is given.
                const int x = truncatePixel(m.x[0]);
                const int y = truncatePixel(m.y[0]);
                if (mask.hidesPixel(x, y))
                    continue;
                shown.push_back(m.ref);
                mask.markPixel(x, y);
                continue;
            }
            if (m.type != ZOLT3D_II_Element::Text && m.corners > 0 && mask.hides(m.x, m.y, m.corners))
                continue;
            shown.push_back(m.ref);
            if (fill && m.type == ZOLT3D_II_Element::Polygon)
                mask.markInside(m.x, m.y);
        }
    }
    std::reverse(shown.begin(), shown.end()); // farthest first again
}

// Rows [top, top + rows) of the image get bands of their own.
struct Bands
{
    int count;
    int height;
    int top(int b) const { return int(qint64(height) * b / count); }
};

Bands bandsFor(const QImage& image, std::size_t items, WorkerTeam& team)
{
    const int height = image.height();
    int count = std::max(1, std::min(team.members(), height / kMinBandRows));
    if (items < kMinItemsForBands)
        count = 1;
    return Bands { count, height };
}

} // namespace

void placeLabels(const SceneFrame& frame, const FramePaintOptions& options, const QFontMetrics& metrics,
    LabelPlacement& placement)
{
    const Mapping map { float(options.halfWidth), float(options.halfHeight), options.scale, false };
    placement.leftOut.assign(std::size_t(frame.elementCount()), 0);
    placement.boxes.clear();
    // The labels in painting order: farthest first, of equal depths in the list's order.
    struct Label
    {
        std::uint32_t key;
        int element;
    };
    std::vector<Label> labels;
    for (int j = 0; j < frame.elementCount(); ++j) {
        const ZOLT3D_II_Element* e = frame.element(j);
        if (e->type == ZOLT3D_II_Element::Text)
            labels.push_back({ ZOLT3D_II_Engine::paintKey(e->depth), j });
    }
    if (labels.size() < 2)
        return; // nothing to collide with (and a scene without labels costs nothing)
    std::stable_sort(
        labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.key < b.key; });
    placement.boxes.reserve(labels.size());
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        const std::uint32_t ref = SceneFrame::elementTag | std::uint32_t(it->element);
        MappedItem m;
        mapItem(frame, ref, map, m);
        const QString text = textOf(frame, ref);
        if (text.isEmpty())
            continue;
        const QRect box = metrics.boundingRect(text).translated(truncatePixel(m.x[0]), truncatePixel(m.y[0]));
        const bool covers = std::any_of(placement.boxes.begin(), placement.boxes.end(),
            [&box](const QRect& kept) { return kept.intersects(box); });
        if (covers)
            placement.leftOut[std::size_t(it->element)] = 1;
        else
            placement.boxes.push_back(box);
    }
}

int paintFrameWithPainter(QPainter& painter, const SceneFrame& frame, const FramePaintOptions& options)
{
    frame.sortItems();
    const Mapping map { float(options.halfWidth), float(options.halfHeight), options.scale,
        options.darkenGrey };
    LabelPlacement labels;
    placeLabels(frame, options, painter.fontMetrics(), labels);
    const auto inOrder = [&frame](std::size_t i) { return frame.item(i); };
    QPaintDevice* device = painter.device();
    // Only where a triangle's pixels are the device's own and it paints over what is there.
    const bool canHide = options.skipHidden && frame.itemCount() >= kMinItemsToHide && device
        && worthLookingForHidden(frame, options.fill) && painter.deviceTransform().isIdentity()
        && painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (canHide) {
        const int top = std::max(0, int(std::max(options.clipTop, -float(kPixelLimit))));
        const int bottom = std::min(device->height(), int(std::min(options.clipBottom, float(kPixelLimit))));
        if (device->width() > 0 && top < bottom) {
            // A mask the size of the picture, and the list of what shows, which in a deep cloud
            // is a small part: without memory for them (a very large picture), everything is
            // drawn.
            std::optional<CoverMask> mask;
            std::vector<std::uint32_t> shown;
            try {
                mask.emplace(device->width(), top, bottom);
                shown.reserve(std::min(frame.itemCount(), kShownReserve));
                dropHidden(frame, map, options.fill, *mask, shown);
            } catch (const std::bad_alloc&) {
                mask.reset();
            }
            if (mask) {
                const auto shownOnly = [&shown](std::size_t i) { return shown[i]; };
                return drawWithPainter(painter, frame, shownOnly, shown.size(), options, map, labels.leftOut);
            }
        }
    }
    return drawWithPainter(painter, frame, inOrder, frame.itemCount(), options, map, labels.leftOut);
}

int paintFrameInBands(QImage& image, const SceneFrame& frame, const FramePaintOptions& options,
    bool antialiased, WorkerTeam& team)
{
    frame.sortItems(); // before the bands, which all read the order
    const Bands bands = bandsFor(image, frame.itemCount(), team);
    uchar* const bits = image.bits();
    const int width = image.width();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const QImage::Format format = image.format();
    std::vector<int> drawn(std::size_t(bands.count), 0);
    team.run(bands.count, [&](int b) {
        // A second image over the same pixels, so that each band has its own painter; its clip
        // keeps the band's writes to its own rows. Every painter sees the whole image, so edges,
        // antialiasing and clipped geometry come out exactly as with a single painter.
        QImage whole(bits, width, bands.height, bytesPerLine, format);
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        const int top = bands.top(b);
        const int rows = bands.top(b + 1) - top;
        if (bands.count > 1)
            painter.setClipRect(QRect(0, top, width, rows));
        painter.setPen(Qt::white);
        painter.setBrush(QBrush(Qt::white));
        FramePaintOptions bandOptions = options;
        if (bands.count > 1) {
            bandOptions.clipTop = float(top);
            bandOptions.clipBottom = float(top + rows);
        }
        drawn[std::size_t(b)] = paintFrameWithPainter(painter, frame, bandOptions);
    });
    int total = 0;
    for (int n : drawn)
        total += n;
    return total;
}

namespace {

// How far above and below its baseline a label can reach, in pixels.
struct TextReach
{
    int above;
    int below;
};

// A label waiting to be drawn: the labels come last, farthest first, each over what lies farther.
struct PendingText
{
    float depth;
    std::uint32_t ref;
    float x, y;
    std::uint32_t colour;
};

// Draws one label into the band where it is at least as near as what the pixels show: the label
// is drawn by QPainter into a clear layer of its own and laid over those pixels (as painting it
// over the farther items would have done; nearer items keep their pixels). In a band without
// depths the pixels show only farther items yet, and the label is laid over all of them.
void drawText(const PixelBand& band, const SceneFrame& frame, const PendingText& text, QImage& layer)
{
    const QString label = textOf(frame, text.ref);
    if (label.isEmpty() || !(band.depths || text.depth == text.depth))
        return; // a label whose depth is not a number is never nearer than a pixel
    const QFontMetrics metrics { QFont() };
    // Baseline start on whole pixels, as the integer points of lines and points.
    const int baseX = truncatePixel(text.x);
    const int baseY = truncatePixel(text.y);
    QRect box = metrics.boundingRect(label).adjusted(-2, -2, 2, 2).translated(baseX, baseY);
    box &= QRect(0, band.top, band.width, band.bottom - band.top);
    if (box.isEmpty())
        return;
    if (layer.width() < box.width() || layer.height() < box.height())
        layer = QImage(std::max(layer.width(), box.width()), std::max(layer.height(), box.height()),
            QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setPen(QColor(QRgb(text.colour)));
        painter.drawText(QPointF(baseX - box.left(), baseY - box.top()), label);
    }
    for (int j = 0; j < box.height(); ++j) {
        const int row = box.top() + j;
        const auto* src = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(j));
        std::uint32_t* dst = band.row(row);
        const float* held = band.depths ? band.depthRow(row) : nullptr;
        for (int i = 0; i < box.width(); ++i) {
            const std::uint32_t s = src[i];
            const std::uint32_t alpha = s >> 24;
            const int column = box.left() + i;
            if (alpha == 0 || (held && !(text.depth <= held[column])))
                continue;
            // A premultiplied source over an opaque pixel.
            const std::uint32_t d = dst[column];
            const std::uint32_t keep = 255 - alpha;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t c = ((s >> shift) & 0xFFu) + (((d >> shift) & 0xFFu) * keep + 127) / 255;
                out |= std::min(c, 255u) << shift;
            }
            dst[column] = out;
        }
    }
}

// Rows of the screen's picture that one worker draws at a time: small enough that their pixels
// and depths stay in the core's cache while the band's items are drawn.
constexpr int kScreenBandRows = 64;

// Columns [x0, x1] and rows [y0, y1] of a band, none of them empty.
struct PixelBox
{
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

// The pixels of the band that a symbol with these pixel corners can colour: those its corners
// span, give or take one for the rounding of its edges' steps. False when none of them lies in
// the band. Corners far off (or not numbers) give the whole band.
inline bool symbolBox(const float* cx, const float* cy, const PixelBand& band, PixelBox& box)
{
    constexpr float kFar = 65536.0f; // pixel places well within a float's whole numbers
    float left = cx[0], right = cx[0], up = cy[0], down = cy[0];
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, cx[k]);
        right = std::max(right, cx[k]);
        up = std::min(up, cy[k]);
        down = std::max(down, cy[k]);
    }
    if (!(left >= -kFar && right <= kFar && up >= -kFar && down <= kFar)) {
        left = up = -kFar;
        right = down = kFar;
    }
    // Shifted to positive values, so that truncating rounds down.
    const auto below = [](float v) { return int(v + kFar) - int(kFar); };
    box.x0 = std::max(below(left) - 1, 0);
    box.x1 = std::min(below(right) + 1, band.width - 1);
    box.y0 = std::max(below(up) - 1, band.top);
    box.y1 = std::min(below(down) + 1, band.bottom - 1);
    return box.x0 <= box.x1 && box.y0 <= box.y1;
}

// The farthest depth that any pixel of a tile of the band holds, for tiles of kTileSize x
// kTileSize pixels. A tile's figure is recomputed from its pixels when asked for after a drawing
// has touched it (the pixels' depths only ever come nearer, so an old figure is never too
// near). An item farther than every tile that its pixels can lie in would win no pixel, and need
// not be drawn.
class TileDepths
{
public:
    static constexpr int kTileSize = 8;

    void reset(const PixelBand& band, std::vector<float>& storage)
    {
        m_band = band;
        m_columns = (band.width + kTileSize - 1) / kTileSize;
        const int rows = (band.bottom - band.top + kTileSize - 1) / kTileSize;
        storage.assign(std::size_t(m_columns) * std::size_t(rows), kUnknown);
        m_tiles = storage.data();
    }

    // Whether an item at `depth` whose pixels all lie in the box would change none of them.
    bool hides(const PixelBox& box, float depth)
    {
        const int r1 = (box.y1 - m_band.top) / kTileSize;
        const int c0 = box.x0 / kTileSize;
        const int c1 = box.x1 / kTileSize;
        for (int r = (box.y0 - m_band.top) / kTileSize; r <= r1; ++r) {
            float* tile = m_tiles + std::ptrdiff_t(r) * m_columns;
            for (int c = c0; c <= c1; ++c) {
                if (tile[c] == kUnknown)
                    tile[c] = farthest(r, c);
                if (!(depth > tile[c]))
                    return false;
            }
        }
        return true;
    }

    // A drawing may have changed pixels in the box.
    void touched(const PixelBox& box)
    {
        const int r1 = (box.y1 - m_band.top) / kTileSize;
        const int c0 = box.x0 / kTileSize;
        const int c1 = box.x1 / kTileSize;
        for (int r = (box.y0 - m_band.top) / kTileSize; r <= r1; ++r)
            std::fill(m_tiles + std::ptrdiff_t(r) * m_columns + c0,
                m_tiles + std::ptrdiff_t(r) * m_columns + c1 + 1, kUnknown);
    }

private:
    static constexpr float kUnknown = -1.0f; // depths are distances, never below 0

    float farthest(int r, int c) const
    {
        const int top = m_band.top + r * kTileSize;
        const int bottom = std::min(top + kTileSize, m_band.bottom);
        const int left = c * kTileSize;
        const int right = std::min(left + kTileSize, m_band.width);
        float most = 0.0f;
        if (right - left == kTileSize) {
            // Four columns at a time, in vector registers.
            static_assert(kTileSize == 8);
            using Four = float __attribute__((vector_size(16)));
            Four a = {}, b = {};
            for (int y = top; y < bottom; ++y) {
                const float* d = m_band.depthRow(y) + left;
                Four p, q;
                std::memcpy(&p, d, sizeof p);
                std::memcpy(&q, d + 4, sizeof q);
                a = a < p ? p : a;
                b = b < q ? q : b;
            }
            a = a < b ? b : a;
            return std::max(std::max(a[0], a[1]), std::max(a[2], a[3]));
        }
        for (int y = top; y < bottom; ++y) {
            const float* d = m_band.depthRow(y);
            for (int x = left; x < right; ++x)
                most = std::max(most, d[x]);
        }
        return most;
    }

    PixelBand m_band;
    int m_columns = 0;
    float* m_tiles = nullptr;
};

// Which bands of `rows` rows an item spanning pixel rows [top, bottom] reaches (with the
// one-pixel margin of the band test below); false when it reaches none, or a row is not a number.
inline bool bandsReached(float top, float bottom, int height, int& first, int& last)
{
    if (!(bottom >= -1.0f && top <= float(height) + 1.0f))
        return false;
    first = std::max(0, int(std::max(top - 1.0f, 0.0f)) / kScreenBandRows);
    last = std::min(
        (height - 1) / kScreenBandRows, int(std::min(bottom + 1.0f, float(height - 1))) / kScreenBandRows);
    return first <= last;
}

// The pixel rows that the corners `corners[0..count)` of tetrahedron i span.
inline void symbolRows(const SceneFrame& frame, const Mapping& map, std::size_t i, const int* corners,
    int count, float& top, float& bottom)
{
    top = bottom = map.halfH - map.s * frame.corner(i, corners[0]).y;
    for (int k = 1; k < count; ++k) {
        const float y = map.halfH - map.s * frame.corner(i, corners[k]).y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
}

// Fills the bands' bins on the team's workers: `count` entries in runs, one run per worker, each
// into bins of its own, so that every band's entries come in the entries' order.
// `fill(bins, from, to)` puts the entries [from, to) into the bins of one run (one bin per band,
// emptied, with the storage of the paint before).
template<typename Fill>
void binInRuns(std::size_t count, int bands, ScreenScratch& scratch, WorkerTeam& team, Fill&& fill)
{
    const int parts = count >= SceneFrame::parallelMinimum ? team.members() : 1;
    scratch.parts = parts;
    scratch.bins.resize(std::size_t(parts) * std::size_t(bands));
    team.run(parts, [&](int part) {
        std::vector<std::uint32_t>* bins = scratch.bins.data() + std::size_t(part) * std::size_t(bands);
        for (int b = 0; b < bands; ++b)
            bins[b].clear();
        fill(bins, count * std::size_t(part) / std::size_t(parts),
            count * std::size_t(part + 1) / std::size_t(parts));
    });
}

// The screen's bands: which symbols reach each band, found once per paint, in the cloud's order.
void binSymbols(const SceneFrame& frame, const Mapping& map, int height, int bands, ScreenScratch& scratch,
    WorkerTeam& team)
{
    binInRuns(frame.symbolCount(), bands, scratch, team,
        [&](std::vector<std::uint32_t>* bins, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                if (frame.repeatsPrevious(i))
                    continue; // its pixels are drawn already
                float top, bottom;
                if (!frame.tetrahedra()) {
                    // A point is one pixel of one band: it is placed here once, so that its band
                    // only writes it.
                    const SceneFrame::Point2& p = frame.corner(i, 0);
                    float x, y;
                    mapPoint(map, p.x, p.y, x, y);
                    const int row = truncatePixel(y);
                    if (row < 0 || row >= height)
                        continue;
                    std::vector<std::uint32_t>& bin = bins[row / kScreenBandRows];
                    bin.push_back(std::uint32_t(truncatePixel(x)));
                    bin.push_back(std::uint32_t(row));
                    bin.push_back(itemColour(frame, std::uint32_t(i), map));
                    bin.push_back(std::bit_cast<std::uint32_t>(frame.depth(std::uint32_t(i))));
                    continue;
                }
                if (!frame.shownFaces(i))
                    continue;
                static constexpr int kAllCorners[4] = { 0, 1, 2, 3 };
                symbolRows(frame, map, i, kAllCorners, 4, top, bottom);
                int first, last;
                if (!bandsReached(top, bottom, height, first, last))
                    continue;
                for (int b = first; b <= last; ++b)
                    bins[b].push_back(std::uint32_t(i));
            }
        });
}

// A tetrahedron on the screen: its corners in pixels, and its shown faces with their depths and
// corners.
struct ScreenSymbol
{
    float cx[4], cy[4];
    unsigned shown = 0;
    float faceDepth[4];
    float nearest = 0.0f; // of the shown faces
    float faceX[4][3], faceY[4][3];
    unsigned drawnFaces = 0; // shown faces whose corners the rasteriser draws

    void place(const SceneFrame& frame, std::size_t i, const Mapping& map)
    {
        for (int k = 0; k < 4; ++k) {
            const SceneFrame::Point2& c = frame.corner(i, k);
            mapPoint(map, c.x, c.y, cx[k], cy[k]);
        }
        shown = frame.shownFaces(i);
        // The faces by their bits (a test per face would often be guessed wrong).
        nearest = std::numeric_limits<float>::infinity();
        for (unsigned rest = shown; rest; rest &= rest - 1) {
            const int f = std::countr_zero(rest);
            faceDepth[f] = frame.depth(frame.symbolItem(i, f));
            nearest = std::min(nearest, faceDepth[f]);
        }
    }

    void placeFaces()
    {
        drawnFaces = 0;
        for (unsigned rest = shown; rest; rest &= rest - 1) {
            const int f = std::countr_zero(rest);
            const int* corner = TetrahedronShape::face(f);
            for (int k = 0; k < 3; ++k) {
                faceX[f][k] = cx[corner[k]];
                faceY[f][k] = cy[corner[k]];
            }
            if (drawable(faceX[f], faceY[f]))
                drawnFaces |= 1u << f;
        }
    }

    // The edges that face f draws itself. Two drawn faces share an edge; it is drawn once, by the
    // face whose pixels would show there (the nearer, or the later of two at the same depth),
    // which leaves every pixel as drawing it twice would.
    unsigned ownEdges(int f) const
    {
        unsigned edges = 7u;
        for (int e = 0; e < 3; ++e) {
            const int g = TetrahedronShape::neighbour(f, e);
            if ((drawnFaces & (1u << g))
                && (faceDepth[g] < faceDepth[f] || (faceDepth[g] == faceDepth[f] && g > f)))
                edges &= ~(1u << e);
        }
        return edges;
    }
};

// The screen's bands for a frame of tetrahedra's outlines: the frame's items in its far-to-near
// order, each in the bins of the bands its face reaches; elements in every band's bin (they are
// few, and each band decides which of them reach it). The workers take a run of the order
// each, so that every band's items come in the frame's order.
void binInOrder(const SceneFrame& frame, const Mapping& map, int height, int bands, ScreenScratch& scratch,
    WorkerTeam& team)
{
    // itemCount sorts the frame's items, once.
    binInRuns(frame.itemCount(), bands, scratch, team,
        [&](std::vector<std::uint32_t>* bins, std::size_t from, std::size_t to) {
            // The order's faces lie scattered over the cloud: the ones ahead are asked for early, so
            // that their reads overlap.
            constexpr std::size_t kAhead = 16;
            for (std::size_t k = from; k < to; ++k) {
                if (k + kAhead < to && !SceneFrame::isElement(frame.item(k + kAhead)))
                    frame.prefetch(frame.symbolOf(frame.item(k + kAhead)));
                const std::uint32_t ref = frame.item(k);
                if (SceneFrame::isElement(ref)) {
                    for (int b = 0; b < bands; ++b)
                        bins[b].push_back(ref);
                    continue;
                }
                const std::size_t i = frame.symbolOf(ref);
                float top, bottom;
                symbolRows(frame, map, i, TetrahedronShape::face(frame.faceOf(ref)), 3, top, bottom);
                int first, last;
                if (!bandsReached(top, bottom, height, first, last))
                    continue;
                for (int b = first; b <= last; ++b)
                    bins[b].push_back(ref);
            }
        });
}

// One band of the screen's picture. Counts the items whose top row lies in the band (so that
// every drawn item is counted by one band).
//
// Filled frames and points: the band's symbols (in the cloud's order) and every element are
// drawn by our rasteriser against the band's depths, which gives the picture of painting them
// farthest first without sorting; labels last, each over the pixels that show farther items.
//
// Outlines of tetrahedra: the band's items come in the frame's far-to-near order and each simply
// paints over what is there, which gives the same picture without a depth per pixel; each label
// is drawn once the items up to its depth are.
int drawBand(QImage& image, ScreenScratch& scratch, int worker, int band, const SceneFrame& frame,
    const FramePaintOptions& options, const Mapping& map, TextReach textReach)
{
    const int height = image.height();
    const int top = band * kScreenBandRows;
    const int bottom = std::min(top + kScreenBandRows, height);
    const bool lastBand = bottom == height;
    const bool inOrder = scratch.inOrder;
    PixelBand pixels;
    pixels.bits = reinterpret_cast<std::uint32_t*>(image.bits());
    pixels.stride = image.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
    pixels.depths = inOrder ? nullptr : scratch.depths.data(); // laid out as the pixels
    pixels.width = image.width();
    pixels.top = top;
    pixels.bottom = bottom;
    for (int y = top; y < bottom; ++y) {
        if (!inOrder)
            std::fill(pixels.depthRow(y), pixels.depthRow(y) + pixels.width,
                std::numeric_limits<float>::infinity());
        if (options.clear)
            std::fill(pixels.row(y), pixels.row(y) + pixels.width, options.background);
    }

    const float reachTop = float(top) - 1.0f;
    const float reachBottom = float(bottom) + 1.0f;
    int drawn = 0;
    // Whether an item spanning rows [rowTop, rowBottom] reaches the band; counts it where it
    // starts.
    const auto reaches = [&](float rowTop, float rowBottom) {
        if (!(rowBottom >= reachTop && rowTop <= reachBottom))
            return false; // out of the band, or not a number
        if ((rowTop >= float(top) || top == 0) && (rowTop < float(bottom) || lastBand))
            ++drawn;
        return true;
    };
    const auto drawTriangle
        = [&](const float* x, const float* y, unsigned edges, std::uint32_t colour, float depth) {
              const float rowTop = std::min({ y[0], y[1], y[2] });
              const float rowBottom = std::max({ y[0], y[1], y[2] });
              if (!reaches(rowTop, rowBottom))
                  return;
              if (options.fill)
                  fillTriangle(pixels, x, y, colour, depth);
              outlineTriangle(pixels, x, y, edges, colour, depth);
          };

    // Labels wait: in a band with depths until the end, otherwise until a nearer item comes.
    std::vector<PendingText> texts;
    QImage layer;
    const auto drawTexts = [&] {
        for (const PendingText& text : texts)
            drawText(pixels, frame, text, layer);
        texts.clear();
    };
    const auto drawTextsBefore = [&](float depth) {
        if (!texts.empty()
            && ZOLT3D_II_Engine::paintKey(depth) > ZOLT3D_II_Engine::paintKey(texts.back().depth))
            drawTexts();
    };
    const auto drawElement = [&](int j) {
        const std::uint32_t ref = SceneFrame::elementTag | std::uint32_t(j);
        MappedItem m;
        mapItem(frame, ref, map, m);
        if (m.corners == 0)
            return;
        const float depth = frame.element(ref)->depth;
        const std::uint32_t colour = itemColour(frame, ref, map);
        if (inOrder && m.type != ZOLT3D_II_Element::Text)
            drawTextsBefore(depth);
        switch (m.type) {
        case ZOLT3D_II_Element::Polygon:
            drawTriangle(m.x, m.y, 7u, colour, depth);
            break;
        case ZOLT3D_II_Element::Line: {
            // Between whole pixels, as QPainter's integer lines.
            const float x0 = float(truncatePixel(m.x[0])), y0 = float(truncatePixel(m.y[0]));
            const float x1 = float(truncatePixel(m.x[1])), y1 = float(truncatePixel(m.y[1]));
            if (reaches(std::min(y0, y1), std::max(y0, y1)))
                drawLine(pixels, x0, y0, x1, y1, colour, depth);
            break;
        }
        case ZOLT3D_II_Element::Point: {
            const int py = truncatePixel(m.y[0]);
            if (reaches(float(py), float(py)))
                drawPixel(pixels, truncatePixel(m.x[0]), py, colour, depth);
            break;
        }
        case ZOLT3D_II_Element::Text:
            if (scratch.labels.leftOut[std::size_t(j)])
                break; // it would cover a nearer label
            if (reaches(m.y[0] - float(textReach.above), m.y[0] + float(textReach.below)))
                texts.push_back({ depth, ref, m.x[0], m.y[0], colour });
            break;
        default:
            break;
        }
    };

    const int bands = int(scratch.bins.size()) / std::max(scratch.parts, 1);
    // Symbols ahead of the one drawn are asked for early, so that their reads overlap.
    constexpr std::size_t kAhead = 12;
    ScreenSymbol symbol;
    if (inOrder) {
        for (int part = 0; part < scratch.parts; ++part) {
            const std::vector<std::uint32_t>& bin
                = scratch.bins[std::size_t(part) * std::size_t(bands) + std::size_t(band)];
            for (std::size_t k = 0; k < bin.size(); ++k) {
                const std::uint32_t ref = bin[k];
                if (SceneFrame::isElement(ref)) {
                    drawElement(int(ref & ~SceneFrame::elementTag));
                    continue;
                }
                if (k + kAhead < bin.size() && !SceneFrame::isElement(bin[k + kAhead]))
                    frame.prefetch(frame.symbolOf(bin[k + kAhead]));
                const int f = frame.faceOf(ref);
                symbol.place(frame, frame.symbolOf(ref), map);
                symbol.placeFaces();
                drawTextsBefore(symbol.faceDepth[f]);
                drawTriangle(symbol.faceX[f], symbol.faceY[f], symbol.ownEdges(f),
                    itemColour(frame, ref, map), symbol.faceDepth[f]);
            }
        }
        drawTexts();
        return drawn;
    }

    // The symbols that reach the band, in the cloud's order. In a filled frame, symbols that
    // nearer ones already hide wherever they could show are passed over.
    const bool hideTest = options.fill && frame.tetrahedra();
    TileDepths tiles;
    if (hideTest)
        tiles.reset(pixels, scratch.tileDepths[std::size_t(worker)]);
    for (int part = 0; part < scratch.parts; ++part) {
        const std::vector<std::uint32_t>& bin
            = scratch.bins[std::size_t(part) * std::size_t(bands) + std::size_t(band)];
        if (!frame.tetrahedra()) {
            for (std::size_t k = 0; k + 3 < bin.size(); k += 4)
                drawPixel(pixels, int(bin[k]), int(bin[k + 1]), bin[k + 2], std::bit_cast<float>(bin[k + 3]));
            drawn += int(bin.size() / 4);
            continue;
        }
        for (std::size_t k = 0; k < bin.size(); ++k) {
            if (k + kAhead < bin.size())
                frame.prefetch(bin[k + kAhead]);
            const std::uint32_t i = bin[k];
            symbol.place(frame, i, map);
            PixelBox box;
            const bool boxed = hideTest && symbolBox(symbol.cx, symbol.cy, pixels, box);
            if (boxed && tiles.hides(box, symbol.nearest)) {
                // Nearer pixels hide it wherever it could show. It is in the picture all the
                // same, and counted as its faces would be.
                for (unsigned rest = symbol.shown; rest; rest &= rest - 1) {
                    const int* c = TetrahedronShape::face(std::countr_zero(rest));
                    const float* cy = symbol.cy;
                    reaches(std::min({ cy[c[0]], cy[c[1]], cy[c[2]] }),
                        std::max({ cy[c[0]], cy[c[1]], cy[c[2]] }));
                }
                continue;
            }
            symbol.placeFaces();
            for (unsigned rest = symbol.shown; rest; rest &= rest - 1) {
                const int f = std::countr_zero(rest);
                drawTriangle(symbol.faceX[f], symbol.faceY[f], symbol.ownEdges(f),
                    itemColour(frame, frame.symbolItem(i, f), map), symbol.faceDepth[f]);
            }
            if (boxed)
                tiles.touched(box);
        }
    }

    // The library's elements, then the labels, farthest first, and of equal depths in their
    // order in the list.
    for (int j = 0; j < frame.elementCount(); ++j)
        drawElement(j);
    std::stable_sort(texts.begin(), texts.end(), [](const PendingText& a, const PendingText& b) {
        return ZOLT3D_II_Engine::paintKey(a.depth) < ZOLT3D_II_Engine::paintKey(b.depth);
    });
    drawTexts();
    return drawn;
}

} // namespace

int paintFrame(QImage& image, ScreenScratch& scratch, const SceneFrame& frame,
    const FramePaintOptions& options, WorkerTeam& team)
{
    if (image.isNull() || image.depth() != 32)
        return 0;
    const Mapping map { float(options.halfWidth), float(options.halfHeight), options.scale,
        options.darkenGrey };
    const int height = image.height();
    const int bands = (height + kScreenBandRows - 1) / kScreenBandRows;
    // Outlines cover few pixels each: painting the items in the frame's order over each other
    // costs less than testing a depth at every pixel, and the order's sort is less again, as
    // long as the symbols' records that the order reads, scattered, stay within the cache.
    scratch.inOrder = !options.fill && frame.tetrahedra() && frame.symbolCount() <= scratch.maxSymbolsInOrder;
    if (scratch.inOrder) {
        binInOrder(frame, map, height, bands, scratch, team);
    } else {
        scratch.depths.resize(
            std::size_t(image.bytesPerLine() / qsizetype(sizeof(std::uint32_t))) * std::size_t(height));
        binSymbols(frame, map, height, bands, scratch, team);
    }
    // Labels are drawn with the picture's default font.
    const QFontMetrics metrics { QFont() };
    placeLabels(frame, options, metrics, scratch.labels);
    const TextReach textReach { metrics.ascent() + 2, metrics.descent() + 2 };
    // The bands in turn to the workers; a small frame is drawn by the calling thread alone.
    const std::size_t items = frame.symbolItems() + std::size_t(frame.elementCount());
    const int workers = items >= kMinItemsForBands ? std::min(team.members(), bands) : 1;
    std::vector<int> drawn(std::size_t(workers), 0);
    scratch.tileDepths.resize(std::size_t(workers));
    // Each worker takes the next band not yet taken, so that a worker whose core is slowed by
    // other work takes fewer.
    std::atomic<int> nextBand { 0 };
    team.run(workers, [&](int worker) {
        for (int band = nextBand++; band < bands; band = nextBand++)
            drawn[std::size_t(worker)]
                += drawBand(image, scratch, worker, band, frame, options, map, textReach);
    });
    int total = 0;
    for (int n : drawn)
        total += n;
    return total;
}
