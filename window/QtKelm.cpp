#include "window/QtKelm.h"

#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QVBoxLayout>
#include <new>

#include "window/ColumnChooserModel.h"
#include "window/ColumnNameModel.h"
#include "table/NormalisedUnits.h"
#include "dialogs/Warning.h"
#include "io/Trace.h"
#include "dialogs/ExportWidget.h"
#include "dialogs/Viewer.h"
#include "plot/DrawWidget.h"

namespace {
constexpr int kSliderRange = int(kestrov::kNormRange); // sliders move in normalised units
const QString kTitle = QStringLiteral("Kestrov Plotter");
// The first item of the five dimension choosers.
const QString kNoColumn = QStringLiteral("none");

// Empties a container and gives its storage back (clear() keeps it): a table's rows are
// wanted elsewhere once it is gone, all the more when memory ran out. Allocates nothing.
template<class Container> void release(Container& container) noexcept
{
    Container().swap(container);
}
} // namespace

static void initResources()
{
    // The icon lives in a static library, whose resources are not registered on their own.
    Q_INIT_RESOURCE(kestrov);
}

QtKelm::QtKelm()
    : QWidget(nullptr)
{
    initResources();
    setupUi(this);

    // One list of labels for all six choosers, however wide the table.
    columnNames = new ColumnNameModel(this);
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        installColumnChooser(chooser, columnNames, kNoColumn);
    installColumnChooser(rComboBox, columnNames);

    drawWidget = new DrawWidget(true);
    auto* drawLayout = new QVBoxLayout;
    drawLayout->addWidget(drawWidget);
    drawBox->setLayout(drawLayout);
    drawWidget->setLeftButtonMode(1);
    drawWidget->setRightButtonMode(0);

    overviewWidget = new DrawWidget(false);
    auto* rotLayout = new QVBoxLayout;
    rotLayout->addWidget(overviewWidget);
    rotBox->setLayout(rotLayout);
    overviewWidget->setLeftButtonMode(1);
    overviewWidget->setRightButtonMode(2);

    exportWidget = new ExportWidget(drawWidget, QDir::homePath());

    // Buttons
    connect(loadButton, &QPushButton::clicked, this, &QtKelm::loadData);
    connect(saveButton, &QPushButton::clicked, this, &QtKelm::saveData);
    connect(exportButton, &QPushButton::clicked, this, &QtKelm::exportData);
    connect(viewButton, &QPushButton::clicked, this, &QtKelm::viewData);
    // Column assignment
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        connect(chooser, &QComboBox::activated, this, &QtKelm::updateAssignment);
    // Range filter
    connect(rComboBox, &QComboBox::activated, this, &QtKelm::rangeChoosed);
    connect(minSlider, &QSlider::valueChanged, this, &QtKelm::minSliderRangeAltered);
    connect(minEdit, &QLineEdit::editingFinished, this, &QtKelm::minEditAltered);
    connect(maxSlider, &QSlider::valueChanged, this, &QtKelm::maxSliderRangeAltered);
    connect(maxEdit, &QLineEdit::editingFinished, this, &QtKelm::maxEditAltered);
    // The two plots turn together.
    connect(overviewWidget, &DrawWidget::viewerChanged, drawWidget, &DrawWidget::updateViewer);
    connect(drawWidget, &DrawWidget::viewerChanged, overviewWidget, &DrawWidget::updateViewer);
    // Scaling and display options
    for (QSpinBox* marks : { xScaleSpinBox, yScaleSpinBox, zScaleSpinBox })
        connect(marks, &QSpinBox::valueChanged, this, &QtKelm::scaleChanged);
    connect(forceCheckBox, &QCheckBox::stateChanged, this, &QtKelm::forceChanged);
    connect(ratioCheckBox, &QCheckBox::stateChanged, this, &QtKelm::updateAssignment);
    connect(uprightCheckBox, &QCheckBox::stateChanged, drawWidget, &DrawWidget::setUprightMode);
    connect(uprightCheckBox, &QCheckBox::stateChanged, overviewWidget, &DrawWidget::setUprightMode);
    connect(hideCheckBox, &QCheckBox::stateChanged, this, &QtKelm::systemToggled);
    // Camera and light
    connect(lightComboBox, &QComboBox::activated, drawWidget, &DrawWidget::setLightPos);
    connect(resetPushButton, &QPushButton::pressed, this, &QtKelm::resetPushed);
    connect(newPushButton, &QPushButton::pressed, drawWidget, &DrawWidget::chooseNewCenter);
    connect(drawWidget, &DrawWidget::dataArea, this, &QtKelm::viewDataArea);
    // A picture that found no memory is reported once its paint is over.
    connect(drawWidget, &DrawWidget::outOfMemory, this, &QtKelm::reportOutOfMemory, Qt::QueuedConnection);

    dataViewer = new Viewer;
    acceptFileDrops();

    resetData();

    setSilentEnabled();
    for (QSlider* slider : { minSlider, maxSlider }) {
        slider->setRange(-kSliderRange, kSliderRange);
        slider->setPageStep(1);
    }
    minSlider->setValue(-kSliderRange);
    maxSlider->setValue(kSliderRange);
    setSilentDisabled();

    dataDir = QDir::homePath();
}

