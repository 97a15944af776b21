#include "plot/ElementPainter.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <string>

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

} // namespace

void paintElements(
    QPainter& painter, ZOLT3D_II_Element* const* elements, int count, const ElementPaintOptions& options)
{
    const float halfW = float(options.halfWidth);
    const float halfH = float(options.halfHeight);
    const float s = options.scale;
    const auto px = [halfW, s](const ExtVec3Df* v) { return halfW + s * v->projected.x; };
    const auto py = [halfH, s](const ExtVec3Df* v) { return halfH - s * v->projected.y; };

    // Outlines only: no brush is set during the frame, so make sure none is left over.
    if (!options.fill)
        painter.setBrush(Qt::NoBrush);

    ColourState colours;
    for (int i = 0; i < count; ++i) {
        const ZOLT3D_II_Element* e = elements[i];
        std::uint32_t colour = std::uint32_t(e->shadedColor);
        if (options.darkenGrey)
            colour = darkenedGrey(colour);
        colours.usePen(painter, colour);

        switch (e->type) {
        case ZOLT3D_II_Element::Polygon: {
            const QPointF corners[3] = {
                QPointF(px(e->vertexA), py(e->vertexA)),
                QPointF(px(e->vertexB), py(e->vertexB)),
                QPointF(px(e->vertexC), py(e->vertexC)),
            };
            // A corner at infinity or not a number leaves nothing to draw, and Qt's antialiased
            // rasterizer can spend seconds on such a triangle. One sum tests all six values.
            const qreal sum = corners[0].x() + corners[0].y() + corners[1].x() + corners[1].y()
                + corners[2].x() + corners[2].y();
            if (!(sum - sum == 0.0))
                break;
            if (options.fill)
                colours.useBrush(painter);
            painter.drawConvexPolygon(corners, 3);
            break;
        }
        case ZOLT3D_II_Element::Line:
            painter.drawLine(truncatePixel(px(e->vertexA)), truncatePixel(py(e->vertexA)),
                truncatePixel(px(e->vertexB)), truncatePixel(py(e->vertexB)));
            break;
        case ZOLT3D_II_Element::Point:
            painter.drawPoint(truncatePixel(px(e->vertexA)), truncatePixel(py(e->vertexA)));
            break;
        case ZOLT3D_II_Element::Text: {
            // Baseline start on whole pixels, as the integer points of lines and points.
            const QPointF anchor(truncatePixel(px(e->vertexA)), truncatePixel(py(e->vertexA)));
            const std::string text = e->getText();
            painter.drawText(anchor, QString::fromLatin1(text.data(), qsizetype(text.size())));
            break;
        }
        default:
            break;
        }
    }
}
