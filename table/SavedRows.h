#pragma once

// Rows of a table as the visible-data files hold them ("Save Visible Data", the listing's save
// and --export rows.tsv): tab-separated lines, one per row, numbers as the shortest text that
// reads back as the same double, texts and dates as the bytes they were read from. A table with
// labels of its own gets them first, on a line one field shorter than the rows, and every row
// its name first -- the layout the reader takes back as labels and row names, and pandas and R
// read as a header over an index. A table without labels is written without them, and no row
// at all is an empty file.

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "io/VisibleDataWriter.h"

class Table;

class SavedRows
{
public:
    // The rows rows[0], ..., rows[count - 1] of the table (which must outlive this).
    SavedRows(const Table& table, const int* rows, std::size_t count);

    // The lines of the file: the labels line, if any, then one per row; none without rows.
    std::size_t lineCount() const { return m_count == 0 ? 0 : m_count + (m_header ? 1 : 0); }
    void appendLine(QByteArray& line, std::size_t i) const;
    // Writes the lines to fileName; where reason is given, a failure puts there why.
    VisibleDataWriter::Result write(const QString& fileName, QString* reason = nullptr) const;

    // Whether a file of this table carries the labels line and the row names.
    static bool hasHeader(const Table& table);
    // Appends the field of column c in a row as the file holds it. quoteSeparators: the line
    // holds this field alone (VisibleDataWriter::appendText()); first: it begins the file.
    static void appendCell(
        QByteArray& line, const Table& table, int c, int row, bool quoteSeparators, bool first);

private:
    const Table& m_table;
    const int* m_rows;
    std::size_t m_count;
    bool m_header;
};
