#pragma once

// Where the tick marks of an axis go: on a linear axis from the top of its column's range down
// in equal steps; on a log axis on the decades, with more marks between them on a short span.

#include <vector>

namespace kestrov {

// Tick marks of one axis. Linear: the value of the top mark, the rounded lower value of the
// column (kept, not drawn), and the distance between marks (0 or less, or not finite: no
// marks). Log: the logarithms of the column's extremes, the distance in decades between
// decades that carry marks (0: no marks), and the marks in each such decade: 1 (the decade
// alone), 3 (1, 2 and 5 times it) or 9 (1 to 9 times it).
struct TickScale
{
    double max = 0.0;
    double min = 0.0;
    double step = 0.0;
    bool log = false;
    int perDecade = 1;
};

// The tick values of one axis from its column's maximum (top) and minimum (bottom) for `marks`
// marks, computed in double as the tick labels are. A top of exactly 0 gives no base to count
// with: step 0, so the axis gets no tick marks. Never loops without end.
TickScale computeTickScale(double top, double bottom, int marks);

// The tick marks of a log axis whose column's positive values span 10^bottomLog to 10^topLog,
// for `marks` marks: at most 2 * marks + 1 marks on the decades and, where the span has room
// for them, at 2 and 5 times a decade or at every whole multiple of one. 0 marks: none.
TickScale computeLogTickScale(double topLog, double bottomLog, int marks);

// The values (in the column's units, ascending) of the marks of a log scale that lie within its
// extremes. Fills `out`; empty for a scale without marks.
void logTickValues(const TickScale& scale, std::vector<double>& out);
} // namespace kestrov
