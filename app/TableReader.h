#pragma once

// The readers of data files: delimited text tables and the atom records of PDB files.
// They work on the bytes of a whole file and know nothing of widgets; the main window
// maps the file, calls them and turns the error code into its warning.

#include <string>
#include <vector>

// Why a read failed, in the order in which the delimited reader checks.
enum class TableReadError
{
    None,
    EmptyFile, // no byte at all
    NoFields, // line 1 has no field
    NotANumber, // a value field does not convert; line says where
    VaryingColumns, // a data line has a different number of fields; line says which
    TooFewRows, // fewer than two data rows
    NoAtoms, // PDB file without any atom record
    TooLarge, // more rows or columns than an int counts, or out of memory
};

struct TableReadResult
{
    TableReadError error = TableReadError::None;
    int line = 0; // line of the error, counting from 1 (NotANumber, VaryingColumns)
    int colCount = 0;
    int rowCount = 0;
    std::vector<std::vector<float>> data; // column-major: data[c][r]
    std::vector<std::string> colNames; // Latin-1 bytes as read
    std::vector<std::string> rowNames;
    char separator = 0; // 0 when line 1 holds none of tab, space, ";" and ","
    bool labelled = false;

    bool ok() const { return error == TableReadError::None; }
};

// Reads a delimited text table from the bytes [begin, end).
// Lines end at "\n"; a "\r" right before it is dropped, as a file read in text mode drops
// it. The separator is the first of tab, space, ";" and "," found in line 1; runs of it
// count as one and it makes no field at either end of a line. A file is labelled when
// line 2 has more fields than line 1: line 1 then holds the column labels and every data
// line begins with the row name. From line 3 on, lines of at most one character (line
// end included) are skipped. Values convert as parseFloatField() converts them.
// On success the result holds colCount columns of rowCount >= 2 values, the labels
// ("1", "2", ... when unlabelled) and the row names ("1", "2", ... when unlabelled).
// On failure only error and line are meaningful. Trace lines go to KTRACE. Allocates
// only what the result holds; never throws.
TableReadResult readDelimitedTable(const char* begin, const char* end) noexcept;

// Reads the atom records of a PDB file from the bytes [begin, end): every line that
// begins with "ATOM" becomes one row of five columns, taken from the space-separated
// fields 1, 5, 6, 7 and 8 of the line (counting from 0). A field that does not convert,
// or that the line does not have, gives 0. Columns and rows are named "1", "2", ...
// Fails with NoAtoms when the bytes hold no atom record.
TableReadResult readPdbAtoms(const char* begin, const char* end) noexcept;
