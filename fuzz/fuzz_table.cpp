// The delimited-text reader on any bytes: it must neither crash nor read outside them, and
// must give what the plain reference reader gives -- the same error at the same line, or
// the same table bit for bit -- whether it reads them whole or streamed in small pieces.
// A table that loads is saved as "Save Visible Data" saves it, and the saved bytes must read
// back as the same table: labels, row names, kinds, texts and values.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "fuzz/ReferenceReaders.h"
#include "fuzz/TableCompare.h"
#include "io/DelimitedReader.h"
#include "io/TextBlocks.h"
#include "table/SavedRows.h"
#include "table/Table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    TableReadResult table = readDelimitedTable(begin, begin + size);
    checkShape(table, 2);
    checkSame(table, reference::readDelimited(QByteArray(begin, qsizetype(size))));

    // The same bytes streamed, in pieces and chunks cut by the input's own length: read as
    // they read whole, failures in the same place.
    MemorySource source(begin, begin + size, 1 + size % 7);
    const TableReadResult streamed = readDelimitedTable(source, size, nullptr, 1 + size % 13);
    checkSame(streamed, table);
    FUZZ_CHECK(streamed.errorColumn == table.errorColumn && streamed.errorLabel == table.errorLabel
        && streamed.errorField == table.errorField && streamed.errorFields == table.errorFields);

    // Load, save, load again: the same table.
    if (table.ok()) {
        const Table loaded = Table::fromRead(std::move(table));
        std::vector<int> rows(std::size_t(loaded.rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        const SavedRows saved(loaded, rows.data(), rows.size());
        QByteArray file;
        for (std::size_t i = 0; i < saved.lineCount(); ++i) {
            saved.appendLine(file, i);
            file.append('\n');
        }
        checkSavedTable(loaded, readDelimitedTable(file.constData(), file.constData() + file.size()));
    }
    return 0;
}
