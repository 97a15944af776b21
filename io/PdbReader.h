#pragma once

// The reader of the atom records of PDB files. It works on the bytes of a whole file and
// knows nothing of widgets.

#include "io/TableReadResult.h"

class ReadProgress;

// Reads the atom records of a PDB file from the bytes [begin, end), a byte-order mark at
// their start skipped: every line that begins with "ATOM" becomes one row of five columns,
// the serial number, the residue sequence number and the x, y, z coordinates. A record is
// read by its columns (counting from 1: 7-11, 23-26, 31-38, 39-46, 47-54), since neighbouring
// fields of real records touch (alternate locations, insertion codes, four-digit residue
// numbers, long negative coordinates). A record too short to hold the coordinate columns
// is split at spaces instead and takes the fields 1, 5, 6, 7 and 8 (counting from 0), as
// hand-written files separate their fields. A field that does not convert, or that the
// line does not have, gives 0. Columns and rows are named "1", "2", ...
// Fails with NoAtoms when the bytes hold no atom record. Allocates only what the result
// holds; never throws. With progress, the bytes consumed are reported to it as the Table
// stage, and the read ends with Cancelled when it is cancelled.
TableReadResult readPdbAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readPdbAtoms(const char* begin, const char* end) noexcept
{
    return readPdbAtoms(begin, end, nullptr);
}
