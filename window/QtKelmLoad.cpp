// Loading a table: the open dialog, then the file read on a thread of its own (LoadRunner) while
// the window keeps the table it has; only a read that succeeded or failed, not one that was
// cancelled or that another program's change of the file spoilt, replaces it. Every successful
// load ends in prepareData(). A file that holds a saved view opens the view (QtKelmSession.cpp).

#include "window/QtKelm.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <new>
#include <utility>

#include "dialogs/Warning.h"
#include "io/DataFile.h"
#include "io/FileIdentity.h"
#include "io/ReadError.h"
#include "plot/DrawWidget.h"
#include "plot/ViewFile.h"
#include "window/ColumnNameModel.h"
#include "window/LoadRunner.h"

namespace {

void warnReadError(QWidget* parent, const ReadError& error)
{
    // A cancelled read is the user's own choice: nothing to report.
    if (!error.warning().isEmpty())
        kestrov::showWarning(parent, error.traceLine(), error.warning());
}

// Sets a flag while it lives.
class FlagWhile
{
public:
    explicit FlagWhile(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagWhile() { m_flag = false; }
    FlagWhile(const FlagWhile&) = delete;
    FlagWhile& operator=(const FlagWhile&) = delete;

private:
    bool& m_flag;
};

// Sets a count aside while it lives.
class CountAside
{
public:
    explicit CountAside(int& count)
        : m_count(count)
        , m_outer(std::exchange(count, 0))
    { }
    ~CountAside() { m_count = m_outer; }
    CountAside(const CountAside&) = delete;
    CountAside& operator=(const CountAside&) = delete;

private:
    int& m_count;
    int m_outer;
};

} // namespace

void QtKelm::loadData()
try {
    if (m_fileLoading)
        return;
    const MemoryStep step(*this);
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Datafile"), m_dataDir, QString());
    if (fileName.isEmpty())
        return;
    loadFile(fileName);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::loadFile(const QString& fileName)
try {
    if (m_fileLoading)
        return;
    const MemoryStep step(*this);
    // A view file, or a picture that carries its view, opens the view with its data; its first
    // bytes tell, and a table's are all that is read of it here.
    SavedView saved;
    const ViewError view = readViewFile(fileName, saved);
    if (holdsView(view)) {
        openSavedView(fileName, view, saved, QString());
        return;
    }
    loadDataFile(fileName);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::loadDataFile(const QString& fileName)
try {
    if (m_fileLoading)
        return;
    const MemoryStep step(*this);
    // Only a regular file is opened: opening a named pipe waits for a writer, and reading a pipe
    // or a device waits for its end, either of which can be never. The table loaded before, if
    // any, stays.
    QFile file(fileName);
    if (!openDataFile(file)) {
        warnReadError(this, ReadError(TableReadError::CannotOpen, 0));
        return;
    }
    if (dataFormatOf(fileName) == DataFormat::Pdb)
        loadPDB(&file);
    else
        loadOpenFile(file);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::loadPDB(QFile* file)
try {
    if (m_fileLoading)
        return;
    const MemoryStep step(*this);
    // Without atom records there is no row to prepare: such a file is reported, not loaded.
    loadOpenFile(*file);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::loadOpenFile(QFile& file)
{
    // The window's events go on during a read, and a second load must not start inside the
    // first; the slots those events run are memory steps of their own, not parts of the load.
    const FlagWhile loading(m_fileLoading);
    LoadRunner runner(this, file.fileName(), m_loadProgressShown);
    TableReadResult read;
    {
        const CountAside aside(m_memorySteps);
        read = runner.run([&file](ReadProgress& progress) { return readDataFile(file, &progress); });
    }
    if (read.error == TableReadError::Cancelled)
        return;
    // As after every load whose file opened, the window drops its table and its directory becomes
    // the file's; then it takes the new table, or warns and is reset.
    m_dataDir = QFileInfo(file).path();
    if (read.error == TableReadError::FileChanged) {
        // What was read is no table of the file, neither as it was nor as it is: the table the
        // window holds stays, and the user loads the file again once it is complete.
        runner.finish();
        warnReadError(this, readError(read));
        return;
    }
    if (!read.ok()) {
        runner.finish();
        resetData();
        warnReadError(this, readError(read));
        resetData();
        return;
    }
    runner.buildingPlot();
    resetData();
    takeTable(std::move(read), file.fileName());
    prepareData();
}

void QtKelm::takeTable(TableReadResult&& read, const QString& fileName)
{
    m_session.takeTable(Table::fromRead(std::move(read)), identityOf(fileName));
    const Table& table = m_session.table();
    if (table.onlyNumbers())
        m_columnNames->setNames(&table.labels());
    else
        m_columnNames->setNames(&table.labels(), [this](int c) { return m_session.table().chooserText(c); });
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        chooser->setCurrentIndex(0); // "none"
    rComboBox->setCurrentIndex(0); // column 0
}

void QtKelm::prepareData()
{
    // The session's filter holds every column's whole range since the table came in.
    markLoaded();
    updateAssignment(0);
    rangeChoosed(0);
}
