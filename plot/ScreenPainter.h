#pragma once

// The screen's painter: a frame drawn by our own rasteriser for triangles and points, QPainter
// for texts, in bands on all cores.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/FramePaintOptions.h"
#include "plot/LabelPlacement.h"

class QImage;
class SceneFrame;
class WorkerTeam;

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
