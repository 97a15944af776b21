#pragma once

// The main window: column choosers, scale spin boxes, range filter, options, the main
// plot and the overview plot. It owns the loaded table and everything derived from it.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <new>
#include <string>
#include <vector>

#include "engine3d/ZOLT3D_II_Creator.h"
#include "table/DisplayTupel.h"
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

class QtKelm : public QWidget, public Ui::MainWindow
{
    Q_OBJECT

public:
    // Dimensions of a row in the plot: X, Y, Z, Color, Size; the first three are axes.
    static constexpr int kDimensions = 5;
    static constexpr int kAxes = 3;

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
            ++m_window.memorySteps;
        }
        ~MemoryStep() { --m_window.memorySteps; }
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
    void prepareData();

    // Column assignment (QtKelmAssign.cpp). The axis factors follow the assignment and "Scale to
    // cube"; a row's record (what the value box shows) is made when it is asked for.
    void updateAxisScale();
    DisplayTupel displayTupel(int row) const;
    // The value of `row` in dimension 0..4 (X, Y, Z in scene units, Color and Size normalised),
    // 0 when the dimension has no column.
    float sceneValue(int dimension, int row) const;

    // Scene building (QtKelmScene.cpp)
    void buildDefaultAxes();
    void buildAxes();
    void buildScene();
    void filterRows();

    int colCount = 0;
    int rowCount = 0;
    int visibleCount = 0;
    bool silent = false;
    bool dataLoaded = false;
    QString dataDir;
    std::vector<std::vector<float>> data;
    std::vector<std::vector<float>> normData;
    std::vector<std::string> colNames;
    std::vector<std::string> rowNames;
    std::vector<float> curMax, curMin;
    std::vector<float> colMax, colMin;
    std::vector<float> normMin, normMax;
    std::vector<float> colCenter, colScale;
    std::vector<float> axisScale;
    std::vector<int> assignment;
    std::vector<double> tickMax, tickMin, tickStep;
    // The rows that pass the range filter, ascending; the first visibleCount entries are valid.
    std::vector<int> visibleRows;
    std::vector<std::vector<float>> visibleData;
    DrawWidget* drawWidget = nullptr;
    DrawWidget* overviewWidget = nullptr;
    Viewer* dataViewer = nullptr;
    ExportWidget* exportWidget = nullptr;
    ZOLT3D_II_Creator creator;
    // The labels that the six column choosers list: colNames, shown in place.
    ColumnNameModel* columnNames = nullptr;
    // A file is being read: the window's events go on meanwhile, but no second load starts.
    bool fileLoading = false;
    // Whether a load reads on a thread of its own and shows its progress while the window goes
    // on; off for a picture made without a window, whose load reads on the calling thread.
    bool loadProgressShown = true;
    // Memory steps under way (MemoryStep).
    int memorySteps = 0;

public slots:
    void loadData();
    void loadPDB(QFile* file);
    void viewData();
    void viewDataArea(std::vector<int>* tupel);
    void saveData();
    void exportData();
    void updateAssignment(int);
    void updateScale();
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
};
