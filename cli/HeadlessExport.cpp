/*
 * Carries out one export inside a single local PlotSession: setUp fills it from the view, the
 * table and the options, then exportRows or exportPicture reads it and writes the output. Each
 * step returns an empty string for success or the finished complaint, and the first complaint ends
 * the job. Remarks that do not stop the job collect in a separate list, while exhausted memory
 * travels as std::bad_alloc up to run. The options are applied after the saved view, so they must
 * stay last to have the final word.
 */
#include "cli/HeadlessExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>
#include <sys/stat.h>

#include "io/DataFile.h"
#include "io/FileIdentity.h"
#include "io/ReadError.h"
#include "io/VisibleDataWriter.h"
#include "plot/PictureExporter.h"
#include "plot/PictureFormat.h"
#include "plot/ViewFile.h"
#include "scene/PlotScene.h"
#include "scene/PlotSession.h"
#include "scene/SceneView.h"
#include "scene/ViewJson.h"
#include "table/SavedRows.h"
#include "table/Table.h"

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString quotedList(const QStringList& names)
{
    QStringList quotedNames;
    for (const QString& name : names)
        quotedNames.append(quoted(name));
    return quotedNames.join(QStringLiteral(", "));
}

// Whether both names stand for one existing file, however they are spelled: through links,
// "..", "./" or another hard link.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first, second;
    // stat follows links, and device and inode together identify a file. A name that cannot be
    // looked up makes the answer false, so an output that does not exist yet matches no input.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// The data file of a saved view: where it was, or else where it lies from the view file as it lay
// then; empty when it is in neither place.
QString locatedData(const SavedView& saved, const QString& viewFile)
{
    if (QFileInfo(saved.data.path).isFile())
        return QFileInfo(saved.data.path).absoluteFilePath();
    if (!saved.relativePath.isEmpty()) {
        // A view and its table moved together from /a to /b are found here: a relativePath of
        // t.tsv is looked up as /b/t.tsv, whatever the working directory.
        const QFileInfo moved(QFileInfo(viewFile).absoluteDir(), saved.relativePath);
        if (moved.isFile())
            return moved.absoluteFilePath();
    }
    return QString();
}

// The session the window would show: the table, the saved view over it, then the options.
QString setUp(const QString& file, const ExportOptions& options, PlotSession& session, QStringList& warnings)
{
    QString viewFile = options.viewFile;
    QString dataFile = file;
    SavedView saved;
    if (viewFile.isEmpty()) {
        // A FILE that holds a saved view is that view, with its own data.
        const ViewError read = readViewFile(file, saved);
        // A view that is recognised but cannot be read ends the job here instead of being tried as
        // a table. When file holds no view, viewFile stays empty and saved is not used further.
        if (holdsView(read)) {
            if (!read.ok())
                return QStringLiteral("cannot read the view %1: %2").arg(quoted(file), read.explanation());
            viewFile = file;
            // An empty dataFile is the sign, read by ownData below, that the table has to come
            // from the view.
            dataFile.clear();
        }
    } else {
        const ViewError read = readViewFile(viewFile, saved);
        if (!read.ok())
            return QStringLiteral("cannot read the view %1: %2").arg(quoted(viewFile), read.explanation());
    }
    const bool view = !viewFile.isEmpty();
    // A FILE given beside a view takes the place of the view's own data: then ownData is false,
    // and neither the search for the saved path nor the comparison with the saved size and
    // checksum takes place.
    const bool ownData = view && dataFile.isEmpty();
    if (ownData) {
        if (!saved.data.known())
            return QStringLiteral("the view %1 names no data file; give a FILE to load")
                .arg(quoted(viewFile));
        dataFile = locatedData(saved, viewFile);
        if (dataFile.isEmpty())
            return QStringLiteral("the data file of the view %1 is missing: %2")
                .arg(quoted(viewFile), quoted(QDir::toNativeSeparators(saved.data.path)));
    }
    // Written over its own input, the table or the view would be lost for a picture of it. ("-"
    // is standard output, not a file of that name.)
    const bool toFile = options.output != QLatin1String("-");
    if (toFile && sameFile(options.output, dataFile)) {
        return QStringLiteral("--export %1 names the file to load, %2; choose another name for the output")
            .arg(quoted(options.output), quoted(dataFile));
    }
    if (toFile && view && sameFile(options.output, viewFile)) {
        return QStringLiteral("--export %1 names the view to open, %2; choose another name for the output")
            .arg(quoted(options.output), quoted(viewFile));
    }

    // The open dialog hands over absolute names; so does the command line.
    const QString path = QFileInfo(dataFile).absoluteFilePath();
    TableReadResult read = readDataFile(path);
    if (!read.ok())
        return QStringLiteral("cannot load %1: %2").arg(quoted(dataFile), readError(read).explanation());
    // The table takes over the contents of read, so read must not be used after this line.
    session.takeTable(Table::fromRead(std::move(read)), identityOf(path));
    session.refilter();

    if (view) {
        if (ownData) {
            const FileIdentity& then = saved.data;
            // A negative size or an empty checksum means that the view did not record it, and that
            // half is skipped. With 1200 bytes saved and 1250 found, the size settles the matter
            // and the checksum is not asked for.
            if ((then.size >= 0 && then.size != session.dataFile().size)
                || (!then.crc32.isEmpty() && then.crc32 != session.dataChecksum()))
                warnings.append(QStringLiteral("the data file %1 has changed since the view was saved; the "
                                               "picture may not show what the view did")
                                    .arg(quoted(dataFile)));
        }
        const PlotSession::Applied applied = session.apply(saved.view);
        if (!applied.missingColumns.isEmpty())
            warnings.append(QStringLiteral("%1 has no column %2 of the view %3; the rest of the view applies")
                                .arg(quoted(dataFile), quotedList(applied.missingColumns), quoted(viewFile)));
        // exportPicture starts from these settings and lays the options over them.
        session.setExportSettings(saved.exportSettings);
    }
    // When the view supplied the table, file is empty or names the view itself, so the located
    // data file is passed instead.
    return applyChoices(session, options, view && ownData ? dataFile : file);
}

