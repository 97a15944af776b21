// Column assignment: the five choosers with their log check boxes, the colour map, "Scale to
// cube" and the "Marks" spin boxes, and the record of a row's values.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

void QtKelm::updateAssignment(int)
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded)
        return;
    ColumnAssignment::Columns columns;
    const QComboBox* choosers[] = { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox };
    for (int j = 0; j < ColumnAssignment::kDimensions; ++j)
        columns[std::size_t(j)] = choosers[j]->currentIndex() - 1; // behind "none"
    ColumnAssignment::LogScales logScales;
    const QCheckBox* logBoxes[] = { xLogCheckBox, yLogCheckBox, zLogCheckBox, cLogCheckBox, sLogCheckBox };
    for (int j = 0; j < ColumnAssignment::kDimensions; ++j)
        logScales[std::size_t(j)] = logBoxes[j]->isChecked();
    m_assignment.assign(m_table, columns, ratioCheckBox->isChecked(), logScales);
    showRowsLeftOut();
    updateScale();
    filterRows();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateScale()
{
    m_assignment.updateTicks(
        m_table, { xScaleSpinBox->value(), yScaleSpinBox->value(), zScaleSpinBox->value() });
}

DisplayTupel QtKelm::displayTupel(int row) const
{
    return m_assignment.displayTupel(m_table, row);
}

void QtKelm::scaleChanged(int)
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded)
        return;
    updateScale();
    buildScene();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::forceChanged(int)
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded)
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

void QtKelm::colorMapChanged(int)
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded)
        return;
    buildScene();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

kestrov::ColorMap QtKelm::colorMap() const
{
    const int k = mapComboBox->currentIndex();
    return k > 0 && k < kestrov::kColorMapCount ? kestrov::ColorMap(k) : kestrov::ColorMap::Ramp;
}

void QtKelm::showRowsLeftOut()
{
    const int n = m_assignment.rowsLeftOut();
    leftOutLabel->setText(n == 0 ? QString()
            : n == 1             ? QStringLiteral("log scale: 1 row with a value <= 0 is not drawn")
                     : QStringLiteral("log scale: %1 rows with values <= 0 are not drawn").arg(n));
}
