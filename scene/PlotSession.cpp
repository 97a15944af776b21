/*
 * Keeps a loaded table, the view of it and what derives from both in step. Edits come in two ways:
 * the single setters change one stage and leave the later ones to the caller, while apply() fits a
 * whole view to the table, compares it with the current one and runs just the stages that differ.
 * Both write m_view, which the history records and the build and place methods read. The visible
 * rows are current only after refilter(), so that has to run before buildScene().
 */
#include "scene/PlotSession.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "engine3d/ZOLT3D_II_Light.h"
#include "scene/CameraView.h"
#include "scene/PlotScene.h"

namespace {

template<class Container> void release(Container& container) noexcept
{
    // clear() would keep the capacity; swapping with an empty temporary frees the storage when the
    // temporary dies.
    Container().swap(container);
}

// The range of column c in a list of ranges ascending by column, or the end.
std::vector<FilterRange>::const_iterator rangeOf(const std::vector<FilterRange>& ranges, int c)
{
    const auto it = std::lower_bound(ranges.begin(), ranges.end(), c,
        [](const FilterRange& r, int column) { return r.column.number < column; });
    // lower_bound() gives the first range at or after c, so the number must still be checked.
    return it != ranges.end() && it->column.number == c ? it : ranges.end();
}

QString nameOf(const ColumnRef& ref)
{
    if (!ref.label.empty())
        return QString::fromLatin1(ref.label.data(), qsizetype(ref.label.size()));
    // Columns count from 0 inside and from 1 for the reader: an unlabelled column 0 reads "1".
    return QString::number(ref.number + 1);
}

} // namespace

// Takes back everything that depends on the table's columns or rows. Scale to cube, marks, tiny
// symbols, hidden coordinates, camera and light are not touched.
void PlotSession::dropTableView()
{
    m_assignment.clear();
    m_filter.clear();
    release(m_visibleRows);
    // Goes to 0 together with the released rows, since the count says how many entries of the list
    // may be read.
    m_visibleCount = 0;
    m_view.columns = {};
    m_view.log = {};
    m_view.colorMap = PlotView().colorMap;
    m_view.filters.clear();
    m_history.clear();
}

void PlotSession::takeTable(Table&& table, const FileIdentity& file)
{
    dropTableView();
    m_table = std::move(table);
    m_dataFile = file;
    m_checksumKnown = false;
    // Has to follow the move, because the filter takes its columns from the new table.
    m_filter.reset(m_table);
}

void PlotSession::clear()
{
    dropTableView();
    m_table = Table();
    m_dataFile = FileIdentity();
    m_checksumKnown = false;
}

const QString& PlotSession::dataChecksum()
{
    // The flag is set before the file is read, so an empty result is remembered too and the file
    // is not tried again until another table is taken.
    if (!m_checksumKnown && m_dataFile.known()) {
        m_checksumKnown = true;
        // Only the bytes that were loaded have the table's checksum: a file changed since has
        // none to give.
        const FileIdentity now = identityOf(m_dataFile.path);
        const bool unchanged = now.size == m_dataFile.size && now.modified == m_dataFile.modified;
        m_dataFile.crc32 = unchanged ? fileCrc32(m_dataFile.path) : QString();
    }
    return m_dataFile.crc32;
}

// Tries the number if its label agrees or is empty, then the first column with the label, then the
// bare number. For example, "mass" at number 2 finds column 5 if "mass" has moved there; if no
// column is called "mass", it falls back to column 2, provided the table has one.
int PlotSession::columnOf(const ColumnRef& ref) const
{
    if (ref.none())
        return -1;
    const int count = m_table.columnCount();
    const bool numbered = ref.number >= 0 && ref.number < count;
    // The usual case, a view of this very table, costs no search.
    if (numbered && (ref.label.empty() || m_table.label(ref.number) == ref.label))
        return ref.number;
    if (!ref.label.empty()) {
        const std::vector<std::string>& labels = m_table.labels();
        const auto it = std::find(labels.begin(), labels.end(), ref.label);
        if (it != labels.end())
            return int(it - labels.begin());
    }
    return numbered ? ref.number : -1;
}

