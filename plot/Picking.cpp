#include "plot/Picking.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/SymbolCloud.h"

namespace {

// Whole projected units, as the hover and the area selection compare them.
inline int truncateUnits(float v)
{
    return kestrov::truncateBounded(v);
}

} // namespace

int symbolAt(const SceneFrame& frame, int mx, int my)
{
    // Library elements are never data symbols.
    int best = -1;
    float bestDepth = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < frame.symbolCount(); ++i) {
        const unsigned faces = frame.shownFaces(i);
        for (int f = 0; faces >> f; ++f) {
            if (!(faces & (1u << f)))
                continue;
            const std::uint32_t ref = frame.symbolItem(i, f);
            SceneFrame::Point2 p[3];
            int cx, cy, dx, dy;
            if (frame.corners(ref, p) == 3) {
                cx = truncateUnits((p[0].x + p[1].x + p[2].x) / 3.0f);
                cy = truncateUnits((p[0].y + p[1].y + p[2].y) / 3.0f);
                // Mean distance of the corners from the centre, plus a little slack for thin faces.
                dx = (std::abs(truncateUnits(float(cx) - p[0].x))
                         + std::abs(truncateUnits(float(cx) - p[1].x))
                         + std::abs(truncateUnits(float(cx) - p[2].x)))
                        / 3
                    + 2;
                dy = (std::abs(truncateUnits(float(cy) - p[0].y))
                         + std::abs(truncateUnits(float(cy) - p[1].y))
                         + std::abs(truncateUnits(float(cy) - p[2].y)))
                        / 3
                    + 2;
            } else {
                cx = truncateUnits(p[0].x);
                cy = truncateUnits(p[0].y);
                dx = dy = kPointHitHalfSize;
            }
            if (mx < cx - dx || mx > cx + dx || my < cy - dy || my > cy + dy)
                continue;
            // Of equal depths the later one is drawn on top.
            const float depth = frame.depth(ref);
            if (best < 0 || depth <= bestDepth) {
                best = int(i);
                bestDepth = depth;
            }
        }
    }
    return best;
}

std::vector<int> rowsInside(const SceneFrame& frame, const SymbolCloud& cloud, int x1, int x2, int y1, int y2)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < frame.symbolCount(); ++i) {
        const unsigned faces = frame.shownFaces(i);
        for (int f = 0; faces >> f; ++f) {
            if (!(faces & (1u << f)))
                continue;
            SceneFrame::Point2 p[3];
            int px, py;
            if (frame.corners(frame.symbolItem(i, f), p) == 3) {
                px = truncateUnits((p[0].x + p[1].x + p[2].x) / 3.0f);
                py = truncateUnits((p[0].y + p[1].y + p[2].y) / 3.0f);
            } else {
                px = truncateUnits(p[0].x);
                py = truncateUnits(p[0].y);
            }
            if (px > x1 && px < x2 && py > y1 && py < y2) {
                rows.insert(rows.end(), cloud.rowsBegin(i), cloud.rowsEnd(i));
                break; // the rows once, however many of the symbol's faces lie inside
            }
        }
    }
    // Each row once, ascending, whatever the depth order and however many faces it has inside.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
