// The range filter: per column a lower and an upper bound, typed into the two edits or set
// with the two sliders, which follow each other under the silent flag.

#include "table/NormalisedUnits.h"
#include "window/QtKelm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <cmath>

#include "table/ColumnStats.h"
#include "table/PlotMath.h"
#include "io/Trace.h"

namespace {

// Normalised units: every column runs from -kNormRange to +kNormRange, and so do the
// sliders, one position per normalised unit.
using kestrov::kNormRange;
// Bounds are shown with ten significant digits, enough to give back the float they hold.
constexpr int kEditDigits = 10;

// Silences the slider and edit slots for the lifetime of the guard. A guard inside a
// silenced stretch leaves the flag set, so that nesting cannot end the outer stretch early.
class Silenced
{
public:
    explicit Silenced(QtKelm& window)
        : m_window(window)
        , m_wasSilent(window.silent)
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

// The column shown in the chooser, or -1 when it has none or the table has no such column.
int filterColumn(const QtKelm& w)
{
    const int c = w.rComboBox->currentIndex();
    if (c < 0 || c >= w.colCount)
        return -1;
    const size_t n = size_t(c);
    for (const std::vector<float>* perColumn :
        { &w.colMin, &w.colMax, &w.colCenter, &w.colScale, &w.curMin, &w.curMax, &w.normMin, &w.normMax })
        if (perColumn->size() <= n)
            return -1;
    return c;
}

// The column value of a slider's position in column c.
float sliderValue(const QtKelm& w, const QSlider* slider, size_t c)
{
    return kestrov::sliderValue(slider->value(), w.colMin[c], w.colMax[c], w.colCenter[c], w.colScale[c]);
}

// The typed number: text that is no number (a typed "nan" included) or lies outside the
// float range counts as 0.
float typedValue(const QLineEdit* edit)
{
    bool ok = false;
    const float x = edit->text().toFloat(&ok);
    return ok && !std::isnan(x) ? x : 0.0f;
}

QString boundText(float value)
{
    return QString::number(value, 'g', kEditDigits);
}

// Keeps a typed bound inside the column's range; a clamped bound replaces the typed text.
float clampTyped(const QtKelm& w, QLineEdit* edit, size_t c, float x)
{
    if (x > w.colMax[c]) {
        edit->setText(boundText(w.colMax[c]));
        return w.colMax[c];
    }
    if (x < w.colMin[c]) {
        edit->setText(boundText(w.colMin[c]));
        return w.colMin[c];
    }
    return x;
}

} // namespace

void QtKelm::setSilentEnabled()
{
    silent = true;
}

void QtKelm::setSilentDisabled()
{
    silent = false;
}

void QtKelm::rangeChoosed(int index)
try {
    const MemoryStep step(*this);
    if (!dataLoaded || index < 0 || index >= colCount || index >= rComboBox->count())
        return;
    if (rComboBox->currentIndex() != index)
        rComboBox->setCurrentIndex(index);
    if (filterColumn(*this) < 0)
        return;
    Silenced guard(*this);
    minSlider->setValue(kestrov::sliderPosition(normMin[size_t(index)], minSlider->minimum()));
    maxSlider->setValue(kestrov::sliderPosition(normMax[size_t(index)], maxSlider->maximum()));
    updateSpinBoxes();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::minSliderRangeAltered(int pos)
try {
    const MemoryStep step(*this);
    if (silent || !dataLoaded)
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
    if (silent || !dataLoaded)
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
    const int column = filterColumn(*this);
    if (column < 0)
        return;
    const size_t c = size_t(column);
    const float low = sliderValue(*this, minSlider, c);
    minEdit->setText(boundText(low));
    curMin[c] = low;
    const float high = sliderValue(*this, maxSlider, c);
    maxEdit->setText(boundText(high));
    curMax[c] = high;
    updateRange();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::minEditAltered()
try {
    const MemoryStep step(*this);
    KTRACE << "minRangeAltered()";
    if (silent) {
        KTRACE << "silenced";
        return;
    }
    const int column = dataLoaded ? filterColumn(*this) : -1;
    if (column < 0)
        return;
    const size_t c = size_t(column);
    Silenced guard(*this);
    const float x = clampTyped(*this, minEdit, c, typedValue(minEdit));
    curMin[c] = x;
    if (x > curMax[c]) {
        maxEdit->setText(boundText(x));
        curMax[c] = x;
    }
    KTRACE << "cur_min : " << curMin[c];
    updateSliders();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::maxEditAltered()
try {
    const MemoryStep step(*this);
    if (silent || !dataLoaded)
        return;
    const int column = filterColumn(*this);
    if (column < 0)
        return;
    const size_t c = size_t(column);
    Silenced guard(*this);
    const float x = clampTyped(*this, maxEdit, c, typedValue(maxEdit));
    curMax[c] = x;
    if (x < curMin[c]) {
        minEdit->setText(boundText(x));
        curMin[c] = x;
    }
    KTRACE << "cur_max : " << curMax[c];
    updateSliders();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateSliders()
try {
    const MemoryStep step(*this);
    KTRACE << "update sliders";
    const int column = dataLoaded ? filterColumn(*this) : -1;
    if (column < 0)
        return;
    const size_t c = size_t(column);
    auto position = [&](float bound, int fallback) {
        return kestrov::boundPosition(bound, colMin[c], colMax[c], colCenter[c], colScale[c], fallback);
    };
    // Moving a slider here must not turn its position back into a bound: a typed bound is
    // kept exactly, only the slider is rounded.
    Silenced guard(*this);
    minSlider->setValue(position(curMin[c], minSlider->minimum()));
    maxSlider->setValue(position(curMax[c], maxSlider->maximum()));
    updateRange();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::updateRange()
try {
    const MemoryStep step(*this);
    const int column = dataLoaded ? filterColumn(*this) : -1;
    if (column < 0)
        return;
    const size_t c = size_t(column);
    // A bound is normalised by the formula that normalised the column's values, so a bound
    // equal to a value admits that value's rows. A bound at its own end of the column leaves
    // that side open: the ends of the scale also hold the infinities.
    auto normalised = [&](float bound) {
        return ColumnStats::normalise(bound, colMin[c], colMax[c], colCenter[c], colScale[c]);
    };
    const float oldMin = normMin[c];
    const float oldMax = normMax[c];
    normMin[c] = curMin[c] == colMin[c] ? -kNormRange : normalised(curMin[c]);
    KTRACE << "update Range 0 : " << normMax[c] << " " << normMin[c];
    normMax[c] = curMax[c] == colMax[c] ? kNormRange : normalised(curMax[c]);
    KTRACE << "update Range 1 : " << normMax[c] << " " << normMin[c];
    checkRangeModified();
    // The visible rows follow from the bounds alone, and every table change has filtered
    // already: when the bounds did not move (the same column chosen again, a slider set to
    // where it stands, a typed value that gives the same bound), the scene is up to date
    // and rebuilding it would only cost time on a large table.
    if (normMin[c] == oldMin && normMax[c] == oldMax)
        return;
    filterRows();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::checkRangeModified()
{
    const int column = filterColumn(*this);
    if (column < 0 || size_t(column) >= colNames.size())
        return;
    const std::string& name = colNames[size_t(column)];
    QString label = QString::fromLatin1(name.data(), qsizetype(name.size()));
    const bool whole
        = maxSlider->value() == maxSlider->maximum() && minSlider->value() == minSlider->minimum();
    if (!whole)
        label += QLatin1Char('*');
    rComboBox->setItemText(column, label);
}
