#include "scene/ViewHistory.h"

void ViewHistory::clear()
{
    m_steps.clear();
    m_current = 0;
}

void ViewHistory::record(const PlotView& view, Step kind)
{
    if (m_steps.empty()) {
        m_steps.push_back({ view, Step::Single });
        m_current = 0;
        return;
    }
    Entry& current = m_steps[m_current];
    if (current.view == view)
        return;
    m_steps.resize(m_current + 1);
    // A run continues only from a step of its own kind that is not the history's start.
    if (kind != Step::Single && current.kind == kind && m_current > 0) {
        current.view = view;
        return;
    }
    m_steps.push_back({ view, kind });
    m_current = m_steps.size() - 1;
}

const PlotView& ViewHistory::undo()
{
    --m_current;
    // A run ends where the history was moved: the next step of its kind is a step of its own.
    m_steps[m_current].kind = Step::Single;
    return m_steps[m_current].view;
}

const PlotView& ViewHistory::redo()
{
    ++m_current;
    m_steps[m_current].kind = Step::Single;
    return m_steps[m_current].view;
}
