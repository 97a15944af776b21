#pragma once

// How the readers end a read: a failure carries nothing but its error and line, and a table
// is counted, named and checked for its rows in one place, so that the three readers cannot
// drift apart in what a finished table holds.

#include <cstddef>
#include <cstdint>

#include "io/TableReadResult.h"

// A result that holds only the error and its line (clamped to what an int holds).
TableReadResult failedRead(TableReadError error, int64_t line = 0);

// The fewest rows a reader's table may have, and how a table with fewer fails.
struct RowMinimum
{
    size_t rows;
    TableReadError error;
    // Whether a table with fewer rows still gets its names and trace line before it fails
    // (the delimited reader's order), or fails before them (the atom readers').
    bool tracedWhenShort;
};
// A delimited table needs two rows; a PDB or mmCIF file one atom.
inline constexpr RowMinimum kTableRows { 2, TableReadError::TooFewRows, true };
inline constexpr RowMinimum kAtomRows { 1, TableReadError::NoAtoms, false };

// Ends a read whose columns (colCount of them, in data) hold all their values: the rows are
// counted from column 0 (TooLarge beyond what an int counts), columns and rows that the
// reader gave no names are named "1", "2", ... (rows without names keep none: see
// TableReadResult::rowNames), the trace line "Cols : N Rows : M" is
// written, and a table with fewer rows than minimum asks for fails. Moves the table into the
// result, or returns a failure that holds nothing of it. Throws std::bad_alloc when memory
// runs out.
TableReadResult finishRead(TableReadResult&& result, const RowMinimum& minimum);
