// Scene building: the data axes with their ticks and labels, the cube, one symbol per visible
// row in the main plot, and the fixed coordinate system of the overview plot.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "table/NormalisedUnits.h"
#include "engine3d/ProjectedUnits.h"
#include "table/PlotMath.h"
#include "io/Trace.h"
#include "engine3d/WorkerTeam.h"
#include "plot/DrawWidget.h"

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
// An axis visits at most this many tick values, from its top tick down to its column's
// minimum. Any sane scale needs at most a few hundred ("Marks" is at most 100); a step that
// would need more is vanishingly small against the column's span, and its axis gets no tick
// marks at all, like an axis whose step is zero or not finite.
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

} // namespace

void QtKelm::buildDefaultAxes()
{
    overviewWidget->clearObjects();
    for (int axis : { 1, 0, 2 }) {
        const int color = kAxisColor[axis];
        overviewWidget->addObject(creator.createSegmentedLine(
            onAxis(axis, -kOverviewAxis), onAxis(axis, kOverviewAxis), kSegmentFraction, color));
        ZOLT3D_II_Object* arrow = creator.createPyramid(kOverviewArrowWidth, kOverviewArrowHeight, color);
        const Vec3Df tip = onAxis(axis, kOverviewAxis);
        arrow->translate(tip.x, tip.y, tip.z);
        turnArrowhead(arrow, axis);
        overviewWidget->addObject(arrow);
    }
    overviewWidget->calc();
    overviewWidget->update();
}

