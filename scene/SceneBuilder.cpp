#include "scene/SceneBuilder.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine3d/ProjectedUnits.h"
#include "engine3d/SceneFrame.h"
#include "engine3d/WorkerTeam.h"
#include "io/FieldText.h"
#include "scene/PlotLegend.h"
#include "scene/PlotScene.h"
#include "scene/SymbolStyle.h"
#include "table/ColumnAssignment.h"
#include "table/NormalisedUnits.h"
#include "table/Table.h"

namespace {

constexpr int kRed = int(0xFFFF0000u);
constexpr int kGreen = int(0xFF00FF00u);
constexpr int kBlue = int(0xFF0000FFu);
constexpr int kWhite = int(0xFFFFFFFFu);

// The cube marks the normalised range on every axis.
constexpr float kCube = kestrov::kNormRange;
// Axes reach 10 % beyond their column's range.
constexpr double kAxisReach = 1100.0;
// Axis lines and cube edges are drawn in five pieces, so that each piece is depth-sorted
// on its own.
constexpr float kSegmentFraction = 0.2f;
// Default axes of the overview plot: half-length and arrowhead.
constexpr float kOverviewAxis = 1100.0f;
constexpr float kOverviewArrowWidth = 80.0f;
constexpr float kOverviewArrowHeight = 180.0f;
// Arrowheads of the data axes.
constexpr float kArrowWidth = 40.0f;
constexpr float kArrowHeight = 90.0f;
// An axis's title starts this far beyond the tip of its arrowhead.
constexpr float kTitleGap = 40.0f;
// Tick marks reach this far to either side of their axis.
constexpr float kTickHalfLength = 20.0f;
constexpr float kHalfTurn = 1.5707964f; // pi / 2 in single precision
// An axis carries at most this many tick marks. Its scale gives at most a few hundred ("Marks"
// is at most 100); one that gave more would be unreadable, and its axis gets no marks at all.
constexpr int kMaxTicksPerAxis = 500;

// X, Y, Z: colour, and the direction of a point at distance `along` on the axis.
const int kAxisColor[3] = { kRed, kGreen, kBlue };

Vec3Df onAxis(int axis, float along)
{
    switch (axis) {
    case 0:
        return Vec3Df(along, 0.0f, 0.0f);
    case 1:
        return Vec3Df(0.0f, along, 0.0f);
    default:
        return Vec3Df(0.0f, 0.0f, along);
    }
}

// Arrowheads are built pointing along +y; X's is turned about -z, Z's about +x.
void turnArrowhead(ZOLT3D_II_Object* arrow, int axis)
{
    if (axis == 0)
        arrow->rotate(Vec3Df(0, 0, 0), kHalfTurn, Vec3Df(0, 0, -1));
    else if (axis == 2)
        arrow->rotate(Vec3Df(0, 0, 0), kHalfTurn, Vec3Df(1, 0, 0));
}

// The ends of a tick mark at scene position p on an axis, and its label's anchor (the first
// end): across the axis in the XY plane for X and Y, in the YZ plane for Z.
void tickEnds(int axis, float p, Vec3Df& from, Vec3Df& to)
{
    switch (axis) {
    case 0:
        from = Vec3Df(p, kTickHalfLength, 0);
        to = Vec3Df(p, -kTickHalfLength, 0);
        break;
    case 1:
        from = Vec3Df(kTickHalfLength, p, 0);
        to = Vec3Df(-kTickHalfLength, p, 0);
        break;
    default:
        from = Vec3Df(0, kTickHalfLength, p);
        to = Vec3Df(0, -kTickHalfLength, p);
        break;
    }
}

// Whether two symbols look alike: the same place, size and colour. The later one adds nothing to
// the picture then.
inline bool sameLook(const SymbolCloud::Symbol& a, const SymbolCloud::Symbol& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.size == b.size && a.color == b.color;
}

} // namespace

bool SceneBuilder::coloursByCategory(const Table& table, const ColumnAssignment& assignment)
{
    const int c = assignment.column(ColumnAssignment::Color);
    return c >= 0 && c < table.columnCount() && table.kind(c) == ColumnKind::Text
        && !assignment.isLog(ColumnAssignment::Color);
}

