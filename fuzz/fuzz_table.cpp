// The delimited-text reader on any bytes: it must neither crash nor read outside them, and
// must give what the plain reference reader gives -- the same error at the same line, or
// the same table bit for bit.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "fuzz/ReferenceReaders.h"
#include "fuzz/TableCompare.h"
#include "io/DelimitedReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    const TableReadResult table = readDelimitedTable(begin, begin + size);
    checkShape(table, 2);
    checkSame(table, reference::readDelimited(QByteArray(begin, qsizetype(size))));
    return 0;
}
