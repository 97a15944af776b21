#pragma once

// The views a table has been shown in, for undo and redo: each step is a whole view (a few
// hundred bytes), so that going back restores exactly what was shown. A step of a kind that comes
// in runs (the turns of the arrow keys, the notches of the wheel, the values a spin box passes)
// joins the step before it when that was of the same kind.

#include <cstddef>
#include <vector>

#include "scene/PlotView.h"

class ViewHistory
{
public:
    enum class Step
    {
        Single, // a step of its own
        Keys, // arrow-key turns, one step per run
        Wheel, // wheel zooms, one step per run
        Marks, // the "Marks" spin boxes, one step per run
    };

    // Forgets every step; the next record() starts the history.
    void clear();
    // The view after a change. Nothing when it equals the current step; otherwise the steps that
    // were undone are dropped and the view becomes the current step, or replaces it when both
    // are of the same run kind (not Single).
    void record(const PlotView& view, Step kind);

    bool canUndo() const { return m_current > 0; }
    bool canRedo() const { return m_current + 1 < m_steps.size(); }
    // The view one step back or forward, now the current step; call only when possible.
    const PlotView& undo();
    const PlotView& redo();
    std::size_t size() const { return m_steps.size(); }

private:
    struct Entry
    {
        PlotView view;
        Step kind;
    };
    std::vector<Entry> m_steps;
    std::size_t m_current = 0;
};
