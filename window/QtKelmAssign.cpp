// Column assignment: the five choosers with their log check boxes, the colour map, "Scale to
// cube" and the "Marks" spin boxes, and the record of a row's values.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

ColumnAssignment::Columns QtKelm::chosenColumns() const
{
    ColumnAssignment::Columns columns;
    const QComboBox* choosers[] = { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox };
    for (int j = 0; j < ColumnAssignment::kDimensions; ++j)
        columns[std::size_t(j)] = choosers[j]->currentIndex() - 1; // behind "none"
    return columns;
}

ColumnAssignment::LogScales QtKelm::chosenLogScales() const
{
    ColumnAssignment::LogScales logScales;
    const QCheckBox* logBoxes[] = { xLogCheckBox, yLogCheckBox, zLogCheckBox, cLogCheckBox, sLogCheckBox };
    for (int j = 0; j < ColumnAssignment::kDimensions; ++j)
        logScales[std::size_t(j)] = logBoxes[j]->isChecked();
    return logScales;
}

std::array<int, PlotView::kAxes> QtKelm::chosenMarks() const
{
    return { xScaleSpinBox->value(), yScaleSpinBox->value(), zScaleSpinBox->value() };
}

// Each slot puts its widget's state into the session, also while no table is loaded (a table
// loaded later is shown with it), and with a table rebuilds what the change asks for.

void QtKelm::updateAssignment(int)
try {
    const MemoryStep step(*this);
    m_session.setColumns(chosenColumns(), chosenLogScales(), ratioCheckBox->isChecked());
    if (!m_dataLoaded)
        return;
    showRowsLeftOut();
    updateScale();
    filterRows();
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateScale()
{
    m_session.setMarks(chosenMarks());
    m_session.updateTicks();
}

DisplayTupel QtKelm::displayTupel(int row) const
{
    return m_session.assignment().displayTupel(m_session.table(), row);
}

void QtKelm::scaleChanged(int)
try {
    const MemoryStep step(*this);
    m_session.setMarks(chosenMarks());
    if (!m_dataLoaded)
        return;
    updateScale();
    buildScene();
    // The values a spin box passes on the way to the one wanted make one step.
    recordStep(ViewHistory::Step::Marks);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::forceChanged(int)
try {
    const MemoryStep step(*this);
    m_session.setTiny(forceCheckBox->isChecked());
    if (!m_dataLoaded)
        return;
    buildScene();
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::systemToggled(int)
try {
    const MemoryStep step(*this);
    m_session.setHideCoordinates(hideCheckBox->isChecked());
    buildScene();
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::colorMapChanged(int)
try {
    const MemoryStep step(*this);
    m_session.setColorMap(colorMap());
    if (!m_dataLoaded)
        return;
    buildScene();
    recordStep();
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
    const int n = m_session.assignment().rowsLeftOut();
    leftOutLabel->setText(n == 0 ? QString()
            : n == 1             ? QStringLiteral("log scale: 1 row with a value <= 0 is not drawn")
                     : QStringLiteral("log scale: %1 rows with values <= 0 are not drawn").arg(n));
}
