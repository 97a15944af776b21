#pragma once

// Calendar dates and times in the ISO 8601 forms that tables carry: "2016-06-29",
// "2016-06-29 12:00", "2016-06-29T12:00:00", with seconds, a fraction of them and a "Z" or
// "+hh:mm" offset optional.

// Converts the bytes [begin, end), white space around them ignored, to seconds since
// 1970-01-01 00:00 UTC (a date alone is its midnight, a time without offset is taken as UTC).
// The year has four digits, month, day, hour and minute two each, the seconds two digits
// with an optional fraction after "." or ","; the offset is "Z", "+hh:mm", "-hh:mm", "+hhmm"
// or "+hh". Fields out of their calendar range (month 13, 31 April, 29 February of a common
// year, hour 24) fail. On success stores the seconds and returns true; on failure leaves
// seconds untouched. Never allocates, never throws.
bool parseDateField(const char* begin, const char* end, double& seconds) noexcept;
