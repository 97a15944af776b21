/*
 * Turns the view choices of a command line into a changed view for the session. applyChoices()
 * sets the look, turn and zoom in a copy of the session's view; with a table loaded it then takes
 * columns and filter bounds from findChosenColumns(), and hands the copy back in a single apply().
 * findChosenColumns() stops at the first name or bound that does not fit, and applyChoices()
 * passes its complaint on.
 */
#include "cli/ViewChoices.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "scene/PlotSession.h"
#include "table/Table.h"

namespace {

// A complaint about an unknown column lists at most this many of the table's columns.
constexpr int kListedColumns = 12;

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A table of 14 columns is listed as 12 labels and "...", while %4 still gives 14.
QString unknownColumn(const Table& table, const QString& option, const QString& given, const QString& file)
{
    QStringList names;
    for (int c = 0; c < table.columnCount() && c < kListedColumns; ++c)
        names.append(table.labelText(c));
    if (table.columnCount() > kListedColumns)
        names.append(QStringLiteral("..."));
    return QStringLiteral("%1 %2: %3 has no such column (its %4 columns: %5; or a number from 1 to %4)")
        .arg(option, quoted(given), quoted(file))
        .arg(table.columnCount())
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

// out is filled as the search goes, so after a complaint it holds only part of the result.
QString findChosenColumns(
    const Table& table, const ViewChoices& choices, const QString& file, ChosenColumns& out)
{
    // Indexed by ViewChoices::Dimension, so the order must follow that enum.
    static const char* const dimensionOptions[ViewChoices::DimensionCount]
        = { "--x", "--y", "--z", "--color", "--size" };
    for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
        const QString& given = choices.columns[std::size_t(d)];
        const int c = given.isEmpty() ? -1 : table.findColumn(given);
        if (!given.isEmpty() && c < 0)
            return unknownColumn(table, QLatin1String(dimensionOptions[d]), given, file);
        out.dimensions[std::size_t(d)] = c;
    }
    // filters and bounds grow together: entry i of both belongs to choices.filters[i], which
    // applyChoices() relies on.
    out.filters.clear();
    out.bounds.clear();
    for (const ViewChoices::Filter& filter : choices.filters) {
        const int c = table.findColumn(filter.column);
        out.filters.push_back(c);
        if (c < 0)
            return unknownColumn(table, QStringLiteral("--filter"), filter.column, file);
        ChosenColumns::Bounds b { 0.0, 0.0 };
        const QString given = QStringLiteral("%1=%2:%3").arg(filter.column, filter.from, filter.to);
        // NaN has to be refused here, since the comparison of FROM with TO below is false for it.
        if (!table.valueOfText(c, filter.from, b.from) || !table.valueOfText(c, filter.to, b.to)
            || !std::isfinite(b.from) || !std::isfinite(b.to)) {
            const QString what = table.kind(c) == ColumnKind::Text ? QStringLiteral("numbers or categories")
                : table.kind(c) == ColumnKind::Dates               ? QStringLiteral("numbers or dates")
                                                                   : QStringLiteral("numbers");
            return QStringLiteral("--filter '%1': expected COLUMN=FROM:TO with two %2").arg(given, what);
        }
        // Equal bounds pass: 5:5 is a range of one value.
        if (b.from > b.to)
            return QStringLiteral("--filter '%1': FROM is greater than TO").arg(given);
        out.bounds.push_back(b);
    }
    return QString();
}

QString applyChoices(PlotSession& session, const ViewChoices& choices, const QString& file)
{
    // Changes go into a copy, so a complaint further down returns with the session untouched.
    PlotView view = session.view();
    // The switches only turn a setting on; false leaves what the view already has.
    if (choices.tiny)
        view.tiny = true;
    if (choices.hideCoordinates)
        view.hideCoordinates = true;
    if (choices.scaleToCube)
        view.scaleToCube = true;
    // 0 counts as a choice here; a negative number does not.
    if (choices.marks >= 0)
        view.marks = { choices.marks, choices.marks, choices.marks };
    if (choices.colorMap)
        view.colorMap = *choices.colorMap;
    for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
        if (choices.log[std::size_t(d)])
            view.log[std::size_t(d)] = true;
    }
    if (choices.turned) {
        // A turn from the start view: the view's own roll goes with it.
        view.camera.yaw = choices.yawDegrees;
        view.camera.pitch = choices.pitchDegrees;
        view.camera.roll = 0.0;
    }
    if (choices.zoom > 0.0)
        view.camera.zoom = float(choices.zoom);

    int shown = -1;
    // Without a table the named columns and filters are skipped, with no complaint.
    if (session.hasTable()) {
        const Table& table = session.table();
        ChosenColumns chosen;
        const QString complaint = findChosenColumns(table, choices, file, chosen);
        if (!complaint.isEmpty())
            return complaint;
        for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
            const int c = chosen.dimensions[std::size_t(d)];
            // -1 means the option was not given, so the view keeps its own column.
            if (c >= 0)
                view.columns[std::size_t(d)] = session.refOf(c);
        }
        // A range of the command line means the rows in it, not bounds to be kept within the
        // column's values as typed ones are: two ranges of one column intersect, and a range
        // beyond the column's values admits none of them.
        for (std::size_t i = 0; i < choices.filters.size(); ++i) {
            const int c = chosen.filters[i];
            // The copy already holds ranges added by earlier turns of this loop, so a second
            // filter on a column finds the first.
            const auto at = std::find_if(view.filters.begin(), view.filters.end(),
                [c](const FilterRange& r) { return r.column.number == c; });
            double lower = table.stats(c).min;
            double upper = table.stats(c).max;
            if (at != view.filters.end()) {
                lower = at->from;
                upper = at->to;
            }
            // With values from 0 to 10, 2:8 followed by 5:20 gives 5:8; 20:30 alone gives from 20
            // and to 10, which no value meets.
            const FilterRange range { session.refOf(c), std::max(lower, chosen.bounds[i].from),
                std::min(upper, chosen.bounds[i].to), QString(), QString() };
            if (at != view.filters.end())
                *at = range;
            else
                view.filters.push_back(range);
            shown = c;
        }
    }
    session.apply(view, shown);
    return QString();
}
