// The mmCIF atom-site reader on any bytes: no crash, no read outside them, no endless
// parse, and a table of the promised shape -- the fifteen labelled columns, rows "1", "2", ...
// -- or one of its errors.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/TableCompare.h"
#include "io/MmcifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    const TableReadResult table = readMmcifAtoms(begin, begin + size);
    if (!table.ok()) {
        FUZZ_CHECK(table.error == TableReadError::BadSyntax || table.error == TableReadError::NoAtoms
            || table.error == TableReadError::TooLarge);
        return 0;
    }
    checkShape(table, 1);
    static const char* const kLabels[] = { "serial", "resseq", "x", "y", "z", "name", "altloc", "resname",
        "chain", "icode", "occupancy", "bfactor", "element", "charge", "record" };
    FUZZ_CHECK(table.colCount == int(sizeof kLabels / sizeof kLabels[0]));
    FUZZ_CHECK(table.labelled);
    for (int c = 0; c < table.colCount; ++c)
        FUZZ_CHECK(table.colNames[size_t(c)] == kLabels[c]);
    // A text column's values are its categories' numbers.
    for (size_t c = 0; c < table.kinds.size(); ++c) {
        if (table.kinds[c] != ColumnKind::Text)
            continue;
        for (int r = 0; r < table.rowCount; ++r) {
            const double v = table.data[c][size_t(r)];
            FUZZ_CHECK(
                std::isnan(v) || (v >= 0 && v < double(table.texts[c].names.size()) && v == std::floor(v)));
        }
    }
    FUZZ_CHECK(table.rowNames.empty()); // rows named by their numbers
    FUZZ_CHECK(table.rowName(size_t(table.rowCount - 1)) == std::to_string(table.rowCount));
    return 0;
}
