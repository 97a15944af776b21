#include "table/Table.h"

#include <utility>

#include "io/TableReadResult.h"

namespace {

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

Table Table::fromRead(TableReadResult&& read)
{
    Table table;
    const std::size_t columns = std::size_t(read.colCount);
    table.m_stats.reserve(columns);
    table.m_normalised.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::vector<float>& values = read.data[c];
        table.m_stats.push_back(ColumnStats::compute(values.data(), values.size()));
        table.m_stats.back().normaliseColumn(values.data(), values.size(), table.m_normalised[c]);
    }
    // Nothing below allocates: the read gives up its columns and names only now, when nothing
    // can fail any more.
    table.m_rowCount = read.rowCount;
    table.m_values = std::move(read.data);
    table.m_labels = std::move(read.colNames);
    table.m_rowNames = std::move(read.rowNames);
    return table;
}

QString Table::labelText(int c) const
{
    return latin1(label(c));
}

std::string Table::rowName(int row) const
{
    if (std::size_t(row) < m_rowNames.size())
        return m_rowNames[std::size_t(row)];
    return numberName(std::size_t(row) + 1);
}

QString Table::rowNameText(int row) const
{
    return latin1(rowName(row));
}

int Table::findColumn(const QString& given) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (labelText(c) == given)
            return c;
    }
    bool isNumber = false;
    const int number = given.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= columnCount())
        return number - 1;
    return -1;
}
