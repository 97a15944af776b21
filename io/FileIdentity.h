#pragma once

// What identifies the bytes of a data file for a saved view: where it was, how large it was, when
// it was last changed and a checksum of its bytes. A view names the file it was made from by this,
// so that opening the view later can tell a missing file from a changed one.

#include <QDateTime>
#include <QString>

struct FileIdentity
{
    QString path; // absolute
    qint64 size = -1; // -1: not known
    QDateTime modified; // UTC; invalid when not known
    // CRC-32 of the bytes (zlib's, as gzip and zip store it), eight lower-case hex digits; empty
    // when not known.
    QString crc32;

    bool known() const { return !path.isEmpty(); }
};

// The path, size and modification time of a regular file; the checksum is left empty (it costs a
// read of the whole file). An identity without path when the file is missing or not a regular
// file.
FileIdentity identityOf(const QString& fileName);

// The CRC-32 of a regular file's bytes, read in blocks (nothing of the size of the file is held in
// memory), or an empty text when the file cannot be read.
QString fileCrc32(const QString& fileName);
