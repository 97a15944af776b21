/*
 * Keeps two arrays with one entry per column: the bounds as they were set, and the tests that rows
 * are compared with. setBounds() and narrow() change only the first; updateNormalised() derives
 * the second from it, so passes() and visibleRows() see a new bound only after that call. reset()
 * sizes both arrays and must run before a column is indexed. The free functions convert between
 * slider positions and column values through the column's min, max, center and scale.
 */
#include "table/RangeFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "table/ColumnStats.h"
#include "table/Table.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A value set with a slider may lie this share of a slider step away from the position's own.
constexpr double kSliderTolerance = 0.05;
// Significant digits that give back any double.
constexpr int kMostDigits = 17;

} // namespace

namespace kestrov {

int sliderPosition(float normalised, int fallback)
{
    if (std::isnan(normalised))
        return fallback;
    // The ends are compared as floats before any cast, because converting an infinite or too large
    // float to int is undefined.
    if (normalised >= float(kSliderEnd))
        return kSliderEnd;
    if (normalised <= -float(kSliderEnd))
        return -kSliderEnd;
    // The cast cuts toward zero, so half a unit is first added away from zero: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return normalised >= 0.0f ? int(normalised + 0.5f) : int(normalised - 0.5f);
}

int boundPosition(double bound, const ColumnStats& stats, int fallback)
{
    // The ends are tested first: a bound at the column's extreme must sit exactly at the end
    // of its slider, whatever rounding (bound - center) * scale does.
    if (bound == stats.min)
        return -kSliderEnd;
    if (bound == stats.max)
        return kSliderEnd;
    const double norm = (bound - stats.center) * stats.scale;
    // A NaN bound equals neither extreme and so arrives here; it must leave before the cast to
    // int.
    if (std::isnan(norm))
        return fallback;
    if (norm >= double(kSliderEnd))
        return kSliderEnd;
    if (norm <= -double(kSliderEnd))
        return -kSliderEnd;
    return norm >= 0.0 ? int(norm + 0.5) : int(norm - 0.5);
}

double sliderValue(int position, const ColumnStats& stats)
{
    if (position >= kSliderEnd)
        return stats.max;
    if (position <= -kSliderEnd)
        return stats.min;
    const double exact = double(position) / stats.scale + stats.center;
    // One position is 1 / scale wide in the column's units. With scale 3 and center 0, position 1
    // is exactly 0.333... and the tolerance 0.0167: one digit gives 0.3, off by 0.033, and two
    // give 0.33, which is returned. boundPosition() takes 0.33 to 0.99 and rounds it back to
    // position 1.
    const double tolerance = kSliderTolerance / std::fabs(stats.scale);
    // The digits grow from one, so the first text within the tolerance is also the shortest.
    for (int digits = 1; digits <= kMostDigits; ++digits) {
        char text[40];
        const auto written
            = std::to_chars(text, text + sizeof text, exact, std::chars_format::scientific, digits - 1);
        double rounded = 0;
        if (written.ec == std::errc() && std::from_chars(text, written.ptr, rounded).ec == std::errc()
            && std::fabs(rounded - exact) <= tolerance)
            return rounded;
    }
    // Reached when no rounding is accepted, as when exact is not finite: the difference is then
    // NaN and its comparison false.
    return exact;
}

} // namespace kestrov

void RangeFilter::reset(const Table& table)
{
    m_bounds.assign(std::size_t(table.columnCount()), Bounds());
    // These tests admit every value, which agrees with the whole ranges stored below until
    // updateNormalised() replaces them.
    m_tests.assign(std::size_t(table.columnCount()), Test { -kInfinity, kInfinity, true, false });
    for (int c = 0; c < table.columnCount(); ++c) {
        m_bounds[std::size_t(c)].lower = table.stats(c).min;
        m_bounds[std::size_t(c)].upper = table.stats(c).max;
    }
}

void RangeFilter::clear()
{
    // Swapping with an empty temporary gives the memory back; the vector's own clear() would keep
    // its capacity.
    std::vector<Bounds>().swap(m_bounds);
    std::vector<Test>().swap(m_tests);
}

