#include "table/RangeFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "table/Table.h"

namespace kestrov {

int sliderPosition(float normalised, int fallback)
{
    if (std::isnan(normalised))
        return fallback;
    if (normalised >= float(kSliderEnd))
        return kSliderEnd;
    if (normalised <= -float(kSliderEnd))
        return -kSliderEnd;
    return normalised >= 0.0f ? int(normalised + 0.5f) : int(normalised - 0.5f);
}

int boundPosition(float bound, float min, float max, float center, float scale, int fallback)
{
    // The ends are tested first: a bound at the column's extreme must sit exactly at the end
    // of its slider, whatever rounding (bound - center) * scale does.
    if (bound == min)
        return -kSliderEnd;
    if (bound == max)
        return kSliderEnd;
    return sliderPosition((bound - center) * scale, fallback);
}

float sliderValue(int position, float min, float max, float center, float scale)
{
    if (position >= kSliderEnd)
        return max;
    if (position <= -kSliderEnd)
        return min;
    return float(position) / scale + center;
}

} // namespace kestrov

void RangeFilter::reset(const Table& table)
{
    m_bounds.assign(std::size_t(table.columnCount()), Bounds());
    for (int c = 0; c < table.columnCount(); ++c) {
        m_bounds[std::size_t(c)].lower = table.stats(c).min;
        m_bounds[std::size_t(c)].upper = table.stats(c).max;
    }
}

void RangeFilter::clear()
{
    std::vector<Bounds>().swap(m_bounds);
}

void RangeFilter::setBounds(int c, float lower, float upper)
{
    Bounds& b = m_bounds[std::size_t(c)];
    b.lower = lower;
    b.upper = upper;
}

void RangeFilter::narrow(int c, float from, float to)
{
    Bounds& b = m_bounds[std::size_t(c)];
    b.lower = std::max(b.lower, from);
    b.upper = std::min(b.upper, to);
}

bool RangeFilter::updateNormalised(const Table& table, int c)
{
    const ColumnStats& s = table.stats(c);
    Bounds& b = m_bounds[std::size_t(c)];
    const float oldLower = b.normLower;
    const float oldUpper = b.normUpper;
    // The scale ends at the column's extremes, where a bound beyond them would land: such a
    // bound lies beyond every value on the scale instead.
    constexpr float beyond = std::numeric_limits<float>::infinity();
    if (b.lower == s.min)
        b.normLower = -kestrov::kNormRange;
    else if (b.lower > s.max)
        b.normLower = beyond;
    else
        b.normLower = s.normalise(b.lower);
    if (b.upper == s.max)
        b.normUpper = kestrov::kNormRange;
    else if (b.upper < s.min)
        b.normUpper = -beyond;
    else
        b.normUpper = s.normalise(b.upper);
    return b.normLower != oldLower || b.normUpper != oldUpper;
}

float RangeFilter::clampToColumn(const Table& table, int c, float value)
{
    const ColumnStats& s = table.stats(c);
    if (value > s.max)
        return s.max;
    if (value < s.min)
        return s.min;
    return value;
}

bool RangeFilter::passes(const Table& table, int row) const
{
    for (std::size_t c = 0; c < m_bounds.size(); ++c) {
        const Bounds& b = m_bounds[c];
        if (!kestrov::withinRange(table.normalised(int(c))[std::size_t(row)], b.normLower, b.normUpper))
            return false;
    }
    return true;
}

std::size_t RangeFilter::visibleRows(const Table& table, std::vector<int>& rows) const
{
    std::size_t count = 0;
    const int rowCount = table.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        if (passes(table, r))
            rows[count++] = r;
    }
    return count;
}
