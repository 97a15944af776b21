#pragma once

// Writes the view of a calculated frame to a picture file, without a widget: the plot's export
// dialog and the command line's pictures both go through it. PNG and BMP are pictures of pixels,
// antialiased and painted in bands on all cores; SVG and PDF hold vector shapes (one polygon per
// face that shows, lines, texts as text). The frame is mapped to the picture's own centre and
// scale; the legends are laid out for the picture's size. A picture can carry the view it shows
// (ViewFile.h): a PNG in a text chunk, an SVG in a metadata element, a PDF in its XMP metadata;
// a BMP has no room for it.

#include <QByteArray>
#include <QString>
#include <functional>

#include "plot/PictureFormat.h"

class QIODevice;
class SceneFrame;
class ZOLT3D_II_Viewer;
struct PlotLegend;
struct FramePaintOptions;
class QPainter;

class PictureExporter
{
public:
    // The frame as the camera sees it, with its legends. With outlinesOnly the triangles are
    // outlined, not filled, as the screen shows them while a button is held.
    PictureExporter(const SceneFrame& frame, const PlotLegend& legend, const ZOLT3D_II_Viewer& camera,
        bool outlinesOnly = false);

    // Writes a picture of width x height pixels (or points, for a PDF page) to fileName in the
    // given format, on a black or white background. quality goes to the image writer of a format
    // that compresses with loss; lossless ones are written with their writer's default
    // compression. The file is written whole or not at all: an existing file of that name keeps
    // its contents unless the whole picture reached the disk. Returns false when the picture
    // could not be made or written, with the reason in *reason when given.
    bool write(const PictureFormat& format, const QString& fileName, int width, int height, int quality,
        bool whiteBackground, QString* reason = nullptr) const;

    // A picture of pixels in the format that fileName's suffix names (any of Qt's image writers);
    // quality as for write().
    bool writeRaster(const QString& fileName, int width, int height, int quality, bool whiteBackground) const;
    bool writeSvg(const QString& fileName, int width, int height, bool whiteBackground) const;
    bool writePdf(const QString& fileName, int width, int height, bool whiteBackground) const;

    // The title an SVG file carries.
    void setTitle(const QString& title) { m_title = title; }
    // The view's text (ViewJson.h) that a picture written to a file of the given name carries;
    // none when not set or when it gives an empty text.
    using ViewText = std::function<QByteArray(const QString& fileName)>;
    void setView(ViewText view) { m_view = std::move(view); }

private:
    FramePaintOptions options(int width, int height, bool whiteBackground) const;
    void paintVector(QPainter& painter, int width, int height, bool whiteBackground) const;
    // Writes the picture to fileName through a whole-or-nothing file; imageFormat names Qt's
    // image writer of a Raster picture.
    bool writeFile(const QString& fileName, PictureFormat::Kind kind, const QByteArray& imageFormat,
        int width, int height, int quality, bool whiteBackground, QString* reason) const;
    bool paintRaster(QIODevice& device, const char* imageFormat, int width, int height, int quality,
        bool whiteBackground, const QByteArray& view) const;
    bool paintSvg(
        QIODevice& device, int width, int height, bool whiteBackground, const QByteArray& view) const;
    bool paintPdf(
        QIODevice& device, int width, int height, bool whiteBackground, const QByteArray& view) const;

    const SceneFrame& m_frame;
    const PlotLegend& m_legend;
    const ZOLT3D_II_Viewer& m_camera;
    bool m_outlinesOnly;
    QString m_title;
    ViewText m_view;
};
