#pragma once

// Tick marks of a time axis: on calendar steps (years, months, days, hours, minutes, seconds,
// or several of one), chosen by the span so that about the asked number of marks falls within
// it, each read in a concise form: the date once, then the times of that day.

#include <QString>

#include "table/TickScale.h"

namespace kestrov {

// The ticks from `first` to `last` (seconds since 1970-01-01 UTC, first <= last, both included)
// for about `marks` marks, with `value` in seconds since 1970-01-01 UTC: of the calendar steps,
// the one that puts the number of ticks within the span nearest to `marks` while putting at
// least two there (of two equally near, the longer), at the step's whole boundaries (every 3
// months: January, April, July, October; every 2 days: every other day counted from 1970-01-01;
// every 20 years: the years divisible by 20). A span too short for two whole seconds is marked
// on round fractions of a second. `step` is the step's length in seconds (months and years by
// their mean length).
//
// The labels name what changes from one tick to the next, and the larger part once: the year
// on its own ("2016") for steps of years; "2016-03", then "Apr", "May", ... for months; "2016-06-29",
// then "Jun 30", "Jul 1" for days; "2016-06-29 06:00", then "12:00", "18:00" for hours and
// minutes; "2016-06-29 12:00:05", then "12:00:10" for seconds, "12:00:00.5" for fractions. The
// first tick carries the larger part, and so does every tick where it changes (a new year for
// months and days, a new day for times), a tick at midnight as the date alone.
//
// No ticks for 0 marks, for bounds that are not finite or lie beyond the years -9999..9999, and
// never more than `maxTicks`.
TickScale calendarTicks(double first, double last, int marks, int maxTicks = 500);

// A time as a date, or a date and a time when it is not midnight ("2016-06-29",
// "2016-06-29 12:00", "2016-06-29 12:00:05").
QString dateText(double seconds);
// The same of a moment to the nanosecond: a moment between whole seconds shows its seconds and
// the fraction of them ("2016-06-29 12:00:05.25").
QString dateText(long long seconds, int nanoseconds);

} // namespace kestrov
