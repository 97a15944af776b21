#include "plot/LegendPainter.h"

#include <QBrush>
#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine3d/ZOLT3D_II_Viewer.h"
#include "scene/SymbolStyle.h"
#include "table/NormalisedUnits.h"

namespace {

// The legend's text is this fraction of the picture's smaller side high, but never smaller
// than a text one can read.
constexpr int kFontDivisor = 40;
constexpr int kMinFontPixels = 10;
// The colour bar: this fraction of the picture's height, one text height wide.
constexpr double kBarHeightShare = 0.4;
// The largest reference symbol is at most this many text heights across; the others shrink
// with it, so their sizes keep their proportions.
constexpr double kMaxSymbolInTexts = 3.0;
// The marks' lines reach this share of a text height out from the colour bar.
constexpr double kBarTickInTexts = 0.3;

constexpr std::uint32_t kTextColour = 0xFFFFFFFFu;
constexpr std::uint32_t kSymbolColour = 0xFFC0C0C0u;

QColor legendColour(std::uint32_t c, bool darken)
{
    if (darken)
        c = (c & 0xFF000000u) | ((c >> 2) & 0x003F3F3Fu); // as the frame darkens its greys
    return QColor(QRgb(c));
}

// The three corners of an upright triangle of edge `edge` around `centre`.
QPolygonF triangle(QPointF centre, double edge)
{
    const double h = edge * std::sqrt(3.0) / 2.0;
    return QPolygonF({ QPointF(centre.x() - edge / 2.0, centre.y() + h / 3.0),
        QPointF(centre.x() + edge / 2.0, centre.y() + h / 3.0),
        QPointF(centre.x(), centre.y() - 2.0 * h / 3.0) });
}

} // namespace

LegendLayout layoutLegend(const PlotLegend& legend, const LegendGeometry& geometry)
{
    LegendLayout out;
    const int width = geometry.picture.width();
    const int height = geometry.picture.height();
    const int side = std::min(width, height);
    const int fontPixels = std::max(kMinFontPixels, side / kFontDivisor);
    out.font.setPixelSize(fontPixels);
    const QFontMetricsF metrics(out.font);
    const double f = fontPixels;
    const double margin = f;
    const double right = width - margin; // everything ends here
    const auto rightAligned = [&](const QString& text, double end, double baseline) {
        return QPointF(end - metrics.horizontalAdvance(text), baseline);
    };

    double y = margin; // top of the next part
    if (legend.colour.shown && !legend.key.empty()) {
        out.colourTitle = legend.colour.title;
        out.colourTitleAt = rightAligned(out.colourTitle, right, y + metrics.ascent());
        y += metrics.height() + f / 2.0;
        // One line per category: the swatch at the right edge, the name before it.
        const int edge = std::max(3, int(metrics.ascent()));
        for (const PlotLegend::Swatch& swatch : legend.key) {
            const double baseline = y + metrics.ascent();
            out.swatches.push_back(QRect(int(right) - edge, int(baseline) - edge + 1, edge, edge));
            out.swatchLabelAt.push_back(rightAligned(swatch.name, right - edge - f / 2.0, baseline));
            y += metrics.height();
        }
        if (legend.moreCategories > 0) {
            out.moreText = QStringLiteral("+ %1 more").arg(legend.moreCategories);
            out.moreAt = rightAligned(out.moreText, right, y + metrics.ascent());
            y += metrics.height();
        }
        y += f * 1.5;
    } else if (legend.colour.shown) {
        out.colourTitle = legend.colour.title;
        out.colourTitleAt = rightAligned(out.colourTitle, right, y + metrics.ascent());
        y += metrics.height() + f / 2.0;
        const int barWidth = fontPixels;
        const int barHeight = std::max(3, int(height * kBarHeightShare));
        out.bar = QRect(int(right) - barWidth, int(y), barWidth, barHeight);
        // Each mark on the row of its value (the top row is +1000, the bottom row -1000), from the
        // highest down; a label that would reach into the one above it is left out.
        const double textHeight = metrics.ascent() + metrics.descent();
        double freeFrom = -HUGE_VAL; // the lowest pixel row a label drawn so far reaches
        const std::vector<PlotLegend::Mark>& marks = legend.colour.marks;
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            if (!std::isfinite(it->place))
                continue;
            const double row = out.bar.top()
                + (kestrov::kNormRange - it->place) / (2.0 * kestrov::kNormRange) * (barHeight - 1) + 0.5;
            out.colourTicks.push_back(QLineF(out.bar.left() - f * kBarTickInTexts, row, out.bar.left(), row));
            const double top = row - textHeight / 2.0;
            if (top < freeFrom)
                continue;
            out.colourLabels.push_back(it->label);
            out.colourLabelAt.push_back(rightAligned(it->label, out.bar.left() - f * (kBarTickInTexts + 0.2),
                row + (metrics.ascent() - metrics.descent()) / 2.0));
            freeFrom = top + textHeight;
        }
        y = out.bar.top() + barHeight + f * 1.5;
    }
    if (legend.size.shown) {
        out.sizeTitle = legend.size.title;
        out.sizeTitleAt = rightAligned(out.sizeTitle, right, y + metrics.ascent());
        y += metrics.height() + f / 2.0;
        // As large as the symbols look at the plot's centre, unless that is more than the legend
        // has room for.
        const double largest = kestrov::symbolSize(kestrov::kNormRange);
        const double maxEdge = kMaxSymbolInTexts * f;
        double perUnit = std::isfinite(geometry.symbolPixelsPerUnit) && geometry.symbolPixelsPerUnit > 0.0f
            ? geometry.symbolPixelsPerUnit
            : 0.0;
        perUnit = std::min(perUnit, maxEdge / largest);
        const double rowHeight = std::max(largest * perUnit, metrics.height()) + f / 2.0;
        const double column = right - largest * perUnit / 2.0; // the symbols' centres
        const std::vector<PlotLegend::Mark>& marks = legend.size.marks;
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            if (!std::isfinite(it->place))
                continue;
            const double centreY = y + rowHeight / 2.0;
            out.symbolEdge.push_back(float(kestrov::symbolSize(it->place) * perUnit));
            out.symbolAt.push_back(QPointF(column, centreY));
            out.sizeLabels.push_back(it->label);
            out.sizeLabelAt.push_back(rightAligned(it->label, right - largest * perUnit - f / 2.0,
                centreY + (metrics.ascent() - metrics.descent()) / 2.0));
            y += rowHeight;
        }
    }
    return out;
}

