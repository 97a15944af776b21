/*
 * Reads a calendar date field into a DateTime, and turns moments into column values in seconds and
 * back. parseDateField() moves one pointer left to right through the trimmed field; digits() and
 * readOffset() advance it, and a field counts as a date only when the pointer ends exactly at its
 * end. The result is stored in the last step of each successful path, so a failure halfway leaves
 * the caller's moment as it was. The functions share no changing state.
 */
#include "io/DateField.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

inline bool isSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads exactly count digits at p into value; false when one of them is no digit.
inline bool digits(const char*& p, const char* end, int count, int& value) noexcept
{
    if (end - p < count)
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    value = v;
    p += count;
    return true;
}

inline bool isLeapYear(int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; parseDateField() tests the month first in
// its condition for this reason.
int daysInMonth(int year, int month) noexcept
{
    static constexpr int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil: years counted from March, so the leap day ends a year).
int64_t daysFromCivil(int64_t year, int month, int day) noexcept
{
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is shifted by 399 to round down to its
    // 400-year era.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March as 0, so April 1 gives (153 * 1 + 2) / 5 = 31, the days of March.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The offset at p ("Z", "+hh:mm", "+hhmm", "+hh"), in seconds east of UTC.
bool readOffset(const char*& p, const char* end, int& offset) noexcept
{
    // Reads a byte at once, so the caller must make sure that p is before end.
    if (*p == 'Z' || *p == 'z') {
        ++p;
        offset = 0;
        return true;
    }
    if (*p != '+' && *p != '-')
        return false;
    const int sign = *p == '-' ? -1 : 1;
    ++p;
    int hours = 0;
    int minutes = 0;
    if (!digits(p, end, 2, hours) || hours > 23)
        return false;
    if (p < end && *p == ':') {
        ++p;
        if (!digits(p, end, 2, minutes))
            return false;
    } else if (p < end && !digits(p, end, 2, minutes)) {
        return false;
    }
    if (minutes > 59)
        return false;
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

} // namespace

std::vector<double> momentValues(const std::vector<DateTime>& ascending)
{
    std::vector<double> values;
    values.reserve(ascending.size());
    for (const DateTime& moment : ascending) {
        double v = ascending.empty() ? 0.0 : secondsBetween(ascending.front(), moment);
        // Far from the first moment a double cannot tell 1 ns apart: near 1e8 seconds its step is
        // about 15 ns. A value raised here may reach the next one, which is then raised too.
        if (!values.empty() && v <= values.back())
            v = std::nextafter(values.back(), HUGE_VAL);
        values.push_back(v);
    }
    return values;
}

DateTime dateTimeAfter(const DateTime& from, double seconds)
{
    // Rounding down keeps the fraction from being negative: -0.25 becomes -1 whole second and
    // 750,000,000 ns.
    const double whole = std::floor(seconds);
    auto nanoseconds = std::int64_t(std::llround((seconds - whole) * 1e9)) + from.nanoseconds;
    DateTime moment;
    moment.seconds = from.seconds + std::int64_t(whole) + nanoseconds / kNanosecondsPerSecond;
    moment.nanoseconds = std::int32_t(nanoseconds % kNanosecondsPerSecond);
    return moment;
}

bool parseDateField(const char* begin, const char* end, DateTime& moment) noexcept
{
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;
    const char* p = begin;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!digits(p, end, 4, year) || p == end || *p++ != '-' || !digits(p, end, 2, month) || p == end
        || *p++ != '-' || !digits(p, end, 2, day))
        return false;
    // Year 0 (1 BC) is left out: no table's date lies there, and a year field of zeros is a
    // placeholder.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    const std::int64_t midnight = daysFromCivil(year, month, day) * 86400;
    if (p == end) {
        moment = DateTime { midnight, 0 };
        return true;
    }

    if (*p != 'T' && *p != 't' && *p != ' ')
        return false;
    ++p;
    int hour = 0;
    int minute = 0;
    if (!digits(p, end, 2, hour) || p == end || *p++ != ':' || !digits(p, end, 2, minute))
        return false;
    if (hour > 23 || minute > 59)
        return false;
    int second = 0;
    std::int32_t nanoseconds = 0;
    if (p < end && *p == ':') {
        ++p;
        if (!digits(p, end, 2, second) || second > 60) // 60: a leap second
            return false;
        if (p < end && (*p == '.' || *p == ',')) {
            ++p;
            const char* first = p;
            // The first digit is worth 100,000,000 ns, so ".25" gives 250,000,000. After nine
            // digits the scale is 0: further digits add nothing but are still passed.
            std::int32_t scale = 100000000;
            while (p < end && *p >= '0' && *p <= '9') {
                nanoseconds += (*p - '0') * scale;
                scale /= 10;
                ++p;
            }
            if (p == first)
                return false;
        }
    }
    int offset = 0;
    if (p < end && !readOffset(p, end, offset))
        return false;
    if (p != end)
        return false;
    // Local time minus its offset is UTC: 12:00+02:00 becomes 10:00. A second of 60 runs into the
    // next minute.
    moment = DateTime { midnight + std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second - offset,
        nanoseconds };
    return true;
}
