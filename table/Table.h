#pragma once

// A loaded table: columns of numbers in file order, each held exactly (NumberColumn: every value
// gives back the double its field wrote), a label per column and a name per row, and for every
// column its statistics and its values in normalised units (-1000..+1000). A value made once
// from what a reader read and then only read: the window, the command line, the scene and the
// tests all work from it.
//
// A column holds numbers, dates or text (ColumnKind). The values of a text column are the
// numbers of its categories (0, 1, ... in byte order of the texts), those of a date column
// seconds after the column's earliest moment; cellText() gives every field as a user reads it.
// Labels, row names and texts are kept as the bytes of their fields and shown as fieldText()
// reads them (UTF-8, a byte that is none as Latin-1).

#include <QString>
#include <string>
#include <vector>

#include "io/TableReadResult.h"
#include "table/ColumnStats.h"

class Table
{
public:
    // The table without rows or columns.
    Table() = default;

    // Takes the columns, labels and row names of a successful read (colCount >= 1 columns of
    // rowCount >= 1 values) and computes each column's statistics and normalised values. Rows
    // without a stored name are named by their number. Throws std::bad_alloc when memory runs
    // out; the read is then left as it was.
    static Table fromRead(TableReadResult&& read);

    bool empty() const { return m_values.empty(); }
    int columnCount() const { return int(m_values.size()); }
    int rowCount() const { return m_rowCount; }

    // The values of column c as loaded, and in normalised units, one per row.
    const NumberColumn& values(int c) const { return m_values[std::size_t(c)]; }
    const std::vector<float>& normalised(int c) const { return m_normalised[std::size_t(c)]; }
    double value(int c, int row) const { return m_values[std::size_t(c)][std::size_t(row)]; }
    const ColumnStats& stats(int c) const { return m_stats[std::size_t(c)]; }

    // Whether the columns have labels of their own (a labels line, or an atom file's), which a
    // saved file then carries too; the labels of a table without them are "1", "2", ...
    bool labelled() const { return m_labelled; }
    // Labels as read (the bytes of the file), and as the choosers show them.
    const std::vector<std::string>& labels() const { return m_labels; }
    const std::string& label(int c) const { return m_labels[std::size_t(c)]; }
    QString labelText(int c) const;
    // The label as the column choosers show it: a column of numbers by its label alone, one of
    // text or dates with what it holds, so that a user sees why it is not drawn as numbers
    // ("species (text, 3)", "date (dates)").
    QString chooserText(int c) const;
    // The row's name as read, or its number counted from 1 when the file named no rows.
    std::string rowName(int row) const;
    QString rowNameText(int row) const;

    // Whether every column holds numbers (no column of text or dates).
    bool onlyNumbers() const;
    // What column c holds.
    ColumnKind kind(int c) const { return m_kinds.empty() ? ColumnKind::Numbers : m_kinds[std::size_t(c)]; }
    // The category names of a text column in the order of their numbers; of a date column the
    // distinct fields as read; empty for a column of numbers.
    const std::vector<std::string>& categories(int c) const;
    // Seconds since 1970-01-01 00:00 UTC that value 0 of a date column stands for (its
    // earliest moment); 0 for other columns.
    double dateOrigin(int c) const;
    // Seconds since 1970-01-01 00:00 UTC of a row of a date column; NaN when the field is
    // missing or the column holds no dates.
    double dateSeconds(int c, qsizetype row) const;
    // The bytes of the field of a row of a text or date column as read; null for a column of
    // numbers and for a missing field.
    const std::string* fieldBytes(int c, qsizetype row) const;
    // The field as a user reads it: a text or date as read, a number as the shortest text that
    // reads back as it (numberText()), "nan" when the field is missing.
    QString cellText(int c, qsizetype row) const;

    // A value of column c (a bound of the filter, say) as a user reads it: a whole category
    // number of a text column as that category's name, a value of a date column as its date
    // ("2016-06-29", "2016-06-29 12:00:05" or "2016-06-29 12:00:05.25"), anything else as the
    // shortest number text. What it gives reads back through valueOfText() as the same value.
    QString valueText(int c, double value) const;
    // What a user typed for column c as its value: a category's name (as it shows) or a date
    // (ISO 8601) where the column holds text or dates, and a number in every column (as a field
    // of a file converts, parseNumberField()). False for other text and for "nan".
    bool valueOfText(int c, const QString& text, double& value) const;

    // The column that `given` names: the first column with that label, or else the column of
    // that number counted from 1. -1 when there is none.
    int findColumn(const QString& given) const;

private:
    int m_rowCount = 0;
    bool m_labelled = false;
    std::vector<NumberColumn> m_values;
    std::vector<std::vector<float>> m_normalised;
    std::vector<ColumnStats> m_stats;
    std::vector<std::string> m_labels;
    std::vector<std::string> m_rowNames; // empty when the rows are named by their numbers
    std::vector<ColumnKind> m_kinds; // empty when every column holds numbers
    std::vector<ColumnTexts> m_texts; // one per column when m_kinds is not empty
    // Of a date column: its distinct moments in ascending order and the value of each
    // (momentValues()), for reading a typed date as the value its rows hold.
    struct DateScale
    {
        std::vector<DateTime> moments;
        std::vector<double> values;
    };
    std::vector<DateScale> m_dates; // one per column when m_kinds is not empty

    // The value of a moment in date column c: its rows' value when the column holds it, else
    // its seconds after the column's origin.
    double valueOfMoment(int c, const DateTime& moment) const;
};
