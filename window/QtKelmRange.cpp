// The range filter's controls: per column a lower and an upper bound, typed into the two edits
// or set with the two sliders, which follow each other under the silent flag. The bounds and the
// row test are the table layer's RangeFilter.

#include "window/QtKelm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <cmath>
#include <optional>

#include "io/Trace.h"

namespace {

// Silences the slider and edit slots for the lifetime of the guard. A guard inside a
// silenced stretch leaves the flag set, so that nesting cannot end the outer stretch early.
class Silenced
{
public:
    explicit Silenced(QtKelm& window)
        : m_window(window)
        , m_wasSilent(window.silent())
    {
        m_window.setSilentEnabled();
    }
    ~Silenced()
    {
        if (!m_wasSilent)
            m_window.setSilentDisabled();
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

private:
    QtKelm& m_window;
    bool m_wasSilent;
};

// The typed value (a number; a category's name or a date where the column holds text or
// dates), or nothing for other text, a typed "nan" or a number outside the double range: such
// text leaves the bound as it was.
std::optional<double> typedValue(const Table& table, int c, const QLineEdit* edit)
{
    double x = 0.0;
    if (!table.valueOfText(c, edit->text(), x))
        return std::nullopt;
    return x;
}

// A bound shows as the shortest text that gives it back.
QString boundText(const Table& table, int c, double value)
{
    return table.valueText(c, value);
}

// Shows a stored bound in its edit, unless the edit reads as that bound already (as typed, or as
// its slider position's value): a choice that changes no bound changes no text either.
void showBound(const Table& table, int c, QLineEdit* edit, double value)
{
    double shown = 0.0;
    if (!table.valueOfText(c, edit->text(), shown) || shown != value)
        edit->setText(boundText(table, c, value));
}

// Keeps a typed bound inside the column's range; a clamped bound replaces the typed text.
double clampTyped(const Table& table, QLineEdit* edit, int c, double x)
{
    const double kept = RangeFilter::clampToColumn(table, c, x);
    if (kept != x)
        edit->setText(boundText(table, c, kept));
    return kept;
}

} // namespace

int QtKelm::filterColumn() const
{
    const int c = rComboBox->currentIndex();
    if (c < 0 || c >= table().columnCount() || c >= rangeFilter().columnCount())
        return -1;
    return c;
}

void QtKelm::setSilentEnabled()
{
    m_silent = true;
}

void QtKelm::setSilentDisabled()
{
    m_silent = false;
}

void QtKelm::rangeChoosed(int index)
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded || index < 0 || index >= table().columnCount() || index >= rComboBox->count())
        return;
    if (rComboBox->currentIndex() != index)
        rComboBox->setCurrentIndex(index);
    if (filterColumn() < 0)
        return;
    // The column's bounds stay as they are: the edits show them exactly and the sliders take
    // their nearest positions. Turning the positions back into bounds would move a typed bound
    // by up to half a slider step each time the column is chosen.
    Silenced guard(*this);
    const RangeFilter::Bounds& b = rangeFilter().bounds(index);
    showBound(table(), index, minEdit, b.lower);
    showBound(table(), index, maxEdit, b.upper);
    updateSliders();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::minSliderRangeAltered(int pos)
