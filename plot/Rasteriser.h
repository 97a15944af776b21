#pragma once

// Our own drawing of the small flat triangles and points that make up a frame, written straight
// into the pixels of a 32-bit picture. See Rasteriser.cpp for the rules that decide which pixels
// a triangle covers.

#include <cstddef>
#include <cstdint>

// Rows [top, bottom) of a picture `width` pixels wide, which one thread draws into.
struct PixelBand
{
    std::uint32_t* bits = nullptr; // row 0 of the whole picture
    std::ptrdiff_t stride = 0; // pixels from one row to the next
    int width = 0;
    int top = 0;
    int bottom = 0;

    std::uint32_t* row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
};

// Corners in pixel coordinates: (0, 0) is the top left corner of the picture's first pixel.
// Nothing is drawn outside the band; corners that are not all finite draw nothing.
void fillTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour);
void outlineTriangle(const PixelBand& band, const float* x, const float* y, std::uint32_t colour);
// One pixel, the one with column x and row y.
void drawPixel(const PixelBand& band, int x, int y, std::uint32_t colour);
