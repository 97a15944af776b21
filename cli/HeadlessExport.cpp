#include "cli/HeadlessExport.h"

#include <QFile>
#include <QFileInfo>
#include <new>
#include <sys/stat.h>

#include "io/DataFile.h"
#include "io/ReadError.h"
#include "io/VisibleDataWriter.h"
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
// The export dialog's quality at start; only a lossy format would use it.
constexpr int kQuality = 100;

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A filter of the command line: the rows whose value lies in its range, which two filters of
// one column intersect; a range beyond the column's values admits none of them. The bounds were
// found in the column's values (numbers, categories or dates).
void narrowFilter(RangeFilter& filter, const Table& table, int c, const ChosenColumns::Bounds& given)
{
    filter.narrow(c, given.from, given.to);
    filter.updateNormalised(table, c);
}

// Whether both names stand for one existing file, however they are spelled: through links,
// "..", "./" or another hard link.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first, second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// The stages that a picture and a file of rows share: the table, the chosen columns and the
// rows that pass the filters.
struct Filtered
{
    Table table;
    ChosenColumns chosen;
    std::vector<int> visible;
    std::size_t visibleCount = 0;
};

QString loadAndFilter(const QString& file, const ExportOptions& options, Filtered& out)
{
    // The open dialog hands over absolute names; so does the command line.
    TableReadResult read = readDataFile(QFileInfo(file).absoluteFilePath());
    if (!read.ok())
        return QStringLiteral("cannot load %1: %2").arg(quoted(file), readError(read).explanation());
    out.table = Table::fromRead(std::move(read));

    const QString complaint = findChosenColumns(out.table, options, file, out.chosen);
    if (!complaint.isEmpty())
        return complaint;

    RangeFilter filter;
    filter.reset(out.table);
    for (std::size_t i = 0; i < options.filters.size(); ++i)
        narrowFilter(filter, out.table, out.chosen.filters[i], out.chosen.bounds[i]);
    out.visible.resize(std::size_t(out.table.rowCount()));
    out.visibleCount = filter.visibleRows(out.table, out.visible);
    return QString();
}

QString exportPicture(const Filtered& filtered, const ExportOptions& options, const PictureFormat& format)
{
    const Table& table = filtered.table;
    ColumnAssignment assignment;
    assignment.assign(table, filtered.chosen.dimensions, options.scaleToCube, options.log);
    const int marks = options.marks >= 0 ? options.marks : kDefaultMarks;
    assignment.updateTicks(table, { marks, marks, marks });

    PlotScene scene;
    SceneBuilder::Options sceneOptions;
    sceneOptions.coordinates = !options.hideCoordinates;
    sceneOptions.tiny = options.tiny;
    sceneOptions.colorMap = options.colorMap;
    SceneBuilder().buildScene(
        table, assignment, filtered.visible, filtered.visibleCount, sceneOptions, scene);

    SceneView view;
    if (options.turned) {
        // The window keeps its camera upright unless told otherwise.
        SceneView::turn(
            *view.camera(), turnRadians(options.yawDegrees), turnRadians(options.pitchDegrees), true);
    }
    view.calculate(scene, true);
    if (view.failed())
        throw std::bad_alloc();
    QString reason;
    if (!PictureExporter(view.frame(), scene.legend(), *view.camera())
             .write(format, options.output, options.width, options.height, kQuality, options.white, &reason))
        return QStringLiteral("cannot write the picture %1: %2").arg(quoted(options.output), reason);
    return QString();
}

// The rows that pass the filters, every column, as "Save Visible Data" writes them.
QString exportRows(const Filtered& filtered, const ExportOptions& options)
{
    const Table& table = filtered.table;
    VisibleDataWriter::Result result;
    QString reason;
    if (table.onlyNumbers()) {
        std::vector<const float*> columns;
        columns.reserve(std::size_t(table.columnCount()));
        for (int c = 0; c < table.columnCount(); ++c)
            columns.push_back(table.values(c).data());
        result = VisibleDataWriter::writeTableRows(
            options.output, columns, filtered.visible.data(), filtered.visibleCount, &reason);
    } else { // texts and dates as read
        result = VisibleDataWriter::writeCells(
            options.output, int(filtered.visibleCount), table.columnCount(),
            [&](int i, int c) { return table.cellText(c, filtered.visible[std::size_t(i)]); }, &reason);
    }
    switch (result) {
    case VisibleDataWriter::Result::Written:
        return QString();
    case VisibleDataWriter::Result::CannotCreate:
        return QStringLiteral("cannot create the file %1: %2").arg(quoted(options.output), reason);
    case VisibleDataWriter::Result::WriteFailed:
        break;
    }
    return QStringLiteral("cannot write the file %1: %2").arg(quoted(options.output), reason);
}

} // namespace

QString HeadlessExport::run(const QString& file, const ExportOptions& options)
{
    const PictureFormat* format = options.format.isEmpty() ? PictureFormat::forFileName(options.output)
                                                           : PictureFormat::forExtension(options.format);
    if (!format && !options.rows)
        return QStringLiteral("--export: no picture format for %1").arg(quoted(options.output));
    // Written over its own input, the table would be lost for a picture of it. ("-" is standard
    // output, not a file of that name.)
    if (options.output != QLatin1String("-") && sameFile(options.output, file)) {
        return QStringLiteral("--export %1 names the file to load, %2; choose another name for the output")
            .arg(quoted(options.output), quoted(file));
    }
    try {
        Filtered filtered;
        QString complaint = loadAndFilter(file, options, filtered);
        if (complaint.isEmpty())
            complaint
                = options.rows ? exportRows(filtered, options) : exportPicture(filtered, options, *format);
        return complaint;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("cannot load %1: %2")
            .arg(quoted(file), ReadError(TableReadError::TooLarge, 0).explanation());
    }
}