void paintLegend(QPainter& painter, const PlotLegend& legend, const LegendGeometry& geometry)
{
    if (legend.empty() || geometry.picture.isEmpty())
        return;
    const LegendLayout layout = layoutLegend(legend, geometry);
    painter.save();
    painter.setFont(layout.font);
    const QColor text = legendColour(kTextColour, geometry.darkenGrey);

    if (legend.colour.shown && !legend.key.empty()) {
        painter.setPen(text);
        painter.drawText(layout.colourTitleAt, layout.colourTitle);
        for (std::size_t k = 0; k < legend.key.size() && k < layout.swatches.size(); ++k) {
            painter.fillRect(layout.swatches[k], QColor(QRgb(legend.key[k].colour)));
            painter.drawText(layout.swatchLabelAt[k], legend.key[k].name);
        }
        if (!layout.moreText.isEmpty())
            painter.drawText(layout.moreAt, layout.moreText);
    } else if (legend.colour.shown) {
        // One stripe per pixel row, each in the colour a symbol of that value gets; the top row
        // is the ramp's high end, the bottom row its low end.
        const QRect& bar = layout.bar;
        const int rows = bar.height();
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < rows; ++k) {
            const float v = rows > 1
                ? kestrov::kNormRange - 2.0f * kestrov::kNormRange * float(k) / float(rows - 1)
                : kestrov::kNormRange;
            painter.fillRect(QRect(bar.left(), bar.top() + k, bar.width(), 1),
                QColor(QRgb(std::uint32_t(kestrov::symbolColor(v, legend.colour.map)))));
        }
        painter.setPen(text);
        painter.drawText(layout.colourTitleAt, layout.colourTitle);
        for (const QLineF& tick : layout.colourTicks)
            painter.drawLine(tick);
        for (std::size_t k = 0; k < layout.colourLabels.size(); ++k)
            painter.drawText(layout.colourLabelAt[k], layout.colourLabels[k]);
    }

    if (legend.size.shown) {
        painter.setPen(text);
        painter.drawText(layout.sizeTitleAt, layout.sizeTitle);
        for (std::size_t k = 0; k < layout.sizeLabels.size(); ++k)
            painter.drawText(layout.sizeLabelAt[k], layout.sizeLabels[k]);
        const QColor symbol = legendColour(kSymbolColour, geometry.darkenGrey);
        painter.setPen(QPen(symbol, 0));
        painter.setBrush(symbol);
        for (std::size_t k = 0; k < layout.symbolEdge.size(); ++k) {
            // A symbol of size 0 is not drawn in the plot; its place is marked by one dot.
            if (layout.symbolEdge[k] >= 1.0f)
                painter.drawConvexPolygon(triangle(layout.symbolAt[k], layout.symbolEdge[k]));
            else
                painter.drawPoint(layout.symbolAt[k]);
        }
    }
    painter.restore();
}

LegendGeometry legendGeometry(
    const ZOLT3D_II_Viewer& camera, QSize picture, float pictureScale, bool whiteBackground)
{
    LegendGeometry g;
    g.picture = picture;
    // A length l at the camera's centre projects to l * zoom / distance units.
    const Vec3Df& eye = camera.getPosition();
    const Vec3Df& centre = camera.getCenter();
    const float dx = eye.x - centre.x, dy = eye.y - centre.y, dz = eye.z - centre.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    g.symbolPixelsPerUnit = distance > 0.0f ? camera.getZoom() / distance * pictureScale : 0.0f;
    g.darkenGrey = whiteBackground;
    return g;
}
