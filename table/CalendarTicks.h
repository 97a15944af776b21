#pragma once

// Tick marks of a time axis: on calendar steps (years, months, days, hours, minutes, seconds,
// or several of one), chosen by the span so that about the asked number of marks falls within
// it, each read as the date or time it marks.

#include <QString>
#include <vector>

namespace kestrov {

struct CalendarTick
{
    double seconds; // since 1970-01-01 00:00 UTC
    QString label; // "2016", "2016-06", "2016-06-29", "2016-06-29 12:00" or "2016-06-29 12:00:05"
};

// The ticks from `first` to `last` (seconds since 1970-01-01 UTC, first <= last, both included)
// for about `marks` marks: the finest calendar step of which no more than `marks` fit, at the
// step's whole boundaries (every 3 months: January, April, July, October; every 2 days: every
// other day counted from 1970-01-01). No ticks for 0 marks, for bounds that are not finite or lie
// beyond the years -9999..9999, and never more than `maxTicks`.
std::vector<CalendarTick> calendarTicks(double first, double last, int marks, int maxTicks = 500);

// A time as a date, or a date and a time when it is not midnight ("2016-06-29",
// "2016-06-29 12:00", "2016-06-29 12:00:05").
QString dateText(double seconds);
// The same of a moment to the nanosecond: a moment between whole seconds shows its seconds and
// the fraction of them ("2016-06-29 12:00:05.25").
QString dateText(long long seconds, int nanoseconds);

} // namespace kestrov
