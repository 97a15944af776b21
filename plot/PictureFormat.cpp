#include "plot/PictureFormat.h"

#include <QFileInfo>
#include <iterator>

namespace {

const PictureFormat kFormats[] = {
    { "png", PictureFormat::Kind::Raster },
    { "bmp", PictureFormat::Kind::Raster },
    { "svg", PictureFormat::Kind::Svg },
    { "pdf", PictureFormat::Kind::Pdf },
};

} // namespace

const PictureFormat* PictureFormat::forExtension(const QString& extension)
{
    for (const PictureFormat& format : kFormats) {
        if (extension.compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

const PictureFormat* PictureFormat::forFileName(const QString& fileName)
{
    return forExtension(QFileInfo(fileName).suffix());
}

QStringList PictureFormat::extensions()
{
    QStringList list;
    list.reserve(qsizetype(std::size(kFormats)));
    for (const PictureFormat& format : kFormats)
        list.append(QLatin1String(format.extension));
    return list;
}
