// Loading a table: the open dialog, the delimited-text, PDB and mmCIF readers (of plain or
// gzip-compressed files), and the statistics and normalisation with which every successful
// load ends. The file is read on a thread of its own (LoadRunner) while the window keeps the
// table it has; only a read that succeeded or failed, not one that was cancelled, replaces it.

#include "dialogs/Warning.h"
#include "window/QtKelm.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "io/DelimitedReader.h"
#include "io/FileBytes.h"
#include "io/MmcifReader.h"
#include "io/PdbReader.h"
#include "io/Trace.h"
#include "table/ColumnStats.h"
#include "window/ColumnNameModel.h"
#include "window/LoadRunner.h"

namespace {

// A warning box, preceded by its diagnostic line.
void warn(QWidget* parent, const QString& traceLine, const QString& text)
{
    KTRACE << traceLine;
    QMessageBox::warning(parent, kestrov::messageTitle(), text, QMessageBox::Ok);
}

void warnReadError(QWidget* parent, const TableReadResult& result)
{
    switch (result.error) {
    case TableReadError::None:
        break;
    case TableReadError::EmptyFile:
        warn(parent, QStringLiteral("Fehler beim Öffnen der Datei"),
            QStringLiteral("Datei nicht vorhanden oder Datei ist leer!"));
        break;
    case TableReadError::NoFields:
        warn(parent, QStringLiteral("Keine Daten in der Datei Vorhanden"),
            QStringLiteral("Keine Daten in der Datei Vorhanden!"));
        break;
    case TableReadError::NotANumber:
        warn(parent, QStringLiteral("String statt Zahl"), QStringLiteral("String statt Zahl!"));
        break;
    case TableReadError::VaryingColumns:
        warn(parent, QStringLiteral("Ungleiche Anzahl von Datenspalten ! "),
            QStringLiteral("Variierende Anzahl von Spalten\nin Zeile ") + QString::number(result.line)
                + QLatin1Char('!'));
        break;
    case TableReadError::TooFewRows:
        warn(parent, QStringLiteral("Mindestens zwei Zeilen erforderlich !"),
            QStringLiteral("Mindestens zwei Zeilen erforderlich !"));
        break;
    case TableReadError::NoAtoms:
        warn(parent, QStringLiteral("Keine Atome in der Datei gefunden"),
            QStringLiteral("Keine Atome in der Datei gefunden!"));
        break;
    case TableReadError::TooLarge:
        warn(parent, QStringLiteral("Datei zu groß"), QStringLiteral("Datei zu groß für den Speicher!"));
        break;
    case TableReadError::BadSyntax:
        warn(parent, QStringLiteral("Fehlerhafte mmCIF-Datei"), QStringLiteral("Fehlerhafte mmCIF-Datei!"));
        break;
    case TableReadError::BadCompression:
        warn(parent, QStringLiteral("Komprimierte Datei beschädigt oder unvollständig"),
            QStringLiteral("Komprimierte Datei beschädigt oder unvollständig!"));
        break;
    case TableReadError::CannotOpen:
        warn(parent, QStringLiteral("Fehler beim Öffnen der Datei"),
            QStringLiteral("Fehler beim Öffnen der Datei!"));
        break;
    case TableReadError::ReadFailed:
        warn(parent, QStringLiteral("Fehler beim Lesen der Datei"),
            QStringLiteral("Fehler beim Lesen der Datei!"));
        break;
    case TableReadError::Cancelled:
        break; // the user's own choice: nothing to report
    }
}

enum class Format
{
    Table,
    Pdb,
    Mmcif,
};

// The format by the file's name, any letter case: "name.ext.gz" is read as "name.ext".
Format formatOf(QStringView name)
{
    if (name.endsWith(u".gz", Qt::CaseInsensitive))
        name.chop(3);
    if (name.endsWith(u".pdb", Qt::CaseInsensitive))
        return Format::Pdb;
    if (name.endsWith(u".cif", Qt::CaseInsensitive) || name.endsWith(u".mmcif", Qt::CaseInsensitive))
        return Format::Mmcif;
    return Format::Table;
}

bool compressed(const QString& name)
{
    return name.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
}

using Reader = TableReadResult (*)(const char*, const char*, ReadProgress*) noexcept;

// Reads the open file (decompressed when its name ends in ".gz") with one of the readers,
// reporting to progress. A file that cannot be read or decompressed fails like a table that
// cannot be read; its bytes are given back before the table is taken.
TableReadResult readTable(QFile& file, Reader reader, ReadProgress& progress) noexcept
{
    FileBytes bytes;
    TableReadError error = bytes.load(file, &progress);
    if (error == TableReadError::None && compressed(file.fileName()))
        error = bytes.decompress(&progress);
    if (error != TableReadError::None) {
        TableReadResult result;
        result.error = error;
        return result;
    }
    return reader(bytes.begin(), bytes.end(), &progress);
}

// Moves a read table into the window and offers its columns in the six choosers. Throws
// std::bad_alloc when memory runs out meanwhile (the load's memory step reports it).
void takeTable(QtKelm& window, TableReadResult&& table)
{
    window.colCount = table.colCount;
    window.rowCount = table.rowCount;
    window.data = std::move(table.data);
    window.colNames = std::move(table.colNames);
    window.rowNames = std::move(table.rowNames);

    window.columnNames->setNames(&window.colNames);
    for (QComboBox* chooser :
        { window.xComboBox, window.yComboBox, window.zComboBox, window.cComboBox, window.sComboBox })
        chooser->setCurrentIndex(0); // "none"
    window.rComboBox->setCurrentIndex(0); // column 0
}

// Marks the window as loading while it lives: the window's events go on during a read, and
// a second load must not start inside the first.
class LoadingFlag
{
public:
    explicit LoadingFlag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~LoadingFlag() { m_flag = false; }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    bool& m_flag;
};

// The window's memory steps under way, set aside while it lives: the slots that the window's
// events run during a read are steps of their own, not parts of the load's.
class MemoryStepsAside
{
public:
    explicit MemoryStepsAside(int& steps)
        : m_steps(steps)
        , m_outer(std::exchange(steps, 0))
    { }
    ~MemoryStepsAside() { m_steps = m_outer; }
    MemoryStepsAside(const MemoryStepsAside&) = delete;
    MemoryStepsAside& operator=(const MemoryStepsAside&) = delete;

private:
    int& m_steps;
    int m_outer;
};

// Loads the open file with one of the readers. The window keeps its table while the file is
// read; then, as after every load whose file opened, it drops it (and its directory becomes
// the file's) and takes the new table, or warns and is reset. A cancelled read changes
// nothing.
void loadWith(QtKelm& window, QFile& file, Reader reader)
{
    const LoadingFlag loading(window.fileLoading);
    LoadRunner runner(&window, file.fileName(), window.loadProgressShown);
    TableReadResult table;
    {
        const MemoryStepsAside aside(window.memorySteps);
        table = runner.run(
            [&file, reader](ReadProgress& progress) { return readTable(file, reader, progress); });
    }
    if (table.error == TableReadError::Cancelled)
        return;
    window.dataDir = QFileInfo(file).path();
    if (!table.ok()) {
        runner.finish();
        window.resetData();
        warnReadError(&window, table);
        window.resetData();
        return;
    }
    runner.buildingPlot();
    window.resetData();
    takeTable(window, std::move(table));
    window.prepareData();
}

} // namespace

