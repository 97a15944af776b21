// The command line's choices for the window started with a file: made through the window's own
// controls, as a user makes them.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "plot/DrawWidget.h"

void QtKelm::setViewOptions(const ViewChoices& choices)
{
    if (choices.tiny)
        forceCheckBox->setChecked(true);
    if (choices.hideCoordinates)
        hideCheckBox->setChecked(true);
    if (choices.scaleToCube)
        ratioCheckBox->setChecked(true);
    if (choices.marks >= 0) {
        for (QSpinBox* marks : { xScaleSpinBox, yScaleSpinBox, zScaleSpinBox })
            marks->setValue(choices.marks);
    }
}

QString QtKelm::applyChoices(const ViewChoices& choices, const QString& file)
{
    ChosenColumns chosen;
    const QString complaint = findChosenColumns(m_table, choices, file, chosen);
    if (!complaint.isEmpty())
        return complaint;

    // Log scales and the colour map first: the column choices below read them.
    QCheckBox* logBoxes[] = { xLogCheckBox, yLogCheckBox, zLogCheckBox, cLogCheckBox, sLogCheckBox };
    for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
        if (choices.log[std::size_t(d)])
            logBoxes[d]->setChecked(true);
    }
    if (choices.colorMap != kestrov::ColorMap::Ramp) {
        mapComboBox->setCurrentIndex(int(choices.colorMap));
        emit mapComboBox->activated(mapComboBox->currentIndex());
    }

    // The window reads all five choosers whenever one of them is chosen, so one announced
    // choice stands for all of them.
    QComboBox* choosers[] = { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox };
    QComboBox* last = nullptr;
    for (int d = 0; d < ViewChoices::DimensionCount; ++d) {
        const int c = chosen.dimensions[std::size_t(d)];
        if (c < 0)
            continue;
        choosers[d]->setCurrentIndex(c + 1); // behind "none"
        last = choosers[d];
    }
    if (last)
        emit last->activated(last->currentIndex());

    // A range of the command line means the rows in it, not bounds to be kept within the
    // column's values as typed ones are: the filter takes it as given (two ranges of one column
    // intersect), and choosing its column shows it.
    for (std::size_t i = 0; i < choices.filters.size(); ++i) {
        const int c = chosen.filters[i];
        m_filter.narrow(c, chosen.bounds[i].from, chosen.bounds[i].to);
        rComboBox->setCurrentIndex(c);
        emit rComboBox->activated(c);
    }

    if (choices.turned) {
        // The turn of a drag to the left, then of one upwards, as the plot makes it.
        DrawWidget& plot = *m_drawWidget;
        SceneView::turn(*plot.viewer(), turnRadians(choices.yawDegrees), turnRadians(choices.pitchDegrees),
            plot.uprightMode());
        plot.calc();
        emit plot.viewerChanged(plot.viewer());
    }
    return QString();
}