ColumnRef PlotSession::refOf(int column) const
{
    if (column < 0 || column >= m_table.columnCount())
        return ColumnRef();
    return ColumnRef { m_table.label(column), column };
}

void PlotSession::setColumns(
    const ColumnAssignment::Columns& columns, const ColumnAssignment::LogScales& log, bool scaleToCube)
{
    // The view takes the columns even without a table, but then refOf() turns each index outside
    // the table into a default reference.
    for (int d = 0; d < PlotView::kDimensions; ++d)
        m_view.columns[std::size_t(d)] = refOf(columns[std::size_t(d)]);
    m_view.log = log;
    m_view.scaleToCube = scaleToCube;
    if (hasTable())
        m_assignment.assign(m_table, columns, scaleToCube, log);
}

void PlotSession::setMarks(const std::array<int, PlotView::kAxes>& marks)
{
    m_view.marks = marks;
}

void PlotSession::updateTicks()
{
    if (hasTable())
        m_assignment.updateTicks(m_table, m_view.marks);
}

// Compares exactly, so a bound that misses the minimum or maximum by a rounding error counts as a
// real filter.
bool PlotSession::whole(int c, double lower, double upper) const
{
    const ColumnStats& s = m_table.stats(c);
    return lower == s.min && upper == s.max;
}

// Keeps the view's filter list ascending by column, with at most one range per column and none
// that spans the whole column. The binary searches and the comparison of views in apply() rely on
// this form.
void PlotSession::setFilterBounds(int c, double lower, double upper)
{
    m_filter.setBounds(c, lower, upper);
    std::vector<FilterRange>& ranges = m_view.filters;
    const auto at = std::lower_bound(ranges.begin(), ranges.end(), c,
        [](const FilterRange& r, int column) { return r.column.number < column; });
    const bool listed = at != ranges.end() && at->column.number == c;
    // A whole range filters nothing, so it is taken out of the list rather than stored.
    if (whole(c, lower, upper)) {
        if (listed)
            ranges.erase(at);
        return;
    }
    const FilterRange range { refOf(c), lower, upper, QString(), QString() };
    if (listed)
        *at = range;
    else
        ranges.insert(at, range);
}

bool PlotSession::updateNormalised(int c)
{
    return m_filter.updateNormalised(m_table, c);
}

void PlotSession::refilter()
{
    const std::size_t rows = std::size_t(m_table.rowCount());
    // The list only grows here, so it can be longer than the number of passing rows;
    // m_visibleCount marks the end of the valid part.
    if (m_visibleRows.size() < rows)
        m_visibleRows.resize(rows, 0);
    m_visibleCount = hasTable() ? m_filter.visibleRows(m_table, m_visibleRows) : 0;
}

