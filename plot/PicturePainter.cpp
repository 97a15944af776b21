#include "plot/PicturePainter.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/WorkerTeam.h"
#include "engine3d/ZOLT3D_II_Element.h"
#include "plot/CoverMask.h"
#include "plot/ItemMapping.h"
#include "plot/LabelPlacement.h"

using namespace kestrov;

namespace {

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

// Items in depth order lie scattered over memory, and so do their corners; each one read
// between two drawing calls would cost its cache misses one after the other. Read in a tight
// loop, a batch's misses overlap; the drawing then works from the batch.
constexpr int kBatchSize = 64;

// How far outside its corners an item may colour pixels: a one-pixel pen and the antialiased
// edge around it.
constexpr float kClipMargin = 3.0f;

// Each band of a picture should be at least this many rows high; there are at most as many
// bands as the bits of the mask of the bands an item shows in (chooseShown).
constexpr int kMinBandRows = 64;
constexpr int kMaxBands = 64;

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
            if (SceneFrame::isElement(m.ref) && labelsLeftOut[m.ref & ~SceneFrame::elementTag])
                continue; // a label that would cover a nearer one, or the mark of a name left out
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

// Faces of data symbols that the picture cannot tell apart: of one colour as lit, with each of
// their three corners in the same pixel. Of such faces only the nearest is drawn; any other
// would show only where it pokes out from under it, by less than a pixel along its antialiased
// edges. On a line or a plane (one or two assigned axes) thousands of symbols land on each
// pixel, and without a third axis to spread them, nearer ones cover little of the farther ones'
// edges: each would cost QPainter its drawing for a sliver of edge pixels.
class AlikeFaces
{
public:
    // A face's look: the pixel of each corner and the colour.
    struct Key
    {
        std::uint64_t corners; // column and row of corners 0 and 1, 16 bits each
        std::uint64_t rest; // column and row of corner 2, and the colour (never 0)
        bool operator==(const Key&) const = default;
    };

    // The look of a face; false for a face with a corner far outside the picture (or not a
    // number), which has no pixel to share.
    static bool lookOf(const MappedItem& face, std::uint32_t colour, Key& key)
    {
        std::uint64_t pixels[6];
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(face.x[k]) < kMaxCorner && std::fabs(face.y[k]) < kMaxCorner))
                return false;
            pixels[2 * k] = std::uint16_t(std::int16_t(std::floor(face.x[k])));
            pixels[2 * k + 1] = std::uint16_t(std::int16_t(std::floor(face.y[k])));
        }
        key.corners = pixels[0] | pixels[1] << 16 | pixels[2] << 32 | pixels[3] << 48;
        key.rest = pixels[4] | pixels[5] << 16 | std::uint64_t(colour | kOpaque) << 32;
        return true;
    }

    // Whether a face of this look, met nearest first, is one that a nearer face alike stands for.
    bool leftOut(const Key& key) { return !insert(key); }

private:
    // The table of looks starts small and grows to at most this many keys (64 MB), half of them
    // used; beyond that, a face of a new look is drawn without being remembered.
    static constexpr std::size_t kFirstSlots = std::size_t(1) << 14;
    static constexpr std::size_t kMaxSlots = std::size_t(1) << 22;
    static constexpr std::uint32_t kOpaque = 0xFF000000u;
    static constexpr float kMaxCorner = 30000.0f;

    static std::size_t hashOf(const Key& key)
    {
        // Multiplications by odd constants (the golden ratio's, splitmix64's) spread every bit
        // of the look over the high bits, the shift brings them down to the slot's index.
        const std::uint64_t h = (key.corners ^ (key.rest * 0x9e3779b97f4a7c15ull)) * 0xbf58476d1ce4e5b9ull;
        return std::size_t(h ^ (h >> 31));
    }

    // Finds key, or puts it into the table; true when it was not there.
    bool insert(const Key& key)
    {
        if (m_slots.empty() && !grow())
            return true;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hashOf(key) & mask;
        while (m_slots[i].rest != 0) {
            if (m_slots[i] == key)
                return false;
            i = (i + 1) & mask;
        }
        if (m_full)
            return true; // a new look, not remembered
        m_slots[i] = key;
        if (++m_used * 2 >= m_slots.size())
            grow();
        return true;
    }

    bool grow()
    {
        const std::size_t size = m_slots.empty() ? kFirstSlots : m_slots.size() * 2;
        if (size > kMaxSlots) {
            m_full = true;
            return false;
        }
        std::vector<Key> old;
        try {
            old.assign(size, Key {});
        } catch (const std::bad_alloc&) {
            m_full = true;
            return false;
        }
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Key& key : old) {
            if (key.rest == 0)
                continue;
            std::size_t i = hashOf(key) & mask;
            while (m_slots[i].rest != 0)
                i = (i + 1) & mask;
            m_slots[i] = key;
        }
        return true;
    }

    std::vector<Key> m_slots;
    std::size_t m_used = 0;
    bool m_full = false;
};

