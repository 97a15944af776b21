/*
 * Turns chosen rows of a table into tab-separated lines, each built on request from its index.
 * appendLine() picks the layout, with labels and row names or without, and sends the fields
 * through appendCell(); write() passes it to VisibleDataWriter as a callback together with
 * lineCount(). The object holds a reference to the table and a bare pointer to the row numbers, so
 * both must outlive it.
 */
#include "table/SavedRows.h"

#include <string>

#include "table/Table.h"

bool SavedRows::hasHeader(const Table& table)
{
    return table.labelled();
}

SavedRows::SavedRows(const Table& table, const int* rows, std::size_t count)
    : m_table(table)
    , m_rows(rows)
    , m_count(count)
    , m_header(hasHeader(table))
{ }

void SavedRows::appendCell(
    QByteArray& line, const Table& table, int c, int row, bool quoteSeparators, bool first)
{
    // Null stands for a number or a missing field; both are written from the column's value.
    if (const std::string* bytes = table.fieldBytes(c, row))
        VisibleDataWriter::appendText(
            line, bytes->data(), bytes->data() + bytes->size(), quoteSeparators, first);
    else
        VisibleDataWriter::appendNumber(line, table.value(c, row));
}

void SavedRows::appendLine(QByteArray& line, std::size_t i) const
{
    const int columns = m_table.columnCount();
    if (m_header) {
        if (i == 0) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    line.append('\t');
                const std::string& label = m_table.label(c);
                VisibleDataWriter::appendText(line, label.data(), label.data() + label.size(), false, c == 0);
            }
            return;
        }
        const int row = m_rows[i - 1];
        const std::string name = m_table.rowName(row);
        VisibleDataWriter::appendText(line, name.data(), name.data() + name.size());
        for (int c = 0; c < columns; ++c) {
            line.append('\t');
            appendCell(line, m_table, c, row, false, false);
        }
        return;
    }
    const int row = m_rows[i];
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            line.append('\t');
        // Without row names, a field is alone on its line only in a table of one column.
        appendCell(line, m_table, c, row, columns == 1, i == 0 && c == 0);
    }
}

VisibleDataWriter::Result SavedRows::write(const QString& fileName, QString* reason) const
{
    return VisibleDataWriter::writeLines(
        fileName, lineCount(), [this](QByteArray& line, std::size_t i) { appendLine(line, i); }, reason);
}
