#include "plot/Rasteriser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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
// lie on. A line covers the pixels of one such edge.
//
// Depth: a pixel takes an item's colour when the item's depth is not greater than the depth the
// pixel holds (which starts at infinity), and then holds the item's depth. Of two items at the
// same depth the later one shows, as when painting in order. A band without depths is painted
// in order: each item paints over what is there, and only an item whose depth is not a number
// is left out.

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

// Rounding toward minus infinity without a library call. Coordinates are kept within
// +-kFarCorner, so adding kShift makes them positive, and truncating then rounds down.
constexpr double kShift = 16777216.0; // 2^24 > kFarCorner

inline int floorToInt(double v)
{
    return int(v + kShift) - int(kShift);
}

inline int ceilToInt(double v)
{
    return -floorToInt(-v);
}

// A pixel and its depth take the item's colour and depth when the item is at least as near.
// Without a branch: whether it wins is no more predictable than the items' depths, where many
// symbols overlap; selecting by all-ones or all-zero masks keeps the compiler from branching.
inline void keepNearer(std::uint32_t& pixel, float& held, std::uint32_t colour, float depth)
{
    const std::uint32_t wins = 0u - std::uint32_t(depth <= held);
    held = std::bit_cast<float>(
        (std::bit_cast<std::uint32_t>(depth) & wins) | (std::bit_cast<std::uint32_t>(held) & ~wins));
    pixel = (colour & wins) | (pixel & ~wins);
}

// The pixel at offset `at` (row * stride + column). `Tested`: whether the band has depths to
// test against; without them the item paints over what is there.
template<bool Tested>
inline void put(const PixelBand& band, std::ptrdiff_t at, std::uint32_t colour, float depth)
{
    if constexpr (Tested)
        keepNearer(band.bits[at], band.depths[at], colour, depth);
    else
        band.bits[at] = colour;
}

template<bool Tested> inline void put(const PixelBand& band, int i, int j, std::uint32_t colour, float depth)
{
    put<Tested>(band, std::ptrdiff_t(j) * band.stride + i, colour, depth);
}

inline void drawSpan(const PixelBand& band, int row, int first, int last, std::uint32_t colour, float depth)
{
    first = std::max(first, 0);
    last = std::min(last, band.width - 1);
    std::uint32_t* p = band.row(row);
    if (!band.depths) {
        if (first <= last)
            std::fill(p + first, p + last + 1, colour);
        return;
    }
    float* z = band.depthRow(row);
    for (int i = first; i <= last; ++i)
        keepNearer(p[i], z[i], colour, depth);
}

// Whether an item at this depth can show: without depths, one whose depth is not a number is
// left out, as a depth test would leave it out.
inline bool shows(const PixelBand& band, float depth)
{
    return band.depths || depth == depth;
}

// The rows (columns) of an edge's inner columns (rows) in 32.32 fixed point: the position at
// column (row) k is start + k * step, exactly, whatever column (row) a band starts with, so
// that every band finds the same pixels.
struct FixedLine
{
    std::int64_t start;
    std::int64_t step;
    std::int64_t at(int k) const { return start + std::int64_t(k) * step; }
    static int whole(std::int64_t v) { return int(v >> 32); } // rounds toward minus infinity
};

constexpr double kFixedOne = 4294967296.0; // 2^32

// Rounding toward minus infinity of a value within the reach of a 64-bit integer.
inline std::int64_t floorTo64(double v)
{
    const std::int64_t t = std::int64_t(v);
    return t - (double(t) > v);
}

// The line v = v0 + (k + 0.5 - u0) * slope over columns (rows) k.
inline FixedLine fixedLine(double u0, double v0, double slope)
{
    return { floorTo64((v0 + (0.5 - u0) * slope) * kFixedOne), floorTo64(slope * kFixedOne) };
}

