#pragma once

// The colour and size of a data symbol from its row's normalised Color and Size values.

#include "scene/ColorMap.h"

namespace kestrov {

// Red at -1000 through yellow at 0 to green at +1000 (normalised Color value), the larger channel
// at full strength; opaque ARGB. A value outside the range is taken at its end, one that is not
// a number in the middle.
int symbolColor(float colorValue);
// The colour of a normalised Color value under a colour map: the ramp above, or the map's table
// entry for the value (clamped alike).
int symbolColor(float colorValue, ColorMap map);

// The colour of a category (0, 1, ...) of a text column on Color: the seven colours of Okabe
// and Ito's colour-blind-safe palette that show on the plot's black background (orange, sky
// blue, bluish green, yellow, blue, vermillion, reddish purple; their black is left out), then
// the same seven halfway to white, then halfway to black, and so on again from the start;
// opaque ARGB. A category below 0 or not a number is taken as category 0.
int categoryColor(int category);
inline constexpr int kCategoryHues = 7;

// The edge of a data symbol's tetrahedron for a normalised Size value: 0 at -1000 to 60 at
// +1000, clamped like symbolColor.
float symbolSize(float sizeValue);

} // namespace kestrov
