// Scene building: the data axes with their ticks and labels, the cube, one symbol per visible
// row in the main plot, and the fixed coordinate system of the overview plot.

#include "app/QtKelm.h"

#include <QCheckBox>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/Trace.h"
#include "engine3d/WorkerTeam.h"
#include "plot/DrawWidget.h"

namespace {

constexpr int kRed = int(0xFFFF0000u);
constexpr int kGreen = int(0xFF00FF00u);
constexpr int kBlue = int(0xFF0000FFu);
constexpr int kWhite = int(0xFFFFFFFFu);
constexpr unsigned kOpaque = 0xFF000000u;

// Normalised units: every column runs from -kNormRange to +kNormRange, and the cube marks
// that range on every axis.
constexpr float kNormRange = 1000.0f;
constexpr float kCube = kNormRange;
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
// Tick marks reach this far to either side of their axis.
constexpr float kTickHalfLength = 20.0f;
// Symbol size per normalised unit above the minimum: 0 at -1000, 60 at +1000.
constexpr float kSizePerUnit = 0.03f;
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

// Truncation toward zero of a value known to lie within a few thousand scene units.
inline int truncateScene(double v)
{
    if (!(v > -1.0e9))
        return -1000000000;
    if (v > 1.0e9)
        return 1000000000;
    return int(v);
}

// A normalised Color or Size value as the symbols use it: within -1000..+1000, and the
// middle for a value that is not a number.
inline float symbolNorm(float v)
{
    if (!(v >= -kNormRange))
        return std::isnan(v) ? 0.0f : -kNormRange;
    return v > kNormRange ? kNormRange : v;
}

// A scene coordinate of a symbol; one that is not finite puts the symbol at the centre
// of that axis rather than at a vertex no projection can handle.
inline float symbolCoordinate(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// Red at -1000 through yellow at 0 to green at +1000, the larger channel at full strength.
int symbolColor(float colorValue)
{
    const float a = (symbolNorm(colorValue) + kNormRange) / (2.0f * kNormRange);
    const float r = 255.0f * (1.0f - a);
    const float g = 255.0f * a;
    const float m = g > r ? 255.0f / g : 255.0f / r;
    const unsigned red = unsigned(int(r * m)) & 0xFFu;
    const unsigned green = unsigned(int(g * m)) & 0xFFu;
    return int(kOpaque + red * 65536u + green * 256u);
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
        const float L = float(truncateScene(halfLength));
        drawWidget->addObject(
            creator.createSegmentedLine(onAxis(i, -L), onAxis(i, L), kSegmentFraction, color));
        ZOLT3D_II_Object* arrow = creator.createPyramid(kArrowWidth, kArrowHeight, color);
        const Vec3Df tip = onAxis(i, L);
        arrow->translate(tip.x, tip.y, tip.z);
        turnArrowhead(arrow, i);
        drawWidget->addObject(arrow);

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
            tickEnds(i, float(truncateScene(p)), from, to);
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
    if (!hideCheckBox->isChecked())
        buildAxes();

    // One symbol per visible row, in row order. Long lists are built in parts by the worker
    // team, each part into its own stretch of the object list; a record not filled yet leaves
    // a gap that is closed afterwards.
    const int count = std::max(std::min(visibleCount, int(visibleTupels.size())), 0);
    std::vector<ZOLT3D_II_Object*>& objects = drawWidget->objects;
    const size_t base = objects.size();
    objects.resize(base + size_t(count), nullptr);
    const bool tiny = forceCheckBox->isChecked();
    const auto buildPart = [&](int from, int to) {
        const Vec3Df origin(0, 0, 0);
        for (int k = from; k < to; ++k) {
            // The records and their values lie apart on the heap: ask for them a few rows ahead.
            if (k + 8 < to)
                __builtin_prefetch(visibleTupels[size_t(k + 8)], 0, 3);
            if (k + 4 < to) {
                if (const DisplayTupel* ahead = visibleTupels[size_t(k + 4)])
                    __builtin_prefetch(ahead->scaled.data(), 0, 3);
            }
            DisplayTupel* t = visibleTupels[size_t(k)];
            if (!t || t->scaled.size() < 5)
                continue; // a record not filled yet has no place in the scene
            const float* s = t->scaled.data();
            const int color = symbolColor(s[3]);
            const Vec3Df place(symbolCoordinate(s[0]), symbolCoordinate(s[1]), symbolCoordinate(s[2]));
            ZOLT3D_II_Object* symbol;
            if (tiny) {
                symbol = creator.createPoint(origin, color);
                symbol->translate(place.x, place.y, place.z);
            } else {
                // Made and moved in one go, exactly as createTetrahedron and translate would.
                symbol
                    = creator.createTetrahedron((symbolNorm(s[4]) + kNormRange) * kSizePerUnit, color, place);
            }
            symbol->setUserData(t);
            objects[base + size_t(k)] = symbol;
        }
    };
    WorkerTeam& team = WorkerTeam::shared();
    const int parts = count >= DrawWidget::kParallelObjectsMinimum ? team.members() : 1;
    team.run(parts, [&](int part) {
        buildPart(int(std::int64_t(count) * part / parts), int(std::int64_t(count) * (part + 1) / parts));
    });
    objects.erase(std::remove(objects.begin() + std::ptrdiff_t(base), objects.end(), nullptr), objects.end());
    drawWidget->objectCount = int(objects.size());

    drawWidget->calc();
    drawWidget->update();
    overviewWidget->calc();
    overviewWidget->update();
}

void QtKelm::filterRows()
{
    visibleCount = 0;
    const size_t rows = size_t(std::max(rowCount, 0));
    if (visibleTupels.size() < rows)
        visibleTupels.resize(rows, nullptr);
    const size_t columns
        = std::min({ size_t(std::max(colCount, 0)), normData.size(), normMin.size(), normMax.size() });
    size_t limit = std::min(rows, tupels.size());
    for (size_t j = 0; j < columns; ++j)
        limit = std::min(limit, normData[j].size());
    for (size_t r = 0; r < limit; ++r) {
        bool visible = true;
        for (size_t j = 0; j < columns; ++j) {
            const float v = normData[j][r];
            // Inclusive at both ends; a value that is not a number passes.
            if (v < normMin[j] || v > normMax[j]) {
                visible = false;
                break;
            }
        }
        if (visible)
            visibleTupels[size_t(visibleCount++)] = &tupels[r];
    }
    KTRACE << visibleCount << " tupel visible";
    buildScene();
}
