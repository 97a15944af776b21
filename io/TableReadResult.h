#pragma once

// What a read of a data file gives: a table of columns of numbers, or the reason why there is
// none. The readers (DelimitedReader.h, PdbReader.h, MmcifReader.h) fill it from the bytes of
// a whole file; DataFile.h reads a file by its name; ReadError.h words a failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/DateField.h"
#include "io/NumberColumn.h"

// Why a read failed, in the order in which the delimited reader checks.
enum class TableReadError
{
    None,
    EmptyFile, // no byte at all
    NoFields, // line 1 has no field
    NotANumber, // a value field does not convert; line says where
    VaryingColumns, // a data line has a different number of fields; line says which
    TooFewRows, // fewer than two data rows
    NoAtoms, // PDB or mmCIF file without any atom record
    TooLarge, // more rows or columns than an int counts, or out of memory
    BadSyntax, // an mmCIF file that its grammar does not accept
    BadCompression, // a compressed file whose stream is corrupt or cut short
    CannotOpen, // the named file cannot be opened, or is no regular file
    ReadFailed, // the file's bytes could not be read
    Cancelled, // the read was asked to stop (ReadProgress::cancel)
    OpenQuote, // a quoted field runs to the end of the file; line says where it opened
    UnknownEncoding, // a text in an encoding that is not read (UTF-32)
    FileChanged, // the file was cut short, grew or was rewritten while it was read
};

// What a column holds, decided by its fields: numbers when every field that is not missing
// converts, dates when every such field is an ISO 8601 date or date-time, text otherwise.
enum class ColumnKind : unsigned char
{
    Numbers,
    Dates,
    Text,
};

// The code of a missing field in ColumnTexts::codes.
inline constexpr uint32_t kMissingCode = UINT32_MAX;

// The texts of a column of dates or text, each as the bytes of its field. A text column's
// values are the numbers of its categories: names holds each distinct text once, in byte order,
// and a row's value is the index of its text. A date column's values are seconds after origin,
// its earliest moment (secondsBetween()); names holds each distinct field as read, moments the
// moment it names, and codes the name of each row.
struct ColumnTexts
{
    std::vector<std::string> names;
    std::vector<DateTime> moments; // dates: the moment of names[i]
    std::vector<uint32_t> codes; // dates: one per row, kMissingCode when missing
    DateTime origin; // dates: the moment of value 0
};

// Where the text of a file begins: after a UTF-8 byte-order mark (EF BB BF), which some
// programs write at the start of plain text, or at begin when there is none. (A UTF-16 text
// comes to the readers as UTF-8: TextSource.h.)
inline const char* skipByteOrderMark(const char* begin, const char* end) noexcept
{
    if (end - begin >= 3 && begin[0] == '\xEF' && begin[1] == '\xBB' && begin[2] == '\xBF')
        return begin + 3;
    return begin;
}

struct TableReadResult
{
    TableReadError error = TableReadError::None;
    int line = 0; // line of the error, counting from 1 (NotANumber, VaryingColumns)
    int colCount = 0;
    int rowCount = 0;
    std::vector<NumberColumn> data; // column-major: data[c][r]
    std::vector<std::string> colNames; // the bytes as read
    // One name per row when the file names its rows; empty when the rows are named by their
    // numbers (rowName() gives them).
    std::vector<std::string> rowNames;
    char separator = 0; // 0 when line 1 holds none of tab, space, ";" and ","
    bool labelled = false; // the columns have labels of their own (line 1 of a table)
    // One per column once the read succeeded (all Numbers when empty); texts[c] is empty for
    // a column of numbers.
    std::vector<ColumnKind> kinds;
    std::vector<ColumnTexts> texts;

    // Where a failed read stopped, when the reader knows: the column counting from 1, its
    // label, the field as read, and for VaryingColumns the fields of the line and of the
    // lines before.
    int errorColumn = 0;
    std::string errorLabel;
    std::string errorField;
    int errorFields = 0;
    int expectedFields = 0;

    bool ok() const { return error == TableReadError::None; }
    // The name of row r: the one stored, or its number counted from 1.
    std::string rowName(size_t r) const;
};

// The decimal text of n, the name of column or row n counted from 1.
std::string numberName(size_t n);

// Appends the names "1", "2", ... up to count (decimal), as unlabelled columns get.
// Throws std::bad_alloc when memory runs out.
void fillNumberNames(std::vector<std::string>& names, size_t count);