try {
    const MemoryStep step(*this);
    if (m_silent || !m_dataLoaded)
        return;
    Silenced guard(*this);
    if (maxSlider->value() < pos)
        maxSlider->setValue(pos);
    updateSpinBoxes();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::maxSliderRangeAltered(int pos)
try {
    const MemoryStep step(*this);
    if (m_silent || !m_dataLoaded)
        return;
    Silenced guard(*this);
    if (minSlider->value() > pos)
        minSlider->setValue(pos);
    updateSpinBoxes();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateSpinBoxes()
try {
    const MemoryStep step(*this);
    const int c = filterColumn();
    if (c < 0)
        return;
    const ColumnStats& s = table().stats(c);
    const double low = kestrov::sliderValue(minSlider->value(), s);
    minEdit->setText(boundText(table(), c, low));
    const double high = kestrov::sliderValue(maxSlider->value(), s);
    maxEdit->setText(boundText(table(), c, high));
    m_session.setFilterBounds(c, low, high);
    updateRange();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::minEditAltered()
try {
    const MemoryStep step(*this);
    KTRACE << "minRangeAltered()";
    if (m_silent) {
        KTRACE << "silenced";
        return;
    }
    const int c = m_dataLoaded ? filterColumn() : -1;
    if (c < 0)
        return;
    Silenced guard(*this);
    const std::optional<double> typed = typedValue(table(), c, minEdit);
    if (!typed) {
        minEdit->setText(boundText(table(), c, rangeFilter().bounds(c).lower));
        return;
    }
    const double x = clampTyped(table(), minEdit, c, *typed);
    double upper = rangeFilter().bounds(c).upper;
    if (x > upper) {
        maxEdit->setText(boundText(table(), c, x));
        upper = x;
    }
    m_session.setFilterBounds(c, x, upper);
    KTRACE << "cur_min : " << x;
    updateSliders();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::maxEditAltered()
try {
    const MemoryStep step(*this);
    if (m_silent || !m_dataLoaded)
        return;
    const int c = filterColumn();
    if (c < 0)
        return;
    Silenced guard(*this);
    const std::optional<double> typed = typedValue(table(), c, maxEdit);
    if (!typed) {
        maxEdit->setText(boundText(table(), c, rangeFilter().bounds(c).upper));
        return;
    }
    const double x = clampTyped(table(), maxEdit, c, *typed);
    double lower = rangeFilter().bounds(c).lower;
    if (x < lower) {
        minEdit->setText(boundText(table(), c, x));
        lower = x;
    }
    m_session.setFilterBounds(c, lower, x);
    KTRACE << "cur_max : " << x;
    updateSliders();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateSliders()
try {
    const MemoryStep step(*this);
    KTRACE << "update sliders";
    const int c = m_dataLoaded ? filterColumn() : -1;
    if (c < 0)
        return;
    const ColumnStats& s = table().stats(c);
    const RangeFilter::Bounds& b = rangeFilter().bounds(c);
    auto position = [&](double bound, int fallback) { return kestrov::boundPosition(bound, s, fallback); };
    // Moving a slider here must not turn its position back into a bound: a typed bound is
    // kept exactly, only the slider is rounded.
    Silenced guard(*this);
    minSlider->setValue(position(b.lower, minSlider->minimum()));
    maxSlider->setValue(position(b.upper, maxSlider->maximum()));
    updateRange();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateRange()
try {
    const MemoryStep step(*this);
    const int c = m_dataLoaded ? filterColumn() : -1;
    if (c < 0)
        return;
    const float oldUpper = rangeFilter().bounds(c).normUpper;
    const bool moved = m_session.updateNormalised(c);
    const RangeFilter::Bounds& b = rangeFilter().bounds(c);
    // The lower bound is normalised first, then the upper one.
    KTRACE << "update Range 0 : " << oldUpper << " " << b.normLower;
    KTRACE << "update Range 1 : " << b.normUpper << " " << b.normLower;
    checkRangeModified();
    // The visible rows follow from the bounds alone, and every table change has filtered
    // already: when the bounds did not move (the same column chosen again, a slider set to
    // where it stands, a typed value that gives the same bound), the scene is up to date
    // and rebuilding it would only cost time on a large table.
    if (!moved)
        return;
    filterRows();
    // A slider being dragged makes its step when it is let go.
    if (!minSlider->isSliderDown() && !maxSlider->isSliderDown())
        recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::checkRangeModified()
{
    const int c = filterColumn();
    if (c < 0)
        return;
    QString label = table().chooserText(c);
    const bool whole
        = maxSlider->value() == maxSlider->maximum() && minSlider->value() == minSlider->minimum();
    if (!whole)
        label += QLatin1Char('*');
    rComboBox->setItemText(c, label);
}
