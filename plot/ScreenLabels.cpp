/*
 * Lays one label over the pixels of one band. The text is painted into a scratch layer whose top
 * left corner stands for that of the label's box clipped to the band, and the layer is then
 * blended pixel by pixel into the band. Depths are read but not written, so among overlapping
 * labels the order of the calls decides.
 */
#include "plot/ScreenLabels.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>
#include <algorithm>

#include "engine3d/SceneFrame.h"
#include "plot/ItemMapping.h"
#include "plot/Rasteriser.h"

namespace kestrov {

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
    // A label crossing two bands is drawn once for each, clipped; the shared whole-pixel baseline
    // makes the pieces meet.
    box &= QRect(0, band.top, band.width, band.bottom - band.top);
    if (box.isEmpty())
        return;
    if (layer.width() < box.width() || layer.height() < box.height())
        layer = QImage(std::max(layer.width(), box.width()), std::max(layer.height(), box.height()),
            QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    // The layer still holds the previous label, which would otherwise be blended in again.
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
            // Equal depths let the label show.
            if (alpha == 0 || (held && !(text.depth <= held[column])))
                continue;
            // A premultiplied source over an opaque pixel.
            const std::uint32_t d = dst[column];
            const std::uint32_t keep = 255 - alpha;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Adding 127 rounds the division to nearest: source 128 at alpha 128 over 100
                // gives 128 + (100 * 127 + 127) / 255 = 178.
                const std::uint32_t c = ((s >> shift) & 0xFFu) + (((d >> shift) & 0xFFu) * keep + 127) / 255;
                out |= std::min(c, 255u) << shift;
            }
            dst[column] = out;
        }
    }
}

} // namespace kestrov
