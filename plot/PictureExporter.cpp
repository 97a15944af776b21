#include "plot/PictureExporter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/WorkerTeam.h"
#include "io/AtomicFile.h"
#include "plot/LegendPainter.h"
#include "plot/PicturePainter.h"
#include "plot/ViewFile.h"
#include "scene/PlotLegend.h"

namespace {

// Vector pictures: an SVG shows at its size in CSS pixels (96 per inch); a PDF page has one
// point (1/72 inch) per pixel.
constexpr int kVectorDotsPerInch = 96;
constexpr int kPdfDotsPerInch = 72;
// Tells Qt's image writers to use their own default: for PNG a compression level that gives
// small files quickly, where the dialog's quality of 100 would mean no compression at all.
constexpr int kDefaultQuality = -1;

} // namespace

PictureExporter::PictureExporter(
    const SceneFrame& frame, const PlotLegend& legend, const ZOLT3D_II_Viewer& camera, bool outlinesOnly)
    : m_frame(frame)
    , m_legend(legend)
    , m_camera(camera)
    , m_outlinesOnly(outlinesOnly)
{ }

FramePaintOptions PictureExporter::options(int width, int height, bool whiteBackground) const
{
    // The frame mapped to a picture's own centre and scale.
    FramePaintOptions options;
    options.halfWidth = width / 2;
    options.halfHeight = height / 2;
    options.scale = float(std::min(width, height)) / kestrov::kProjectedSpan;
    options.fill = !m_outlinesOnly;
    options.darkenGrey = whiteBackground;
    return options;
}

bool PictureExporter::write(const PictureFormat& format, const QString& fileName, int width, int height,
    int quality, bool whiteBackground, QString* reason) const
{
    return writeFile(fileName, format.kind, QByteArray(format.extension), width, height,
        format.hasQuality() ? quality : kDefaultQuality, whiteBackground, reason);
}

bool PictureExporter::writeRaster(
    const QString& fileName, int width, int height, int quality, bool whiteBackground) const
{
    const PictureFormat* format = PictureFormat::forFileName(fileName);
    if (format && format->kind != PictureFormat::Kind::Raster)
        return false;
    if (format && !format->hasQuality())
        quality = kDefaultQuality;
    return writeFile(fileName, PictureFormat::Kind::Raster, QFileInfo(fileName).suffix().toLower().toLatin1(),
        width, height, quality, whiteBackground, nullptr);
}

bool PictureExporter::writeSvg(const QString& fileName, int width, int height, bool whiteBackground) const
{
    return writeFile(fileName, PictureFormat::Kind::Svg, QByteArray(), width, height, kDefaultQuality,
        whiteBackground, nullptr);
}

bool PictureExporter::writePdf(const QString& fileName, int width, int height, bool whiteBackground) const
{
    return writeFile(fileName, PictureFormat::Kind::Pdf, QByteArray(), width, height, kDefaultQuality,
        whiteBackground, nullptr);
}

bool PictureExporter::writeFile(const QString& fileName, PictureFormat::Kind kind,
    const QByteArray& imageFormat, int width, int height, int quality, bool whiteBackground,
    QString* reason) const
{
    const auto failed = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (width <= 0 || height <= 0)
        return failed(QStringLiteral("the picture has no pixels"));
    const QByteArray view = m_view ? m_view(fileName) : QByteArray();
    AtomicFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    bool painted = false;
    switch (kind) {
    case PictureFormat::Kind::Raster:
        painted = paintRaster(file, imageFormat.constData(), width, height, quality, whiteBackground, view);
        break;
    case PictureFormat::Kind::Svg:
        painted = paintSvg(file, width, height, whiteBackground, view);
        break;
    case PictureFormat::Kind::Pdf:
        painted = paintPdf(file, width, height, whiteBackground, view);
        break;
    }
    if (!painted) {
        // A writer stops at the first write that fails; the device knows why.
        return failed(
            file.hasFailed() ? file.errorString() : QStringLiteral("the picture could not be made"));
    }
    if (file.written() == 0)
        return failed(QStringLiteral("nothing was written"));
    // Also fails for a write that failed on the way while the writer went on.
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

bool PictureExporter::paintRaster(QIODevice& device, const char* imageFormat, int width, int height,
    int quality, bool whiteBackground, const QByteArray& view) const
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false; // too large to allocate
    // The whole picture in the background colour, edge pixels included.
    image.fill(whiteBackground ? Qt::white : Qt::black);

    // Antialiased, and painted in bands on all cores.
    const FramePaintOptions paint = options(width, height, whiteBackground);
    paintFrameInBands(image, m_frame, paint, true, WorkerTeam::shared());
    if (!m_legend.empty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintLegend(painter, m_legend, legendGeometry(m_camera, image.size(), paint.scale, whiteBackground));
    }
    // A text chunk of its own, compressed by the writer; formats without text chunks leave it out.
    if (!view.isEmpty())
        image.setText(QString::fromLatin1(kestrov::kPictureViewKey), QString::fromUtf8(view));
    return image.save(&device, imageFormat, quality);
}

void PictureExporter::paintVector(QPainter& painter, int width, int height, bool whiteBackground) const
{
    painter.fillRect(QRect(0, 0, width, height), whiteBackground ? Qt::white : Qt::black);
    // Labels as large as in the raster picture, whatever the device's resolution.
    QFont font;
    font.setPixelSize(QFontInfo(QFont()).pixelSize());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setBrush(QBrush(Qt::white));
    const FramePaintOptions paint = options(width, height, whiteBackground);
    paintFrameWithPainter(painter, m_frame, paint);
    paintLegend(
        painter, m_legend, legendGeometry(m_camera, QSize(width, height), paint.scale, whiteBackground));
}

bool PictureExporter::paintSvg(
    QIODevice& device, int width, int height, bool whiteBackground, const QByteArray& view) const
{
    // Painted into memory first when the view goes in after the opening tag.
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(view.isEmpty() ? &device : static_cast<QIODevice*>(&memory));
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    // Shown at width x height pixels by programs that take a CSS pixel as 1/96 inch.
    svg.setResolution(kVectorDotsPerInch);
    svg.setTitle(m_title);
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    paintVector(painter, width, height, whiteBackground);
    if (!painter.end())
        return false;
    if (view.isEmpty())
        return true;
    const QByteArray document = svgWithView(memory.data(), view);
    return device.write(document) == document.size();
}

bool PictureExporter::paintPdf(
    QIODevice& device, int width, int height, bool whiteBackground, const QByteArray& view) const
{
    QPdfWriter pdf(&device);
    if (!view.isEmpty())
        pdf.setDocumentXmpMetadata(xmpWithView(view));
    // One point of the page per pixel of the picture, no margins.
    pdf.setResolution(kPdfDotsPerInch);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!pdf.setPageSize(
            QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch)))
        return false;
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    paintVector(painter, width, height, whiteBackground);
    return painter.end();
}
