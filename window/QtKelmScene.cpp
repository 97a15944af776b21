// The window's scenes: the overview plot's default axes, and the main plot's axes, legends and
// symbols for the visible rows, built by the scene layer and shown by the plots.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <new>

#include "io/Trace.h"
#include "plot/DrawWidget.h"

void QtKelm::buildDefaultAxes()
{
    m_sceneBuilder.buildDefaultAxes(m_overviewWidget->scene());
    m_overviewWidget->calc();
    m_overviewWidget->update();
}

void QtKelm::buildAxes()
{
    m_sceneBuilder.buildAxes(m_table, m_assignment, m_drawWidget->scene());
    m_drawWidget->calc();
    m_drawWidget->update();
}

void QtKelm::buildScene()
{
    // The plot lets go of its highlight and frame before the scene changes under them.
    m_drawWidget->clearObjects();
    SceneBuilder::Options options;
    options.coordinates = !hideCheckBox->isChecked();
    options.tiny = forceCheckBox->isChecked();
    options.colorMap = colorMap();
    m_sceneBuilder.buildScene(
        m_table, m_assignment, m_visibleRows, std::size_t(m_visibleCount), options, m_drawWidget->scene());
    m_drawWidget->calc();
    // A frame without memory shows nothing: the scene is too large to be shown.
    if (m_drawWidget->frameFailed())
        throw std::bad_alloc();
    m_drawWidget->update();
    m_overviewWidget->calc();
    m_overviewWidget->update();
}

void QtKelm::filterRows()
{
    if (m_visibleRows.size() < std::size_t(m_table.rowCount()))
        m_visibleRows.resize(std::size_t(m_table.rowCount()), 0);
    m_visibleCount = int(m_filter.visibleRows(m_table, m_visibleRows));
    KTRACE << m_visibleCount << " tupel visible";
    buildScene();
}
