#pragma once

// A failed read in words: the warning the window shows (German, as the program has always
// worded it), the diagnostic line written before it, and the English sentence that the
// command line prints after "cannot load FILE: ".

#include <QString>

#include "io/TableReadResult.h"

class ReadError
{
public:
    // line: the line of the file that the error is in (VaryingColumns; ignored otherwise).
    explicit ReadError(TableReadError code, int line = 0)
        : m_code(code)
        , m_line(line)
    { }

    TableReadError code() const { return m_code; }
    int line() const { return m_line; }

    // None and Cancelled (a read the user stopped) have nothing to tell: their texts are empty.

    // The text of the warning box, e.g. "String statt Zahl!".
    QString warning() const;
    // The trace line written before the warning is shown.
    QString traceLine() const;
    // What went wrong, in English and without a capital or full stop, e.g. "a field that
    // should hold a number holds text".
    QString explanation() const;

private:
    TableReadError m_code;
    int m_line;
};

// The error of a result, with its line.
ReadError readError(const TableReadResult& result);
