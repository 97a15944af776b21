// Column assignment: which column drives X, Y, Z, Color and Size, how X, Y and Z are
// scaled into the scene, where their tick marks go, and the display record of every row.

#include "app/Constants.h"
#include "app/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "app/Trace.h"

namespace {

// Dimensions of a display record: X, Y, Z, Color, Size.
constexpr int kDimensions = 5;
constexpr int kAxes = 3;
// Normalised units: every column runs from -kNormRange to +kNormRange.
using kestrov::kNormRange;
// Common factor of "Scale to cube" before any assigned axis lowers it.
constexpr float kNoRatioFactor = 1000000.0f;
// The lowest tick of an axis lies one base step below the column's rounded minimum. Counting
// down to it one step at a time takes |minimum| / base steps, which for a maximum close to 0
// and a minimum far from it is more than a loop should run; after this many the rest of the
// way is taken in one jump.
constexpr int kMaxBaseSteps = 100000;

// The power of ten and the rounding unit for a magnitude: above 1 the smallest power of ten
// not below it (at least 10) with a tenth of it as the unit; otherwise the largest power of
// ten not above it (or 1) as both. A magnitude of 0 has no power of ten: power and unit 0,
// which is where dividing by 10 would end up after underflowing.
void powerAndUnit(double magnitude, double& power, double& unit)
{
    power = 1.0;
    if (magnitude > 1.0) {
        do
            power *= 10.0;
        while (power < magnitude);
        unit = power / 10.0;
        return;
    }
    if (magnitude == 0.0) {
        power = unit = 0.0;
        return;
    }
    while (magnitude < power)
        power /= 10.0;
    unit = power;
}

// The smallest multiple of unit (counting up from unit itself) not below magnitude. The unit
// is at least a tenth of the magnitude, so this takes at most ten steps.
double roundUp(double magnitude, double unit)
{
    double v = unit;
    if (unit <= 0.0)
        return v;
    while (v < magnitude)
        v += unit;
    return v;
}

struct TickScale
{
    double max = 0.0;
    double min = 0.0;
    double step = 0.0;
};

// The tick values of one axis from its column's maximum (top) and minimum (bottom) for
// `marks` marks, computed in double as the tick labels are. A top of exactly 0 gives no
// base to count with: step 0, so the axis gets no tick marks.
TickScale computeTickScale(double top, double bottom, int marks)
{
    TickScale s;
    if (!std::isfinite(top) || !std::isfinite(bottom))
        return s; // no ticks, and no loop on a value that never changes

    // Upper value: |top| rounded up to its unit, sign restored.
    const double a = std::fabs(top);
    double p = 0.0;
    double unit = 0.0;
    powerAndUnit(a, p, unit);
    double base = p;
    if (a > 1.0 && top < 0.0)
        base = p / 10.0;
    double v = roundUp(a, unit);
    if (top < 0.0 && a > 1.0)
        v -= unit;
    if (top < 0.0) {
        base = -base;
        v = -v;
    }
    s.max = v;

    // Lower value: |bottom| rounded up to its unit; one unit less for a positive bottom.
    const double b = std::fabs(bottom);
    powerAndUnit(b, p, unit);
    v = roundUp(b, unit);
    v = bottom > 0.0 ? v - unit : -v;
    s.min = v;

    if (base == 0.0)
        return s; // maximum exactly 0: nothing to count with

    // Count down from base in steps of |base| to the first value below the lower value.
    const double stepDown = std::fabs(base);
    double f = base;
    int steps = 0;
    while (s.min <= f && steps < kMaxBaseSteps) {
        f -= stepDown;
        ++steps;
    }
    if (s.min <= f) {
        f -= std::floor((f - s.min) / stepDown) * stepDown;
        if (s.min <= f)
            f -= stepDown;
        if (s.min <= f) // stepDown vanishes next to f
            f = std::nextafter(s.min, -HUGE_VAL);
    }

    double d = s.max - f * 0.5;
    if (s.max < 0.0)
        d = std::fabs(d);
    s.step = d / double(marks);
    return s;
}

// A normalised value as the scene places it: values that are not numbers sit at the centre,
// infinite ones at the end of their side.
inline float sceneNorm(float norm)
{
    if (std::isfinite(norm))
        return norm;
    return std::isnan(norm) ? 0.0f : std::copysign(kNormRange, norm);
}

} // namespace