void QtKelm::buildAxes()
{
    for (int i = 0; i < 3; ++i) {
        const int c = assignment.size() > size_t(i) ? assignment[size_t(i)] : -1;
        if (c < 0 || size_t(c) >= colScale.size())
            continue;
        const double center = colCenter[size_t(c)];
        const double norm = colScale[size_t(c)];
        const double scale = axisScale[size_t(i)];
        const int color = kAxisColor[i];

        const double halfLength = kAxisReach / norm * scale;
        if (!std::isfinite(halfLength))
            continue; // a column without a usable factor has no axis to draw
        const float L = float(kestrov::truncateBounded(halfLength));
        drawWidget->addObject(
            creator.createSegmentedLine(onAxis(i, -L), onAxis(i, L), kSegmentFraction, color));
        ZOLT3D_II_Object* arrow = creator.createPyramid(kArrowWidth, kArrowHeight, color);
        const Vec3Df tip = onAxis(i, L);
        arrow->translate(tip.x, tip.y, tip.z);
        turnArrowhead(arrow, i);
        drawWidget->addObject(arrow);
        // The column's name beyond the arrowhead, a label of the scene like the ticks' numbers.
        if (size_t(c) < colNames.size() && !colNames[size_t(c)].empty())
            drawWidget->addObject(
                creator.createText(onAxis(i, L + kArrowHeight + kTitleGap), colNames[size_t(c)], color));

        // Tick values run down from tickMax; those at or above the column's maximum are
        // skipped, the first one at or below its minimum ends the axis. Both tests compare
        // data values with the column's extremes themselves: measured in normalised units, a
        // tick that lands exactly on an extreme could come out a rounding error inside it.
        const double top = tickMax[size_t(i)];
        const double step = tickStep[size_t(i)];
        if (!(step > 0.0))
            continue;
        const double columnMin = colMin[size_t(c)];
        const double columnMax = colMax[size_t(c)];
        auto ended = [&](int n) {
            return !(top - n * step > columnMin); // also a value that is not a number
        };
        int count = 0;
        while (count < kMaxTicksPerAxis && !ended(count))
            ++count;
        if (count == kMaxTicksPerAxis && !ended(count))
            continue;
        for (int n = 0; n < count; ++n) {
            const double v = top - n * step;
            if (!(v < columnMax))
                continue;
            const double p = (v - center) * scale;
            Vec3Df from, to;
            tickEnds(i, float(kestrov::truncateBounded(p)), from, to);
            drawWidget->addObject(creator.createLine(from, to, kWhite));
            drawWidget->addObject(creator.createText(from, QString::number(v, 'g', 6).toStdString(), kWhite));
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
        drawWidget->addObject(creator.createSegmentedLine(edge[0], edge[1], kSegmentFraction, kWhite));

    drawWidget->calc();
    drawWidget->update();
}

void QtKelm::buildScene()
{
    drawWidget->clearObjects();
    const bool coordinates = !hideCheckBox->isChecked();
    if (coordinates)
        buildAxes();

    // The legends explain the Color and Size columns; they belong to the coordinates. Tiny
    // symbols are one pixel whatever their size, so they get no size legend.
    PlotLegend legend;
    const auto ramp = [&](int dimension, PlotLegend::Ramp& out) {
        const int c = assignment.size() > size_t(dimension) ? assignment[size_t(dimension)] : -1;
        if (!coordinates || c < 0 || size_t(c) >= colCenter.size() || size_t(c) >= colNames.size())
            return;
        out.shown = true;
        out.title = QString::fromLatin1(colNames[size_t(c)].data(), qsizetype(colNames[size_t(c)].size()));
        out.low = colMin[size_t(c)];
        out.centre = colCenter[size_t(c)];
        out.high = colMax[size_t(c)];
    };
    ramp(3, legend.colour);
    if (!forceCheckBox->isChecked())
        ramp(4, legend.size);
    drawWidget->setLegend(legend);

    // One symbol per visible row, in row order, into the plot's flat symbol array. A row whose
    // X, Y, Z, Color or Size value is not a finite number has no place in the plot and is left
    // out (it stays in the table, its listing and its file). Long lists are built in parts on
    // all cores, each part into its own stretch of the array; the stretches are then closed up.
    const std::size_t count = std::size_t(std::clamp(visibleCount, 0, int(visibleRows.size())));
    SymbolCloud& symbols = drawWidget->symbols();
    symbols.shape = forceCheckBox->isChecked() ? SymbolCloud::Shape::Point : SymbolCloud::Shape::Tetrahedron;
    symbols.resize(count);

    // Each dimension's column read straight from its arrays, with its factors at hand: the
    // place in the scene as sceneValue gives it.
    struct Source
    {
        const float* raw = nullptr; // the table's values
        const float* norm = nullptr; // the normalised ones
        float colScale = 1.0f;
        float axisScale = 1.0f;
    };
    Source source[kDimensions];
    for (int j = 0; j < kDimensions; ++j) {
        const int c = assignment[size_t(j)];
        if (c < 0)
            continue;
        source[j].raw = data[size_t(c)].data();
        source[j].norm = normData[size_t(c)].data();
        source[j].colScale = colScale[size_t(c)];
        if (j < kAxes)
            source[j].axisScale = axisScale[size_t(j)];
    }
    const auto value = [&source](int j, int r) {
        const Source& from = source[j];
        if (!from.norm)
            return 0.0f;
        const float norm = from.norm[r];
        return j < kAxes ? kestrov::axisPlace(norm, from.colScale, from.axisScale) : norm;
    };
    WorkerTeam& team = WorkerTeam::shared();
    const int parts = count >= SceneFrame::parallelMinimum ? team.members() : 1;
    std::size_t kept[WorkerTeam::maxMembers] = {};
    const auto from = [&](int part) { return count * std::size_t(part) / std::size_t(parts); };
    team.run(parts, [&](int part) {
        SymbolCloud::Symbol* out = symbols.data() + from(part);
        for (std::size_t k = from(part); k < from(part + 1); ++k) {
            const int r = visibleRows[k];
            bool drawable = true;
            for (int j = 0; j < kDimensions; ++j)
                drawable = drawable && (!source[j].raw || std::isfinite(source[j].raw[r]));
            if (!drawable)
                continue;
            const float x = value(0, r);
            const float y = value(1, r);
            const float z = value(2, r);
            const float colour = value(3, r);
            const float size = value(4, r);
            if (!std::isfinite(x + y + z + colour + size))
                continue; // no finite place in the scene either
            *out = { x, y, z, kestrov::symbolSize(size), kestrov::symbolColor(colour), r };
            ++out;
        }
        kept[part] = std::size_t(out - (symbols.data() + from(part)));
    });
    std::size_t total = kept[0];
    for (int part = 1; part < parts; ++part) {
        SymbolCloud::Symbol* begin = symbols.data() + from(part);
        std::copy(begin, begin + kept[part], symbols.data() + total);
        total += kept[part];
    }
    symbols.resize(total);

    drawWidget->calc();
    // A frame without memory shows nothing: the scene is too large to be shown.
    if (drawWidget->frameFailed())
        throw std::bad_alloc();
    drawWidget->update();
    overviewWidget->calc();
    overviewWidget->update();
}

void QtKelm::filterRows()
{
    visibleCount = 0;
    const size_t rows = size_t(std::max(rowCount, 0));
    if (visibleRows.size() < rows)
        visibleRows.resize(rows, 0);
    const size_t columns
        = std::min({ size_t(std::max(colCount, 0)), normData.size(), normMin.size(), normMax.size() });
    size_t limit = rows;
    for (size_t j = 0; j < columns; ++j)
        limit = std::min(limit, normData[j].size());
    for (size_t r = 0; r < limit; ++r) {
        bool visible = true;
        for (size_t j = 0; j < columns && visible; ++j)
            visible = kestrov::withinRange(normData[j][r], normMin[j], normMax[j]);
        if (visible)
            visibleRows[size_t(visibleCount++)] = int(r);
    }
    KTRACE << visibleCount << " tupel visible";
    buildScene();
}
