#pragma once

// The range filter: per column a lower and an upper bound in the column's units, and the same
// bounds in normalised units, against which rows are tested. A row passes when it lies inside
// every column's range at once. Also the arithmetic of the filter's two sliders, which move in
// normalised units, one position per unit.

#include <cstddef>
#include <vector>

#include "table/NormalisedUnits.h"

class Table;

namespace kestrov {

// Whether a normalised value lies within the filter bounds [low, high], both ends included.
// A value that is not a number passes.
inline bool withinRange(float value, float low, float high)
{
    return !(value < low || value > high);
}

// The range filter's sliders run from -kSliderEnd to +kSliderEnd, one position per normalised
// unit.
inline constexpr int kSliderEnd = int(kNormRange);

// The slider position of a normalised value: rounded half away from zero and held within the
// sliders' range; a value that is not a number gives `fallback`.
int sliderPosition(float normalised, int fallback);

// The slider position of a bound in a column of these extremes, centre and factor: a bound equal
// to an extreme sits exactly at its end, others at their rounded normalised place.
int boundPosition(float bound, float min, float max, float center, float scale, int fallback);

// The column value at a slider position: the ends give the column's extremes exactly, positions
// between them position / scale + center.
float sliderValue(int position, float min, float max, float center, float scale);

} // namespace kestrov

class RangeFilter
{
public:
    struct Bounds
    {
        float lower = 0; // in the column's units
        float upper = 0;
        float normLower = -kestrov::kNormRange; // the same in normalised units
        float normUpper = kestrov::kNormRange;
    };

    // Every column of the table its whole range: from its minimum to its maximum.
    void reset(const Table& table);
    // No column.
    void clear();

    int columnCount() const { return int(m_bounds.size()); }
    const Bounds& bounds(int c) const { return m_bounds[std::size_t(c)]; }

    // Stores column c's bounds in its own units. The normalised bounds follow them with
    // updateNormalised().
    void setBounds(int c, float lower, float upper);
    // Narrows column c's bounds to the values from `from` to `to` as well (the range and the
    // bounds in force intersect), without holding them to the column's extremes: a range that
    // lies beyond the column's values admits none of its rows. The normalised bounds follow with
    // updateNormalised().
    void narrow(int c, float from, float to);
    // Computes column c's normalised bounds from its bounds: a bound equal to the column's extreme
    // on its side leaves that side open (the ends of the scale also hold the infinities), any
    // other is normalised as the column's values are, so that a bound equal to a value admits
    // that value's rows. A lower bound above the column's maximum, or an upper one below its
    // minimum, admits no row (but those holding no number). Returns whether the normalised
    // bounds changed.
    bool updateNormalised(const Table& table, int c);

    // A typed bound of column c, kept within the column's range.
    static float clampToColumn(const Table& table, int c, float value);

    // Whether the row lies inside every column's range (a value that is not a number passes).
    bool passes(const Table& table, int row) const;
    // The rows that pass, ascending, written to rows[0], rows[1], ...; rows must hold room for
    // every row of the table. Returns how many passed.
    std::size_t visibleRows(const Table& table, std::vector<int>& rows) const;

private:
    std::vector<Bounds> m_bounds;
};
