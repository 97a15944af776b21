#pragma once

// The reader of the atom records of PDB files. It works on the bytes of a whole file and
// knows nothing of widgets.

#include "io/TableReadResult.h"

class ReadProgress;

// Reads the atom records of a PDB file from the bytes [begin, end), a byte-order mark at
// their start skipped: every line that begins with "ATOM" becomes one row. A record is read by
// its columns (counting from 1), since neighbouring fields of real records touch (alternate
// locations, insertion codes, four-digit residue numbers, long negative coordinates):
//   "1" to "5": the serial number (7-11), the residue sequence number (23-26) and the x, y, z
//     coordinates (31-38, 39-46, 47-54);
//   then name (13-16), altloc (17), resname (18-20), chain (22), icode (27), occupancy
//     (55-60), bfactor (61-66), element (77-78) and charge (79-80).
// The texts (name, altloc, resname, chain, icode, element, charge) are text columns, each
// field without the blanks around it; a blank one is missing, and a column of blanks only is a
// column of missing numbers. occupancy and bfactor are numbers; a blank one, or one that is no
// number, is missing. A record too short for the coordinate columns is split at spaces instead
// and takes the fields 1, 5, 6, 7 and 8 (counting from 0) for the first five, as hand-written
// files separate their fields; the other columns are missing for it. Of the first five, a
// field that does not convert, or that the line does not have, gives 0. Rows are named "1",
// "2", ...; the table counts as labelled.
// Fails with NoAtoms when the bytes hold no atom record. Allocates only what the result
// holds; never throws. With progress, the bytes consumed are reported to it as the Table
// stage, and the read ends with Cancelled when it is cancelled.
TableReadResult readPdbAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readPdbAtoms(const char* begin, const char* end) noexcept
{
    return readPdbAtoms(begin, end, nullptr);
}
