#include "plot/PictureFormat.h"

#include <QFileInfo>
#include <iterator>

#include "plot/DrawWidget.h"

namespace {

// The export dialog's quality at start; for PNG it means the fastest compression.
constexpr int kQuality = 100;

// Formats that Qt's image writers produce from the plot's raster picture.
bool writeRaster(DrawWidget& plot, const QString& fileName, int width, int height, bool whiteBackground)
{
    return plot.exportAsPicture(fileName, width, height, kQuality, whiteBackground);
}

// Vector shapes, through Qt's SVG and PDF writers.
bool writeSvg(DrawWidget& plot, const QString& fileName, int width, int height, bool whiteBackground)
{
    return plot.exportAsSvg(fileName, width, height, whiteBackground);
}

bool writePdf(DrawWidget& plot, const QString& fileName, int width, int height, bool whiteBackground)
{
    return plot.exportAsPdf(fileName, width, height, whiteBackground);
}

const PictureFormat kFormats[] = {
    { "png", writeRaster },
    { "bmp", writeRaster },
    { "svg", writeSvg },
    { "pdf", writePdf },
};

} // namespace

const PictureFormat* PictureFormat::forFileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const PictureFormat& format : kFormats) {
        if (suffix.compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

QStringList PictureFormat::extensions()
{
    QStringList list;
    list.reserve(qsizetype(std::size(kFormats)));
    for (const PictureFormat& format : kFormats)
        list.append(QLatin1String(format.extension));
    return list;
}
