#pragma once

// The arithmetic of the plot, free of widgets: tick scales, the colour ramp and size of the data
// symbols, the range test of a row and the range filter's sliders.

#include "table/NormalisedUnits.h"

#include <cstdint>

namespace kestrov {

// Tick marks of one axis: the value of the top mark, the rounded lower value of the column
// (kept, not drawn), and the distance between marks (0 or less, or not finite: no marks).
struct TickScale
{
    double max = 0.0;
    double min = 0.0;
    double step = 0.0;
};

// The tick values of one axis from its column's maximum (top) and minimum (bottom) for `marks`
// marks, computed in double as the tick labels are. A top of exactly 0 gives no base to count
// with: step 0, so the axis gets no tick marks. Never loops without end.
TickScale computeTickScale(double top, double bottom, int marks);

// Red at -1000 through yellow at 0 to green at +1000 (normalised Color value), the larger channel
// at full strength; opaque ARGB. A value outside the range is taken at its end, one that is not
// a number in the middle.
int symbolColor(float colorValue);

// The edge of a data symbol's tetrahedron for a normalised Size value: 0 at -1000 to 60 at
// +1000, clamped like symbolColor.
float symbolSize(float sizeValue);

// Where a normalised value of an X, Y or Z column lies on its axis: normalised / column scale *
// axis scale, that is (value - centre) * axis scale, with the column's extreme rows exactly on
// their ends.
inline float axisPlace(float normalised, float columnScale, float axisScale)
{
    return normalised / columnScale * axisScale;
}

// Whether a normalised value lies within the filter bounds [low, high], both ends included.
// A value that is not a number passes.
inline bool withinRange(float value, float low, float high)
{
    return !(value < low || value > high);
}

// The range filter's sliders run from -kSliderEnd to +kSliderEnd, one position per normalised
// unit.
inline constexpr int kSliderEnd = int(kNormRange);

// The slider position of a normalised value: rounded half away from zero and held within the
// sliders' range; a value that is not a number gives `fallback`.
int sliderPosition(float normalised, int fallback);

// The slider position of a bound in a column of these extremes, centre and factor: a bound equal
// to an extreme sits exactly at its end, others at their rounded normalised place.
int boundPosition(float bound, float min, float max, float center, float scale, int fallback);

// The column value at a slider position: the ends give the column's extremes exactly, positions
// between them position / scale + center.
float sliderValue(int position, float min, float max, float center, float scale);

} // namespace kestrov
