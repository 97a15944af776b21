#pragma once

// The reader of delimited text tables, the format of every data file that is no PDB or mmCIF
// file. It reads the bytes of a whole file in memory, or streams them from a source a block
// at a time, and knows nothing of widgets.

#include <cstddef>

#include "io/TableReadResult.h"

class ByteSource;
class ReadProgress;

// Reads a delimited text table from the bytes [begin, end), a byte-order mark at their
// start skipped; a text in UTF-16, or with carriage returns alone for line ends, is read as
// TextSource.h turns it into UTF-8 with line feeds. Lines end at "\n"; a "\r" right before it is
// dropped, as a file read in text mode drops it. Lines of nothing but blanks (spaces, tabs,
// carriage returns) are skipped wherever they stand, and from the third record on lines of at
// most one character (line end included); both still count in line numbers. The separator is the
// first of: each tab ending a field, runs of tabs as one, ";", ",", runs of spaces as one (when a
// number is among the fields so cut) that cuts the first lines into the same number of fields;
// else the first found in line 1 when it cuts out a number, else none: one column. A file is
// labelled when line 2 has more fields than line 1 (line 1 then holds the column labels and
// every data line begins with the row name), or as many and some column of line 1 holds a word
// over a number (or over a truth value, TRUE or FALSE). Values convert as
// parseNumberField() converts them, exactly to the double they write; a column whose fields are
// not all numbers holds dates or text, each field kept as its bytes (a number among them too:
// 00123 stays 00123).
// On success the result holds colCount columns of rowCount >= 2 values, the labels
// ("1", "2", ... when unlabelled) and the row names ("1", "2", ... when unlabelled).
// On failure only error and line are meaningful. Trace lines go to KTRACE. Allocates
// only what the result holds; never throws.
// With progress, the bytes consumed are reported to it as the Table stage, and the read ends
// with Cancelled when it is cancelled. A column of numbers that turns to text further down has
// the fields of its numbers read again (a second read of the bytes, reported again).
TableReadResult readDelimitedTable(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readDelimitedTable(const char* begin, const char* end) noexcept
{
    return readDelimitedTable(begin, end, nullptr);
}

// The bytes of a streamed read come in blocks of this many: large enough that a read costs
// nothing against parsing it, small enough to stay in the processor's cache while it is parsed.
inline constexpr size_t kTableBlockBytes = size_t(1) << 20;

// Reads the same table from a source of about `size` bytes (for the progress and to estimate
// the rows), parsing each block as it comes: memory holds a block and the part of a record
// that a block cuts, never the whole file. The result is the one the bytes give when read
// whole; a source that fails gives ReadFailed, a record beyond memory TooLarge, a text in UTF-32
// UnknownEncoding. The fields read again come from source.restart(); a source that cannot
// start again leaves those numbers their shortest text.
TableReadResult readDelimitedTable(
    ByteSource& source, size_t size, ReadProgress* progress, size_t blockSize = kTableBlockBytes) noexcept;
