#pragma once

// The range filter: per column a lower and an upper bound in the column's units, against which
// rows are tested. A row passes when it lies inside every column's range at once. The bounds are
// doubles and a row's values are compared with them as they are, so that a bound typed as a
// value keeps exactly the rows of that value. Also the arithmetic of the filter's two sliders,
// which move in normalised units, one position per unit.

#include <cstddef>
#include <vector>

#include "table/NormalisedUnits.h"

class ColumnStats;
class Table;

namespace kestrov {

// The range filter's sliders run from -kSliderEnd to +kSliderEnd, one position per normalised
// unit.
inline constexpr int kSliderEnd = int(kNormRange);

// The slider position of a normalised value: rounded half away from zero and held within the
// sliders' range; a value that is not a number gives `fallback`.
int sliderPosition(float normalised, int fallback);

// The slider position of a bound in a column of these statistics: a bound equal to an extreme
// sits exactly at its end, others at their rounded normalised place.
int boundPosition(double bound, const ColumnStats& stats, int fallback);

// The column value at a slider position: the ends give the column's extremes exactly, positions
// between them position / scale + center, given as the number of fewest significant digits
// within a twentieth of a slider step of it (2.5 rather than 2.500012207031): it lies at the same
// position and shows as a short text.
double sliderValue(int position, const ColumnStats& stats);

} // namespace kestrov

class RangeFilter
{
public:
    struct Bounds
    {
        double lower = 0; // in the column's units
        double upper = 0;
        float normLower = -kestrov::kNormRange; // the same in normalised units
        float normUpper = kestrov::kNormRange;
    };

    // Every column of the table its whole range: from its minimum to its maximum.
    void reset(const Table& table);
    // No column.
    void clear();

    int columnCount() const { return int(m_bounds.size()); }
    const Bounds& bounds(int c) const { return m_bounds[std::size_t(c)]; }

    // Stores column c's bounds in its own units. The row test follows them with
    // updateNormalised().
    void setBounds(int c, double lower, double upper);
    // Narrows column c's bounds to the values from `from` to `to` as well (the range and the
    // bounds in force intersect), without holding them to the column's extremes: a range that
    // lies beyond the column's values admits none of its rows. The row test follows with
    // updateNormalised().
    void narrow(int c, double from, double to);
    // Puts column c's bounds in force, and computes their normalised places: a bound at or beyond
    // the column's extreme on its side leaves that side open (inf and -inf pass there), any other
    // is compared with the values as it is. A lower bound above the column's maximum, or an upper
    // one below its minimum, admits no row (but those holding no number). Returns whether the
    // bounds in force changed.
    bool updateNormalised(const Table& table, int c);

    // A typed bound of column c, kept within the column's range.
    static double clampToColumn(const Table& table, int c, double value);

    // Whether the row lies inside every column's range (a value that is not a number passes).
    bool passes(const Table& table, int row) const;
    // The rows that pass, ascending, written to rows[0], rows[1], ...; rows must hold room for
    // every row of the table. Returns how many passed. Reads only the columns whose range is
    // narrowed, each in one loop over its own storage.
    std::size_t visibleRows(const Table& table, std::vector<int>& rows) const;

private:
    // The test of one column: a value passes when it is nan, or lies within [low, high]; with
    // `none`, only nan passes.
    struct Test
    {
        double low = 0;
        double high = 0;
        bool open = true; // every value passes
        bool none = false;
        bool operator==(const Test& o) const
        {
            return low == o.low && high == o.high && open == o.open && none == o.none;
        }
        bool admits(double v) const { return !(v < low || v > high || (none && v == v)); }
    };

    std::vector<Bounds> m_bounds;
    std::vector<Test> m_tests;
};
