/*
 * Turns the column and range texts of the choices into column numbers and numeric bounds for one
 * table, and turns degrees into radians. The dimensions are looked up first, then the filters in
 * their given order, and the first failure ends the search with a message naming the option. An
 * empty string means success; after a message the output may be partly filled and must not be
 * used.
 */
#include "scene/ViewChoices.h"

#include <QStringList>
#include <cmath>
#include <numbers>

#include "table/Table.h"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// A complaint about an unknown column lists at most this many of the table's columns.
constexpr int kListedColumns = 12;

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString unknownColumn(const Table& table, const QString& option, const QString& given, const QString& file)
{
    QStringList names;
    for (int c = 0; c < table.columnCount() && c < kListedColumns; ++c)
        names.append(table.labelText(c));
    // With 13 columns, 12 are listed and then the dots, while %4 still gives 13.
    if (table.columnCount() > kListedColumns)
        names.append(QStringLiteral("..."));
    return QStringLiteral("%1 %2: %3 has no such column (its %4 columns: %5; or a number from 1 to %4)")
        .arg(option, quoted(given), quoted(file))
        .arg(table.columnCount())
        .arg(names.join(QStringLiteral(", ")));
}

} // namespace

QString findChosenColumns(
    const Table& table, const ViewChoices& choices, const QString& file, ChosenColumns& out)
{
    // Indexed by dimension, so the order must match that of choices.columns, or a message would
    // name the wrong option.
    static const char* const dimensionOptions[ViewChoices::DimensionCount]
        = { "--x", "--y", "--z", "--color", "--size" };
    for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
        const QString& given = choices.columns[std::size_t(d)];
        // An empty choice is no error: it gives -1, no column.
        const int c = given.isEmpty() ? -1 : table.findColumn(given);
        if (!given.isEmpty() && c < 0)
            return unknownColumn(table, QLatin1String(dimensionOptions[d]), given, file);
        out.dimensions[std::size_t(d)] = c;
    }
    out.filters.clear();
    out.bounds.clear();
    for (const ViewChoices::Filter& filter : choices.filters) {
        const int c = table.findColumn(filter.column);
        out.filters.push_back(c);
        if (c < 0)
            return unknownColumn(table, QStringLiteral("--filter"), filter.column, file);
        ChosenColumns::Bounds b { 0.0, 0.0 };
        const QString given = QStringLiteral("%1=%2:%3").arg(filter.column, filter.from, filter.to);
        // Checking for finite bounds here also keeps nan from the comparison below, which it would
        // pass unnoticed.
        if (!table.valueOfText(c, filter.from, b.from) || !table.valueOfText(c, filter.to, b.to)
            || !std::isfinite(b.from) || !std::isfinite(b.to)) {
            const QString what = table.kind(c) == ColumnKind::Text ? QStringLiteral("numbers or categories")
                : table.kind(c) == ColumnKind::Dates               ? QStringLiteral("numbers or dates")
                                                                   : QStringLiteral("numbers");
            return QStringLiteral("--filter '%1': expected COLUMN=FROM:TO with two %2").arg(given, what);
        }
        // Equal bounds are accepted, so 5:5 is a valid range.
        if (b.from > b.to)
            return QStringLiteral("--filter '%1': FROM is greater than TO").arg(given);
        out.bounds.push_back(b);
    }
    return QString();
}

float turnRadians(double degrees)
{
    return float(degrees * kRadiansPerDegree);
}