QtKelm::~QtKelm()
{
    // The choosers show colNames in place, and the widget tree may still ask them for a
    // label while it goes (a focus change as the window hides): from here on they list
    // nothing.
    columnNames->clear();
    // The two top-level windows have no parent to delete them. closeEvent() may have
    // deleted the export dialog already and left a null pointer.
    delete exportWidget;
    exportWidget = nullptr;
    delete dataViewer;
    dataViewer = nullptr;
}

void QtKelm::resetData()
{
    drawWidget->clearObjects();
    drawWidget->setLegend(PlotLegend()); // repaints

    // Every container that grows with the table gives its memory back before anything below
    // allocates, so that a reset after memory ran out finds room for its own few objects.
    release(data);
    release(normData);
    release(colNames);
    release(rowNames);
    release(colCenter);
    release(colScale);
    release(normMin);
    release(normMax);
    release(colMax);
    release(colMin);
    release(curMax);
    release(curMin);

    assignment.assign(5, -1);
    axisScale.resize(3, 0.0f);
    tickMax.resize(3, 0.0);
    tickMin.resize(3, 0.0);
    tickStep.resize(3, 0.0);

    release(visibleRows);
    release(visibleData);

    // The dimension choosers keep their "none" item and show it; the filter's chooser is empty.
    columnNames->clear();
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        chooser->setCurrentIndex(0);
    rComboBox->setCurrentIndex(-1);

    dataLoaded = false;
    setSlidersEnabled(false);
    rowCount = colCount = visibleCount = 0;

    buildDefaultAxes();
    buildAxes();

    setWindowTitle(kTitle);
}

void QtKelm::memoryStepFailed()
{
    if (memorySteps > 0)
        throw; // the step that called this one reports it
    reportOutOfMemory();
}

void QtKelm::reportOutOfMemory()
{
    try {
        // The scene's symbols keep their storage for the next scene; now it goes first.
        drawWidget->clearObjects();
        drawWidget->symbols() = SymbolCloud();
        dataViewer->setValues({});
        resetData();
        KTRACE << "Datei zu groß";
        QMessageBox::warning(
            this, kestrov::messageTitle(), QStringLiteral("Datei zu groß für den Speicher!"), QMessageBox::Ok);
    } catch (const std::bad_alloc&) {
        // Not even the reset's few objects or the box found room: there is nothing left to do
        // but go on with what the window shows.
    }
}

void QtKelm::markLoaded()
{
    dataLoaded = true;
    setWindowTitle(kTitle + QStringLiteral(" - ") + dataDir);
    setSlidersEnabled(true);
}

void QtKelm::setSlidersEnabled(bool enabled)
{
    minSlider->setEnabled(enabled);
    maxSlider->setEnabled(enabled);
}

void QtKelm::resetPushed()
{
    newPushButton->setChecked(false);
    drawWidget->resetCenter();
}

void QtKelm::exportData()
{
    // Closing the window deleted the dialog; a window shown again gets a new one.
    if (!exportWidget)
        exportWidget = new ExportWidget(drawWidget, QDir::homePath());
    exportWidget->show();
}

void QtKelm::closeEvent(QCloseEvent* event)
{
    Q_UNUSED(event);
    if (exportWidget) {
        exportWidget->close();
        delete exportWidget;
        exportWidget = nullptr;
    }
}
