// Loading a table: the open dialog, the delimited-text and PDB readers, and the statistics
// and normalisation with which every successful load ends.

#include "app/QtKelm.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <cstddef>

#include "app/ColumnStats.h"
#include "app/FileBytes.h"
#include "app/TableReader.h"
#include "app/Trace.h"
#include "engine3d/ExtVec3Df.h"
#include "engine3d/SmallObjectPool.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "engine3d/ZOLT3D_II_Point.h"
#include "engine3d/ZOLT3D_II_Polygon.h"

namespace {

constexpr std::size_t poolBlock(std::size_t bytes)
{
    const std::size_t g = SmallObjectPool::granularity;
    return (bytes + g - 1) / g * g;
}

// Pool memory of one data symbol: the object with its corners, faces and their two lists.
constexpr std::size_t kTetrahedronBytes = poolBlock(sizeof(ZOLT3D_II_Object))
    + 4 * poolBlock(sizeof(ExtVec3Df)) + 4 * poolBlock(sizeof(ZOLT3D_II_Polygon))
    + 2 * poolBlock(4 * sizeof(void*));
constexpr std::size_t kPointBytes = poolBlock(sizeof(ZOLT3D_II_Object)) + poolBlock(sizeof(ExtVec3Df))
    + poolBlock(sizeof(ZOLT3D_II_Point)) + 2 * poolBlock(sizeof(void*));

// Every load ends in a scene of one symbol per row. While the file is read, the pool's helper
// can prepare the memory of that scene on another core; the rows are estimated from the line
// ends in the first bytes. What the scene has not taken when the load is over, because the
// estimate was high or the file could not be loaded, goes back to the system.
class SceneMemory
{
public:
    SceneMemory(QFile& file, bool tinySymbols) { prepare(file, tinySymbols); }
    ~SceneMemory() { release(); }
    // No scene will come: called before a warning, so that nothing is prepared while it shows.
    static void release() { SmallObjectPool::releasePrepared(); }
    SceneMemory(const SceneMemory&) = delete;
    SceneMemory& operator=(const SceneMemory&) = delete;

private:
    static void prepare(QFile& file, bool tinySymbols);
};

void SceneMemory::prepare(QFile& file, bool tinySymbols)
{
    const qint64 size = file.size();
    if (file.isSequential() || size <= 0)
        return;
    const QByteArray head = file.peek(64 * 1024);
    if (head.isEmpty())
        return;
    const qint64 lines = std::max<qint64>(head.count('\n'), 1);
    const double rows = double(size) * double(lines) / double(head.size());
    const double bytes = rows * double(tinySymbols ? kPointBytes : kTetrahedronBytes);
    SmallObjectPool::prepareFor(std::size_t(std::min(bytes, 1e12)));
}

const QString kMessageTitle = QStringLiteral("QtKelm");

// A warning box, preceded by its diagnostic line.
void warn(QWidget* parent, const QString& traceLine, const QString& text)
{
    KTRACE << traceLine;
    QMessageBox::warning(parent, kMessageTitle, text, QMessageBox::Ok);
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
    }
}

// Reads the open file with one of the readers; a file that does not fit into memory
// fails like a table that does not.
TableReadResult readTable(QFile& file, TableReadResult (*reader)(const char*, const char*) noexcept)
{
    FileBytes bytes;
    if (!bytes.load(file)) {
        TableReadResult result;
        result.error = TableReadError::TooLarge;
        return result;
    }
    return reader(bytes.begin(), bytes.end());
}

// Moves a read table into the window and offers its columns in the six choosers.
void takeTable(QtKelm& window, TableReadResult&& table)
{
    window.colCount = table.colCount;
    window.rowCount = table.rowCount;
    window.data = std::move(table.data);
    window.colNames = std::move(table.colNames);
    window.rowNames = std::move(table.rowNames);

    QStringList labels;
    labels.reserve(qsizetype(window.colNames.size()));
    for (const std::string& name : window.colNames)
        labels.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    for (QComboBox* chooser : { window.xComboBox, window.yComboBox, window.zComboBox, window.cComboBox,
             window.sComboBox, window.rComboBox })
        chooser->addItems(labels);
}

} // namespace

void QtKelm::loadData()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Datafile"), dataDir, QString());
    if (fileName.isEmpty())
        return;
    loadFile(fileName);
}

void QtKelm::loadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The table loaded before, if any, stays.
        warn(this, QStringLiteral("Fehler beim Öffnen der Datei"),
            QStringLiteral("Fehler beim Öffnen der Datei!"));
        return;
    }
    dataDir = QFileInfo(file).path();

    if (fileName.endsWith(QLatin1String(".pdb"), Qt::CaseInsensitive)) {
        loadPDB(&file);
        return;
    }

    resetData();
    const SceneMemory sceneMemory(file, forceCheckBox->isChecked());
    TableReadResult table = readTable(file, readDelimitedTable);
    if (!table.ok()) {
        SceneMemory::release();
        warnReadError(this, table);
        resetData();
        return;
    }
    takeTable(*this, std::move(table));
    prepareData();
}

void QtKelm::loadPDB(QFile* file)
{
    resetData();
    const SceneMemory sceneMemory(*file, forceCheckBox->isChecked());
    TableReadResult table = readTable(*file, readPdbAtoms);
    if (!table.ok()) {
        // Without atom records there is no row to prepare: the file is reported, not loaded.
        SceneMemory::release();
        warnReadError(this, table);
        resetData();
        return;
    }
    takeTable(*this, std::move(table));
    prepareData();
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

    tupels.assign(size_t(rowCount), DisplayTupel());
    visibleTupels.assign(size_t(rowCount), nullptr);
    markLoaded();
    updateAssignment(0);
    rangeChoosed(0);
}