void QtKelm::updateAssignment(int)
{
    if (!dataLoaded)
        return;
    assignment.clear();
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox }) {
        int column = chooser->currentIndex() - 1;
        if (column < 0 || column >= colCount)
            column = -1; // "none", or a chooser out of step with the table
        assignment.push_back(column);
    }
    updateScale();
    fillTupels();
    filterRows();
}

void QtKelm::updateScale()
{
    const QSpinBox* marks[kAxes] = { xScaleSpinBox, yScaleSpinBox, zScaleSpinBox };
    for (int i = 0; i < kAxes; ++i) {
        const int c = assignment[size_t(i)];
        if (c < 0) {
            tickStep[size_t(i)] = 0.0;
            continue;
        }
        const TickScale s = computeTickScale(colMax[size_t(c)], colMin[size_t(c)], marks[i]->value());
        tickMax[size_t(i)] = s.max;
        tickMin[size_t(i)] = s.min;
        tickStep[size_t(i)] = s.step;
    }
}

void QtKelm::fillTupels()
{
    if (ratioCheckBox->isChecked()) {
        float common = kNoRatioFactor;
        for (int j = 0; j < kAxes; ++j) {
            const int c = assignment[size_t(j)];
            if (c >= 0 && common > colScale[size_t(c)])
                common = colScale[size_t(c)];
        }
        axisScale.assign(size_t(kAxes), common);
    } else {
        for (int j = 0; j < kAxes; ++j) {
            const int c = assignment[size_t(j)];
            if (c >= 0)
                axisScale[size_t(j)] = colScale[size_t(c)];
        }
    }

    // The columns behind the five dimensions, and for X, Y, Z the factors that turn
    // normalised units into scene units (normalised / colScale * axisScale).
    const std::vector<float>* norm[kDimensions];
    const std::vector<float>* raw[kDimensions];
    float colFactor[kDimensions];
    float axisFactor[kDimensions];
    size_t rows = std::min(tupels.size(), size_t(std::max(rowCount, 0)));
    for (int j = 0; j < kDimensions; ++j) {
        const int c = assignment[size_t(j)];
        norm[j] = c >= 0 ? &normData[size_t(c)] : nullptr;
        raw[j] = c >= 0 ? &data[size_t(c)] : nullptr;
        colFactor[j] = c >= 0 && j < kAxes ? colScale[size_t(c)] : 1.0f;
        axisFactor[j] = c >= 0 && j < kAxes ? axisScale[size_t(j)] : 1.0f;
        if (c >= 0)
            rows = std::min({ rows, norm[j]->size(), raw[j]->size() });
    }

    // Records are rewritten in place: symbols and the visible-row list point at them, and
    // their vectors keep their storage from one assignment to the next.
    for (size_t r = 0; r < rows; ++r) {
        DisplayTupel& t = tupels[r];
        t.row = int(r);
        if (r < rowNames.size())
            t.name = rowNames[r];
        else
            t.name.clear();
        KTRACE << "dt-dat_name : " << t.name;
        t.scaled.resize(kDimensions);
        t.values.resize(kDimensions);
        for (int j = 0; j < kDimensions; ++j) {
            if (!norm[j]) {
                t.scaled[size_t(j)] = 0.0f;
                t.values[size_t(j)] = 0.0f;
                continue;
            }
            // Color and Size stay normalised (both factors 1).
            t.scaled[size_t(j)] = sceneNorm((*norm[j])[r]) / colFactor[j] * axisFactor[j];
            t.values[size_t(j)] = (*raw[j])[r];
        }
    }
}

void QtKelm::scaleChanged(int)
{
    if (!dataLoaded)
        return;
    updateScale();
    buildScene();
}

void QtKelm::forceChanged(int)
{
    if (!dataLoaded)
        return;
    buildScene();
}

void QtKelm::systemToggled(int)
{
    buildScene();
}
