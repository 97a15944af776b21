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

// Each band of a picture should be at least this many rows high.
constexpr int kMinBandRows = 64;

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

int paintFrameWithPainter(QPainter& painter, const SceneFrame& frame, const FramePaintOptions& options)
{
    frame.sortItems();
    const Mapping map = mappingFor(options);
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
