#pragma once

// The main window: column choosers, scale spin boxes, range filter, options, the main plot and
// the overview plot. It is a view of the loaded table: it holds the table, its column assignment,
// its range filter and the rows that pass it, and its slots read the widgets, ask the table and
// scene layers for the result and show it.

#include <QString>
#include <QWidget>
#include <vector>

#include "scene/SceneBuilder.h"
#include "scene/ViewChoices.h"
#include "table/ColumnAssignment.h"
#include "table/DisplayTupel.h"
#include "table/RangeFilter.h"
#include "table/Table.h"
#include "ui_MainWindow.h"

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFile;
class DrawWidget;
class Viewer;
class ExportWidget;
class ColumnNameModel;
struct TableReadResult;

class QtKelm : public QWidget, public Ui::MainWindow
{
    Q_OBJECT

public:
    QtKelm();
    ~QtKelm() override;

    // Window state (QtKelm.cpp)
    void resetData();
    void markLoaded();
    void setSlidersEnabled(bool enabled);

    // Running out of memory (QtKelm.cpp). Qt's event loop does not carry exceptions, so every
    // slot whose work allocates for the table (a load, a column choice, a filter, a scene, a
    // listing) is one memory step:
    //     void QtKelm::slot()
    //     try {
    //         const MemoryStep step(*this);
    //         ...
    //     } catch (const std::bad_alloc&) {
    //         memoryStepFailed();
    //     }
    // The outermost step reports the failure; a step that another one called passes it on,
    // so nothing of the failed work goes on with the table half made.
    class MemoryStep
    {
    public:
        explicit MemoryStep(QtKelm& window)
            : m_window(window)
        {
            ++m_window.m_memorySteps;
        }
        ~MemoryStep() { --m_window.m_memorySteps; }
        MemoryStep(const MemoryStep&) = delete;
        MemoryStep& operator=(const MemoryStep&) = delete;

    private:
        QtKelm& m_window;
    };
    // In the handler of a memory step: throws the exception on to an outer step, or reports it.
    void memoryStepFailed();
    // The window drops its table, gives back the memory it held for it and warns "Datei zu groß
    // für den Speicher!", as after a failed load. Throws nothing.
    void reportOutOfMemory();

    // Loading (QtKelmLoad.cpp). loadFile() is loadData() after the open dialog: it opens
    // and reads the named file, reporting every error itself.
    void loadFile(const QString& fileName);
    // Statistics are the table's own; this ends every successful load: the filter's whole
    // ranges, the title and sliders, the first assignment and the filter showing column 0.
    void prepareData();

    // The record of a row as the value box shows it.
    DisplayTupel displayTupel(int row) const;

    // Scene building (QtKelmScene.cpp)
    void buildDefaultAxes();
    void buildAxes();
    void buildScene();
    void filterRows();

    // The command line's choices (QtKelmChoices.cpp). Before a load: tiny symbols, hidden
    // coordinates, scale to cube and marks, which the window only stores while it holds no
    // table. After it: the columns, filters and turn, made through the window's controls as a
    // user makes them; returns the complaint about a column the table lacks, naming file, or an
    // empty text.
    void setViewOptions(const ViewChoices& choices);
    QString applyChoices(const ViewChoices& choices, const QString& file);

    // What the window holds.
    bool dataLoaded() const { return m_dataLoaded; }
    const Table& table() const { return m_table; }
    const ColumnAssignment& assignment() const { return m_assignment; }
    const RangeFilter& rangeFilter() const { return m_filter; }
    // The rows that pass the range filter, ascending; the first visibleCount() entries are valid.
    const std::vector<int>& visibleRows() const { return m_visibleRows; }
    int visibleCount() const { return m_visibleCount; }
    // The values of the rows last saved, one vector per row.
    const std::vector<std::vector<double>>& visibleData() const { return m_visibleData; }
    // Directory of the last file opened: the next open and save dialogs start there.
    const QString& dataDir() const { return m_dataDir; }
    bool silent() const { return m_silent; }
    // A file is being read: the window's events go on meanwhile, but no second load starts.
    bool fileLoading() const { return m_fileLoading; }
    // Whether a load reads on a thread of its own and shows its progress while the window goes
    // on (the default); off, a load reads on the calling thread.
    void setLoadProgressShown(bool shown) { m_loadProgressShown = shown; }

    // The window's parts.
    DrawWidget* drawWidget() const { return m_drawWidget; }
    DrawWidget* overviewWidget() const { return m_overviewWidget; }
    Viewer* dataViewer() const { return m_dataViewer; }
    ExportWidget* exportWidget() const { return m_exportWidget; }

public slots:
    void loadData();
    void loadPDB(QFile* file);
    void viewData();
    void viewDataArea(std::vector<int>* tupel);
    void saveData();
    void exportData();
    void updateAssignment(int);
    void updateScale();
    void colorMapChanged(int);
    void rangeChoosed(int index);
    void minEditAltered();
    void maxEditAltered();
    void updateSliders();
    void minSliderRangeAltered(int pos);
    void maxSliderRangeAltered(int pos);
    void updateSpinBoxes();
    void updateRange();
    void checkRangeModified();
    void setSilentEnabled();
    void setSilentDisabled();
    void scaleChanged(int);
    void forceChanged(int);
    void systemToggled(int);
    void resetPushed();
    void closeEvent(QCloseEvent* event) override;

protected:
    // Drag and drop (QtKelmDrop.cpp): a local file dropped anywhere on the window, plots
    // included, loads as if it had been chosen in the open dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Makes the whole window, plots and edits included, one target for dropped files.
    void acceptFileDrops();
    // Loads the open file; the window keeps its table while the file is read (QtKelmLoad.cpp).
    void loadOpenFile(QFile& file);
    // Takes a table that was read into the window and offers its columns in the choosers.
    void takeTable(TableReadResult&& read);
    // The column shown in the filter's chooser, or -1.
    int filterColumn() const;
    // The colour map chosen beside Color, and the line that tells how many rows the log
    // scales leave out (QtKelmAssign.cpp).
    kestrov::ColorMap colorMap() const;
    void showRowsLeftOut();
    // Rebuilds the listed rows' values from `rows` (ascending table rows) that pass the filter,
    // calling listed(row) for each (QtKelmView.cpp).
    template<class Rows, class Listed> void collectVisibleRows(const Rows& rows, Listed listed);

    Table m_table;
    ColumnAssignment m_assignment;
    RangeFilter m_filter;
    SceneBuilder m_sceneBuilder;
    std::vector<int> m_visibleRows;
    int m_visibleCount = 0;
    std::vector<std::vector<double>> m_visibleData;
    bool m_silent = false;
    bool m_dataLoaded = false;
    QString m_dataDir;
    DrawWidget* m_drawWidget = nullptr;
    DrawWidget* m_overviewWidget = nullptr;
    Viewer* m_dataViewer = nullptr;
    ExportWidget* m_exportWidget = nullptr;
    // The labels that the six column choosers list: the table's, shown in place.
    ColumnNameModel* m_columnNames = nullptr;
    bool m_fileLoading = false;
    bool m_loadProgressShown = true;
    // Memory steps under way (MemoryStep).
    int m_memorySteps = 0;
};
