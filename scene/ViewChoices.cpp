#include "scene/ViewChoices.h"

#include <QStringList>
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
    static const char* const dimensionOptions[ViewChoices::DimensionCount]
        = { "--x", "--y", "--z", "--color", "--size" };
    for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
        const QString& given = choices.columns[std::size_t(d)];
        const int c = given.isEmpty() ? -1 : table.findColumn(given);
        if (!given.isEmpty() && c < 0)
            return unknownColumn(table, QLatin1String(dimensionOptions[d]), given, file);
        out.dimensions[std::size_t(d)] = c;
    }
    out.filters.clear();
    for (const ViewChoices::Filter& filter : choices.filters) {
        out.filters.push_back(table.findColumn(filter.column));
        if (out.filters.back() < 0)
            return unknownColumn(table, QStringLiteral("--filter"), filter.column, file);
    }
    return QString();
}

float turnRadians(double degrees)
{
    return float(degrees * kRadiansPerDegree);
}