// Rows [first, last) of the picture, cut into `count` bands of about equal height.
struct Bands
{
    int first;
    int last;
    int count;
    int top(int b) const { return first + int(qint64(last - first) * b / count); }
    // The band that holds row y, which lies in [first, last).
    int of(int y) const
    {
        int b = int(qint64(y - first) * count / std::max(1, last - first));
        while (b > 0 && top(b) > y)
            --b;
        while (b + 1 < count && top(b + 1) <= y)
            ++b;
        return b;
    }
};

// What each band draws: every item but those that nearer points, or nearer triangles of a
// filled frame, cover wholly in the band's rows, and (with options.mergeAlike) but the symbol
// faces that a nearer face alike stands for. One pass over the items, nearest first, for all
// bands together, so that a face is left out in all of them or in none; each list is then
// farthest first. A face alike has the same reach as the nearer one, so where that one is
// hidden, so is it.
void chooseShown(const SceneFrame& frame, const Mapping& map, const FramePaintOptions& options,
    const Bands& bands, CoverMask& mask, std::vector<std::vector<std::uint32_t>>& lists)
{
    lists.assign(std::size_t(bands.count), {});
    for (std::vector<std::uint32_t>& list : lists)
        list.reserve(std::min(frame.itemCount(), kShownReserve));
    std::optional<AlikeFaces> alike;
    if (options.mergeAlike && frame.tetrahedra())
        alike.emplace();

    const std::size_t count = frame.itemCount();
    MappedItem batch[kBatchSize];
    for (std::size_t done = 0; done < count; done += kBatchSize) {
        // Nearest first: batch[j] is item count - 1 - (done + j).
        const int n = int(std::min<std::size_t>(kBatchSize, count - done));
        for (int j = 0; j < n; ++j)
            mapItem(frame, frame.item(count - 1 - (done + std::size_t(j))), map, batch[j]);
        for (int j = 0; j < n; ++j) {
            const MappedItem& m = batch[j];
            if (m.corners == 0)
                continue; // a type that is not drawn
            if (m.type == ZOLT3D_II_Element::Text) {
                for (std::vector<std::uint32_t>& list : lists)
                    list.push_back(m.ref);
                continue;
            }
            if (m.type == ZOLT3D_II_Element::Point) {
                // The very pixel the drawing call is given.
                const int x = truncatePixel(m.x[0]);
                const int y = truncatePixel(m.y[0]);
                if (mask.hidesPixel(x, y))
                    continue;
                lists[std::size_t(bands.of(y))].push_back(m.ref);
                mask.markPixel(x, y);
                continue;
            }
            CoverMask::Reach reach;
            if (!mask.reach(m.x, m.y, m.corners, reach)) {
                // Corners that are not all numbers: left to the painter, which skips such a triangle.
                for (std::vector<std::uint32_t>& list : lists)
                    list.push_back(m.ref);
                continue;
            }
            if (reach.x0 > reach.x1 || reach.y0 > reach.y1)
                continue; // wholly outside the picture
            const int firstBand = bands.of(reach.y0);
            const int lastBand = bands.of(reach.y1);
            // Bit b - firstBand: the item shows in band b.
            std::uint64_t showsIn = 0;
            for (int b = firstBand; b <= lastBand; ++b) {
                if (!mask.decided(reach, bands.top(b), bands.top(b + 1)))
                    showsIn |= std::uint64_t(1) << (b - firstBand);
            }
            // The look is worked out only for a face that shows: in a cloud, few do.
            AlikeFaces::Key look;
            if (showsIn == 0
                || (alike && m.type == ZOLT3D_II_Element::Polygon && !SceneFrame::isElement(m.ref)
                    && AlikeFaces::lookOf(m, itemColour(frame, m.ref, map), look) && alike->leftOut(look)))
                continue;
            for (int b = firstBand; b <= lastBand; ++b) {
                if (showsIn & (std::uint64_t(1) << (b - firstBand)))
                    lists[std::size_t(b)].push_back(m.ref);
            }
            if (options.fill && m.type == ZOLT3D_II_Element::Polygon)
                mask.markInside(m.x, m.y);
        }
    }
    for (std::vector<std::uint32_t>& list : lists)
        std::reverse(list.begin(), list.end()); // farthest first again
}

