#include "plot/ElementPainter.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cstdint>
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

} // namespace

// Allocates nothing per element but the string of a text; pen and brush change only with the
// colour.
void paintElements(
    QPainter& painter, ZOLT3D_II_Element* const* elements, int count, const ElementPaintOptions& options)
{
    const float halfW = float(options.halfWidth);
    const float halfH = float(options.halfHeight);
    const float s = options.scale;
    const bool darken = options.darkenGrey;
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
            m.colour = darken ? darkenedGrey(std::uint32_t(e->shadedColor)) : std::uint32_t(e->shadedColor);
            const ExtVec3Df* vertices[3] = { e->vertexA, nullptr, nullptr };
            int used = 1;
            if (m.type == ZOLT3D_II_Element::Polygon) {
                vertices[1] = e->vertexB;
                vertices[2] = e->vertexC;
                used = 3;
            } else if (m.type == ZOLT3D_II_Element::Line) {
                vertices[1] = e->vertexB;
                used = 2;
            } else if (m.type != ZOLT3D_II_Element::Point && m.type != ZOLT3D_II_Element::Text) {
                used = 0; // not drawn: its vertices need not exist
            }
            for (int k = 0; k < used; ++k) {
                m.x[k] = halfW + s * vertices[k]->projected.x;
                m.y[k] = halfH - s * vertices[k]->projected.y;
            }
        }

        for (int j = 0; j < n; ++j) {
            const MappedElement& m = batch[j];
            // Points, lines and triangles out of reach are skipped; texts are clipped by the
            // painter, and other types have no mapped corners to test (nothing is drawn).
            const int corners = m.type == ZOLT3D_II_Element::Polygon ? 3
                : m.type == ZOLT3D_II_Element::Line                  ? 2
                : m.type == ZOLT3D_II_Element::Point                 ? 1
                                                                     : 0;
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

void paintBand(const Pixels& image, int top, int rows, ZOLT3D_II_Element* const* elements, int count,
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
    paintElements(painter, elements, count, bandOptions);
}

} // namespace

void paintElementsInBands(QImage& image, ZOLT3D_II_Element* const* elements, int count,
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
        paintElements(painter, elements, count, options);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(bands - 1));
    const auto bandTop = [&](int b) { return int(qint64(height) * b / bands); };
    for (int b = 1; b < bands; ++b) {
        const int top = bandTop(b);
        const int rows = bandTop(b + 1) - top;
        try {
            helpers.emplace_back([&pixels, top, rows, elements, count, &options, antialiased] {
                paintBand(pixels, top, rows, elements, count, options, antialiased);
            });
        } catch (const std::system_error&) {
            // No thread to be had: this thread paints the band after its own.
            paintBand(pixels, top, rows, elements, count, options, antialiased);
        }
    }
    paintBand(pixels, 0, bandTop(1), elements, count, options, antialiased);
    for (std::thread& t : helpers)
        t.join();
}