// Works on a copy and leaves the session as it is. Column references are rewritten to this table's
// own labels and numbers, and filters to plain numbers, so that apply() can compare the result
// with m_view directly.
PlotView PlotSession::fitted(const PlotView& view, Applied& applied) const
{
    PlotView out = view;
    const bool table = hasTable();
    for (int d = 0; d < PlotView::kDimensions; ++d) {
        const ColumnRef& ref = view.columns[std::size_t(d)];
        const int c = columnOf(ref);
        // A dimension set to none is not missing, and without a table nothing is reported.
        if (table && c < 0 && !ref.none())
            applied.missingColumns.append(nameOf(ref));
        out.columns[std::size_t(d)] = refOf(c);
    }

    out.filters.clear();
    for (const FilterRange& given : view.filters) {
        const int c = columnOf(given.column);
        if (!table)
            break;
        double from = given.from;
        double to = given.to;
        // A bound's text takes precedence over its number, and valueOfText() writes the value it
        // reads into from or to. The test of c comes first so that no missing column is looked up.
        const bool read = c >= 0 && (given.fromText.isEmpty() || m_table.valueOfText(c, given.fromText, from))
            && (given.toText.isEmpty() || m_table.valueOfText(c, given.toText, to));
        if (!read || !std::isfinite(from) || !std::isfinite(to)) {
            applied.missingColumns.append(nameOf(given.column));
            continue;
        }
        // A later range of the same column replaces an earlier one.
        const auto at = std::lower_bound(out.filters.begin(), out.filters.end(), c,
            [](const FilterRange& r, int column) { return r.column.number < column; });
        // The earlier range goes even if the new one is whole: column 3 with 1 to 5, followed by
        // column 3 with its full range, ends up without a filter. An unreadable range has already
        // been skipped and replaces nothing.
        if (at != out.filters.end() && at->column.number == c)
            out.filters.erase(at);
        if (whole(c, from, to))
            continue;
        // Searched again because the erase may have invalidated the earlier iterator.
        out.filters.insert(std::lower_bound(out.filters.begin(), out.filters.end(), c,
                               [](const FilterRange& r, int column) { return r.column.number < column; }),
            FilterRange { refOf(c), from, to, QString(), QString() });
    }

    // A column can be missing both as a dimension and as a filter, but is named once.
    applied.missingColumns.removeDuplicates();

    CameraView& camera = out.camera;
    camera.yaw = kestrov::roundedTurn(camera.yaw);
    camera.pitch = kestrov::roundedTurn(camera.pitch);
    camera.roll = kestrov::roundedTurn(camera.roll);
    camera.zoom = std::isfinite(camera.zoom) ? std::clamp(camera.zoom, kestrov::kMinZoom, kestrov::kMaxZoom)
                                             : kestrov::kStartZoom;
    // The negated comparison also catches NaN, which fails every ordering test; zero, negative and
    // infinite distances get the start distance as well.
    if (!(camera.distance > 0.0f) || !std::isfinite(camera.distance))
        camera.distance = kestrov::startDistance();
    return out;
}

PlotSession::Applied PlotSession::apply(const PlotView& view, int filterColumn)
{
    Applied applied;
    PlotView next = fitted(view, applied);
    // A reference to m_view, not a copy: every comparison with it has to come before m_view is
    // replaced below.
    const PlotView& now = m_view;
    const bool columns
        = next.columns != now.columns || next.log != now.log || next.scaleToCube != now.scaleToCube;
    const bool marks = next.marks != now.marks;
    const bool filters = next.filters != now.filters;
    const bool look = next.colorMap != now.colorMap || next.tiny != now.tiny
        || next.hideCoordinates != now.hideCoordinates;

    if (hasTable()) {
        if (columns) {
            // fitted() has already resolved the references, so their numbers are indices into this
            // table.
            ColumnAssignment::Columns indices;
            for (int d = 0; d < PlotView::kDimensions; ++d)
                indices[std::size_t(d)] = next.columns[std::size_t(d)].number;
            m_assignment.assign(m_table, indices, next.scaleToCube, next.log);
            applied.changes |= Assignment;
        }
        // A new assignment needs new tick scales even if the marks asked for are the same.
        if (columns || marks) {
            m_assignment.updateTicks(m_table, next.marks);
            applied.changes |= Ticks;
        }
        if (filters) {
            // Only the columns whose range changed: a table of a million columns is not walked.
            int shown = -1;
            // First the columns that lose their range go back to their full extent, then new and
            // changed ranges are set. With ranges on columns 1 and 3 now, and an unchanged 3 and a
            // new 6 next, column 1 is reset, 3 is skipped, 6 is set, and 6 is the column to show.
            for (const FilterRange& old : now.filters) {
                const int c = old.column.number;
                if (rangeOf(next.filters, c) != next.filters.end())
                    continue;
                const ColumnStats& s = m_table.stats(c);
                m_filter.setBounds(c, s.min, s.max);
                m_filter.updateNormalised(m_table, c);
                applied.filterColumns.push_back(c);
                shown = c;
            }
            for (const FilterRange& range : next.filters) {
                const int c = range.column.number;
                const auto old = rangeOf(now.filters, c);
                if (old != now.filters.end() && *old == range)
                    continue;
                m_filter.setBounds(c, range.from, range.to);
                m_filter.updateNormalised(m_table, c);
                applied.filterColumns.push_back(c);
                shown = c;
            }
            // Runs once after all bounds are set, as it goes over the rows for every filter
            // together.
            refilter();
            applied.changes |= Filter;
            applied.filterColumn = shown;
        }
    }
    // The caller's choice wins over the last changed column, and holds even if no range changed.
    if (filterColumn >= 0)
        applied.filterColumn = filterColumn;
    // Camera and light are left out: moving them does not call for a new scene.
    if (columns || marks || filters || look)
        applied.changes |= Scene;
    if (next.camera != now.camera)
        applied.changes |= Camera;
    if (next.light != now.light)
        applied.changes |= Light;
    // Set for any difference at all, so it also accompanies the other flags; alone, it marks a
    // change that none of them covers.
    if (!(next == now))
        applied.changes |= Options;
    // Stored before the listener is called, so that a listener reading view() finds the new one.
    m_view = std::move(next);
    notify(applied);
    return applied;
}

