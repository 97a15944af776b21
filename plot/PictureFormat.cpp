/*
 * Answers every format lookup from one constant table, so the pointers handed out stay valid while
 * the program runs and callers must not delete them.
 */
#include "plot/PictureFormat.h"

#include <QFileInfo>
#include <iterator>

namespace {

const PictureFormat kFormats[] = {
    { "png", PictureFormat::Kind::Raster, false },
    { "bmp", PictureFormat::Kind::Raster, false },
    { "svg", PictureFormat::Kind::Svg, false },
    { "pdf", PictureFormat::Kind::Pdf, false },
};

} // namespace

const PictureFormat* PictureFormat::forExtension(const QString& extension)
{
    for (const PictureFormat& format : kFormats) {
        // The whole extension must match: "PNG" finds png, ".png" finds nothing.
        if (extension.compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

const PictureFormat* PictureFormat::forFileName(const QString& fileName)
{
    // Only what follows the last dot counts: "a.svg.PNG" is looked up as "PNG", a raster picture.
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