// Whether the items that cannot show are looked for.
bool worthLeavingOut(const SceneFrame& frame, const FramePaintOptions& options)
{
    return options.skipHidden && frame.itemCount() >= kMinItemsToHide
        && worthLookingForHidden(frame, options.fill);
}

// Whether a triangle's pixels are the device's own and it paints over what is there, as the
// mask of what is covered assumes.
bool paintsPlainly(const QPainter& painter)
{
    return painter.device() && painter.deviceTransform().isIdentity() && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The rows of a device that a painter with these options reaches, as one band.
Bands rowsOf(const QPaintDevice& device, const FramePaintOptions& options)
{
    const int top = std::max(0, int(std::max(options.clipTop, -float(kPixelLimit))));
    const int bottom = std::min(device.height(), int(std::min(options.clipBottom, float(kPixelLimit))));
    return Bands { top, std::max(top, bottom), 1 };
}

// The lists of what each band shows, in a mask of the device's width and the bands' rows;
// false where there is no memory for them (a very large picture), and then everything is
// drawn.
bool chooseShownIfRoom(const SceneFrame& frame, const Mapping& map, const FramePaintOptions& options,
    int width, const Bands& bands, std::vector<std::vector<std::uint32_t>>& lists)
{
    if (width <= 0 || bands.first >= bands.last)
        return false;
    try {
        CoverMask mask(width, bands.first, bands.last);
        chooseShown(frame, map, options, bands, mask, lists);
        return true;
    } catch (const std::bad_alloc&) {
        lists.clear();
        return false;
    }
}

int drawList(QPainter& painter, const SceneFrame& frame, const FramePaintOptions& options, const Mapping& map,
    const std::vector<std::uint32_t>* shown)
{
    LabelPlacement labels;
    placeLabels(frame, options, painter.fontMetrics(), labels);
    if (shown) {
        const auto shownOnly = [shown](std::size_t i) { return (*shown)[i]; };
        return drawWithPainter(painter, frame, shownOnly, shown->size(), options, map, labels.leftOut);
    }
    const auto inOrder = [&frame](std::size_t i) { return frame.item(i); };
    return drawWithPainter(painter, frame, inOrder, frame.itemCount(), options, map, labels.leftOut);
}

Bands bandsFor(const QImage& image, std::size_t items, WorkerTeam& team)
{
    const int height = image.height();
    int count = std::max(1, std::min({ team.members(), height / kMinBandRows, kMaxBands }));
    if (items < kMinItemsForBands)
        count = 1;
    return Bands { 0, height, count };
}

} // namespace

int paintFrameWithPainter(QPainter& painter, const SceneFrame& frame, const FramePaintOptions& options)
{
    frame.sortItems();
    const Mapping map = mappingFor(options);
    std::vector<std::vector<std::uint32_t>> lists;
    const bool chosen = paintsPlainly(painter) && worthLeavingOut(frame, options)
        && chooseShownIfRoom(
            frame, map, options, painter.device()->width(), rowsOf(*painter.device(), options), lists);
    return drawList(painter, frame, options, map, chosen ? &lists[0] : nullptr);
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
    const Mapping map = mappingFor(options);

    // What each band shows is chosen once for all of them, before they paint (with painters as
    // plain as the bands' below), for the very rows each band's painter is clipped to.
    std::vector<std::vector<std::uint32_t>> lists;
    const bool chosen = worthLeavingOut(frame, options)
        && chooseShownIfRoom(
            frame, map, options, width, bands.count > 1 ? bands : rowsOf(image, options), lists);

    std::vector<int> drawn(std::size_t(bands.count), 0);
    team.run(bands.count, [&](int b) {
        // A second image over the same pixels, so that each band has its own painter; its clip
        // keeps the band's writes to its own rows. Every painter sees the whole image, so edges,
        // antialiasing and clipped geometry come out exactly as with a single painter.
        QImage whole(bits, width, bands.last, bytesPerLine, format);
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
        drawn[std::size_t(b)]
            = drawList(painter, frame, bandOptions, map, chosen ? &lists[std::size_t(b)] : nullptr);
    });
    int total = 0;
    for (int n : drawn)
        total += n;
    return total;
}