void PlotSession::notify(const Applied& applied)
{
    // Calling an empty std::function throws, so a session without a listener is skipped here.
    if (m_listener)
        m_listener(applied);
}

void PlotSession::restartHistory()
{
    m_history.clear();
    // Recorded as the first step, so that the next change has a view to go back to.
    m_history.record(m_view, ViewHistory::Step::Single);
    notify(Applied());
}

bool PlotSession::undo()
{
    if (!m_history.canUndo())
        return false;
    const PlotView view = m_history.undo();
    // apply() records nothing, so going back does not add a step of its own.
    apply(view);
    return true;
}

bool PlotSession::redo()
{
    if (!m_history.canRedo())
        return false;
    const PlotView view = m_history.redo();
    apply(view);
    return true;
}

SavedView PlotSession::saved(const QString& viewFile)
{
    SavedView saved;
    saved.view = m_view;
    saved.exportSettings = m_exportSettings;
    if (hasTable() && m_dataFile.known()) {
        saved.data = m_dataFile;
        // May read the whole data file, if the checksum has not been asked for or set yet.
        saved.data.crc32 = dataChecksum();
        // Relative to the view file's folder: for /work/views/a.json and /work/data/t.csv this is
        // ../data/t.csv.
        if (!viewFile.isEmpty())
            saved.relativePath = QFileInfo(viewFile).absoluteDir().relativeFilePath(m_dataFile.path);
    }
    // Names and dates as a user reads them, in any table that holds them.
    for (FilterRange& range : saved.view.filters) {
        const int c = range.column.number;
        // The range test stands before kind(), as a reference may name no column of the table.
        if (c < 0 || c >= m_table.columnCount() || m_table.kind(c) == ColumnKind::Numbers)
            continue;
        // Only the saved copy gets the texts; the session's own ranges keep them empty. The
        // numbers stay beside them, and fitted() prefers the texts when the view is applied.
        range.fromText = m_table.valueText(c, range.from);
        range.toText = m_table.valueText(c, range.to);
    }
    return saved;
}

SceneBuilder::Options PlotSession::sceneOptions() const
{
    SceneBuilder::Options options;
    options.coordinates = !m_view.hideCoordinates;
    options.tiny = m_view.tiny;
    options.colorMap = m_view.colorMap;
    return options;
}

void PlotSession::buildScene(PlotScene& scene)
{
    // The row list goes along with its count, because entries past the count are left over or
    // unused.
    m_builder.buildScene(m_table, m_assignment, m_visibleRows, m_visibleCount, sceneOptions(), scene);
}

void PlotSession::buildAxes(PlotScene& scene)
{
    m_builder.buildAxes(m_table, m_assignment, scene);
}

void PlotSession::buildDefaultAxes(PlotScene& overview)
{
    m_builder.buildDefaultAxes(overview);
}

void PlotSession::placeCamera(ZOLT3D_II_Viewer& camera) const
{
    // The namespace is needed: the bare name would find this member function and not the free one.
    kestrov::placeCamera(m_view.camera, camera);
}

void PlotSession::placeLight(ZOLT3D_II_Light& light) const
{
    const auto point = [](const std::array<float, 3>& p) { return Vec3Df(p[0], p[1], p[2]); };
    light.setReferencePoint(point(m_view.light.reference));
    // For any other place the light keeps the position it has; only its reference point is set
    // here.
    if (m_view.light.place == LightView::Centre)
        light.setPosition(point(m_view.light.position));
}
