#pragma once

// Reading a data file by its name: which reader its name asks for, whether it is gzip-
// compressed, and the whole read from opening the file to the table. Free of widgets, for
// the window and the command line alike.

#include <QString>
#include <QStringView>

#include "io/TableReadResult.h"

class QFile;
class ReadProgress;

enum class DataFormat
{
    Table, // delimited text (DelimitedReader.h)
    Pdb, // atom records (PdbReader.h)
    Mmcif, // atom sites (MmcifReader.h)
};

// The format by the file's name, any letter case: ".pdb" and ".cif" or ".mmcif" name the atom
// formats, anything else is a table; "name.ext.gz" is read as "name.ext".
DataFormat dataFormatOf(QStringView fileName);

// Whether the file's name ends in ".gz", any letter case: its bytes are then decompressed
// before they are read.
bool isCompressedName(QStringView fileName);

// Opens the named file (file.fileName()) read-only in text mode, when it is a regular file.
// A directory, a named pipe or a device is refused without being opened: opening a named pipe
// waits for a writer, and reading a pipe or a device waits for its end, either of which can
// be never. Returns false, with the file closed, when the file is refused or does not open.
bool openDataFile(QFile& file);

// Reads the open file as its name asks. A plain table is parsed block by block as it is read
// (FileStream), with no copy of the whole file in memory; a compressed table is read into
// memory and parsed block by block as it is decompressed (GunzipSource), with no copy of the
// whole decompressed stream. PDB and mmCIF files are read into memory (FileBytes),
// decompressed when the name is compressed, turned from UTF-16 or carriage returns alone into
// the text the readers take (FileBytes::decodeText()), then read by the reader of the name's format;
// their bytes are given back before the table is taken. A file that cannot be read or
// decompressed fails with that error, like a table that cannot be read. With progress, every
// stage reports to it and a cancelled read ends with Cancelled.
TableReadResult readDataFile(QFile& file, ReadProgress* progress) noexcept;

// Opens and reads the named file without progress; CannotOpen when openDataFile() refuses it.
TableReadResult readDataFile(const QString& fileName) noexcept;
