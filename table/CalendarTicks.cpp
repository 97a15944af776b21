#include "table/CalendarTicks.h"

#include <chrono>
#include <cmath>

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

struct Step
{
    Unit unit;
    int count;
    double approxSeconds; // length, for choosing; months and years by their mean length
};

constexpr double kDay = 86400.0;
constexpr double kMonth = 30.436875 * kDay;
constexpr double kYear = 365.2425 * kDay;
// Dates beyond these years have no calendar here.
constexpr double kLimit = 9999.0 * kYear;

// The steps from finest to coarsest; years go on in 1-2-5 multiples.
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
    const sys_days d = floor<days>(t);
    const year_month_day ymd { d };
    const long long inDay = (t - d).count();
    return { int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), unsigned(inDay / 3600),
        unsigned(inDay / 60 % 60), unsigned(inDay % 60) };
}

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
        const long long span = length * step.count;
        const long long k = floorDiv(t, span);
        return k * span == t ? t : (k + 1) * span;
    }
    case Unit::Month: {
        const year_month_day ymd { floor<days>(sys_seconds { seconds { t } }) };
        // Months counted from January of year 0, so that every n months starts in January.
        long long m = (long long)int(ymd.year()) * 12 + (unsigned(ymd.month()) - 1);
        const sys_days start = year_month_day { ymd.year(), ymd.month(), day { 1 } };
        if (sys_seconds(start).time_since_epoch().count() < t)
            ++m;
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
        y = floorDiv(y + step.count - 1, step.count) * step.count;
        return sys_seconds(sys_days(year_month_day { year { int(y) }, January, day { 1 } }))
            .time_since_epoch()
            .count();
    }
    }
    return t;
}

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

} // namespace

std::vector<CalendarTick> calendarTicks(double first, double last, int marks, int maxTicks)
{
    std::vector<CalendarTick> ticks;
    if (marks <= 0 || !std::isfinite(first) || !std::isfinite(last) || first > last
        || std::fabs(first) > kLimit || std::fabs(last) > kLimit)
        return ticks;
    const double span = last - first;
    Step step { Unit::Year, 1, kYear };
    bool found = false;
    for (const Step& s : kSteps) {
        if (span / s.approxSeconds <= marks) {
            step = s;
            found = true;
            break;
        }
    }
    if (!found) {
        // Years in 1-2-5 multiples.
        for (int scale = 1;; scale *= 10) {
            for (int m : { 1, 2, 5 }) {
                if (span / (kYear * m * scale) <= marks || m * scale >= 10000) {
                    step = { Unit::Year, m * scale, kYear * m * scale };
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    const long long end = (long long)std::floor(last);
    for (long long t = firstBoundary((long long)std::ceil(first), step);
         t <= end && int(ticks.size()) < maxTicks; t = nextBoundary(t, step))
        ticks.push_back({ double(t), label(t, step.unit) });
    return ticks;
}

QString dateText(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimit)
        return QString();
    const long long t = (long long)std::floor(seconds);
    const Parts p = partsOf(t);
    if (p.second != 0)
        return label(t, Unit::Second);
    if (p.hour != 0 || p.minute != 0)
        return label(t, Unit::Minute);
    return label(t, Unit::Day);
}

QString dateText(long long seconds, int nanoseconds)
{
    if (nanoseconds == 0)
        return dateText(double(seconds));
    if (std::fabs(double(seconds)) > kLimit)
        return QString();
    QString fraction = QString::number(nanoseconds).rightJustified(9, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return label(seconds, Unit::Second) + QLatin1Char('.') + fraction;
}

} // namespace kestrov
