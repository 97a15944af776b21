#pragma once

// The one place that turns a calculated frame (the library's elements and the data symbols,
// ordered far to near) into pixels. The screen draws through paintFrame: our own rasteriser for
// triangles and points, QPainter for lines and texts, in bands on all cores. Pictures (and the
// reference the screen is compared with) draw everything through QPainter: paintFrameWithPainter
// on any paint device, or paintFrameInBands into an image.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <QRect>

class QFontMetrics;
class QImage;
class QPainter;
class SceneFrame;
class WorkerTeam;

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
    // QPainter only: pixel rows that the painter can reach. Points, lines and triangles that lie
    // wholly above `clipTop` or below `clipBottom` (with a margin for antialiasing) are skipped
    // before any drawing call.
    float clipTop = -std::numeric_limits<float>::infinity();
    float clipBottom = std::numeric_limits<float>::infinity();
};

// Which labels of a frame are drawn. Labels are placed nearest first (of equal depths, the one
// painted later first); a label whose box would overlap the box of a label placed before it is
// left out for this frame, so that no two labels are ever drawn over each other.
struct LabelPlacement
{
    std::vector<std::uint8_t> leftOut; // per element of the frame: 1 for a label not drawn
    std::vector<QRect> boxes; // the boxes of the labels drawn, in pixels
};

// Places the frame's labels for the given mapping, measured with `metrics` (the font they are
// drawn with). Reuses the placement's storage.
void placeLabels(const SceneFrame& frame, const FramePaintOptions& options, const QFontMetrics& metrics,
    LabelPlacement& placement);

// What the screen's painter keeps from one paint to the next, so that a paint of the same size
// allocates nothing: the depths of the pixels and the symbols of each band.
struct ScreenScratch
{
    std::vector<float> depths;
    // Per run of the cloud and band: the symbols that reach the band; for points their pixel
    // itself, four words each (column, row, colour, depth's bits). With `inOrder` (outlines of
    // tetrahedra), per run of the frame's far-to-near order: the items that may reach the band.
    std::vector<std::vector<std::uint32_t>> bins;
    int parts = 0;
    bool inOrder = false;
    // Frames of outlines of up to this many tetrahedra are painted in order. Beyond it, the
    // reads of the symbols' records in depth order (64 bytes each, scattered) outrun the cache
    // and cost more than the depth test saves: on a 2-core machine, painting in order was 25 %
    // faster at 450,000 symbols and 15 % slower at 600,000.
    std::size_t maxSymbolsInOrder = 500000;
    LabelPlacement labels;
    // Per worker: the farthest depth of each tile of the band it draws.
    std::vector<std::vector<float>> tileDepths;
};

// Draws the frame into a 32-bit image (Format_RGB32 or Format_ARGB32_Premultiplied) over what
// it holds: triangles filled and outlined (only outlined without `fill`), lines and points by
// our rasteriser without antialiasing, each pixel showing the nearest item that covers it, which
// is the picture of painting the items farthest first; labels by QPainter over what lies
// farther. The picture is drawn in bands of a few rows on the team's members, each band's
// symbols found first; outlines of tetrahedra (up to the scratch's maxSymbolsInOrder) are
// painted in the frame's order, which this sorts (SceneFrame::itemCount) if it is not yet.
// Returns the number of items drawn (each once, whatever the number of bands).
int paintFrame(QImage& image, ScreenScratch& scratch, const SceneFrame& frame,
    const FramePaintOptions& options, WorkerTeam& team);

// Draws the frame with the painter, which keeps its render hints, in order, farthest first.
// Returns how many items were handed to the drawing calls (those out of reach or hidden are
// not).
int paintFrameWithPainter(QPainter& painter, const SceneFrame& frame, const FramePaintOptions& options);

// The same into a whole image, split into horizontal bands painted at the same time by the
// team's members, each with its own painter and the `antialiased` hint. Every band sees every
// item in order, so the picture is the one a single painter would make. Returns the sum of the
// bands' counts.
int paintFrameInBands(QImage& image, const SceneFrame& frame, const FramePaintOptions& options,
    bool antialiased, WorkerTeam& team);
