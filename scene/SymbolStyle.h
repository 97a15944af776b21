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

// The edge of a data symbol's tetrahedron for a normalised Size value: 0 at -1000 to 60 at
// +1000, clamped like symbolColor.
float symbolSize(float sizeValue);

} // namespace kestrov
