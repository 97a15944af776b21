#pragma once

// Which column drives each dimension of the plot (X, Y, Z, Color, Size), how X, Y and Z are
// scaled into the scene (the axis factors, with or without "Scale to cube"), where their tick
// marks go, and the record of a row's values in those dimensions.

#include <array>
#include <vector>

#include "table/ColumnStats.h"

#include "table/DisplayTupel.h"
#include "table/TickScale.h"

class Table;

namespace kestrov {

// Where a normalised value of an X, Y or Z column lies on its axis: normalised / column scale *
// axis scale, that is (value - centre) * axis scale, with the column's extreme rows exactly on
// their ends.
inline float axisPlace(float normalised, double columnScale, double axisScale)
{
    return float(double(normalised) / columnScale * axisScale);
}

} // namespace kestrov

class ColumnAssignment
{
public:
    // Dimensions of a row in the plot; the first three are axes.
    enum Dimension
    {
        X,
        Y,
        Z,
        Color,
        Size,
    };
    static constexpr int kDimensions = 5;
    static constexpr int kAxes = 3;
    using Columns = std::array<int, kDimensions>;
    using Marks = std::array<int, kAxes>;
    // Which dimensions place their values by the base-10 logarithm.
    using LogScales = std::array<bool, kDimensions>;

    // Sets the column of each dimension (-1, or a column the table does not have: none) and the
    // axis factors: each assigned axis its column's factor, so that the data fill the cube; with
    // scaleToCube one common factor, the smallest of the assigned axes', so that the axes keep
    // their proportions. The factor of an axis without a column is left as it was.
    //
    // A dimension on a log scale works with the base-10 logarithms of its column's positive
    // values: their statistics and normalised values take the place of the column's own (the
    // range filter keeps the column's own units); a value of 0 or less has no place, like a
    // missing value. The logarithms of a column are worked out once and kept while the same
    // column stays on that dimension's log scale; clear() lets them go (after a new load).
    void assign(
        const Table& table, const Columns& columns, bool scaleToCube, const LogScales& logScales = {});
    // The tick scale of each assigned axis for its number of marks (tickScale); an axis without
    // a column gets no marks and keeps its other figures.
    void updateTicks(const Table& table, const Marks& marks);
    // Every dimension "none" and linear (the axis factors and tick figures stay).
    void clear();

    bool isLog(int dimension) const { return m_log[std::size_t(dimension)].on; }
    // The statistics and normalised values a dimension works with: those of the logarithms on a
    // log scale, else the column's own. Only for a dimension with a column.
    const ColumnStats& stats(const Table& table, int dimension) const;
    const std::vector<float>& normalised(const Table& table, int dimension) const;
    // A value of the dimension's scale as a value in the column's units (10^v on a log scale).
    double valueOf(int dimension, double scaleValue) const;
    // Rows whose value is 0 or negative on some log dimension: they are not drawn.
    int rowsLeftOut() const { return m_rowsLeftOut; }

    // The tick marks of a dimension's scale for about `marks` marks, ascending, in the column's
    // units: round values on a linear scale of numbers, decades on a log scale (marks at values,
    // which their logarithms place), calendar steps on a column of dates (in seconds after its
    // earliest date, read as dates), the categories of a column of text (on their numbers, read
    // as their names). No marks for a dimension without a column. Works for every dimension, so
    // that the axes, the colour bar and the size legend are marked alike.
    kestrov::TickScale tickScale(const Table& table, int dimension, int marks) const;

    int column(int dimension) const { return m_columns[std::size_t(dimension)]; }
    const Columns& columns() const { return m_columns; }
    double axisScale(int axis) const { return m_axisScale[std::size_t(axis)]; }
    const kestrov::TickScale& ticks(int axis) const { return m_ticks[std::size_t(axis)]; }

    // The value of `row` in a dimension: X, Y, Z in scene units, Color and Size normalised; 0
    // when the dimension has no column; not a number for a value with no place on a log scale.
    float sceneValue(const Table& table, int dimension, int row) const;
    // The record of a row: its index and name, its five scene values and its five values as
    // loaded (0 where a dimension has no column). A row the table lacks gives an empty record
    // of that index.
    DisplayTupel displayTupel(const Table& table, int row) const;

private:
    // The logarithms of a dimension's column on a log scale.
    struct LogColumn
    {
        bool on = false;
        int column = -1; // the column they were worked out for
        ColumnStats stats;
        std::vector<float> normalised;
    };
    void takeLogarithms(const Table& table, int columnIndex, LogColumn& out) const;

    Columns m_columns { -1, -1, -1, -1, -1 };
    std::array<LogColumn, kDimensions> m_log {};
    int m_rowsLeftOut = 0;
    std::array<double, kAxes> m_axisScale {};
    std::array<kestrov::TickScale, kAxes> m_ticks {};
};
