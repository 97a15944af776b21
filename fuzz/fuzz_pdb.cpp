// The PDB atom reader on any bytes: no crash, no read outside them, and the table the
// plain reference reader gives.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "fuzz/ReferenceReaders.h"
#include "fuzz/TableCompare.h"
#include "io/PdbReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    const TableReadResult table = readPdbAtoms(begin, begin + size);
    checkShape(table, 1);
    checkSame(table, reference::readPdb(QByteArray(begin, qsizetype(size))));
    return 0;
}
