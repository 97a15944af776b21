#pragma once

// A failed read in words: the warning the window shows (German, as the program has always
// worded it), the diagnostic line written before it, and the English sentence that the
// command line prints after "cannot load FILE: ".

#include <QString>
#include <string>

#include "io/FieldText.h"
#include "io/TableReadResult.h"

class ReadError
{
public:
    // line: the line of the file that the error is in (VaryingColumns; ignored otherwise).
    explicit ReadError(TableReadError code, int line = 0)
        : m_code(code)
        , m_line(line)
    { }

    // Where in the line the read stopped: the column counting from 1 (0 when not known), its
    // label and the field as read (the bytes of the file, empty when not known), and for a line of
    // the wrong length its count of fields and that of the lines before (0 when not known).
    void setPlace(int column, const std::string& label, const std::string& field)
    {
        m_column = column;
        m_label = fieldText(label);
        m_field = fieldText(field);
    }
    void setFieldCounts(int fields, int expected)
    {
        m_fields = fields;
        m_expected = expected;
    }

    TableReadError code() const { return m_code; }
    int line() const { return m_line; }

    // None and Cancelled (a read the user stopped) have nothing to tell: their texts are empty.

    // The text of the warning box, e.g. "String statt Zahl!".
    QString warning() const;
    // The trace line written before the warning is shown.
    QString traceLine() const;
    // What went wrong, in English and without a capital or full stop, e.g. "a field that
    // should hold a number holds text", or with its place when known: 'line 12, column 3
    // ("dose"): "12..5" is not a number'.
    QString explanation() const;

private:
    QString place() const;

    TableReadError m_code;
    int m_line;
    int m_column = 0;
    QString m_label;
    QString m_field;
    int m_fields = 0;
    int m_expected = 0;
};

// The error of a result, with its line and, where the reader knows it, its place.
ReadError readError(const TableReadResult& result);
