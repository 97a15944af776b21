/*
 * Turns a choice of table columns into everything the plot needs to place rows and mark axes.
 * assign() must come first: it stores the checked columns, takes logarithms where asked and then
 * derives the axis factors from the resulting statistics. updateTicks(), sceneValue() and
 * displayTupel() read that state, going through stats() and normalised() so that linear and log
 * dimensions follow one path. The table is passed into each call, not kept, so the stored column
 * numbers and logarithms mean something just for the table given to assign().
 */
#include "table/ColumnAssignment.h"

#include <cmath>

#include "io/FieldText.h"
#include "table/CalendarTicks.h"
#include "table/Table.h"

namespace {

// Marks of a text or date axis at most; a column of more categories marks every k-th one.
constexpr int kMaxLabelledTicks = 200;

// Common factor of "Scale to cube" before any assigned axis lowers it.
constexpr double kNoRatioFactor = 1000000.0;

} // namespace

// Values of 0 or less and missing ones become NAN, which the statistics skip and normalising
// passes through. For 1, 100 and 0 the logarithms are 0, 2 and NAN, the centre is 1, the factor
// 1000, and the normalised values -1000, +1000 and NAN.
void ColumnAssignment::takeLogarithms(const Table& table, int columnIndex, LogColumn& out) const
{
    const NumberColumn& column = table.values(columnIndex);
    std::vector<float> logs(column.size());
    column.visit([&logs](const auto& values) {
        for (std::size_t r = 0; r < logs.size(); ++r) {
            const double v = values[r];
            logs[r] = v > 0.0 ? float(std::log10(v)) : NAN; // inf stays inf
        }
    });
    out.stats = ColumnStats::compute(logs.data(), logs.size());
    out.stats.normaliseColumn(logs.data(), logs.size(), out.normalised);
    out.column = columnIndex;
}

void ColumnAssignment::assign(
    const Table& table, const Columns& columns, bool scaleToCube, const LogScales& logScales)
{
    for (int j = 0; j < kDimensions; ++j) {
        const int c = columns[std::size_t(j)];
        m_columns[std::size_t(j)] = c >= 0 && c < table.columnCount() ? c : -1;
        LogColumn& log = m_log[std::size_t(j)];
        log.on = logScales[std::size_t(j)] && column(j) >= 0;
        // Switching the log scale off leaves the logarithms in place, so switching it on again for
        // the same column costs nothing. The test compares column numbers alone, so another table
        // needs clear() first.
        if (log.on && log.column != column(j))
            takeLogarithms(table, column(j), log);
    }

    // The rows that a log scale leaves out: a finite value of 0 or less (a missing one is left
    // out anyway).
    m_rowsLeftOut = 0;
    bool anyLog = false;
    for (int j = 0; j < kDimensions; ++j)
        anyLog = anyLog || isLog(j);
    if (anyLog) {
        for (int r = 0; r < table.rowCount(); ++r) {
            for (int j = 0; j < kDimensions; ++j) {
                if (isLog(j) && table.value(column(j), r) <= 0.0) {
                    ++m_rowsLeftOut;
                    // A row counts once, however many log dimensions leave it out.
                    break;
                }
            }
        }
    }

    // Comes after the logarithms, since stats() may answer with theirs. The widest range has the
    // smallest factor: half ranges of 10 and 1000 give 100 and 1, so the common factor is 1.
    if (scaleToCube) {
        double common = kNoRatioFactor;
        for (int j = 0; j < kAxes; ++j) {
            if (column(j) >= 0 && common > stats(table, j).scale)
                common = stats(table, j).scale;
        }
        m_axisScale.fill(common);
    } else {
        for (int j = 0; j < kAxes; ++j) {
            if (column(j) >= 0)
                m_axisScale[std::size_t(j)] = stats(table, j).scale;
        }
    }
}

const ColumnStats& ColumnAssignment::stats(const Table& table, int dimension) const
{
    const LogColumn& log = m_log[std::size_t(dimension)];
    return log.on ? log.stats : table.stats(column(dimension));
}

