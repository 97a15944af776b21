// Column assignment: the five choosers, "Scale to cube" and the "Marks" spin boxes, and the
// record of a row's values.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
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
    m_assignment.assign(m_table, columns, ratioCheckBox->isChecked());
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
