#pragma once

// The reader of mmCIF files, the Protein Data Bank's archive format. It is the only source
// file that sees the CIF parser, whose templates take long to compile.

#include "io/TableReadResult.h"

class ReadProgress;

// Reads the atom sites of an mmCIF file from the bytes [begin, end), a byte-order mark at
// their start skipped, into the five columns that a PDB file gives (readPdbAtoms). The atom
// table is the first _atom_site table with the three coordinates, in whichever data block it
// stands: a block whose _atom_site items lack them (a stray item) is passed over. Every row of
// it whose group_PDB is "ATOM" (every row when the table has no group_PDB) becomes one row of
// the atom serial number (id), the residue number as the PDB file numbers it (auth_seq_id,
// else label_seq_id) and Cartn_x, Cartn_y, Cartn_z. Values convert as parseFloatField()
// converts them; CIF's marks for an unknown or inapplicable value ("?" and ".") give nan,
// other text that does not convert and a column that the table lacks give 0. Columns and
// rows are named "1", "2", ...
// Fails with BadSyntax when the bytes are not CIF (as the CIF grammar of the gemmi library
// defines it, with its checks of loops and of tags without value), and with NoAtoms when
// they hold no such row or the table lacks a coordinate. Allocates only what the result
// holds; never throws. Progress as for readDelimitedTable.
TableReadResult readMmcifAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readMmcifAtoms(const char* begin, const char* end) noexcept
{
    return readMmcifAtoms(begin, end, nullptr);
}