void QtKelm::loadData()
try {
    if (fileLoading)
        return;
    const MemoryStep step(*this);
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Datafile"), dataDir, QString());
    if (fileName.isEmpty())
        return;
    loadFile(fileName);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::loadFile(const QString& fileName)
try {
    if (fileLoading)
        return;
    const MemoryStep step(*this);
    // Only a regular file is opened: opening a named pipe waits for a writer, and reading
    // a pipe or a device waits for its end, either of which can be never. The table loaded
    // before, if any, stays.
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text)
        || file.isSequential()) {
        warn(this, QStringLiteral("Fehler beim Öffnen der Datei"),
            QStringLiteral("Fehler beim Öffnen der Datei!"));
        return;
    }

    const Format format = formatOf(fileName);
    if (format == Format::Pdb) {
        loadPDB(&file);
        return;
    }
    loadWith(*this, file, format == Format::Mmcif ? Reader(readMmcifAtoms) : Reader(readDelimitedTable));
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::loadPDB(QFile* file)
try {
    if (fileLoading)
        return;
    const MemoryStep step(*this);
    // Without atom records there is no row to prepare: such a file is reported, not loaded.
    loadWith(*this, *file, Reader(readPdbAtoms));
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::prepareData()
{
    for (auto* perColumn :
        { &colMax, &colMin, &curMax, &curMin, &colCenter, &colScale, &normMin, &normMax }) {
        perColumn->clear();
        perColumn->reserve(size_t(colCount));
    }
    normData.resize(size_t(colCount));

    for (size_t c = 0; c < size_t(colCount); ++c) {
        const std::vector<float>& values = data[c];
        const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
        colMax.push_back(stats.max);
        colMin.push_back(stats.min);
        curMax.push_back(stats.max);
        curMin.push_back(stats.min);
        colCenter.push_back(stats.center);
        colScale.push_back(stats.scale);
        stats.normaliseColumn(values.data(), values.size(), normData[c]);
        normMin.push_back(-ColumnStats::kNormRange);
        normMax.push_back(ColumnStats::kNormRange);
    }

    visibleRows.assign(size_t(rowCount), 0);
    markLoaded();
    updateAssignment(0);
    rangeChoosed(0);
}
