#include "cli/HeadlessExport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "io/DataFile.h"
#include "io/ReadError.h"
#include "plot/PictureExporter.h"
#include "plot/PictureFormat.h"
#include "scene/PlotScene.h"
#include "scene/SceneBuilder.h"
#include "scene/SceneView.h"
#include "table/ColumnAssignment.h"
#include "table/RangeFilter.h"
#include "table/Table.h"

namespace {

// The "Marks" spin boxes' value at start.
constexpr int kDefaultMarks = 5;
// The export dialog's quality at start; for PNG it means the fastest compression.
constexpr int kQuality = 100;

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A bound as the filter's edits read it: text that is no number counts as 0.
float typedBound(const QString& text)
{
    bool ok = false;
    const float x = text.toFloat(&ok);
    return ok && !std::isnan(x) ? x : 0.0f;
}

// Types a filter's bounds as the window's edits take them: each kept within the column's range,
// the lower first; a lower bound above the upper one raises it, an upper bound below the lower
// one lowers it.
void typeFilter(RangeFilter& filter, const Table& table, int c, const ViewChoices::Filter& typed)
{
    const float lower = RangeFilter::clampToColumn(table, c, typedBound(typed.from));
    filter.setBounds(c, lower, std::max(lower, filter.bounds(c).upper));
    const float upper = RangeFilter::clampToColumn(table, c, typedBound(typed.to));
    filter.setBounds(c, std::min(filter.bounds(c).lower, upper), upper);
    filter.updateNormalised(table, c);
}

// Permissions for the picture: those of the file it replaces, or else those of a newly created
// file (the temporary file starts readable by its owner only).
mode_t pictureMode(const QByteArray& target)
{
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & mode_t(07777);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode_t(0666) & ~mask;
}

// Writes the picture beside its target under a name of its own and renames it onto the
// target once complete.
QString writePicture(
    const PictureExporter& exporter, const PictureFormat& format, const ExportOptions& options)
{
    const QString& output = options.output;
    const QFileInfo target(output);
    if (target.isDir())
        return QStringLiteral("cannot write the picture %1: it is a directory").arg(quoted(output));
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
        + QStringLiteral(".XXXXXX.") + QLatin1String(format.extension));
    if (!part.open())
        return QStringLiteral("cannot write the picture %1: %2").arg(quoted(output), part.errorString());
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    if (!exporter.write(format, part.fileName(), options.width, options.height, kQuality, options.white))
        return QStringLiteral("cannot write the picture %1").arg(quoted(output));
    if (::chmod(partName.constData(), pictureMode(targetName)) != 0
        || std::rename(partName.constData(), targetName.constData()) != 0) {
        return QStringLiteral("cannot write the picture %1: %2")
            .arg(quoted(output), QString::fromLocal8Bit(std::strerror(errno)));
    }
    part.setAutoRemove(false);
    return QString();
}

QString exportPicture(const QString& file, const ExportOptions& options, const PictureFormat& format)
{
    // The open dialog hands over absolute names; so does the command line.
    TableReadResult read = readDataFile(QFileInfo(file).absoluteFilePath());
    if (!read.ok())
        return QStringLiteral("cannot load %1: %2").arg(quoted(file), readError(read).explanation());
    const Table table = Table::fromRead(std::move(read));

    ChosenColumns chosen;
    const QString complaint = findChosenColumns(table, options, file, chosen);
    if (!complaint.isEmpty())
        return complaint;

    ColumnAssignment assignment;
    assignment.assign(table, chosen.dimensions, options.scaleToCube, options.log);
    const int marks = options.marks >= 0 ? options.marks : kDefaultMarks;
    assignment.updateTicks(table, { marks, marks, marks });

    RangeFilter filter;
    filter.reset(table);
    for (std::size_t i = 0; i < options.filters.size(); ++i)
        typeFilter(filter, table, chosen.filters[i], options.filters[i]);
    std::vector<int> visible(std::size_t(table.rowCount()));
    const std::size_t visibleCount = filter.visibleRows(table, visible);

    PlotScene scene;
    SceneBuilder::Options sceneOptions;
    sceneOptions.coordinates = !options.hideCoordinates;
    sceneOptions.tiny = options.tiny;
    sceneOptions.colorMap = options.colorMap;
    SceneBuilder().buildScene(table, assignment, visible, visibleCount, sceneOptions, scene);

    SceneView view;
    if (options.turned) {
        // The window keeps its camera upright unless told otherwise.
        SceneView::turn(
            *view.camera(), turnRadians(options.yawDegrees), turnRadians(options.pitchDegrees), true);
    }
    view.calculate(scene, true);
    if (view.failed())
        throw std::bad_alloc();
    return writePicture(PictureExporter(view.frame(), scene.legend(), *view.camera()), format, options);
}

} // namespace

QString HeadlessExport::run(const QString& file, const ExportOptions& options)
{
    const PictureFormat* format = PictureFormat::forFileName(options.output);
    if (!format)
        return QStringLiteral("--export: no picture format for %1").arg(quoted(options.output));
    try {
        return exportPicture(file, options, *format);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("cannot load %1: %2")
            .arg(quoted(file), ReadError(TableReadError::TooLarge, 0).explanation());
    }
}
