#pragma once

// The screen's test for symbols that nearer pixels already hide wherever they could show.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "plot/Rasteriser.h"

namespace kestrov {

// Columns [x0, x1] and rows [y0, y1] of a band, none of them empty.
struct PixelBox
{
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

// The pixels of the band that a symbol with these pixel corners can colour: those its corners
// span, give or take one for the rounding of its edges' steps. False when none of them lies in
// the band. Corners far off (or not numbers) give the whole band.
inline bool symbolBox(const float* cx, const float* cy, const PixelBand& band, PixelBox& box)
{
    constexpr float kFar = 65536.0f; // pixel places well within a float's whole numbers
    float left = cx[0], right = cx[0], up = cy[0], down = cy[0];
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, cx[k]);
        right = std::max(right, cx[k]);
        up = std::min(up, cy[k]);
        down = std::max(down, cy[k]);
    }
    if (!(left >= -kFar && right <= kFar && up >= -kFar && down <= kFar)) {
        left = up = -kFar;
        right = down = kFar;
    }
    // Shifted to positive values, so that truncating rounds down.
    const auto below = [](float v) { return int(v + kFar) - int(kFar); };
    box.x0 = std::max(below(left) - 1, 0);
    box.x1 = std::min(below(right) + 1, band.width - 1);
    box.y0 = std::max(below(up) - 1, band.top);
    box.y1 = std::min(below(down) + 1, band.bottom - 1);
    return box.x0 <= box.x1 && box.y0 <= box.y1;
}

// The farthest depth that any pixel of a tile of the band holds, for tiles of kTileSize x
// kTileSize pixels. A tile's figure is recomputed from its pixels when asked for after a drawing
// has touched it (the pixels' depths only ever come nearer, so an old figure is never too
// near). An item farther than every tile that its pixels can lie in would win no pixel, and need
// not be drawn.
class TileDepths
{
public:
    static constexpr int kTileSize = 8;

    void reset(const PixelBand& band, std::vector<float>& storage)
    {
        m_band = band;
        m_columns = (band.width + kTileSize - 1) / kTileSize;
        const int rows = (band.bottom - band.top + kTileSize - 1) / kTileSize;
        storage.assign(std::size_t(m_columns) * std::size_t(rows), kUnknown);
        m_tiles = storage.data();
    }

    // Whether an item at `depth` whose pixels all lie in the box would change none of them.
    bool hides(const PixelBox& box, float depth)
    {
        const int r1 = (box.y1 - m_band.top) / kTileSize;
        const int c0 = box.x0 / kTileSize;
        const int c1 = box.x1 / kTileSize;
        for (int r = (box.y0 - m_band.top) / kTileSize; r <= r1; ++r) {
            float* tile = m_tiles + std::ptrdiff_t(r) * m_columns;
            for (int c = c0; c <= c1; ++c) {
                if (tile[c] == kUnknown)
                    tile[c] = farthest(r, c);
                if (!(depth > tile[c]))
                    return false;
            }
        }
        return true;
    }

    // A drawing may have changed pixels in the box.
    void touched(const PixelBox& box)
    {
        const int r1 = (box.y1 - m_band.top) / kTileSize;
        const int c0 = box.x0 / kTileSize;
        const int c1 = box.x1 / kTileSize;
        for (int r = (box.y0 - m_band.top) / kTileSize; r <= r1; ++r)
            std::fill(m_tiles + std::ptrdiff_t(r) * m_columns + c0,
                m_tiles + std::ptrdiff_t(r) * m_columns + c1 + 1, kUnknown);
    }

private:
    static constexpr float kUnknown = -1.0f; // depths are distances, never below 0

    float farthest(int r, int c) const
    {
        const int top = m_band.top + r * kTileSize;
        const int bottom = std::min(top + kTileSize, m_band.bottom);
        const int left = c * kTileSize;
        const int right = std::min(left + kTileSize, m_band.width);
        float most = 0.0f;
        if (right - left == kTileSize) {
            // Four columns at a time, in vector registers.
            static_assert(kTileSize == 8);
            using Four = float __attribute__((vector_size(16)));
            Four a = {}, b = {};
            for (int y = top; y < bottom; ++y) {
                const float* d = m_band.depthRow(y) + left;
                Four p, q;
                std::memcpy(&p, d, sizeof p);
                std::memcpy(&q, d + 4, sizeof q);
                a = a < p ? p : a;
                b = b < q ? q : b;
            }
            a = a < b ? b : a;
            return std::max(std::max(a[0], a[1]), std::max(a[2], a[3]));
        }
        for (int y = top; y < bottom; ++y) {
            const float* d = m_band.depthRow(y);
            for (int x = left; x < right; ++x)
                most = std::max(most, d[x]);
        }
        return most;
    }

    PixelBand m_band;
    int m_columns = 0;
    float* m_tiles = nullptr;
};

} // namespace kestrov
