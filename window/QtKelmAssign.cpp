// Column assignment: which column drives X, Y, Z, Color and Size, how X, Y and Z are
// scaled into the scene, where their tick marks go, and the record of a row's values.

#include "table/NormalisedUnits.h"
#include "window/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "table/PlotMath.h"

namespace {

// Common factor of "Scale to cube" before any assigned axis lowers it.
constexpr float kNoRatioFactor = 1000000.0f;

} // namespace

void QtKelm::updateAssignment(int)
try {
    const MemoryStep step(*this);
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
    updateAxisScale();
    filterRows();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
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
        const kestrov::TickScale s
            = kestrov::computeTickScale(colMax[size_t(c)], colMin[size_t(c)], marks[i]->value());
        tickMax[size_t(i)] = s.max;
        tickMin[size_t(i)] = s.min;
        tickStep[size_t(i)] = s.step;
    }
}

void QtKelm::updateAxisScale()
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
}

float QtKelm::sceneValue(int dimension, int row) const
{
    const int c = assignment[size_t(dimension)];
    if (c < 0)
        return 0.0f;
    const float norm = normData[size_t(c)][size_t(row)];
    if (dimension >= kAxes)
        return norm; // Color and Size stay normalised
    return kestrov::axisPlace(norm, colScale[size_t(c)], axisScale[size_t(dimension)]);
}

DisplayTupel QtKelm::displayTupel(int row) const
{
    DisplayTupel t;
    t.row = row;
    if (row < 0 || row >= rowCount)
        return t;
    t.name = rowNames[size_t(row)];
    t.scaled.assign(kDimensions, 0.0f);
    t.values.assign(kDimensions, 0.0f);
    for (int j = 0; j < kDimensions; ++j) {
        const int c = assignment[size_t(j)];
        if (c < 0)
            continue;
        t.scaled[size_t(j)] = sceneValue(j, row);
        t.values[size_t(j)] = data[size_t(c)][size_t(row)];
    }
    return t;
}

void QtKelm::scaleChanged(int)
try {
    const MemoryStep step(*this);
    if (!dataLoaded)
        return;
    updateScale();
    buildScene();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::forceChanged(int)
try {
    const MemoryStep step(*this);
    if (!dataLoaded)
        return;
    buildScene();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::systemToggled(int)
try {
    const MemoryStep step(*this);
    buildScene();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}
