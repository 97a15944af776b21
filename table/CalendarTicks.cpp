/*
 * Chooses tick marks for a time axis at round calendar moments and writes times as text.
 * calendarTicks() goes through the steps from seconds to thousands of years, counts the ticks each
 * would give and keeps the one nearest to the number asked for; firstBoundary() and nextBoundary()
 * then walk the range. When no calendar step fits, subSecondTicks() takes over. Times are seconds
 * since the start of 1970 in UTC, negative before it, which is why rounding goes down and not
 * towards zero.
 */
#include "table/CalendarTicks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <vector>

namespace kestrov {

namespace {

using namespace std::chrono;

enum class Unit
{
    Second,
    Minute,
    Hour,
    Day,
    Month,
    Year,
};

// approxSeconds serves the choice of a step and the reported step width; the boundaries themselves
// come from the unit and count, so real months and leap years are respected.
struct Step
{
    Unit unit;
    int count;
    double approxSeconds; // length, for choosing; months and years by their mean length
};

// The mean Gregorian year has 365 + 97/400 = 365.2425 days, and a twelfth of it is 30.436875.
constexpr double kDay = 86400.0;
constexpr double kMonth = 30.436875 * kDay;
constexpr double kYear = 365.2425 * kDay;
// Dates beyond these years have no calendar here.
constexpr double kLimit = 9999.0 * kYear;

// The steps from finest to coarsest; years go on in 1-2-5 multiples (allSteps).
const Step kSteps[] = {
    { Unit::Second, 1, 1 },
    { Unit::Second, 2, 2 },
    { Unit::Second, 5, 5 },
    { Unit::Second, 10, 10 },
    { Unit::Second, 15, 15 },
    { Unit::Second, 30, 30 },
    { Unit::Minute, 1, 60 },
    { Unit::Minute, 2, 120 },
    { Unit::Minute, 5, 300 },
    { Unit::Minute, 10, 600 },
    { Unit::Minute, 15, 900 },
    { Unit::Minute, 30, 1800 },
    { Unit::Hour, 1, 3600 },
    { Unit::Hour, 2, 7200 },
    { Unit::Hour, 3, 10800 },
    { Unit::Hour, 6, 21600 },
    { Unit::Hour, 12, 43200 },
    { Unit::Day, 1, kDay },
    { Unit::Day, 2, 2 * kDay },
    { Unit::Day, 5, 5 * kDay },
    { Unit::Day, 10, 10 * kDay },
    { Unit::Month, 1, kMonth },
    { Unit::Month, 2, 2 * kMonth },
    { Unit::Month, 3, 3 * kMonth },
    { Unit::Month, 6, 6 * kMonth },
};

QString twoDigits(unsigned v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// The sign goes on after the padding: year -44 becomes "-0044", where padding last would give
// "0-44".
QString yearText(int y)
{
    return y < 0 ? QLatin1Char('-') + QString::number(-y).rightJustified(4, QLatin1Char('0'))
                 : QString::number(y).rightJustified(4, QLatin1Char('0'));
}

// The calendar parts of a whole second.
struct Parts
{
    int year;
    unsigned month, day, hour, minute, second;
};

Parts partsOf(long long secondsSinceEpoch)
{
    const sys_seconds t { seconds { secondsSinceEpoch } };
    // floor() goes to the earlier day before 1970 too, which keeps inDay between 0 and 86399.
    // Second -1 falls on the last day of 1969 with inDay 86399, which is 23:59:59.
    const sys_days d = floor<days>(t);
    const year_month_day ymd { d };
    const long long inDay = (t - d).count();
    return { int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), unsigned(inDay / 3600),
        unsigned(inDay / 60 % 60), unsigned(inDay % 60) };
}

// The unit is the finest part shown. Hours are shown with their minutes, since an hour alone would
// not read as a time.
QString label(long long t, Unit unit)
{
    const Parts p = partsOf(t);
    QString text = yearText(p.year);
    if (unit == Unit::Year)
        return text;
    text += QLatin1Char('-') + twoDigits(p.month);
    if (unit == Unit::Month)
        return text;
    text += QLatin1Char('-') + twoDigits(p.day);
    if (unit == Unit::Day)
        return text;
    text += QLatin1Char(' ') + twoDigits(p.hour) + QLatin1Char(':') + twoDigits(p.minute);
    if (unit == Unit::Hour || unit == Unit::Minute)
        return text;
    return text + QLatin1Char(':') + twoDigits(p.second);
}

long long floorDiv(long long a, long long b)
{
    // Division in C++ cuts towards zero, so one is taken off when there is a remainder and the
    // signs differ: -7 / 2 gives -3 and becomes -4, while -6 / 2 stays -3.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The first boundary of the step at or after t.
long long firstBoundary(long long t, const Step& step)
{
    switch (step.unit) {
    case Unit::Second:
    case Unit::Minute:
    case Unit::Hour:
    case Unit::Day: {
        const long long length = step.unit == Unit::Second ? 1
            : step.unit == Unit::Minute                    ? 60
            : step.unit == Unit::Hour                      ? 3600
                                                           : 86400;
        // These steps are counted from the start of 1970, and that holds for steps of several days
        // too: they do not restart with the month. With a span of 60, t = 130 gives 180, t = 120
        // stays, and t = -90 gives -60.
        const long long span = length * step.count;
        const long long k = floorDiv(t, span);
        return k * span == t ? t : (k + 1) * span;
    }
    case Unit::Month: {
        const year_month_day ymd { floor<days>(sys_seconds { seconds { t } }) };
        // Months counted from January of year 0, so that every n months starts in January.
        long long m = (long long)int(ymd.year()) * 12 + (unsigned(ymd.month()) - 1);
        // If the month began before t, its first day is out of range and the search goes on from
        // the next month; a t exactly on that first moment keeps its month.
        const sys_days start = year_month_day { ymd.year(), ymd.month(), day { 1 } };
        if (sys_seconds(start).time_since_epoch().count() < t)
            ++m;
        // Rounds up to a multiple of the count. For mid-May 2021 and three months, m is 24256,
        // then 24257 after the step above, and rounds to 24258, which is July 2021.
        m = floorDiv(m + step.count - 1, step.count) * step.count;
        const year_month_day first { year { int(floorDiv(m, 12)) },
            month { unsigned(m - floorDiv(m, 12) * 12) + 1 }, day { 1 } };
        return sys_seconds(sys_days(first)).time_since_epoch().count();
    }
    case Unit::Year: {
        const year_month_day ymd { floor<days>(sys_seconds { seconds { t } }) };
        long long y = int(ymd.year());
        const sys_days start = year_month_day { ymd.year(), January, day { 1 } };
        if (sys_seconds(start).time_since_epoch().count() < t)
            ++y;
        // Rounds up in the same way: from mid-2021 with a step of 5, y is 2022 and becomes 2025.
        // Together with kLimit and the longest step of 5000 years this stays well within the 32767
        // that std::chrono::year can hold.
        y = floorDiv(y + step.count - 1, step.count) * step.count;
        return sys_seconds(sys_days(year_month_day { year { int(y) }, January, day { 1 } }))
            .time_since_epoch()
            .count();
    }
    }
    return t;
}

// Expects t to be a boundary of the same step, as firstBoundary() returns it; it adds one step and
// does not align anything.
long long nextBoundary(long long t, const Step& step)
{
    switch (step.unit) {
    case Unit::Second:
        return t + step.count;
    case Unit::Minute:
        return t + 60LL * step.count;
    case Unit::Hour:
        return t + 3600LL * step.count;
    case Unit::Day:
        return t + 86400LL * step.count;
    case Unit::Month: {
        const year_month_day ymd { floor<days>(sys_seconds { seconds { t } }) };
        // Adding months carries into the year, so November plus three gives February. The day is
        // set to 1, which exists in any month.
        return sys_seconds(sys_days(year_month_day { ymd.year() / ymd.month() / 1 } + months { step.count }))
            .time_since_epoch()
            .count();
    }
    case Unit::Year: {
        const year_month_day ymd { floor<days>(sys_seconds { seconds { t } }) };
        return sys_seconds(sys_days(year_month_day { ymd.year() + years { step.count }, January, day { 1 } }))
            .time_since_epoch()
            .count();
    }
    }
    return t + 1;
}

// Steps of whole years, in 1-2-5 multiples, after the finer steps.
std::vector<Step> allSteps()
{
    std::vector<Step> steps(std::begin(kSteps), std::end(kSteps));
    // Gives 1, 2, 5, 10, 20, 50 and so on up to 5000 years. The list must stay ascending, because
    // calendarTicks() settles ties by it.
    for (int scale = 1; scale <= 1000; scale *= 10)
        for (const int m : { 1, 2, 5 })
            steps.push_back({ Unit::Year, m * scale, kYear * m * scale });
    return steps;
}

const char* const kMonthNames[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

QString monthName(unsigned month)
{
    return QLatin1String(kMonthNames[(month - 1) % 12]);
}

QString dayText(const Parts& p)
{
    return yearText(p.year) + QLatin1Char('-') + twoDigits(p.month) + QLatin1Char('-') + twoDigits(p.day);
}

QString clockText(const Parts& p)
{
    return twoDigits(p.hour) + QLatin1Char(':') + twoDigits(p.minute);
}

bool sameDay(const Parts& a, const Parts& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The seconds of a time with `decimals` digits of its fraction ("05", "05.5").
QString secondsText(unsigned second, double fraction, int decimals)
{
    if (decimals <= 0)
        return twoDigits(second);
    // The width is two digits, the point and the decimals: 5.5 with one decimal is padded to four
    // characters, "05.5".
    return QString::number(second + fraction, 'f', decimals).rightJustified(3 + decimals, QLatin1Char('0'));
}

// What a tick reads, given the tick before it (none for the first): the part that changes with
// the step, and the larger part where it is new.
QString conciseLabel(const Parts& p, const Parts* before, Unit unit, double fraction = 0.0, int decimals = 0)
{
    switch (unit) {
    case Unit::Year:
        return yearText(p.year);
    case Unit::Month:
        // Ticks a month apart from November 2020 read "2020-11", "Dec", "2021-01", "Feb".
        if (!before || before->year != p.year)
            return yearText(p.year) + QLatin1Char('-') + twoDigits(p.month);
        return monthName(p.month);
    case Unit::Day:
        if (!before || before->year != p.year)
            return dayText(p);
        return monthName(p.month) + QLatin1Char(' ') + QString::number(p.day);
    case Unit::Hour:
    case Unit::Minute:
    case Unit::Second: {
        QString time = clockText(p);
        if (unit == Unit::Second || decimals > 0)
            time += QLatin1Char(':') + secondsText(p.second, fraction, decimals);
        if (before && sameDay(*before, p))
            return time;
        // At midnight the date alone marks the new day; a first tick at another time shows both,
        // so that the axis always starts with a date.
        const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0 && fraction == 0.0;
        return midnight ? dayText(p) : dayText(p) + QLatin1Char(' ') + time;
    }
    }
    return QString();
}

// The ticks of one step from `begin` to `end` (whole seconds), at most `cap` of them: more are
// not counted.
long long countTicks(long long begin, long long end, const Step& step, long long cap)
{
    long long count = 0;
    // The count may pass the cap by one, and that is how the caller learns of too many: with a cap
    // of 20, a result of 21 means "more than 20".
    for (long long t = firstBoundary(begin, step); t <= end && count <= cap; t = nextBoundary(t, step))
        ++count;
    return count;
}

// Round fractions of a second, for a span too short for two whole ones.
TickScale subSecondTicks(double first, double last, int marks, int maxTicks)
{
    TickScale linear = computeTickScale(last, first, marks);
    if (int(linear.ticks.size()) > maxTicks)
        linear.ticks.resize(std::size_t(maxTicks));
    const int decimals = linear.ticks.size() > 1 ? stepDecimals(linear.step) : 0;
    Parts before {};
    for (std::size_t k = 0; k < linear.ticks.size(); ++k) {
        const double v = linear.ticks[k].value;
        // Rounding down keeps the fraction from 0 to below 1 before 1970 as well: -0.25 splits
        // into second -1 and 0.75, which reads 23:59:59.75.
        const double whole = std::floor(v);
        const Parts p = partsOf((long long)whole);
        linear.ticks[k].label = conciseLabel(p, k > 0 ? &before : nullptr, Unit::Second, v - whole, decimals);
        before = p;
    }
    return linear;
}

} // namespace

TickScale calendarTicks(double first, double last, int marks, int maxTicks)
{
    TickScale scale;
    // Bad input gives an empty scale. The limit also keeps the casts to long long and the calendar
    // years within their ranges.
    if (marks <= 0 || maxTicks <= 0 || !std::isfinite(first) || !std::isfinite(last) || first > last
        || std::fabs(first) > kLimit || std::fabs(last) > kLimit)
        return scale;
    static const std::vector<Step> steps = allSteps();
    const double span = last - first;
    // Only whole seconds inside the range count. From 0.4 to 0.9 begin is 1 and end is 0, so no
    // step has a tick and the fractions are used.
    const long long begin = (long long)std::ceil(first);
    const long long end = (long long)std::floor(last);
    // A step whose ticks would be many more than asked for is never the nearest: every step is at
    // most about three times the one before it, so a longer one gives a count nearer to `marks`.
    const long long cap = std::min<long long>(maxTicks, 2LL * std::min(marks, maxTicks) + 10);
    const Step* best = nullptr;
    double bestMiss = 0.0;
    for (const Step& step : steps) {
        // An estimate that spares countTicks() the hopeless steps, such as single seconds over a
        // year; the exact count below still decides.
        if (span / step.approxSeconds > double(cap))
            continue;
        const long long count = countTicks(begin, end, step, cap);
        if (count < 2 || count > cap)
            continue;
        // Ascending steps: of two equally near, the later (longer) one wins.
        const double miss = std::fabs(double(count) - double(marks));
        // For 0 to 3600 with 6 marks the cap is 22, given a maxTicks at least that large. Steps of
        // 5, 10, 15 and 30 minutes give 13, 7, 5 and 3 ticks, missing by 7, 1, 1 and 3, so 15
        // minutes wins over 10.
        if (!best || miss <= bestMiss) {
            // The pointer stays valid because steps is static and is never changed after it is
            // built.
            best = &step;
            bestMiss = miss;
        }
    }
    if (!best)
        return subSecondTicks(first, last, marks, maxTicks);

    // For months and years this is the mean length, not the distance between two particular ticks.
    scale.step = best->approxSeconds;
    Parts before {};
    for (long long t = firstBoundary(begin, *best); t <= end && int(scale.ticks.size()) < maxTicks;
         t = nextBoundary(t, *best)) {
        const Parts p = partsOf(t);
        scale.ticks.push_back(
            { double(t), conciseLabel(p, scale.ticks.empty() ? nullptr : &before, best->unit) });
        before = p;
    }
    // The chosen step gave at least two ticks, so front() and back() exist. The scale runs from
    // first to last tick, which can be narrower than the range asked for.
    scale.min = scale.ticks.front().value;
    scale.max = scale.ticks.back().value;
    return scale;
}

QString dateText(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimit)
        return QString();
    // A fraction is dropped downwards, and the text is then as short as the time allows: the date
    // alone at midnight, seconds only when they are not 0.
    const long long t = (long long)std::floor(seconds);
    const Parts p = partsOf(t);
    if (p.second != 0)
        return label(t, Unit::Second);
    if (p.hour != 0 || p.minute != 0)
        return label(t, Unit::Minute);
    return label(t, Unit::Day);
}

// The nanoseconds count forward from the second, before 1970 too: second -1 with 500000000 reads
// 23:59:59.5.
QString dateText(long long seconds, int nanoseconds)
{
    if (nanoseconds == 0)
        return dateText(double(seconds));
    if (std::fabs(double(seconds)) > kLimit)
        return QString();
    // Padding to nine digits comes first, so that leading zeros keep their place: 5000000 becomes
    // "005000000" and then "005". The loop ends because a nanosecond count of 0 has already
    // returned above.
    QString fraction = QString::number(nanoseconds).rightJustified(9, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return label(seconds, Unit::Second) + QLatin1Char('.') + fraction;
}

} // namespace kestrov
