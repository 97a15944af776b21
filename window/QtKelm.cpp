#include "window/QtKelm.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <new>

#include "dialogs/ExportWidget.h"
#include "dialogs/Viewer.h"
#include "dialogs/Warning.h"
#include "plot/DrawWidget.h"
#include "table/NormalisedUnits.h"
#include "window/ColumnChooserModel.h"
#include "window/ColumnNameModel.h"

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
    m_columnNames = new ColumnNameModel(this);
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        installColumnChooser(chooser, m_columnNames, kNoColumn);
    installColumnChooser(rComboBox, m_columnNames);

    m_drawWidget = new DrawWidget(true);
    auto* drawLayout = new QVBoxLayout;
    drawLayout->addWidget(m_drawWidget);
    drawBox->setLayout(drawLayout);
    m_drawWidget->setLeftButtonMode(DrawWidget::MouseMode::Rotate);
    m_drawWidget->setRightButtonMode(DrawWidget::MouseMode::Zoom);
    // The value box shows the hovered symbol's row.
    m_drawWidget->setRowDescriber([this](int row) { return displayTupel(row); });
    // The wheel zooms the main plot; its pictures carry the session.
    m_drawWidget->setWheelZooms(true);
    m_drawWidget->setPictureView([this](const QString& fileName) { return pictureView(fileName); });

    m_overviewWidget = new DrawWidget(false);
    auto* rotLayout = new QVBoxLayout;
    rotLayout->addWidget(m_overviewWidget);
    rotBox->setLayout(rotLayout);
    m_overviewWidget->setLeftButtonMode(DrawWidget::MouseMode::Rotate);
    m_overviewWidget->setRightButtonMode(DrawWidget::MouseMode::None);

    makeExportWidget();

    // Buttons
    connect(loadButton, &QPushButton::clicked, this, &QtKelm::loadData);
    connect(saveButton, &QPushButton::clicked, this, &QtKelm::saveData);
    connect(exportButton, &QPushButton::clicked, this, &QtKelm::exportData);
    connect(viewButton, &QPushButton::clicked, this, &QtKelm::viewData);
    // Column assignment
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        connect(chooser, &QComboBox::activated, this, &QtKelm::updateAssignment);
    for (QCheckBox* log : { xLogCheckBox, yLogCheckBox, zLogCheckBox, cLogCheckBox, sLogCheckBox })
        connect(log, &QCheckBox::stateChanged, this, &QtKelm::updateAssignment);
    // The colour maps in the order of kestrov::ColorMap.
    mapComboBox->addItems({ QStringLiteral("red-yellow-green"), QStringLiteral("viridis"),
        QStringLiteral("cividis"), QStringLiteral("grey"), QStringLiteral("blue-white-red") });
    connect(mapComboBox, &QComboBox::activated, this, &QtKelm::colorMapChanged);
    // Range filter
    connect(rComboBox, &QComboBox::activated, this, &QtKelm::rangeChoosed);
    connect(minSlider, &QSlider::valueChanged, this, &QtKelm::minSliderRangeAltered);
    connect(minEdit, &QLineEdit::editingFinished, this, &QtKelm::minEditAltered);
    connect(maxSlider, &QSlider::valueChanged, this, &QtKelm::maxSliderRangeAltered);
    connect(maxEdit, &QLineEdit::editingFinished, this, &QtKelm::maxEditAltered);
    // The two plots turn together.
    connect(m_overviewWidget, &DrawWidget::viewerChanged, m_drawWidget, &DrawWidget::updateViewer);
    connect(m_drawWidget, &DrawWidget::viewerChanged, m_overviewWidget, &DrawWidget::updateViewer);
    // Scaling and display options
    for (QSpinBox* marks : { xScaleSpinBox, yScaleSpinBox, zScaleSpinBox })
        connect(marks, &QSpinBox::valueChanged, this, &QtKelm::scaleChanged);
    connect(forceCheckBox, &QCheckBox::stateChanged, this, &QtKelm::forceChanged);
    connect(ratioCheckBox, &QCheckBox::stateChanged, this, &QtKelm::updateAssignment);
    connect(uprightCheckBox, &QCheckBox::stateChanged, m_drawWidget, &DrawWidget::setUprightMode);
    connect(uprightCheckBox, &QCheckBox::stateChanged, m_overviewWidget, &DrawWidget::setUprightMode);
    connect(hideCheckBox, &QCheckBox::stateChanged, this, &QtKelm::systemToggled);
    // Camera and light
    connect(lightComboBox, &QComboBox::activated, m_drawWidget, &DrawWidget::setLightPos);
    connect(resetPushButton, &QPushButton::pressed, this, &QtKelm::resetPushed);
    connect(newPushButton, &QPushButton::pressed, m_drawWidget, &DrawWidget::chooseNewCenter);
    connect(m_drawWidget, &DrawWidget::dataArea, this, &QtKelm::viewDataArea);
    // A picture that found no memory is reported once its paint is over.
    connect(m_drawWidget, &DrawWidget::outOfMemory, this, &QtKelm::reportOutOfMemory, Qt::QueuedConnection);
    // Saved views and the history. The camera, the light and the levelling go to the session
    // after the plots have moved.
    connect(openViewButton, &QPushButton::clicked, this, &QtKelm::openView);
    connect(saveViewButton, &QPushButton::clicked, this, &QtKelm::saveView);
    connect(homeButton, &QPushButton::clicked, this, &QtKelm::homeView);
    connect(undoButton, &QToolButton::clicked, this, &QtKelm::undoView);
    connect(redoButton, &QToolButton::clicked, this, &QtKelm::redoView);
    for (DrawWidget* plot : { m_drawWidget, m_overviewWidget })
        connect(plot, &DrawWidget::viewMoved, this, &QtKelm::viewMoved);
    connect(lightComboBox, &QComboBox::activated, this, &QtKelm::lightChosen);
    connect(uprightCheckBox, &QCheckBox::stateChanged, this, &QtKelm::uprightChosen);
    // A filter's slider dragged is one step, once it is let go.
    for (QSlider* slider : { minSlider, maxSlider })
        connect(slider, &QSlider::sliderReleased, this, [this] { recordStep(); });
    // Keys of the whole window; an edit with the focus keeps its own undo and Home.
    const auto shortcut = [this](const QKeySequence& keys, void (QtKelm::*slot)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Undo, &QtKelm::undoView);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &QtKelm::redoView);
    if (QKeySequence(QKeySequence::Redo) != QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))
        shortcut(QKeySequence::Redo, &QtKelm::redoView);
    shortcut(QKeySequence(Qt::Key_Home), &QtKelm::homeView);
    m_session.setListener([this](const PlotSession::Applied& applied) { sessionApplied(applied); });

    m_dataViewer = new Viewer;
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

    m_dataDir = QDir::homePath();
    m_viewDir = m_dataDir;
    // The widgets show the session's defaults.
    showView(-1);
    showHistory();
}

