#pragma once

// Where the tick marks of a scale go and what they read. Linear scales are marked on round
// values (1, 2 or 5 times a power of ten), log scales on their decades, and always with at least
// two marks within the range; calendarTicks (CalendarTicks.h) marks dates, categoryTicks the
// categories of a column of text. Each is a function of the range and the number of marks asked
// for alone, so that an axis wherever it is drawn, the colour bar and the size legend are marked
// by the same rule.

#include <QString>
#include <vector>

namespace kestrov {

// One tick mark: where it lies, in the units of the scale (on a log scale the value itself, not
// its logarithm), and what it reads.
struct Tick
{
    double value;
    QString label;
};

// The tick marks of one scale, ascending, and the figures they were chosen by.
//
// Linear: `max` is the top mark, `min` the lowest, `step` the distance between neighbours, 1, 2
// or 5 times a power of ten (0 without marks). Log: `max` and `min` are the logarithms of the
// column's extremes, `step` the distance in decades between decades that carry marks, and
// `perDecade` the marks in each such decade: 1 (the decade alone), 3 (1, 2 and 5 times it) or 9
// (1 to 9 times it); a span too short to hold two of those is marked like a linear one on round
// values instead, with perDecade 0 and `step` their distance.
struct TickScale
{
    double max = 0.0;
    double min = 0.0;
    double step = 0.0;
    bool log = false;
    int perDecade = 1;
    std::vector<Tick> ticks;
};

// The marks of a linear scale from `bottom` to `top` (a column's extremes) for about `marks`
// marks: the step of 1, 2 or 5 times a power of ten that puts the number of marks within the
// range (extremes included) nearest to `marks` while putting at least two there; of two steps
// equally near, the longer one. The labels of one scale share one form: all with the decimals
// of the step ("0.52", "6.2", "-4", "0.0" next to "0.5"), or, for marks of 1000000 or more or
// below 0.0001, all in exponent form ("2e6", "1.5e-7"). A range too narrow for two round values
// of distinct doubles is marked at its two extremes. No marks for 0 marks, for bounds that are
// not finite or for top below bottom; a single mark where both are equal.
TickScale computeTickScale(double top, double bottom, int marks);

// The marks of a log scale whose column's positive values span 10^bottomLog to 10^topLog, for
// `marks` marks: every decade within the span (on a span of more than 2 * marks + 1 decades
// every 2nd, 5th, 10th, ... decade, the fewest that leave no more than that), and where the span
// has room for them, at 2 and 5 times each decade or at every whole multiple of it (at most
// 2 * marks + 1 marks in all). A span holding fewer than two of those is
// marked on round values as computeTickScale marks it. The labels are all plain numbers
// ("0.001", "100000") while every mark lies from 0.0001 to below 1000000, else all in exponent
// form ("1e-3", "2e5", "1e9"). 0 marks: none.
TickScale computeLogTickScale(double topLog, double bottomLog, int marks);

// Which of `count` categories (numbered 0 to count - 1) get a named mark for `marks` marks:
// every one while there are at most 2 * marks + 1 of them, else every k-th from the first, with
// k the smallest step that leaves at most that many (and never more than maxTicks). The labels
// are left empty for the caller to fill with the names. 0 marks: none.
TickScale categoryTicks(int count, int marks, int maxTicks = 200);

// The digits after the point that the marks of a linear scale with this step show: none for a
// step of 1 or more, else as many as the step's power of ten needs (0.02: 2).
int stepDecimals(double step);

} // namespace kestrov
