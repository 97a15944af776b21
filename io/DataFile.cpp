#include "io/DataFile.h"

#include <QFile>
#include <QFileInfo>

#include "io/DelimitedReader.h"
#include "io/FileBytes.h"
#include "io/Gunzip.h"
#include "io/MmcifReader.h"
#include "io/PdbReader.h"
#include "io/ReadEnd.h"
#include "io/ReadProgress.h"

namespace {

using Reader = TableReadResult (*)(const char*, const char*, ReadProgress*) noexcept;

Reader readerOf(DataFormat format)
{
    switch (format) {
    case DataFormat::Pdb:
        return readPdbAtoms;
    case DataFormat::Mmcif:
        return readMmcifAtoms;
    case DataFormat::Table:
        return readDelimitedTable;
    }
    return readDelimitedTable;
}

} // namespace

DataFormat dataFormatOf(QStringView fileName)
{
    if (isCompressedName(fileName))
        fileName.chop(3);
    if (fileName.endsWith(u".pdb", Qt::CaseInsensitive))
        return DataFormat::Pdb;
    if (fileName.endsWith(u".cif", Qt::CaseInsensitive) || fileName.endsWith(u".mmcif", Qt::CaseInsensitive))
        return DataFormat::Mmcif;
    return DataFormat::Table;
}

bool isCompressedName(QStringView fileName)
{
    return fileName.endsWith(u".gz", Qt::CaseInsensitive);
}

bool openDataFile(QFile& file)
{
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    if (file.isSequential()) {
        file.close();
        return false;
    }
    return true;
}

TableReadResult readDataFile(QFile& file, ReadProgress* progress) noexcept
{
    // A plain table is parsed as it is read, a compressed one as it is decompressed; the atom
    // formats are read from memory as a whole.
    const DataFormat format = dataFormatOf(file.fileName());
    const bool compressed = isCompressedName(file.fileName());
    if (format == DataFormat::Table && !compressed) {
        FileStream stream(file);
        TableReadResult read = readDelimitedTable(stream, stream.size(), progress);
        // The stream looks at the file when its bytes run out; another program may change it
        // after that too, while the last of them are parsed.
        if (read.error != TableReadError::Cancelled && !stream.unchanged())
            return failedRead(TableReadError::FileChanged);
        return read;
    }
    FileBytes bytes;
    TableReadError error = bytes.load(file, progress);
    if (error == TableReadError::None && format == DataFormat::Table) {
        // Room is reserved for the rows that the trailer's size suggests, at most for what
        // the most compressible text expands to.
        constexpr size_t kMostExpansion = 64;
        const size_t packed = size_t(bytes.end() - bytes.begin());
        GunzipSource source(bytes.begin(), bytes.end());
        return readDelimitedTable(
            source, GunzipSource::statedSize(bytes.begin(), bytes.end(), packed * kMostExpansion), progress);
    }
    if (error == TableReadError::None && compressed)
        error = bytes.decompress(progress);
    if (error == TableReadError::None)
        error = bytes.decodeText();
    if (error != TableReadError::None)
        return failedRead(error);
    return readerOf(format)(bytes.begin(), bytes.end(), progress);
}

TableReadResult readDataFile(const QString& fileName) noexcept
{
    // Only the QFile itself can run out of memory here.
    try {
        QFile file(fileName);
        if (!openDataFile(file))
            return failedRead(TableReadError::CannotOpen);
        // Nobody watches this progress, but its reports are where a test can act on a read.
        ReadProgress progress;
        return readDataFile(file, &progress);
    } catch (...) {
        return failedRead(TableReadError::TooLarge);
    }
}