QtKelm::~QtKelm()
{
    // The choosers show the table's labels in place, and the widget tree may still ask them for
    // a label while it goes (a focus change as the window hides): from here on they list
    // nothing.
    m_columnNames->clear();
    // The two top-level windows have no parent to delete them. closeEvent() may have
    // deleted the export dialog already and left a null pointer.
    delete m_exportWidget;
    m_exportWidget = nullptr;
    delete m_dataViewer;
    m_dataViewer = nullptr;
}

void QtKelm::resetData()
{
    m_drawWidget->clearObjects();
    m_drawWidget->setLegend(PlotLegend()); // repaints

    // Everything that grows with the table gives its memory back before anything below
    // allocates, so that a reset after memory ran out finds room for its own few objects.
    // The choosers list the table's labels: they let go of them first.
    m_columnNames->clear();
    // The listing reads its cells from the table: it lets go of it before the table goes.
    m_dataViewer->clearListing();
    m_session.clear();
    release(m_visibleData);

    // The dimension choosers keep their "none" item and show it; the filter's chooser is empty.
    for (QComboBox* chooser : { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox })
        chooser->setCurrentIndex(0);
    rComboBox->setCurrentIndex(-1);
    // Scales and colour map start anew with every table.
    for (QCheckBox* log : { xLogCheckBox, yLogCheckBox, zLogCheckBox, cLogCheckBox, sLogCheckBox }) {
        const QSignalBlocker quiet(log);
        log->setChecked(false);
    }
    mapComboBox->setCurrentIndex(0);
    leftOutLabel->clear();

    m_dataLoaded = false;
    setSlidersEnabled(false);

    buildDefaultAxes();
    buildAxes();

    setWindowTitle(kTitle);
    showHistory();
}

void QtKelm::memoryStepFailed()
{
    if (m_memorySteps > 0)
        throw; // the step that called this one reports it
    reportOutOfMemory();
}

void QtKelm::reportOutOfMemory()
{
    try {
        // The scene's symbols keep their storage for the next scene; now it goes first.
        m_drawWidget->clearObjects();
        m_drawWidget->symbols() = SymbolCloud();
        m_dataViewer->clearListing();
        resetData();
        kestrov::showWarning(
            this, QStringLiteral("Datei zu groß"), QStringLiteral("Datei zu groß für den Speicher!"));
    } catch (const std::bad_alloc&) {
        // Not even the reset's few objects or the box found room: there is nothing left to do
        // but go on with what the window shows.
    }
}

void QtKelm::markLoaded()
{
    m_dataLoaded = true;
    setWindowTitle(kTitle + QStringLiteral(" - ") + m_dataDir);
    setSlidersEnabled(true);
}

void QtKelm::setSlidersEnabled(bool enabled)
{
    minSlider->setEnabled(enabled);
    maxSlider->setEnabled(enabled);
}

void QtKelm::resetPushed()
try {
    const MemoryStep step(*this);
    newPushButton->setChecked(false);
    m_drawWidget->resetCenter();
    takeCamera(false);
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::makeExportWidget()
{
    m_exportWidget = new ExportWidget(m_drawWidget, QDir::homePath());
    m_exportWidget->showSettings(m_session.exportSettings());
    connect(m_exportWidget, &ExportWidget::settingsChanged, this, &QtKelm::exportSettingsEdited);
}

void QtKelm::exportData()
{
    // Closing the window deleted the dialog; a window shown again gets a new one.
    if (!m_exportWidget)
        makeExportWidget();
    m_exportWidget->show();
}

void QtKelm::closeEvent(QCloseEvent* event)
{
    Q_UNUSED(event);
    if (m_exportWidget) {
        m_exportWidget->close();
        delete m_exportWidget;
        m_exportWidget = nullptr;
    }
}