void SceneBuilder::buildDefaultAxes(PlotScene& overview)
{
    overview.clear();
    for (int axis : { 1, 0, 2 }) {
        const int color = kAxisColor[axis];
        overview.addObject(m_creator.createSegmentedLine(
            onAxis(axis, -kOverviewAxis), onAxis(axis, kOverviewAxis), kSegmentFraction, color));
        ZOLT3D_II_Object* arrow = m_creator.createPyramid(kOverviewArrowWidth, kOverviewArrowHeight, color);
        const Vec3Df tip = onAxis(axis, kOverviewAxis);
        arrow->translate(tip.x, tip.y, tip.z);
        turnArrowhead(arrow, axis);
        overview.addObject(arrow);
    }
}

void SceneBuilder::buildAxes(const Table& table, const ColumnAssignment& assignment, PlotScene& scene)
{
    for (int i = 0; i < ColumnAssignment::kAxes; ++i) {
        const int c = assignment.column(i);
        if (c < 0 || c >= table.columnCount())
            continue;
        const ColumnStats& stats = assignment.stats(table, i);
        const double center = stats.center;
        const double norm = stats.scale;
        const double scale = assignment.axisScale(i);
        const int color = kAxisColor[i];

        const double halfLength = kAxisReach / norm * scale;
        if (!std::isfinite(halfLength))
            continue; // a column without a usable factor has no axis to draw
        const float L = float(kestrov::truncateBounded(halfLength));
        scene.addObject(m_creator.createSegmentedLine(onAxis(i, -L), onAxis(i, L), kSegmentFraction, color));
        ZOLT3D_II_Object* arrow = m_creator.createPyramid(kArrowWidth, kArrowHeight, color);
        const Vec3Df tip = onAxis(i, L);
        arrow->translate(tip.x, tip.y, tip.z);
        turnArrowhead(arrow, i);
        scene.addObject(arrow);
        // The column's name beyond the arrowhead, a label of the scene like the ticks' numbers.
        if (!table.label(c).empty())
            scene.addObject(
                m_creator.createText(onAxis(i, L + kArrowHeight + kTitleGap), table.label(c), color));

        // The marks of the scale, each placed by its value (on a log scale, by its logarithm):
        // round values, decades, calendar steps or the categories; a category's mark and its
        // name are one object, so that a mark is never left without its name.
        const kestrov::TickScale& ticks = assignment.ticks(i);
        if (ticks.ticks.size() > std::size_t(kMaxTicksPerAxis))
            continue;
        const bool named = table.kind(c) == ColumnKind::Text && !ticks.log;
        for (const kestrov::Tick& tick : ticks.ticks) {
            const double at = ticks.log ? std::log10(tick.value) : tick.value;
            const double p = (at - center) * scale;
            Vec3Df from, to;
            tickEnds(i, float(kestrov::truncateBounded(p)), from, to);
            const std::string label = tick.label.toUtf8().toStdString();
            if (named) {
                scene.addObject(m_creator.createNamedTick(from, to, label, kWhite));
                continue;
            }
            scene.addObject(m_creator.createLine(from, to, kWhite));
            scene.addObject(m_creator.createText(from, label, kWhite));
        }
    }

    // The cube marks +-1000 on every axis whatever the scaling.
    const Vec3Df corners[][2] = {
        { { kCube, kCube, kCube }, { kCube, -kCube, kCube } },
        { { kCube, kCube, kCube }, { kCube, kCube, -kCube } },
        { { kCube, kCube, kCube }, { -kCube, kCube, kCube } },
        { { -kCube, -kCube, -kCube }, { -kCube, -kCube, kCube } },
        { { -kCube, -kCube, -kCube }, { -kCube, kCube, -kCube } },
        { { -kCube, -kCube, -kCube }, { kCube, -kCube, -kCube } },
        { { -kCube, kCube, kCube }, { -kCube, kCube, -kCube } },
        { { -kCube, kCube, kCube }, { -kCube, -kCube, kCube } },
        { { kCube, -kCube, kCube }, { -kCube, -kCube, kCube } },
        { { kCube, -kCube, kCube }, { kCube, -kCube, -kCube } },
        { { kCube, kCube, -kCube }, { -kCube, kCube, -kCube } },
        { { kCube, kCube, -kCube }, { kCube, -kCube, -kCube } },
    };
    for (const auto& edge : corners)
        scene.addObject(m_creator.createSegmentedLine(edge[0], edge[1], kSegmentFraction, kWhite));
}

