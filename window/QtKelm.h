#pragma once

// The main window: column choosers, scale spin boxes, range filter, options, the main plot and
// the overview plot. It is a view of a plot session (PlotSession): the session holds the table,
// the view of it (columns, scales, filters, camera, ...) with what follows from it, and the
// history of views. The window shows the session in its widgets and plots, and its slots turn
// each edit of a widget into a change of the session.

#include <QString>
#include <QWidget>
#include <vector>

#include "plot/DrawWidget.h"
#include "scene/PlotSession.h"
#include "table/DisplayTupel.h"
#include "ui_MainWindow.h"

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFile;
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
    // and reads the named file, reporting every error itself. A file that holds a saved view
    // (a view file, or a picture that carries one) opens that view instead.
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

    // Saved views (QtKelmSession.cpp). openViewFile() opens the view that a file holds, with its
    // data file (or dataFile in its place, when given), saying in a warning what kept it from
    // applying whole: a missing data file (with the offer to look for it), a changed one,
    // missing columns. saveViewFile() writes the session to a view file; false, after a warning,
    // when it could not.
    void openViewFile(const QString& fileName, const QString& dataFile = QString());
    bool saveViewFile(const QString& fileName);
    // The turn and zoom as the command line takes them ("--turn 30,-15 --zoom 2000").
    QString viewLine() const;

    // What the window shows.
    PlotSession& session() { return m_session; }
    const PlotSession& session() const { return m_session; }
    bool dataLoaded() const { return m_dataLoaded; }
    const Table& table() const { return m_session.table(); }
    const ColumnAssignment& assignment() const { return m_session.assignment(); }
    const RangeFilter& rangeFilter() const { return m_session.filter(); }
    // The rows that pass the range filter, ascending; the first visibleCount() entries are valid.
    const std::vector<int>& visibleRows() const { return m_session.visibleRows(); }
    int visibleCount() const { return int(m_session.visibleCount()); }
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
    // Saved views and the history (QtKelmSession.cpp).
    void openView();
    void saveView();
    void undoView();
    void redoView();
    void homeView();
    // The camera or light as a gesture, the light chooser or "Keep Y-axis upright" left it.
    void viewMoved(DrawWidget::Gesture gesture);
    void lightChosen(int);
    void uprightChosen(int);
    void exportSettingsEdited();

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
    // Loads a data file, whatever it holds (QtKelmLoad.cpp).
    void loadDataFile(const QString& fileName);
    // Takes a table that was read from fileName into the session and offers its columns in the
    // choosers.
    void takeTable(TableReadResult&& read, const QString& fileName);
    // Opens a view that was read from viewFile (with the outcome of the read), with its data file
    // or dataFile in its place.
    void openSavedView(
        const QString& viewFile, const ViewError& read, const SavedView& saved, const QString& dataFile);
    // The column shown in the filter's chooser, or -1.
    int filterColumn() const;
    // The colour map chosen beside Color, and the line that tells how many rows the log
    // scales leave out (QtKelmAssign.cpp).
    kestrov::ColorMap colorMap() const;
    void showRowsLeftOut();
    // The session's look, columns and marks as the choosers, boxes and spin boxes show them.
    ColumnAssignment::Columns chosenColumns() const;
    ColumnAssignment::LogScales chosenLogScales() const;
    std::array<int, PlotView::kAxes> chosenMarks() const;
    // Showing the session (QtKelmSession.cpp): its whole view in the widgets, without any of
    // their signals; its camera and light in the plots; the outcome of a whole view applied.
    void showView(int filterColumn);
    void showCamera(bool overviewFollows);
    void showLight();
    void sessionApplied(const PlotSession::Applied& applied);
    // After a change that is a step of the history: records it and shows the line and buttons.
    void recordStep(ViewHistory::Step kind = ViewHistory::Step::Single);
    void showHistory();
    // The camera and light of the main plot into the session, and the plot then placed where
    // the session says (the turn rounded as the view line shows it).
    void takeCamera(bool overviewFollows);
    // The view's text for a picture written to fileName.
    QByteArray pictureView(const QString& fileName);
    // Marks the filter chooser's item of column c as narrowed or not, by its bounds.
    void markFilterColumn(int c);
    void makeExportWidget();
    // Rebuilds the listed rows' values from `rows` (ascending table rows) that pass the filter,
    // calling listed(row) for each (QtKelmView.cpp).
    template<class Rows, class Listed> void collectVisibleRows(const Rows& rows, Listed listed);

    PlotSession m_session;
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
    // Directory of the last view opened or saved.
    QString m_viewDir;
};
