#pragma once

// Compares a reader's result with the reference's: the same error (and line), or the
// same table bit for bit. And a table with what a saved file of it reads back as.

#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "io/TableReadResult.h"
#include "table/Table.h"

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
        FUZZ_CHECK(a.moments == b.moments);
        FUZZ_CHECK(a.origin == b.origin);
    }
    FUZZ_CHECK(real.data.size() == expected.data.size());
    for (size_t c = 0; c < expected.data.size(); ++c)
        FUZZ_CHECK(real.data[c] == expected.data[c]); // bit for bit
}

// A table against what its saved file reads back as: the same labels and row names as a user
// reads them, the same kind of every column that holds a value (a column of missing values only
// may come back as numbers or text), and every field the same: a number bit for bit, a text or
// date as its bytes.
inline void checkSavedTable(const Table& table, const TableReadResult& again)
{
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.colCount == table.columnCount() && again.rowCount == table.rowCount());
    FUZZ_CHECK(again.labelled == table.labelled());
    for (int c = 0; c < table.columnCount(); ++c)
        FUZZ_CHECK(again.colNames[std::size_t(c)] == table.label(c));
    const Table back = Table::fromRead(TableReadResult(again));
    for (int r = 0; r < table.rowCount(); ++r)
        FUZZ_CHECK(back.rowName(r) == table.rowName(r));
    for (int c = 0; c < table.columnCount(); ++c) {
        bool anyValue = false;
        for (int r = 0; r < table.rowCount(); ++r) {
            const std::string* text = table.fieldBytes(c, r);
            const std::string* textBack = back.fieldBytes(c, r);
            FUZZ_CHECK((text == nullptr) == (textBack == nullptr));
            if (text) {
                FUZZ_CHECK(*text == *textBack);
            } else {
                const double a = table.value(c, r);
                const double b = back.value(c, r);
                FUZZ_CHECK(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)));
            }
            anyValue = anyValue || !std::isnan(table.value(c, r));
        }
        FUZZ_CHECK(!anyValue || back.kind(c) == table.kind(c));
    }
}
