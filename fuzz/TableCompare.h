#pragma once

// Compares a reader's result with the reference's: the same error (and line), or the
// same table bit for bit.

#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "io/TableReadResult.h"

inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The shape every successful read promises.
inline void checkShape(const TableReadResult& table, int minRows)
{
    if (!table.ok())
        return;
    FUZZ_CHECK(table.colCount >= 1);
    FUZZ_CHECK(table.rowCount >= minRows);
    FUZZ_CHECK(table.data.size() == size_t(table.colCount));
    FUZZ_CHECK(table.colNames.size() == size_t(table.colCount));
    // Rows of a file without names are named by their numbers, with no name stored (also under
    // a header line over as many fields as the data).
    FUZZ_CHECK(table.rowNames.empty() || (table.labelled && table.rowNames.size() == size_t(table.rowCount)));
    for (const auto& column : table.data)
        FUZZ_CHECK(column.size() == size_t(table.rowCount));
}

inline void checkSame(const TableReadResult& real, const TableReadResult& expected)
{
    FUZZ_CHECK(real.error == expected.error);
    if (!expected.ok()) {
        if (expected.error == TableReadError::NotANumber || expected.error == TableReadError::VaryingColumns
            || expected.error == TableReadError::OpenQuote)
            FUZZ_CHECK(real.line == expected.line);
        return;
    }
    FUZZ_CHECK(real.colCount == expected.colCount);
    FUZZ_CHECK(real.rowCount == expected.rowCount);
    FUZZ_CHECK(real.labelled == expected.labelled);
    FUZZ_CHECK(real.separator == expected.separator);
    FUZZ_CHECK(real.colNames == expected.colNames);
    FUZZ_CHECK(real.rowNames == expected.rowNames);
    // A reader that leaves the kinds out reads numbers only.
    const size_t kinds = expected.kinds.empty() ? 0 : size_t(expected.colCount);
    FUZZ_CHECK(real.kinds.size() == expected.kinds.size());
    for (size_t c = 0; c < kinds; ++c) {
        FUZZ_CHECK(real.kinds[c] == expected.kinds[c]);
        const ColumnTexts& a = real.texts[c];
        const ColumnTexts& b = expected.texts[c];
        FUZZ_CHECK(a.names == b.names);
        FUZZ_CHECK(a.codes == b.codes);
        FUZZ_CHECK(a.seconds == b.seconds);
        FUZZ_CHECK(a.origin == b.origin || (a.origin != a.origin && b.origin != b.origin));
    }
    FUZZ_CHECK(real.data.size() == expected.data.size());
    for (size_t c = 0; c < expected.data.size(); ++c) {
        FUZZ_CHECK(real.data[c].size() == expected.data[c].size());
        for (size_t r = 0; r < expected.data[c].size(); ++r)
            FUZZ_CHECK(sameBits(real.data[c][r], expected.data[c][r]));
    }
}
