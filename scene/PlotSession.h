#pragma once

// A plot session: the loaded table with the file it came from, the view of it (PlotView) and what
// follows from the view (the column assignment with its tick scales, the range filter and the rows
// that pass it), the history of views for undo and redo, and the export settings. Free of widgets:
// the window shows a session and turns its controls' edits into changes of it; the command line
// sets one up and paints it without a window. Building the scene, placing the camera and the
// light are one path for both, so that the same session gives the same picture.
//
// The window's controls change the view stage by stage, in the order their slots run
// (setColumns(), updateTicks(), setFilterBounds(), refilter(), ...). A whole view, from the
// history, a file or the command line, goes through apply(), which runs each stage it needs once
// and tells the listener what changed.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "io/FileIdentity.h"
#include "scene/PlotView.h"
#include "scene/SceneBuilder.h"
#include "scene/ViewHistory.h"
#include "scene/ViewJson.h"
#include "table/ColumnAssignment.h"
#include "table/RangeFilter.h"
#include "table/Table.h"

class PlotScene;
class ZOLT3D_II_Light;
class ZOLT3D_II_Viewer;

class PlotSession
{
public:
    // What a change of the view asks of whoever shows it.
    enum Change : unsigned
    {
        Assignment = 1u << 0, // columns, their scales or the axis factors
        Ticks = 1u << 1,
        Filter = 1u << 2, // the bounds, and the rows that pass
        Scene = 1u << 3, // the main plot's scene is to be built anew
        Camera = 1u << 4,
        Light = 1u << 5,
        Options = 1u << 6, // a control without a part in the picture (a log box without column)
    };
    using Changes = unsigned;

    struct Applied
    {
        Changes changes = 0;
        // The columns of the view that the table does not have (by label, or number), and those
        // whose bounds it cannot read; the rest of the view applies without them.
        QStringList missingColumns;
        // The column whose range the filter should show, or -1 to keep the one shown, and the
        // columns whose range changed.
        int filterColumn = -1;
        std::vector<int> filterColumns;
    };

    // The table

    // A loaded table, read from file: the columns go back to "none" and linear, the colour map
    // to its default, every filter to its column's whole range; the look, the camera and the
    // light stay. The history starts anew with the next record().
    void takeTable(Table&& table, const FileIdentity& file);
    // No table; the rest of the view as for takeTable().
    void clear();
    bool hasTable() const { return !m_table.empty(); }
    const Table& table() const { return m_table; }
    const FileIdentity& dataFile() const { return m_dataFile; }
    // The data file's checksum, read from the file at the first call (or set by whoever read it
    // already); empty when the file has changed since it was loaded or cannot be read.
    const QString& dataChecksum();
    void setDataChecksum(const QString& crc32)
    {
        m_dataFile.crc32 = crc32;
        m_checksumKnown = true;
    }

    // The view and what follows from it

    const PlotView& view() const { return m_view; }
    const ColumnAssignment& assignment() const { return m_assignment; }
    const RangeFilter& filter() const { return m_filter; }
    // The rows that pass the filter, ascending; the first visibleCount() entries are valid.
    const std::vector<int>& visibleRows() const { return m_visibleRows; }
    std::size_t visibleCount() const { return m_visibleCount; }
    // The column of a view's reference in this table (by label, or else by its number), or -1.
    int columnOf(const ColumnRef& ref) const;
    // The reference of a column of this table.
    ColumnRef refOf(int column) const;

    // Stages of the window's controls; each does what it says and no more.

    // The columns of the five dimensions (-1 for none), their log scales and "Scale to cube",
    // and with a table the assignment that follows. The tick scales follow with updateTicks().
    void setColumns(
        const ColumnAssignment::Columns& columns, const ColumnAssignment::LogScales& log, bool scaleToCube);
    void setMarks(const std::array<int, PlotView::kAxes>& marks);
    void updateTicks();
    void setColorMap(kestrov::ColorMap map) { m_view.colorMap = map; }
    void setTiny(bool tiny) { m_view.tiny = tiny; }
    void setHideCoordinates(bool hide) { m_view.hideCoordinates = hide; }
    // Column c's bounds in its own units; the rows follow with updateNormalised() and refilter().
    void setFilterBounds(int c, double lower, double upper);
    // Returns whether column c's normalised bounds moved.
    bool updateNormalised(int c);
    void refilter();
    void setCamera(const CameraView& camera) { m_view.camera = camera; }
    void setLight(const LightView& light) { m_view.light = light; }

    // A whole view: made to fit the table (its columns found, its bounds read, its turn rounded),
    // then only the stages that it changes, each once. filterColumn, when not -1, is the column
    // the filter is to show; else the last one whose range changed. Tells the listener.
    Applied apply(const PlotView& view, int filterColumn = -1);
    // Called with the outcome of every apply(), undo() and redo().
    void setListener(std::function<void(const Applied&)> listener) { m_listener = std::move(listener); }

    // History: record() after each change that the user made (a drag, a column, a filter edit,
    // ...), as one step or in a run of steps of one kind.
    void record(ViewHistory::Step kind = ViewHistory::Step::Single) { m_history.record(m_view, kind); }
    // The history then holds the current view alone; tells the listener (with no change).
    void restartHistory();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    bool undo();
    bool redo();

    // Export settings (not part of the history).
    const ExportSettings& exportSettings() const { return m_exportSettings; }
    void setExportSettings(const ExportSettings& settings) { m_exportSettings = settings; }

    // The session as a view file or a picture holds it, with the bounds of columns of text or dates
    // as their names or dates, and the data file's path relative to the folder of viewFile.
    SavedView saved(const QString& viewFile);

    // One path to the picture

    SceneBuilder::Options sceneOptions() const;
    // Empties the scene and builds the view of the rows that pass the filter into it.
    void buildScene(PlotScene& scene);
    // Adds the axes of the assigned columns and the cube.
    void buildAxes(PlotScene& scene);
    // The overview plot's fixed axes.
    void buildDefaultAxes(PlotScene& overview);
    void placeCamera(ZOLT3D_II_Viewer& camera) const;
    // The light's place and reference point (a light at the camera is moved there by each frame).
    void placeLight(ZOLT3D_II_Light& light) const;
    bool lightAtCamera() const { return m_view.light.place == LightView::Camera; }

private:
    // The view made to fit the table.
    PlotView fitted(const PlotView& view, Applied& applied) const;
    // Whether column c's bounds are its whole range.
    bool whole(int c, double lower, double upper) const;
    // Forgets what the table decided.
    void dropTableView();
    void notify(const Applied& applied);

    Table m_table;
    FileIdentity m_dataFile;
    bool m_checksumKnown = false;
    PlotView m_view;
    ExportSettings m_exportSettings;
    ColumnAssignment m_assignment;
    RangeFilter m_filter;
    std::vector<int> m_visibleRows;
    std::size_t m_visibleCount = 0;
    SceneBuilder m_builder;
    ViewHistory m_history;
    std::function<void(const Applied&)> m_listener;
};
