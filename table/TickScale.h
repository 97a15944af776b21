#pragma once

// Where the tick marks of an axis go: from the top of its column's range down in equal steps.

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

} // namespace kestrov