QString exportPicture(PlotSession& session, const ExportOptions& options, const PictureFormat& format)
{
    ExportSettings settings = session.exportSettings();
    // Width alone decides whether both sizes are replaced, so the two must be set together. 800 by
    // 600 clears square; 800 by 800 leaves it as it was and does not turn it on.
    if (options.width > 0) {
        settings.width = options.width;
        settings.height = options.height;
        settings.square = options.width == options.height && settings.square;
    }
    // The option can only turn white on; without it the session's own setting stands.
    if (options.white)
        settings.white = true;
    settings.format = QString::fromLatin1(format.extension);
    // Stored before the exporter calls back for session.saved(), so that the session is saved with
    // the settings of this picture.
    session.setExportSettings(settings);

    PlotScene scene;
    session.buildScene(scene);
    SceneView view;
    // Camera and light must be placed before calculate, and the same camera goes to the exporter
    // afterwards.
    session.placeCamera(*view.camera());
    session.placeLight(*view.light());
    view.calculate(scene, session.lightAtCamera());
    // Thrown so that a failed calculation reaches the same handler in run as a failed allocation.
    if (view.failed())
        throw std::bad_alloc();
    PictureExporter exporter(view.frame(), scene.legend(), *view.camera());
    // The callback holds the session by reference, so the exporter must not outlive it.
    exporter.setView(
        [&session](const QString& fileName) { return viewToJson(session.saved(fileName), true); });
    QString reason;
    if (!exporter.write(format, options.output, settings.width, settings.height, settings.quality,
            settings.white, &reason))
        return QStringLiteral("cannot write the picture %1: %2").arg(quoted(options.output), reason);
    return QString();
}

// The rows that pass the filters, every column, as "Save Visible Data" writes them.
QString exportRows(const PlotSession& session, const ExportOptions& options)
{
    QString reason;
    const VisibleDataWriter::Result result
        = SavedRows(session.table(), session.visibleRows().data(), session.visibleCount())
              .write(options.output, &reason);
    switch (result) {
    case VisibleDataWriter::Result::Written:
        return QString();
    case VisibleDataWriter::Result::CannotCreate:
        return QStringLiteral("cannot create the file %1: %2").arg(quoted(options.output), reason);
    case VisibleDataWriter::Result::WriteFailed:
        // Leaves the switch for the shared return below, so the function ends in a return on every
        // path.
        break;
    }
    return QStringLiteral("cannot write the file %1: %2").arg(quoted(options.output), reason);
}

} // namespace

QString HeadlessExport::run(const QString& file, const ExportOptions& options, QStringList* warnings)
{
    // An explicit format wins over the output's ending: out.dat with the format png is looked up
    // as png.
    const PictureFormat* format = options.format.isEmpty() ? PictureFormat::forFileName(options.output)
                                                           : PictureFormat::forExtension(options.format);
    // Rows need no picture format, so a null format passes only with options.rows set. The choice
    // further down relies on this, as it dereferences format only for a picture.
    if (!format && !options.rows)
        return QStringLiteral("--export: no picture format for %1").arg(quoted(options.output));
    QStringList notes;
    try {
        PlotSession session;
        QString complaint = setUp(file, options, session, notes);
        if (complaint.isEmpty())
            complaint
                = options.rows ? exportRows(session, options) : exportPicture(session, options, *format);
        // Handed over before the complaint is returned, so the caller gets the remarks of a failed
        // job too.
        if (warnings)
            *warnings = notes;
        return complaint;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("cannot load %1: %2")
            .arg(quoted(file), ReadError(TableReadError::TooLarge, 0).explanation());
    }
}