const std::vector<float>& ColumnAssignment::normalised(const Table& table, int dimension) const
{
    const LogColumn& log = m_log[std::size_t(dimension)];
    return log.on ? log.normalised : table.normalised(column(dimension));
}

double ColumnAssignment::valueOf(int dimension, double scaleValue) const
{
    return isLog(dimension) ? std::pow(10.0, scaleValue) : scaleValue;
}

kestrov::TickScale ColumnAssignment::tickScale(const Table& table, int dimension, int marks) const
{
    const int c = column(dimension);
    if (c < 0)
        return {};
    const ColumnStats& s = stats(table, dimension);
    // Asked before the column's kind, so a log scale gets decades whatever the column holds. The
    // bounds passed are exponents: 3 and 0 for values from 1 to 1000.
    if (isLog(dimension))
        return kestrov::computeLogTickScale(s.max, s.min, marks);
    if (table.kind(c) == ColumnKind::Text) {
        const std::vector<std::string>& names = table.categories(c);
        kestrov::TickScale scale = kestrov::categoryTicks(int(names.size()), marks, kMaxLabelledTicks);
        for (kestrov::Tick& t : scale.ticks) {
            // A category tick's value is the category's number, so it serves as the index of its
            // name.
            const std::string& name = names[std::size_t(t.value)];
            t.label = fieldText(name);
        }
        return scale;
    }
    if (table.kind(c) == ColumnKind::Dates) {
        // Date values count from the origin, while calendar steps need absolute time. With origin
        // 1000000 and values 0 to 500, ticks are sought from 1000000 to 1000500, and one at
        // 1000200 is moved back to 200.
        const double origin = table.dateOrigin(c);
        kestrov::TickScale scale
            = kestrov::calendarTicks(origin + s.min, origin + s.max, marks, kMaxLabelledTicks);
        for (kestrov::Tick& t : scale.ticks)
            t.value -= origin;
        // The bounds must leave absolute time as the ticks did; the step is a length and needs no
        // shift.
        if (!scale.ticks.empty()) {
            scale.min = scale.ticks.front().value;
            scale.max = scale.ticks.back().value;
        }
        return scale;
    }
    return kestrov::computeTickScale(s.max, s.min, marks);
}

void ColumnAssignment::updateTicks(const Table& table, const Marks& marks)
{
    for (int i = 0; i < kAxes; ++i) {
        kestrov::TickScale& ticks = m_ticks[std::size_t(i)];
        if (column(i) < 0) {
            ticks.step = 0.0;
            ticks.ticks.clear();
            continue;
        }
        ticks = tickScale(table, i, marks[std::size_t(i)]);
    }
}

void ColumnAssignment::clear()
{
    m_columns.fill(-1);
    m_log = {};
    m_rowsLeftOut = 0;
}

float ColumnAssignment::sceneValue(const Table& table, int dimension, int row) const
{
    const int c = column(dimension);
    if (c < 0)
        return 0.0f;
    // The row must exist in the table, as it is not checked here.
    const float norm = normalised(table, dimension)[std::size_t(row)];
    if (dimension >= kAxes)
        return norm; // Color and Size stay normalised
    // Without a common factor the two scales are equal and cancel out; with column factor 100 and
    // common factor 1, a normalised 500 lands at 5.
    return kestrov::axisPlace(norm, stats(table, dimension).scale, axisScale(dimension));
}

DisplayTupel ColumnAssignment::displayTupel(const Table& table, int row) const
{
    DisplayTupel t;
    t.row = row;
    if (row < 0 || row >= table.rowCount())
        return t;
    t.name = table.rowName(row);
    t.scaled.assign(kDimensions, 0.0f);
    t.values.assign(kDimensions, 0.0);
    for (int j = 0; j < kDimensions; ++j) {
        const int c = column(j);
        if (c < 0)
            continue;
        t.scaled[std::size_t(j)] = sceneValue(table, j, row);
        t.values[std::size_t(j)] = table.value(c, row);
        if (table.kind(c) != ColumnKind::Numbers) {
            // Repeating this for a later column keeps the texts already set; with number columns
            // alone the list stays empty.
            t.texts.resize(kDimensions);
            t.texts[std::size_t(j)] = table.cellText(c, row);
        }
    }
    return t;
}
