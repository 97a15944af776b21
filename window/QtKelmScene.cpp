// The window's scenes: the overview plot's default axes, and the main plot's axes, legends and
// symbols for the visible rows, built by the session and shown by the plots.

#include "window/QtKelm.h"

#include <new>

#include "io/Trace.h"
#include "plot/DrawWidget.h"

void QtKelm::buildDefaultAxes()
{
    m_session.buildDefaultAxes(m_overviewWidget->scene());
    m_overviewWidget->calc();
    m_overviewWidget->update();
}

void QtKelm::buildAxes()
{
    m_session.buildAxes(m_drawWidget->scene());
    m_drawWidget->calc();
    m_drawWidget->update();
}

void QtKelm::buildScene()
{
    // The plot lets go of its highlight and frame before the scene changes under them.
    m_drawWidget->clearObjects();
    m_session.buildScene(m_drawWidget->scene());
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
    m_session.refilter();
    KTRACE << m_session.visibleCount() << " tupel visible";
    buildScene();
}
