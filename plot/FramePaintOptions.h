#pragma once

// How a calculated frame (the library's elements and the data symbols, ordered far to near) is
// turned into pixels. The screen draws through paintFrame (ScreenPainter.h): our own rasteriser
// for triangles and points, QPainter for lines and texts, in bands on all cores. Pictures (and
// the reference the screen is compared with) draw everything through QPainter
// (PicturePainter.h): paintFrameWithPainter on any paint device, or paintFrameInBands into an
// image.

#include <cstddef>
#include <cstdint>
#include <limits>

struct FramePaintOptions
{
    int halfWidth = 0; // pixel x of the projection centre (integer half of the width)
    int halfHeight = 0; // pixel y of the projection centre
    float scale = 1.0f; // pixels per projected unit
    bool fill = true; // fill triangles (false while a mouse button is held)
    bool darkenGrey = false; // grey and white items drawn at a quarter of their brightness
    // Screen only: each band first fills its rows with this colour (0xAARRGGBB), so that the
    // picture need not be cleared beforehand; without it the frame is drawn over what is there.
    bool clear = false;
    std::uint32_t background = 0xFF000000u;
    // QPainter only: leave out the items whose every pixel nearer points, or nearer triangles
    // of a filled frame, cover wholly; the picture is the same. Off only to compare against
    // drawing everything.
    bool skipHidden = true;
    // QPainter only, with skipHidden: of the faces of data symbols that are lit alike and whose
    // three corners lie in the same pixels, draw only the nearest. The others could show only
    // along its antialiased edges, by less than a pixel; on a line or a plane thousands land on
    // each pixel. Off only to measure against.
    bool mergeAlike = true;
    // QPainter only: pixel rows that the painter can reach. Points, lines and triangles that lie
    // wholly above `clipTop` or below `clipBottom` (with a margin for antialiasing) are skipped
    // before any drawing call.
    float clipTop = -std::numeric_limits<float>::infinity();
    float clipBottom = std::numeric_limits<float>::infinity();
};

namespace kestrov {

// Bands are worth their threads from about this many items; a smaller frame is painted by the
// calling thread alone.
inline constexpr std::size_t kMinItemsForBands = 4000;

} // namespace kestrov
