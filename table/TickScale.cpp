#include "table/TickScale.h"

#include <algorithm>
#include <cmath>

namespace kestrov {

namespace {

// The lowest tick of an axis lies one base step below the column's rounded minimum. Counting
// down to it one step at a time takes |minimum| / base steps, which for a maximum close to 0
// and a minimum far from it is more than a loop should run; after this many the rest of the
// way is taken in one jump.
constexpr int kMaxBaseSteps = 100000;

// The power of ten and the rounding unit for a magnitude: above 1 the smallest power of ten
// not below it (at least 10) with a tenth of it as the unit; otherwise the largest power of
// ten not above it (or 1) as both. A magnitude of 0 has no power of ten: power and unit 0,
// which is where dividing by 10 would end up after underflowing.
void powerAndUnit(double magnitude, double& power, double& unit)
{
    power = 1.0;
    if (magnitude > 1.0) {
        do
            power *= 10.0;
        while (power < magnitude);
        unit = power / 10.0;
        return;
    }
    if (magnitude == 0.0) {
        power = unit = 0.0;
        return;
    }
    while (magnitude < power)
        power /= 10.0;
    unit = power;
}

// The smallest multiple of unit (counting up from unit itself) not below magnitude. The unit
// is at least a tenth of the magnitude, so this takes at most ten steps.
double roundUp(double magnitude, double unit)
{
    double v = unit;
    if (unit <= 0.0)
        return v;
    while (v < magnitude)
        v += unit;
    return v;
}

} // namespace

TickScale computeTickScale(double top, double bottom, int marks)
{
    TickScale s;
    if (!std::isfinite(top) || !std::isfinite(bottom))
        return s; // no ticks, and no loop on a value that never changes

    // Upper value: |top| rounded up to its unit, sign restored.
    const double a = std::fabs(top);
    double p = 0.0;
    double unit = 0.0;
    powerAndUnit(a, p, unit);
    double base = p;
    if (a > 1.0 && top < 0.0)
        base = p / 10.0;
    double v = roundUp(a, unit);
    if (top < 0.0 && a > 1.0)
        v -= unit;
    if (top < 0.0) {
        base = -base;
        v = -v;
    }
    s.max = v;

    // Lower value: |bottom| rounded up to its unit; one unit less for a positive bottom.
    const double b = std::fabs(bottom);
    powerAndUnit(b, p, unit);
    v = roundUp(b, unit);
    v = bottom > 0.0 ? v - unit : -v;
    s.min = v;

    if (base == 0.0)
        return s; // maximum exactly 0: nothing to count with

    // Count down from base in steps of |base| to the first value below the lower value.
    const double stepDown = std::fabs(base);
    double f = base;
    int steps = 0;
    while (s.min <= f && steps < kMaxBaseSteps) {
        f -= stepDown;
        ++steps;
    }
    if (s.min <= f) {
        f -= std::floor((f - s.min) / stepDown) * stepDown;
        if (s.min <= f)
            f -= stepDown;
        if (s.min <= f) // stepDown vanishes next to f
            f = std::nextafter(s.min, -HUGE_VAL);
    }

    double d = s.max - f * 0.5;
    if (s.max < 0.0)
        d = std::fabs(d);
    s.step = d / double(marks);
    return s;
}

namespace {

// Marks a log axis may carry for each mark asked for: the decades of a long span are thinned
// out to this, a short span gets marks between its decades while they fit.
int logMarksAllowed(int marks)
{
    return 2 * marks + 1;
}

// A tick lies within the extremes when its logarithm does, give or take the rounding of a
// float logarithm.
constexpr double kLogSlack = 1e-6;

} // namespace

TickScale computeLogTickScale(double topLog, double bottomLog, int marks)
{
    TickScale s;
    s.log = true;
    s.max = topLog;
    s.min = bottomLog;
    if (marks <= 0 || !std::isfinite(topLog) || !std::isfinite(bottomLog) || topLog < bottomLog)
        return s;
    const double decades = std::max(1.0, std::ceil(topLog - kLogSlack) - std::floor(bottomLog + kLogSlack));
    const int allowed = logMarksAllowed(marks);
    if (9.0 * decades <= allowed)
        s.perDecade = 9;
    else if (3.0 * decades <= allowed)
        s.perDecade = 3;
    s.step = std::max(1.0, std::ceil((decades + 1.0) / allowed));
    return s;
}

void logTickValues(const TickScale& scale, std::vector<double>& out)
{
    out.clear();
    if (!scale.log || !(scale.step >= 1.0))
        return;
    static const double kOne[] = { 1.0 };
    static const double kOneTwoFive[] = { 1.0, 2.0, 5.0 };
    static const double kAll[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0 };
    const double* factors = scale.perDecade == 9 ? kAll : scale.perDecade == 3 ? kOneTwoFive : kOne;
    const int stride = int(scale.step);
    const double low = scale.min - kLogSlack * std::max(1.0, std::fabs(scale.min));
    const double high = scale.max + kLogSlack * std::max(1.0, std::fabs(scale.max));
    // Decades that carry marks are multiples of the stride, so that 1 stays one of them.
    int first = int(std::floor(low));
    first -= ((first % stride) + stride) % stride;
    for (int d = first; d <= int(std::ceil(high)); d += stride) {
        const double decade = std::pow(10.0, double(d));
        for (int k = 0; k < scale.perDecade; ++k) {
            const double lg = double(d) + std::log10(factors[k]);
            if (lg >= low && lg <= high)
                out.push_back(factors[k] * decade);
        }
    }
}

} // namespace kestrov
