// Loading a table: the open dialog, the delimited-text and PDB readers, and the statistics
// and normalisation with which every successful load ends.

#include "app/Constants.h"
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

namespace {

// A warning box, preceded by its diagnostic line.
void warn(QWidget* parent, const QString& traceLine, const QString& text)
{
    // The box is modal: warning() returns only once the user has closed it, so whatever the caller
    // does next, such as resetData() after a failed read, waits until then.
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
    }
}

// Reads the open file with one of the readers; a file that does not fit into memory
// fails like a table that does not.
TableReadResult readTable(QFile& file, TableReadResult (*reader)(const char*, const char*) noexcept)
{
    // Destroyed on return, after the reader has built its result and while the caller's QFile
    // still exists to remove the mapping.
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
    // addItems() appends, so labels of an earlier table must be gone before this runs.
    // updateAssignment() takes the chooser's index minus 1 as the column, so column 0 has to land
    // at index 1, behind one entry that is already there.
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
    // An empty name means the dialog was cancelled; nothing has been reset yet, so the current
    // table stays.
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
    // Set before the contents are read, so the next dialog starts in this folder even when the
    // table turns out to be unreadable.
    dataDir = QFileInfo(file).path();

    // The name alone picks the reader, in any letter case: "a.PDB" goes to readPdbAtoms, every
    // other name to readDelimitedTable.
    if (fileName.endsWith(QLatin1String(".pdb"), Qt::CaseInsensitive)) {
        loadPDB(&file);
        return;
    }

    resetData();
    TableReadResult table = readTable(file, readDelimitedTable);
    if (!table.ok()) {
        warnReadError(this, table);
        resetData();
        return;
    }
    takeTable(*this, std::move(table));
    prepareData();
}

// The file must already be open, and it stays the caller's; reading starts at its current
// position.
void QtKelm::loadPDB(QFile* file)
{
    resetData();
    TableReadResult table = readTable(*file, readPdbAtoms);
    if (!table.ok()) {
        // Without atom records there is no row to prepare: the file is reported, not loaded.
        warnReadError(this, table);
        resetData();
        return;
    }
    takeTable(*this, std::move(table));
    prepareData();
}

// Expects data to hold colCount columns, as takeTable() leaves it. The order matters: statistics
// and normalised columns come first because updateAssignment() derives tick marks and display
// records from them.
void QtKelm::prepareData()
{
    // The loop below appends one entry per column, so leftovers from an earlier table would shift
    // every index: column 0 would still read the old table's values.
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
        // The current bounds start at the column's full extent, and normMin and normMax give the
        // same span in normalised units. For a column running from 2 to 6 the centre is 4 and the
        // scale 500, so 6 maps to 500 * (6 - 4) = 1000 and 2 to -1000.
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
    // Does nothing while dataLoaded is false, hence its place after markLoaded(). The argument is
    // ignored; the columns are read from the choosers.
    updateAssignment(0);
    rangeChoosed(0);
}