void RangeFilter::setBounds(int c, double lower, double upper)
{
    Bounds& b = m_bounds[std::size_t(c)];
    b.lower = lower;
    b.upper = upper;
}

void RangeFilter::narrow(int c, double from, double to)
{
    Bounds& b = m_bounds[std::size_t(c)];
    // Since the present bound is the first argument, a NaN `from` or `to` leaves it unchanged.
    // Ranges that do not meet leave lower above upper: 0..10 narrowed to 20..30 becomes 20..10,
    // which no number satisfies.
    b.lower = std::max(b.lower, from);
    b.upper = std::min(b.upper, to);
}

bool RangeFilter::updateNormalised(const Table& table, int c)
{
    const ColumnStats& s = table.stats(c);
    Bounds& b = m_bounds[std::size_t(c)];
    const bool lowOpen = b.lower <= s.min;
    const bool highOpen = b.upper >= s.max;
    Test test;
    // Needed because a side can be open although nothing should pass: with values 0..10 and bounds
    // 20..30 the upper side opens, and a row holding infinity would otherwise get through.
    test.none = b.lower > s.max || b.upper < s.min;
    test.low = lowOpen ? -kInfinity : b.lower;
    test.high = highOpen ? kInfinity : b.upper;
    test.open = lowOpen && highOpen && !test.none;
    // The scale ends at the column's extremes, where a bound beyond them would land: such a
    // bound lies beyond every value on the scale instead.
    b.normLower = lowOpen ? -kestrov::kNormRange
        : b.lower > s.max ? std::numeric_limits<float>::infinity()
                          : s.normalise(b.lower);
    b.normUpper = highOpen ? kestrov::kNormRange
        : b.upper < s.min  ? -std::numeric_limits<float>::infinity()
                           : s.normalise(b.upper);
    Test& inForce = m_tests[std::size_t(c)];
    // The tests are compared, not the bounds: with a minimum of 0, moving the lower bound from -5
    // to -8 gives -infinity both times and reports no change.
    const bool changed = !(inForce == test);
    inForce = test;
    return changed;
}

double RangeFilter::clampToColumn(const Table& table, int c, double value)
{
    const ColumnStats& s = table.stats(c);
    if (value > s.max)
        return s.max;
    if (value < s.min)
        return s.min;
    // NaN fails both comparisons and is returned as it came.
    return value;
}

bool RangeFilter::passes(const Table& table, int row) const
{
    for (std::size_t c = 0; c < m_tests.size(); ++c) {
        const Test& test = m_tests[c];
        if (!test.open && !test.admits(table.value(int(c), row)))
            return false;
    }
    return true;
}

std::size_t RangeFilter::visibleRows(const Table& table, std::vector<int>& rows) const
{
    const int rowCount = table.rowCount();
    std::size_t count = 0;
    bool first = true;
    for (std::size_t c = 0; c < m_tests.size(); ++c) {
        const Test test = m_tests[c];
        if (test.open)
            continue;
        table.values(int(c)).visit([&](const auto& values) {
            // The first narrowed column scans all rows and fills the list; each later one tests
            // only the rows still in it.
            if (first) {
                for (int r = 0; r < rowCount; ++r) {
                    if (test.admits(values[std::size_t(r)]))
                        rows[count++] = r;
                }
            } else {
                // The list is compacted in place. kept never passes i, so a write lands only on an
                // entry already read: 2, 5, 7 without 5 becomes 2, 7. Entries past the returned
                // count are leftovers.
                std::size_t kept = 0;
                for (std::size_t i = 0; i < count; ++i) {
                    const int r = rows[i];
                    if (test.admits(values[std::size_t(r)]))
                        rows[kept++] = r;
                }
                count = kept;
            }
        });
        first = false;
    }
    // No column was narrowed, so nothing has filled the list yet and every row belongs in it.
    if (first) {
        for (int r = 0; r < rowCount; ++r)
            rows[std::size_t(r)] = r;
        count = std::size_t(rowCount);
    }
    return count;
}
