// The mmCIF atom-site reader on any bytes: no crash, no read outside them, no endless
// parse, and a table of the promised shape -- five columns "1" to "5", rows "1", "2", ...
// -- or one of its errors.

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/MmcifReader.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/TableCompare.h"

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
    FUZZ_CHECK(table.colCount == 5);
    for (int c = 0; c < table.colCount; ++c)
        FUZZ_CHECK(table.colNames[size_t(c)] == std::to_string(c + 1));
    FUZZ_CHECK(table.rowNames.empty()); // rows named by their numbers
    FUZZ_CHECK(table.rowName(size_t(table.rowCount - 1)) == std::to_string(table.rowCount));
    return 0;
}
