#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "plot/FramePaintOptions.h"

class QFontMetrics;
class SceneFrame;

// Which labels of a frame are drawn. Labels that name a tick mark (the categories of an axis)
// are placed first, then the others; each group nearest first (of equal depths, the one painted
// later first). A label whose box would overlap the box of a label placed before it is left out
// for this frame, so that no two labels are ever drawn over each other; a name left out takes
// its mark with it, so that no mark is drawn without its name.
struct LabelPlacement
{
    // Per element of the frame: 1 for a label not drawn, or the mark of a name not drawn.
    std::vector<std::uint8_t> leftOut;
    std::vector<QRect> boxes; // the boxes of the labels drawn, in pixels
};

// Places the frame's labels for the given mapping, measured with `metrics` (the font they are
// drawn with). Reuses the placement's storage.
void placeLabels(const SceneFrame& frame, const FramePaintOptions& options, const QFontMetrics& metrics,
    LabelPlacement& placement);
