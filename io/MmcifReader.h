#pragma once

// The reader of mmCIF files, the Protein Data Bank's archive format. It is the only source
// file that sees the CIF parser, whose templates take long to compile.

#include "io/TableReadResult.h"

class ReadProgress;

// Reads the atom sites of an mmCIF file from the bytes [begin, end), a byte-order mark at their
// start skipped. The atom table is the first _atom_site table with the three coordinates, in
// whichever data block it stands: a block whose _atom_site items lack them (a stray item) is
// passed over. Every row of it (ATOM and HETATM alike) becomes one row of the columns
//   serial (id), resseq (auth_seq_id, else label_seq_id), x, y, z (Cartn_x, Cartn_y, Cartn_z),
//   name (auth_atom_id, else label_atom_id), altloc (label_alt_id), resname (auth_comp_id, else
//   label_comp_id), chain (auth_asym_id, else label_asym_id), icode (pdbx_PDB_ins_code),
//   occupancy, bfactor (B_iso_or_equiv), element (type_symbol), charge (pdbx_formal_charge) and
//   record (group_PDB: ATOM or HETATM)
// -- the first five where a PDB file has them (readPdbAtoms), the others under the labels a PDB
// file's get. Numbers convert as parseNumberField() converts them; CIF's marks for an unknown or
// inapplicable value ("?" and ".") are missing. Of the first five, other text that does not
// convert and an item that the table lacks give 0; of occupancy, bfactor and charge they are
// missing. The texts are text columns (a column of missing texts only is one of missing
// numbers). Rows are named "1", "2", ...; the table counts as labelled.
// Fails with BadSyntax when the bytes are not CIF (as the CIF grammar of the gemmi library
// defines it, with its checks of loops and of tags without value), and with NoAtoms when
// they hold no such row or the table lacks a coordinate. Allocates only what the result
// holds; never throws. Progress as for readDelimitedTable.
TableReadResult readMmcifAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept;
inline TableReadResult readMmcifAtoms(const char* begin, const char* end) noexcept
{
    return readMmcifAtoms(begin, end, nullptr);
}