template<bool Tested>
void drawEdge(
    const PixelBand& band, float x0, float y0, float x1, float y1, std::uint32_t colour, float depth)
{
    const double dx = double(x1) - x0;
    const double dy = double(y1) - y0;
    const auto plot = [&](int i, int j) {
        if (unsigned(i) < unsigned(band.width) && j >= band.top && j < band.bottom)
            put<Tested>(band, i, j, colour, depth);
    };
    if (std::fabs(dx) >= std::fabs(dy)) {
        // One pixel per column: the edge's row at the column's centre line, or at the edge's end
        // where the centre line lies beyond it.
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const float low = std::min(y0, y1);
        const float high = std::max(y0, y1);
        const int firstColumn = floorToInt(x0);
        const int lastColumn = floorToInt(x1);
        if (high < float(band.top) - 1.0f || low > float(band.bottom) + 1.0f || lastColumn < 0
            || firstColumn >= band.width)
            return;
        plot(firstColumn, floorToInt(y0));
        if (lastColumn == firstColumn)
            return;
        plot(lastColumn, floorToInt(y1));
        int from = std::max(firstColumn + 1, 0);
        int to = std::min(lastColumn - 1, band.width - 1);
        if (from > to)
            return;
        const double slope = dy / dx;
        const FixedLine line = fixedLine(x0, y0, slope);
        if (low >= float(band.top) + 1.0f && high < float(band.bottom) - 1.0f) {
            // The whole edge lies well inside the band (the fixed point may be a hair off the
            // exact rows): every inner column's pixel is in it too.
            std::int64_t v = line.at(from);
            for (int i = from; i <= to; ++i, v += line.step)
                put<Tested>(band, std::ptrdiff_t(FixedLine::whole(v)) * band.stride + i, colour, depth);
            return;
        }
        if (slope != 0.0) {
            // Only the columns whose rows can lie in the band.
            const double at = y0 + (0.5 - x0) * slope;
            const double a = (band.top - 1 - at) / slope;
            const double b = (band.bottom + 1 - at) / slope;
            from = std::max(from, floorToInt(std::clamp(std::min(a, b), -1.0, double(band.width))) - 1);
            to = std::min(to, floorToInt(std::clamp(std::max(a, b), -1.0, double(band.width))) + 1);
        }
        const unsigned rows = unsigned(band.bottom - band.top);
        std::int64_t v = line.at(from);
        for (int i = from; i <= to; ++i, v += line.step) {
            const int j = FixedLine::whole(v);
            if (unsigned(j - band.top) < rows)
                put<Tested>(band, std::ptrdiff_t(j) * band.stride + i, colour, depth);
        }
    } else {
        // One pixel per row: the edge's column at the row's centre line (or at its end).
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int firstRow = floorToInt(y0);
        const int lastRow = floorToInt(y1);
        if (lastRow < band.top || firstRow >= band.bottom)
            return;
        plot(floorToInt(x0), firstRow);
        if (lastRow == firstRow)
            return;
        plot(floorToInt(x1), lastRow);
        const int from = std::max(firstRow + 1, band.top);
        const int to = std::min(lastRow - 1, band.bottom - 1);
        if (from > to)
            return;
        const FixedLine line = fixedLine(y0, x0, dx / dy);
        std::int64_t u = line.at(from);
        if (std::min(x0, x1) >= 1.0f && std::max(x0, x1) < float(band.width) - 1.0f) {
            // Every inner row's pixel lies well within the picture's width.
            for (int j = from; j <= to; ++j, u += line.step)
                put<Tested>(band, std::ptrdiff_t(j) * band.stride + FixedLine::whole(u), colour, depth);
            return;
        }
        const unsigned width = unsigned(band.width);
        for (int j = from; j <= to; ++j, u += line.step) {
            const int i = FixedLine::whole(u);
            if (unsigned(i) < width)
                put<Tested>(band, std::ptrdiff_t(j) * band.stride + i, colour, depth);
        }
    }
}

// The edges' drawing for the band: against its depths, or over what is there when it has none.
inline auto edgeDrawer(const PixelBand& band)
{
    return band.depths ? drawEdge<true> : drawEdge<false>;
}

} // namespace

void fillTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour, float depth)
{
    if (!usable(x, y) || !shows(band, depth))
        return;
    // Corners from top to bottom: a, b, c.
    int a = 0, b = 1, c = 2;
    if (y[b] < y[a])
        std::swap(a, b);
    if (y[c] < y[b])
        std::swap(b, c);
    if (y[b] < y[a])
        std::swap(a, b);
    const double xa = x[a], ya = y[a], xb = x[b], yb = y[b], xc = x[c], yc = y[c];
    if ((xb - xa) * (yc - ya) - (yb - ya) * (xc - xa) == 0.0)
        return; // no inside; the outline draws what there is

    // Rows whose centre lines cross the triangle.
    const int first = std::max(ceilToInt(ya - 0.5), band.top);
    const int last = std::min(floorToInt(yc - 0.5), band.bottom - 1);
    if (first > last)
        return;
    // Each row's span runs between the long edge a-c and the short edge a-b (above b) or b-c
    // (from b down). A level short edge is only met by the row through it, whose span the
    // other two edges' ends then give.
    const double perLong = (xc - xa) / (yc - ya);
    const double perUpper = yb > ya ? (xb - xa) / (yb - ya) : 0.0;
    const double perLower = yc > yb ? (xc - xb) / (yc - yb) : 0.0;
    // Rows above b meet the short edge a-b, the others b-c. The edges' places move on by their
    // slopes from row to row.
    const int lowerFirst = std::max(ceilToInt(yb - 0.5), first);
    double onLong = xa + (first + 0.5 - ya) * perLong;
    const auto span = [&](int j, double onShort) {
        // Centres px = i + 0.5 with left <= px <= right, kept within reach of the band.
        const double left = std::max(std::min(onLong, onShort), -1.0);
        const double right = std::min(std::max(onLong, onShort), double(band.width) + 1.0);
        if (left <= right)
            drawSpan(band, j, ceilToInt(left - 0.5), floorToInt(right - 0.5), colour, depth);
        onLong += perLong;
    };
    int j = first;
    if (j < lowerFirst) {
        double onShort = xa + (j + 0.5 - ya) * perUpper;
        for (const int end = std::min(lowerFirst - 1, last); j <= end; ++j, onShort += perUpper)
            span(j, onShort);
    }
    if (j <= last) {
        double onShort = xb + (j + 0.5 - yb) * perLower;
        for (; j <= last; ++j, onShort += perLower)
            span(j, onShort);
    }
}

void outlineTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour, float depth)
{
    outlineTriangle(band, x, y, 7u, colour, depth);
}

void outlineTriangle(
    const PixelBand& band, const float* x, const float* y, unsigned edges, std::uint32_t colour, float depth)
{
    if (!usable(x, y) || !shows(band, depth))
        return;
    // An edge covers the same pixels whichever way it runs, so a neighbour that draws it
    // instead draws exactly these.
    const auto edge = edgeDrawer(band);
    if (edges & 1u)
        edge(band, x[0], y[0], x[1], y[1], colour, depth);
    if (edges & 2u)
        edge(band, x[1], y[1], x[2], y[2], colour, depth);
    if (edges & 4u)
        edge(band, x[2], y[2], x[0], y[0], colour, depth);
}

bool drawable(const float* x, const float* y)
{
    return usable(x, y);
}

void drawLine(
    const PixelBand& band, float x0, float y0, float x1, float y1, std::uint32_t colour, float depth)
{
    const float x[3] = { x0, x1, x1 };
    const float y[3] = { y0, y1, y1 };
    if (usable(x, y) && shows(band, depth))
        edgeDrawer(band)(band, x0, y0, x1, y1, colour, depth);
}

void drawPixel(const PixelBand& band, int x, int y, std::uint32_t colour, float depth)
{
    if (unsigned(x) < unsigned(band.width) && y >= band.top && y < band.bottom && shows(band, depth)) {
        if (band.depths)
            put<true>(band, x, y, colour, depth);
        else
            put<false>(band, x, y, colour, depth);
    }
}
