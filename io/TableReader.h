#pragma once

// The readers of data files: delimited text tables and the atom records of PDB files
// (mmCIF files: MmcifReader.h). They work on the bytes of a whole file and know nothing of
// widgets; the main window reads the file, calls them and turns the error code into its
// warning.

#include <string>
#include <vector>

class ReadProgress;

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
    ReadFailed, // the file's bytes could not be read
    Cancelled, // the read was asked to stop (ReadProgress::cancel)
};

// Where the text of a file begins: after a UTF-8 byte-order mark (EF BB BF), which some
// programs write at the start of plain text, or at begin when there is none.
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
    std::vector<std::vector<float>> data; // column-major: data[c][r]
    std::vector<std::string> colNames; // Latin-1 bytes as read
    std::vector<std::string> rowNames;
    char separator = 0; // 0 when line 1 holds none of tab, space, ";" and ","
    bool labelled = false;

    bool ok() const { return error == TableReadError::None; }
};

// Reads a delimited text table from the bytes [begin, end), a byte-order mark at their
// start skipped. Lines end at "\n"; a "\r" right before it is dropped, as a file read in text mode drops
// it. The separator is the first of tab, space, ";" and "," found in line 1; runs of it
// count as one and it makes no field at either end of a line. A file is labelled when
// line 2 has more fields than line 1: line 1 then holds the column labels and every data
// line begins with the row name. From line 3 on, lines of at most one character (line
// end included) are skipped. Values convert as parseFloatField() converts them.
// On success the result holds colCount columns of rowCount >= 2 values, the labels
// ("1", "2", ... when unlabelled) and the row names ("1", "2", ... when unlabelled).
// On failure only error and line are meaningful. Trace lines go to KTRACE. Allocates
// only what the result holds; never throws.
// With progress, the bytes consumed are reported to it as the Table stage, and the read ends
// with Cancelled when it is cancelled.
TableReadResult readDelimitedTable(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readDelimitedTable(const char* begin, const char* end) noexcept
{
    return readDelimitedTable(begin, end, nullptr);
}

// Reads the atom records of a PDB file from the bytes [begin, end), a byte-order mark at
// their start skipped: every line that begins with "ATOM" becomes one row of five columns,
// the serial number, the residue sequence number and the x, y, z coordinates. A record is
// read by its columns (counting from 1: 7-11, 23-26, 31-38, 39-46, 47-54), since neighbouring
// fields of real records touch (alternate locations, insertion codes, four-digit residue
// numbers, long negative coordinates). A record too short to hold the coordinate columns
// is split at spaces instead and takes the fields 1, 5, 6, 7 and 8 (counting from 0), as
// hand-written files separate their fields. A field that does not convert, or that the
// line does not have, gives 0. Columns and rows are named "1", "2", ...
// Fails with NoAtoms when the bytes hold no atom record. Progress as for readDelimitedTable.
TableReadResult readPdbAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readPdbAtoms(const char* begin, const char* end) noexcept
{
    return readPdbAtoms(begin, end, nullptr);
}

// Appends the names "1", "2", ... up to count (decimal), as unlabelled columns and rows get.
// Throws std::bad_alloc when memory runs out.
void fillNumberNames(std::vector<std::string>& names, size_t count);
