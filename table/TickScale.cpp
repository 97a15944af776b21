#include "table/TickScale.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kestrov {

namespace {

// Marks of a magnitude outside [kPlainLow, kPlainHigh) would need too many digits written out;
// a scale that has one writes all its marks in exponent form.
constexpr double kPlainLow = 1e-4;
constexpr double kPlainHigh = 1e6;

// An extreme may have passed through a float (a file of floats, a logarithm in single precision),
// so a round value on it can read back a rounding away (0.59 as 0.58999997): a mark that close to
// an extreme counts as on it.
// Never more than a thousandth of a step, so that no mark lies visibly beyond its range.
constexpr double kFloatRounding = 1.1920928955078125e-07; // 2^-23
constexpr double kStepShare = 1e-3;
constexpr double kStepRounding = 1e-9;

// A tick of a log scale lies within the extremes when its logarithm does, give or take the
// rounding of a float logarithm.
constexpr double kLogSlack = 1e-6;

// More marks than any axis could show (the "Marks" boxes stop at 100): asking for more gets this
// many, so that a scale's size stays bounded.
constexpr int kMostMarks = 1000;

// m * 10^e rounded once, so that a round value comes out as the double nearest to it (0.3, not
// 3 * 0.1 = 0.30000000000000004), as the same number typed in would. A whole mantissa below 2^53
// and a power of ten up to 10^22 are exact doubles, so one product or quotient rounds once;
// beyond that the decimal text is read as a typed number is.
double decimalValue(double mantissa, int e)
{
    constexpr int kExactPowers = 22;
    constexpr double kExactWhole = 9007199254740992.0; // 2^53
    if (std::fabs(mantissa) < kExactWhole && e >= -kExactPowers && e <= kExactPowers)
        return e >= 0 ? mantissa * std::pow(10.0, double(e)) : mantissa / std::pow(10.0, double(-e));
    char text[400]; // room for the digits of any whole double and its exponent
    std::snprintf(text, sizeof text, "%.0fe%d", mantissa, e);
    return std::strtod(text, nullptr);
}

double tolerance(double step, double magnitude)
{
    return std::min(std::max(step * kStepRounding, magnitude * kFloatRounding), step * kStepShare);
}

// The shortest text that reads back as v, in exponent form without a plus sign or leading zeros
// in the exponent ("2e6", "1.5e-7"); 0 as "0".
QString exponentText(double v)
{
    if (v == 0.0)
        return QStringLiteral("0");
    QString text = QString::number(v, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (negative || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
}

// The shortest text that reads back as v, written out.
QString plainText(double v)
{
    return QString::number(v + 0.0, 'f', QLocale::FloatingPointShortest);
}

// The text of an extreme that has no round value near it: every digit it needs.
QString exactText(double v)
{
    return QString::number(v + 0.0, 'g', QLocale::FloatingPointShortest);
}

bool needsExponent(double largestMagnitude)
{
    return largestMagnitude >= kPlainHigh || largestMagnitude < kPlainLow;
}

// The step for a linear scale, as 1, 2 or 5 (mantissa) times 10^exponent, and the multiples of
// it that are the first and the last mark.
struct Choice
{
    int mantissa = 0;
    int exponent = 0;
    double first = 0.0;
    double last = 0.0;
    double count = 0.0;
};

Choice chooseStep(double top, double bottom, int marks)
{
    Choice best;
    // Half the span first: the span of two large extremes of opposite sign may not fit a double.
    const double halfSpan = top * 0.5 - bottom * 0.5;
    if (!(halfSpan > 0.0))
        return best;
    const double guess = std::floor(std::log10(halfSpan) + std::log10(2.0 / marks));
    if (!(guess > -400.0 && guess < 400.0))
        return best;
    const double magnitude = std::max(std::fabs(top), std::fabs(bottom));
    // The even share of the span for `marks` marks lies from 10^guess to 10^(guess + 1); the
    // steps tried run from 10^(guess - 1), at most a tenth of it, which leaves at least two marks
    // however few are asked for, to 5 * 10^(guess + 1), at least five times it.
    double bestMiss = 0.0;
    for (int e = int(guess) - 1; e <= int(guess) + 1; ++e) {
        for (const int m : { 1, 2, 5 }) {
            const double step = decimalValue(m, e);
            if (!(step > 0.0) || !std::isfinite(step))
                continue;
            const double slack = tolerance(step, magnitude);
            const double first = std::ceil((bottom - slack) / step);
            const double last = std::floor((top + slack) / step);
            const double count = last - first + 1.0;
            if (!(count >= 2.0))
                continue;
            // Ascending steps: of two equally near, the later (longer) one wins.
            const double miss = std::fabs(count - double(marks));
            if (best.count == 0.0 || miss <= bestMiss) {
                best = { m, e, first, last, count };
                bestMiss = miss;
            }
        }
    }
    return best;
}

int decimalsOf(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

// Marks on the two extremes themselves, for a range too narrow for round values: each with
// every digit it needs, both in one form.
TickScale extremeTicks(double top, double bottom)
{
    TickScale s;
    s.max = top;
    s.min = bottom;
    s.step = top - bottom;
    QString low = exactText(bottom);
    QString high = exactText(top);
    if (low.contains(QLatin1Char('e')) || high.contains(QLatin1Char('e'))) {
        low = exponentText(bottom);
        high = exponentText(top);
    } else {
        const int decimals = std::max(decimalsOf(low), decimalsOf(high));
        low = QString::number(bottom + 0.0, 'f', decimals);
        high = QString::number(top + 0.0, 'f', decimals);
    }
    s.ticks = { { bottom, low }, { top, high } };
    return s;
}

int nextRoundStride(int stride)
{
    // 1, 2, 5, 10, 20, 50, ...
    int power = 1;
    while (stride >= power * 10)
        power *= 10;
    const int lead = stride / power;
    return lead == 1 ? 2 * power : lead == 2 ? 5 * power : 10 * power;
}

} // namespace

int stepDecimals(double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    // A step is 1, 2 or 5 times its power of ten, so the logarithm's fraction is 0, 0.30 or 0.70.
    return std::max(0, -int(std::floor(std::log10(step) + kLogSlack)));
}

TickScale computeTickScale(double top, double bottom, int marks)
{
    TickScale s;
    if (marks <= 0 || !std::isfinite(top) || !std::isfinite(bottom) || top < bottom)
        return s;
    marks = std::min(marks, kMostMarks);
    if (top == bottom) {
        s.max = s.min = top;
        s.ticks = { { top, exactText(top) } };
        return s;
    }
    const Choice c = chooseStep(top, bottom, marks);
    if (c.count == 0.0)
        return extremeTicks(top, bottom);
    s.step = decimalValue(c.mantissa, c.exponent);
    s.ticks.reserve(std::size_t(c.count));
    for (double k = c.first; k <= c.last; ++k) {
        const double v = decimalValue(k * c.mantissa, c.exponent) + 0.0; // + 0.0: never "-0"
        if (!s.ticks.empty() && !(v > s.ticks.back().value))
            return extremeTicks(top, bottom); // neighbouring marks no longer told apart
        s.ticks.push_back({ v, QString() });
    }
    s.min = s.ticks.front().value;
    s.max = s.ticks.back().value;
    const bool exponent = needsExponent(std::max(std::fabs(s.min), std::fabs(s.max)));
    const int decimals = std::max(0, -c.exponent);
    for (Tick& t : s.ticks)
        t.label = exponent ? exponentText(t.value) : QString::number(t.value, 'f', decimals);
    return s;
}

TickScale computeLogTickScale(double topLog, double bottomLog, int marks)
{
    TickScale s;
    s.log = true;
    s.max = topLog;
    s.min = bottomLog;
    if (marks <= 0 || !std::isfinite(topLog) || !std::isfinite(bottomLog) || topLog < bottomLog)
        return s;
    marks = std::min(marks, kMostMarks);
    const double decades = std::max(1.0, std::ceil(topLog - kLogSlack) - std::floor(bottomLog + kLogSlack));
    const int allowed = 2 * marks + 1;
    if (9.0 * decades <= allowed)
        s.perDecade = 9;
    else if (3.0 * decades <= allowed)
        s.perDecade = 3;
    // Every decade, or on a long span every 2nd, 5th, 10th, ... so that no more than allowed
    // carry marks.
    int stride = 1;
    while ((decades + 1.0) / stride > allowed)
        stride = nextRoundStride(stride);
    s.step = stride;

    static const double kOne[] = { 1.0 };
    static const double kOneTwoFive[] = { 1.0, 2.0, 5.0 };
    static const double kAll[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0 };
    const double* factors = s.perDecade == 9 ? kAll : s.perDecade == 3 ? kOneTwoFive : kOne;
    const double low = bottomLog - kLogSlack * std::max(1.0, std::fabs(bottomLog));
    const double high = topLog + kLogSlack * std::max(1.0, std::fabs(topLog));
    // Decades that carry marks are multiples of the stride, so that 1 stays one of them.
    int first = int(std::floor(low));
    first -= ((first % stride) + stride) % stride;
    for (int d = first; d <= int(std::ceil(high)); d += stride) {
        for (int k = 0; k < s.perDecade; ++k) {
            const double lg = double(d) + std::log10(factors[k]);
            if (lg >= low && lg <= high)
                s.ticks.push_back({ decimalValue(factors[k], d), QString() });
        }
    }
    if (s.ticks.size() < 2) {
        // Within a decade, between two of its round factors: round values, placed by their
        // logarithms like every mark of the scale.
        TickScale linear = computeTickScale(std::pow(10.0, high), std::pow(10.0, low), marks);
        s.perDecade = 0;
        s.step = linear.step;
        s.ticks = std::move(linear.ticks);
        return s;
    }
    double largest = 0.0;
    double smallest = HUGE_VAL;
    for (const Tick& t : s.ticks) {
        largest = std::max(largest, t.value);
        smallest = std::min(smallest, t.value);
    }
    const bool exponent = needsExponent(largest) || needsExponent(smallest);
    for (Tick& t : s.ticks)
        t.label = exponent ? exponentText(t.value) : plainText(t.value);
    return s;
}

TickScale categoryTicks(int count, int marks, int maxTicks)
{
    TickScale s;
    if (marks <= 0 || count <= 0 || maxTicks <= 0)
        return s;
    const int allowed = std::min(2 * std::min(marks, kMostMarks) + 1, maxTicks);
    const int every = (count + allowed - 1) / allowed;
    for (int n = 0; n < count; n += every)
        s.ticks.push_back({ double(n), QString() });
    s.step = every;
    s.min = s.ticks.front().value;
    s.max = s.ticks.back().value;
    return s;
}

} // namespace kestrov
