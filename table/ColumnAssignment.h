#pragma once

// Which column drives each dimension of the plot (X, Y, Z, Color, Size), how X, Y and Z are
// scaled into the scene (the axis factors, with or without "Scale to cube"), where their tick
// marks go, and the record of a row's values in those dimensions.

#include <array>

#include "table/DisplayTupel.h"
#include "table/TickScale.h"

class Table;

namespace kestrov {

// Where a normalised value of an X, Y or Z column lies on its axis: normalised / column scale *
// axis scale, that is (value - centre) * axis scale, with the column's extreme rows exactly on
// their ends.
inline float axisPlace(float normalised, float columnScale, float axisScale)
{
    return normalised / columnScale * axisScale;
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

    // Sets the column of each dimension (-1, or a column the table does not have: none) and the
    // axis factors: each assigned axis its column's factor, so that the data fill the cube; with
    // scaleToCube one common factor, the smallest of the assigned axes', so that the axes keep
    // their proportions. The factor of an axis without a column is left as it was.
    void assign(const Table& table, const Columns& columns, bool scaleToCube);
    // The tick scale of each assigned axis for its number of marks; an axis without a column
    // gets no marks and keeps its other figures.
    void updateTicks(const Table& table, const Marks& marks);
    // Every dimension "none" (the axis factors and tick figures stay).
    void clear();

    int column(int dimension) const { return m_columns[std::size_t(dimension)]; }
    const Columns& columns() const { return m_columns; }
    float axisScale(int axis) const { return m_axisScale[std::size_t(axis)]; }
    const kestrov::TickScale& ticks(int axis) const { return m_ticks[std::size_t(axis)]; }

    // The value of `row` in a dimension: X, Y, Z in scene units, Color and Size normalised; 0
    // when the dimension has no column.
    float sceneValue(const Table& table, int dimension, int row) const;
    // The record of a row: its index and name, its five scene values and its five values as
    // loaded (0 where a dimension has no column). A row the table lacks gives an empty record
    // of that index.
    DisplayTupel displayTupel(const Table& table, int row) const;

private:
    Columns m_columns { -1, -1, -1, -1, -1 };
    std::array<float, kAxes> m_axisScale {};
    std::array<kestrov::TickScale, kAxes> m_ticks {};
};
