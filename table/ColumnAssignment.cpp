#include "table/ColumnAssignment.h"

#include "table/Table.h"

namespace {

// Common factor of "Scale to cube" before any assigned axis lowers it.
constexpr float kNoRatioFactor = 1000000.0f;

} // namespace

void ColumnAssignment::assign(const Table& table, const Columns& columns, bool scaleToCube)
{
    for (int j = 0; j < kDimensions; ++j) {
        const int c = columns[std::size_t(j)];
        m_columns[std::size_t(j)] = c >= 0 && c < table.columnCount() ? c : -1;
    }
    if (scaleToCube) {
        float common = kNoRatioFactor;
        for (int j = 0; j < kAxes; ++j) {
            const int c = column(j);
            if (c >= 0 && common > table.stats(c).scale)
                common = table.stats(c).scale;
        }
        m_axisScale.fill(common);
    } else {
        for (int j = 0; j < kAxes; ++j) {
            const int c = column(j);
            if (c >= 0)
                m_axisScale[std::size_t(j)] = table.stats(c).scale;
        }
    }
}

void ColumnAssignment::updateTicks(const Table& table, const Marks& marks)
{
    for (int i = 0; i < kAxes; ++i) {
        const int c = column(i);
        if (c < 0) {
            m_ticks[std::size_t(i)].step = 0.0;
            continue;
        }
        m_ticks[std::size_t(i)]
            = kestrov::computeTickScale(table.stats(c).max, table.stats(c).min, marks[std::size_t(i)]);
    }
}

void ColumnAssignment::clear()
{
    m_columns.fill(-1);
}

float ColumnAssignment::sceneValue(const Table& table, int dimension, int row) const
{
    const int c = column(dimension);
    if (c < 0)
        return 0.0f;
    const float norm = table.normalised(c)[std::size_t(row)];
    if (dimension >= kAxes)
        return norm; // Color and Size stay normalised
    return kestrov::axisPlace(norm, table.stats(c).scale, axisScale(dimension));
}

DisplayTupel ColumnAssignment::displayTupel(const Table& table, int row) const
{
    DisplayTupel t;
    t.row = row;
    if (row < 0 || row >= table.rowCount())
        return t;
    t.name = table.rowName(row);
    t.scaled.assign(kDimensions, 0.0f);
    t.values.assign(kDimensions, 0.0f);
    for (int j = 0; j < kDimensions; ++j) {
        const int c = column(j);
        if (c < 0)
            continue;
        t.scaled[std::size_t(j)] = sceneValue(table, j, row);
        t.values[std::size_t(j)] = table.value(c, row);
    }
    return t;
}
