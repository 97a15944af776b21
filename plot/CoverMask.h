#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine3d/ProjectedUnits.h"

namespace kestrov {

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

    // The pixels an item whose corners are (x[k], y[k]) can colour, within the area: its corners'
    // box (points and lines go to whole pixels first, which moves them by less than a pixel),
    // the pen and the antialiased edge around it. Empty (x0 > x1 or y0 > y1) for an item wholly
    // outside; false for corners that are not all finite.
    struct Reach
    {
        int x0, x1, y0, y1;
    };
    bool reach(const float* x, const float* y, int corners, Reach& out) const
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
        out.x0 = std::max(pixelBelow(left) - kReach, 0);
        out.x1 = std::min(pixelBelow(right) + kReach, m_width - 1);
        out.y0 = std::max(pixelBelow(top) - kReach, m_top);
        out.y1 = std::min(pixelBelow(bottom) + kReach, m_bottom - 1);
        return true;
    }

    // Whether every pixel of the reach in rows [top, bottom) is decided (true when none is).
    bool decided(const Reach& r, int top, int bottom) const
    {
        const int y0 = std::max(r.y0, top);
        const int y1 = std::min(r.y1, bottom - 1);
        for (int row = y0; row <= y1; ++row) {
            if (r.x0 <= r.x1 && std::memchr(cells(row) + r.x0, 0, size_t(r.x1 - r.x0 + 1)))
                return false;
        }
        return true;
    }

    // Whether an item whose corners are (x[k], y[k]) is hidden, or lies wholly outside the
    // area; false for corners that are not all finite.
    bool hides(const float* x, const float* y, int corners) const
    {
        Reach r;
        return reach(x, y, corners, r) && decided(r, m_top, m_bottom);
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

} // namespace kestrov
