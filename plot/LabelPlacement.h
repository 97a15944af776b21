#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "plot/FramePaintOptions.h"

class QFontMetrics;
class SceneFrame;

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
