// The delimited-text reader on any bytes: it must neither crash nor read outside them, and
// must give what the plain reference reader gives -- the same error at the same line, or
// the same table bit for bit -- whether it reads them whole or streamed in small pieces.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "fuzz/ReferenceReaders.h"
#include "fuzz/TableCompare.h"
#include "io/DelimitedReader.h"
#include "io/TextBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    const TableReadResult table = readDelimitedTable(begin, begin + size);
    checkShape(table, 2);
    checkSame(table, reference::readDelimited(QByteArray(begin, qsizetype(size))));

    // The same bytes streamed, in pieces and chunks cut by the input's own length: read as
    // they read whole, failures in the same place.
    MemorySource source(begin, begin + size, 1 + size % 7);
    const TableReadResult streamed = readDelimitedTable(source, size, nullptr, 1 + size % 13);
    checkSame(streamed, table);
    FUZZ_CHECK(streamed.errorColumn == table.errorColumn && streamed.errorLabel == table.errorLabel
        && streamed.errorField == table.errorField && streamed.errorFields == table.errorFields);
    return 0;
}
