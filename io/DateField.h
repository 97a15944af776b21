#pragma once

// Calendar dates and times in the ISO 8601 forms that tables carry: "2016-06-29",
// "2016-06-29 12:00", "2016-06-29T12:00:00", with seconds, a fraction of them and a "Z" or
// "+hh:mm" offset optional.

#include <cstdint>
#include <vector>

// A moment to the nanosecond: whole seconds since 1970-01-01 00:00 UTC (negative before it) and
// the nanoseconds after them. Ordered by time.
struct DateTime
{
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0; // 0 to 999,999,999

    bool operator==(const DateTime& o) const { return seconds == o.seconds && nanoseconds == o.nanoseconds; }
    bool operator!=(const DateTime& o) const { return !(*this == o); }
    bool operator<(const DateTime& o) const
    {
        return seconds < o.seconds || (seconds == o.seconds && nanoseconds < o.nanoseconds);
    }
};

// The seconds from `from` to `to`: exact whole seconds for any two dates, the nanoseconds to
// the precision of a double at that distance (to the nanosecond within 104 days).
inline double secondsBetween(const DateTime& from, const DateTime& to)
{
    return double(to.seconds - from.seconds) + double(to.nanoseconds - from.nanoseconds) * 1e-9;
}

// The moment `seconds` after `from`, to the nanosecond (rounded); the inverse of secondsBetween
// where that is exact.
DateTime dateTimeAfter(const DateTime& from, double seconds);

// The values of a column's distinct moments, given in ascending order: seconds after the first
// (secondsBetween()), each above the one before -- where two moments lie closer than a double's
// step at that distance (1 ns apart, years after the first), the later one a step above the
// earlier -- so that every moment of the column has a value of its own. Throws std::bad_alloc
// when memory runs out.
std::vector<double> momentValues(const std::vector<DateTime>& ascending);

// Converts the bytes [begin, end), white space around them ignored, to the moment they name
// (a date alone is its midnight, a time without offset is taken as UTC). The year has four
// digits, month, day, hour and minute two each, the seconds two digits with an optional
// fraction after "." or "," (of any length; digits beyond the ninth are cut off); the offset is
// "Z", "+hh:mm", "-hh:mm", "+hhmm" or "+hh". Fields out of their calendar range (month 13,
// 31 April, 29 February of a common year, hour 24) fail. On success stores the moment and
// returns true; on failure leaves it untouched. Never allocates, never throws.
bool parseDateField(const char* begin, const char* end, DateTime& moment) noexcept;
