#include "io/FileIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace {

// Read in blocks of this size: large enough that the checksum, not the calls, sets the pace.
constexpr qint64 kBlockBytes = 1 << 20;

} // namespace

FileIdentity identityOf(const QString& fileName)
{
    FileIdentity identity;
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile())
        return identity;
    identity.path = info.absoluteFilePath();
    identity.size = info.size();
    identity.modified = info.lastModified().toUTC();
    return identity;
}

QString fileCrc32(const QString& fileName)
{
    // Regular files only: a pipe or a device could be read forever. Binary mode: the checksum is
    // of the bytes as they are on the disk.
    if (!QFileInfo(fileName).isFile())
        return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    uLong crc = crc32_z(0, nullptr, 0);
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.constData()), z_size_t(n));
    }
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0'));
}
