#include "plot/Rasteriser.h"

#include <algorithm>
#include <cmath>

// Pixel (i, j) is the square [i, i + 1) x [j, j + 1) of pixel coordinates; its centre is
// (i + 0.5, j + 0.5).
//
// Fill: a triangle covers the pixels whose centres lie inside it or on its edges. Every pixel
// wholly inside a triangle is therefore covered, as with any painter; the rules differ between
// painters only for pixels that an edge crosses.
//
// Outline: each edge covers, for every column it spans when it is at least as wide as it is tall
// (otherwise for every row), the one pixel that holds the edge's point on the centre line of
// that column (row); that point is taken at the edge's end where the centre line lies beyond
// it. So an edge covers the pixels that hold its two ends and a connected line of one pixel
// between them, like a cosmetic one-pixel pen without antialiasing.
//
// A triangle that is filled is outlined in the same colour as well (the screen painter fills and
// outlines every face), so its edge pixels are covered whichever side of the edge their centres
// lie on.

namespace {

// Beyond this a corner lies so far off the picture that float rows and columns lose their
// meaning; such triangles come from corners next to the eye's plane and are not drawn.
constexpr float kFarCorner = 1.0e7f;

inline bool usable(const float* x, const float* y)
{
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(x[k]) < kFarCorner && std::fabs(y[k]) < kFarCorner))
            return false;
    }
    return true;
}

inline int floorToInt(double v)
{
    const int i = int(v);
    return i - (double(i) > v);
}

inline int ceilToInt(double v)
{
    const int i = int(v);
    return i + (double(i) < v);
}

void drawSpan(const PixelBand& band, int row, int first, int last, std::uint32_t colour)
{
    first = std::max(first, 0);
    last = std::min(last, band.width - 1);
    if (first > last)
        return;
    std::uint32_t* p = band.row(row) + first;
    std::fill(p, p + (last - first + 1), colour);
}

void drawEdge(const PixelBand& band, float x0, float y0, float x1, float y1, std::uint32_t colour)
{
    const double dx = double(x1) - x0;
    const double dy = double(y1) - y0;
    if (std::fabs(dx) >= std::fabs(dy)) {
        // One pixel per column: the edge's row at the column's centre line.
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double slope = dx != 0.0 ? (double(y1) - y0) / (double(x1) - x0) : 0.0;
        const int first = std::max(floorToInt(x0), 0);
        const int last = std::min(floorToInt(x1), band.width - 1);
        for (int i = first; i <= last; ++i) {
            const double sx = std::clamp(i + 0.5, double(x0), double(x1));
            const int j = floorToInt(y0 + (sx - x0) * slope);
            if (j >= band.top && j < band.bottom)
                band.row(j)[i] = colour;
        }
    } else {
        // One pixel per row: the edge's column at the row's centre line.
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double slope = (double(x1) - x0) / (double(y1) - y0);
        const int first = std::max(floorToInt(y0), band.top);
        const int last = std::min(floorToInt(y1), band.bottom - 1);
        for (int j = first; j <= last; ++j) {
            const double sy = std::clamp(j + 0.5, double(y0), double(y1));
            const int i = floorToInt(x0 + (sy - y0) * slope);
            if (i >= 0 && i < band.width)
                band.row(j)[i] = colour;
        }
    }
}

} // namespace

void fillTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour)
{
    if (!usable(x, y))
        return;
    const double area2
        = (double(x[1]) - x[0]) * (double(y[2]) - y[0]) - (double(y[1]) - y[0]) * (double(x[2]) - x[0]);
    if (area2 == 0.0)
        return; // no inside; the outline draws what there is
    const double orientation = area2 > 0.0 ? 1.0 : -1.0;

    // Rows whose centre lines cross the triangle.
    const float top = std::min({ y[0], y[1], y[2] });
    const float bottom = std::max({ y[0], y[1], y[2] });
    const int firstRow = std::max(ceilToInt(double(top) - 0.5), band.top);
    const int lastRow = std::min(floorToInt(double(bottom) - 0.5), band.bottom - 1);
    if (firstRow > lastRow)
        return;

    // Edge k from corner k to corner k + 1 keeps the inside where
    // orientation * ((x[k+1] - x[k]) (py - y[k]) - (y[k+1] - y[k]) (px - x[k])) >= 0.
    // On a row that bounds px from one side: px >= at + per * py or px <= at + per * py.
    double lowAt[3], lowPer[3], highAt[3], highPer[3];
    int lows = 0, highs = 0;
    double levelLow = -1.0e300, levelHigh = 1.0e300; // bounds on py from level edges
    for (int k = 0; k < 3; ++k) {
        const int next = k == 2 ? 0 : k + 1;
        const double ex = (double(x[next]) - x[k]) * orientation;
        const double ey = (double(y[next]) - y[k]) * orientation;
        // ex (py - y[k]) - ey (px - x[k]) >= 0
        if (ey < 0.0) { // px >= x[k] + ex (py - y[k]) / ey
            lowPer[lows] = ex / ey;
            lowAt[lows++] = x[k] - ex / ey * y[k];
        } else if (ey > 0.0) { // px <= ...
            highPer[highs] = ex / ey;
            highAt[highs++] = x[k] - ex / ey * y[k];
        } else if (ex > 0.0) { // a level edge: py >= y[k]
            levelLow = std::max(levelLow, double(y[k]));
        } else {
            levelHigh = std::min(levelHigh, double(y[k]));
        }
    }
    for (int j = firstRow; j <= lastRow; ++j) {
        const double py = j + 0.5;
        if (py < levelLow || py > levelHigh)
            continue;
        double from = -1.0e300;
        double to = 1.0e300;
        for (int k = 0; k < lows; ++k)
            from = std::max(from, lowAt[k] + lowPer[k] * py);
        for (int k = 0; k < highs; ++k)
            to = std::min(to, highAt[k] + highPer[k] * py);
        // Centres px = i + 0.5 with from <= px <= to.
        from = std::max(from, -1.0);
        to = std::min(to, double(band.width) + 1.0);
        if (from > to)
            continue;
        drawSpan(band, j, ceilToInt(from - 0.5), floorToInt(to - 0.5), colour);
    }
}

void outlineTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour)
{
    if (!usable(x, y))
        return;
    drawEdge(band, x[0], y[0], x[1], y[1], colour);
    drawEdge(band, x[1], y[1], x[2], y[2], colour);
    drawEdge(band, x[2], y[2], x[0], y[0], colour);
}

void drawPixel(const PixelBand& band, int x, int y, std::uint32_t colour)
{
    if (x >= 0 && x < band.width && y >= band.top && y < band.bottom)
        band.row(y)[x] = colour;
}
