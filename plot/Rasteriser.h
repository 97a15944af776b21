#pragma once

// Our own drawing of the small flat triangles, lines and points that make up a frame, written
// straight into the pixels of a 32-bit picture together with a depth per pixel. Each item has
// one depth (its distance from the eye); a pixel takes an item's colour when the item is at
// least as near as what the pixel shows, so the picture is the one of painting every item
// farthest first, whatever order they come in. Items that already come farthest first can be
// drawn without depths: each then paints over what is there. See Rasteriser.cpp for the rules
// that decide which pixels an item covers.

#include <cstddef>
#include <cstdint>

// Rows [top, bottom) of a picture `width` pixels wide, which one thread draws into.
struct PixelBand
{
    std::uint32_t* bits = nullptr; // row 0 of the whole picture
    // Row 0 of the pixels' depths, laid out as the pixels; null when the items come farthest
    // first and each simply paints over what is there (an item whose depth is not a number is
    // still left out).
    float* depths = nullptr;
    std::ptrdiff_t stride = 0; // pixels (and depths) from one row to the next
    int width = 0;
    int top = 0;
    int bottom = 0;

    std::uint32_t* row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
    float* depthRow(int y) const { return depths + std::ptrdiff_t(y) * stride; }
};

// Corners in pixel coordinates: (0, 0) is the top left corner of the picture's first pixel.
// Nothing is drawn outside the band; corners that are not all finite draw nothing.
void fillTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour, float depth);
void outlineTriangle(
    const PixelBand& band, const float* x, const float* y, std::uint32_t colour, float depth);
// Only the edges whose bits are set: bit 0 the edge from corner 0 to 1, bit 1 from 1 to 2, bit 2
// from 2 to 0.
void outlineTriangle(
    const PixelBand& band, const float* x, const float* y, unsigned edges, std::uint32_t colour, float depth);
// Whether the functions above draw anything of a triangle with these corners.
bool drawable(const float* x, const float* y);
// A one-pixel line between two points, both ends included.
void drawLine(
    const PixelBand& band, float x0, float y0, float x1, float y1, std::uint32_t colour, float depth);
// One pixel, the one with column x and row y.
void drawPixel(const PixelBand& band, int x, int y, std::uint32_t colour, float depth);