PlotLegend SceneBuilder::legend(const Table& table, const ColumnAssignment& assignment, Options options)
{
    PlotLegend legend;
    const auto ramp = [&](int dimension, int marks, PlotLegend::Ramp& out) {
        const int c = assignment.column(dimension);
        if (!options.coordinates || c < 0 || c >= table.columnCount())
            return;
        const ColumnStats& stats = assignment.stats(table, dimension);
        out.shown = true;
        out.title = table.labelText(c);
        out.low = assignment.valueOf(dimension, stats.min);
        out.centre = assignment.valueOf(dimension, stats.center);
        out.high = assignment.valueOf(dimension, stats.max);
        out.log = assignment.isLog(dimension);
        // Each mark where a symbol of its value takes its colour or size.
        const kestrov::TickScale scale = assignment.tickScale(table, dimension, marks);
        for (const kestrov::Tick& tick : scale.ticks) {
            const double at = scale.log ? std::log10(tick.value) : tick.value;
            const float place = float((at - stats.center) * stats.scale);
            out.marks.push_back({ std::clamp(place, -kestrov::kNormRange, kestrov::kNormRange), tick.label });
        }
    };
    ramp(ColumnAssignment::Color, PlotLegend::kColourMarks, legend.colour);
    legend.colour.map = options.colorMap;
    if (legend.colour.shown && coloursByCategory(table, assignment)) {
        const std::vector<std::string>& names = table.categories(assignment.column(ColumnAssignment::Color));
        const std::size_t shown = std::min<std::size_t>(names.size(), PlotLegend::kKeyEntries);
        for (std::size_t k = 0; k < shown; ++k)
            legend.key.push_back({ fieldText(names[k]), std::uint32_t(kestrov::categoryColor(int(k))) });
        legend.moreCategories = int(names.size() - shown);
    }
    if (!options.tiny)
        ramp(ColumnAssignment::Size, PlotLegend::kSizeMarks, legend.size);
    return legend;
}

void SceneBuilder::buildScene(const Table& table, const ColumnAssignment& assignment,
    const std::vector<int>& visible, std::size_t visibleCount, Options options, PlotScene& scene)
{
    scene.clear();
    if (options.coordinates)
        buildAxes(table, assignment, scene);
    scene.legend() = legend(table, assignment, options);

    // One symbol per visible row, in row order, into the scene's flat symbol array; a row that
    // sits where the symbol before it sits, with its size and colour, joins that symbol's run
    // instead (after a load, every row sits at the origin until columns are chosen). Long lists
    // are built in parts on all cores, each part into its own stretch of the arrays; the
    // stretches are then closed up.
    const std::size_t count = std::min(visibleCount, visible.size());
    SymbolCloud& symbols = scene.symbols();
    symbols.shape = options.tiny ? SymbolCloud::Shape::Point : SymbolCloud::Shape::Tetrahedron;
    symbols.resize(count, count);

    // Each dimension's column read straight from its arrays, with its factors at hand: the
    // place in the scene as ColumnAssignment::sceneValue gives it (on a log scale, from the
    // logarithms; a value with no logarithm is not a number there, and its row is not drawn).
    struct Source
    {
        const NumberColumn* raw = nullptr; // the table's values, where some are inf or -inf
        const float* norm = nullptr; // the normalised ones (nan where a value is missing)
        double colScale = 1.0;
        double axisScale = 1.0;
    };
    constexpr int kDimensions = ColumnAssignment::kDimensions;
    constexpr int kAxes = ColumnAssignment::kAxes;
    Source source[kDimensions];
    for (int j = 0; j < kDimensions; ++j) {
        const int c = assignment.column(j);
        if (c < 0)
            continue;
        // A missing value is nan in the normalised values as well; only the infinities, which
        // they place at the ends, need a look at the values themselves.
        if (table.stats(c).hasInfinity)
            source[j].raw = &table.values(c);
        source[j].norm = assignment.normalised(table, j).data();
        source[j].colScale = assignment.stats(table, j).scale;
        if (j < kAxes)
            source[j].axisScale = assignment.axisScale(j);
    }
    const auto value = [&source](int j, int r) {
        const Source& from = source[j];
        if (!from.norm)
            return 0.0f;
        const float norm = from.norm[r];
        return j < kAxes ? kestrov::axisPlace(norm, from.colScale, from.axisScale) : norm;
    };
    const kestrov::ColorMap map = options.colorMap;
    // A text column on Color gives each category its own colour, from its number as loaded.
    const NumberColumn* const categories = coloursByCategory(table, assignment)
        ? &table.values(assignment.column(ColumnAssignment::Color))
        : nullptr;
    WorkerTeam& team = WorkerTeam::shared();
    const int parts = count >= SceneFrame::parallelMinimum ? team.members() : 1;
    std::size_t keptSymbols[WorkerTeam::maxMembers] = {};
    std::size_t keptRows[WorkerTeam::maxMembers] = {};
    const auto from = [&](int part) { return count * std::size_t(part) / std::size_t(parts); };
    team.run(parts, [&](int part) {
        SymbolCloud::Symbol* const symbolBegin = symbols.data() + from(part);
        int* const rowBegin = symbols.rows().data() + from(part);
        SymbolCloud::Symbol* out = symbolBegin;
        int* rowOut = rowBegin;
        for (std::size_t k = from(part); k < from(part + 1); ++k) {
            const int r = visible[k];
            bool drawable = true;
            for (int j = 0; j < kDimensions; ++j)
                drawable
                    = drawable && (!source[j].raw || std::isfinite(source[j].raw->value(std::size_t(r))));
            if (!drawable)
                continue;
            const float x = value(0, r);
            const float y = value(1, r);
            const float z = value(2, r);
            const float colour = value(3, r);
            const float size = value(4, r);
            if (!std::isfinite(x + y + z + colour + size))
                continue; // no finite place in the scene either
            const SymbolCloud::Symbol s { x, y, z, kestrov::symbolSize(size),
                categories ? kestrov::categoryColor(int(categories->value(std::size_t(r))))
                           : kestrov::symbolColor(colour, map),
                r, int(rowOut - rowBegin) };
            *rowOut++ = r;
            if (out != symbolBegin && sameLook(out[-1], s)) {
                out[-1].row = r;
                continue;
            }
            *out++ = s;
        }
        keptSymbols[part] = std::size_t(out - symbolBegin);
        keptRows[part] = std::size_t(rowOut - rowBegin);
    });

    // Close up the stretches: each part's rows follow the rows before them, its symbols' starts
    // move with them, and a part's first run joins the last run before it when they look alike.
    std::size_t totalSymbols = 0;
    std::size_t totalRows = 0;
    for (int part = 0; part < parts; ++part) {
        SymbolCloud::Symbol* begin = symbols.data() + from(part);
        const int* rowBegin = symbols.rows().data() + from(part);
        std::copy(rowBegin, rowBegin + keptRows[part], symbols.rows().data() + totalRows);
        std::size_t k = 0;
        if (keptSymbols[part] > 0 && totalSymbols > 0 && sameLook(symbols[totalSymbols - 1], begin[0])) {
            symbols[totalSymbols - 1].row = begin[0].row;
            k = 1;
        }
        for (; k < keptSymbols[part]; ++k) {
            SymbolCloud::Symbol s = begin[k];
            s.first += int(totalRows);
            symbols[totalSymbols++] = s;
        }
        totalRows += keptRows[part];
    }
    symbols.resize(totalSymbols, totalRows);
}
