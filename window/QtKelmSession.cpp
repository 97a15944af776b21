// The window as a view of its session: the session's view shown in the widgets and plots, the
// camera and light taken back after a gesture, the history (Undo, Redo, Home), and saved views
// (Open View, Save View, pictures that carry their view).
//
// A new option of the view shows in its widget in showView() and goes into the session in the
// slot of that widget.

#include "window/QtKelm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <charconv>
#include <new>

#include "dialogs/ExportWidget.h"
#include "dialogs/Warning.h"
#include "io/FileIdentity.h"
#include "io/Trace.h"
#include "plot/ViewFile.h"
#include "scene/CameraView.h"
#include "scene/ViewJson.h"

namespace {

const QString kViewSuffix = QStringLiteral("json");

// The shortest text that reads back as the same float (the zoom as the command line takes it).
QString shortestText(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QString::fromLatin1(text, end - text);
}

QString shortestText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

LightView lightOf(DrawWidget& plot)
{
    LightView light;
    const ZOLT3D_II_Light& l = *plot.light();
    light.place = plot.lightPos() != 0 ? LightView::Centre : LightView::Camera;
    // A light at the camera goes where the camera is at every frame: only a fixed one has a place.
    if (light.place == LightView::Centre)
        light.position = { l.position.x, l.position.y, l.position.z };
    light.reference = { l.referencePoint.x, l.referencePoint.y, l.referencePoint.z };
    return light;
}

bool sameView(const ZOLT3D_II_Viewer& a, const ZOLT3D_II_Viewer& b)
{
    const auto same = [](const Vec3Df& p, const Vec3Df& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    return same(a.position, b.position) && same(a.center, b.center) && same(a.up, b.up)
        && same(a.right, b.right) && same(a.forward, b.forward);
}

// The data file of a saved view: where it was, or else where it lies from the view file as it lay
// then (a folder moved with both in it); empty when it is in neither place.
QString locatedData(const SavedView& saved, const QString& viewFile)
{
    if (QFileInfo(saved.data.path).isFile())
        return QFileInfo(saved.data.path).absoluteFilePath();
    if (!saved.relativePath.isEmpty()) {
        const QFileInfo moved(QFileInfo(viewFile).absoluteDir(), saved.relativePath);
        if (moved.isFile())
            return moved.absoluteFilePath();
    }
    return QString();
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QStringLiteral("\u201E%1\u201C").arg(name));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Showing the session

void QtKelm::showView(int filterColumn)
{
    const PlotView& view = m_session.view();
    // Setting a chooser's index announces nothing (activated() is the user's); the boxes and
    // spin boxes are kept quiet.
    QComboBox* choosers[] = { xComboBox, yComboBox, zComboBox, cComboBox, sComboBox };
    QCheckBox* logBoxes[] = { xLogCheckBox, yLogCheckBox, zLogCheckBox, cLogCheckBox, sLogCheckBox };
    for (int d = 0; d < PlotView::kDimensions; ++d) {
        const int c = view.columns[std::size_t(d)].number;
        const int index = c >= 0 && c + 1 < choosers[d]->count() ? c + 1 : 0; // behind "none"
        if (choosers[d]->currentIndex() != index)
            choosers[d]->setCurrentIndex(index);
        const QSignalBlocker quiet(logBoxes[d]);
        logBoxes[d]->setChecked(view.log[std::size_t(d)]);
    }
    if (mapComboBox->currentIndex() != int(view.colorMap))
        mapComboBox->setCurrentIndex(int(view.colorMap));
    QSpinBox* marks[] = { xScaleSpinBox, yScaleSpinBox, zScaleSpinBox };
    for (int i = 0; i < PlotView::kAxes; ++i) {
        const QSignalBlocker quiet(marks[i]);
        marks[i]->setValue(view.marks[std::size_t(i)]);
    }
    const std::pair<QCheckBox*, bool> switches[] = { { ratioCheckBox, view.scaleToCube },
        { forceCheckBox, view.tiny }, { hideCheckBox, view.hideCoordinates } };
    for (const auto& [box, on] : switches) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    if (lightComboBox->currentIndex() != int(view.light.place))
        lightComboBox->setCurrentIndex(int(view.light.place));
    if (m_dataLoaded) {
        showRowsLeftOut();
        // The filter shows the column asked for with its bounds, and marks every narrowed column.
        const int shown = filterColumn >= 0 ? filterColumn : rComboBox->currentIndex();
        if (shown >= 0)
            rangeChoosed(shown);
    }
}

void QtKelm::markFilterColumn(int c)
{
    if (!m_dataLoaded || c < 0 || c >= table().columnCount() || c >= rangeFilter().columnCount())
        return;
    const ColumnStats& s = table().stats(c);
    const RangeFilter::Bounds& b = rangeFilter().bounds(c);
    // As the sliders would stand for the bounds.
    const bool whole = kestrov::boundPosition(b.lower, s, -kestrov::kSliderEnd) == -kestrov::kSliderEnd
        && kestrov::boundPosition(b.upper, s, kestrov::kSliderEnd) == kestrov::kSliderEnd;
    const QString label = table().chooserText(c) + (whole ? QString() : QStringLiteral("*"));
    if (rComboBox->itemText(c) != label)
        rComboBox->setItemText(c, label);
}

void QtKelm::sessionApplied(const PlotSession::Applied& applied)
{
    for (const int c : applied.filterColumns)
        markFilterColumn(c);
    showView(applied.filterColumn);
    const bool moved = applied.changes & (PlotSession::Camera | PlotSession::Light);
    if (applied.changes & PlotSession::Light)
        m_drawWidget->setLightPos(int(m_session.view().light.place));
    if (moved) {
        m_session.placeCamera(*m_drawWidget->viewer());
        m_session.placeLight(*m_drawWidget->light());
    }
    if (applied.changes & PlotSession::Scene) {
        buildScene();
    } else if (moved) {
        m_drawWidget->calc();
        m_drawWidget->update();
    }
    // A view put back turns both plots.
    if (applied.changes & PlotSession::Camera)
        m_overviewWidget->updateViewer(m_drawWidget->viewer());
    showHistory();
}

QString QtKelm::viewLine() const
{
    const CameraView& camera = m_session.view().camera;
    return QStringLiteral("--turn %1,%2 --zoom %3")
        .arg(shortestText(camera.yaw), shortestText(camera.pitch), shortestText(camera.zoom));
}

void QtKelm::showHistory()
{
    const QString line = viewLine();
    if (viewLineEdit->text() != line)
        viewLineEdit->setText(line);
    undoButton->setEnabled(m_dataLoaded && m_session.canUndo());
    redoButton->setEnabled(m_dataLoaded && m_session.canRedo());
}

void QtKelm::recordStep(ViewHistory::Step kind)
{
    // A history belongs to a table: a new load starts a new one.
    if (m_dataLoaded)
        m_session.record(kind);
    showHistory();
}

void QtKelm::takeCamera(bool overviewFollows)
{
    ZOLT3D_II_Viewer& camera = *m_drawWidget->viewer();
    // The overview follows only what it followed during the gesture: a turn, not a zoom's roll
    // or a key's turn, which it takes over with the next turn.
    const bool follows = overviewFollows || sameView(camera, *m_overviewWidget->viewer());
    m_session.setCamera(kestrov::cameraViewOf(camera));
    m_session.setLight(lightOf(*m_drawWidget));
    // The plot shows the view as the session keeps it, with its turn rounded as the view line
    // shows it; the frame is calculated anew only when that moved the camera.
    ZOLT3D_II_Viewer placed = camera;
    m_session.placeCamera(placed);
    if (!sameView(placed, camera) || placed.getZoom() != camera.getZoom()) {
        m_session.placeCamera(camera);
        m_drawWidget->calc();
        m_drawWidget->update();
    }
    if (follows)
        m_overviewWidget->updateViewer(&camera);
}

// ---------------------------------------------------------------------------------------------
// The camera, the light and the history

void QtKelm::viewMoved(DrawWidget::Gesture gesture)
try {
    const MemoryStep step(*this);
    takeCamera(false);
    switch (gesture) {
    case DrawWidget::Gesture::Keys:
        recordStep(ViewHistory::Step::Keys);
        break;
    case DrawWidget::Gesture::Wheel:
        recordStep(ViewHistory::Step::Wheel);
        break;
    case DrawWidget::Gesture::Drag:
    case DrawWidget::Gesture::NewCenter:
        recordStep();
        break;
    }
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::lightChosen(int)
try {
    const MemoryStep step(*this);
    takeCamera(false);
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::uprightChosen(int)
try {
    const MemoryStep step(*this);
    // Levelling turned both plots.
    takeCamera(false);
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::undoView()
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded || m_fileLoading || m_drawWidget->mousePressed())
        return;
    m_session.undo();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::redoView()
try {
    const MemoryStep step(*this);
    if (!m_dataLoaded || m_fileLoading || m_drawWidget->mousePressed())
        return;
    m_session.redo();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::homeView()
try {
    const MemoryStep step(*this);
    if (m_drawWidget->mousePressed())
        return;
    // As "Reset Center" does, and the turn and zoom of the start view besides.
    newPushButton->setChecked(false);
    m_drawWidget->resetCenter();
    m_session.setCamera(CameraView());
    m_session.setLight(lightOf(*m_drawWidget));
    m_session.placeCamera(*m_drawWidget->viewer());
    m_drawWidget->calc();
    m_drawWidget->update();
    m_overviewWidget->updateViewer(m_drawWidget->viewer());
    recordStep();
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::exportSettingsEdited()
{
    if (m_exportWidget)
        m_session.setExportSettings(m_exportWidget->settings());
}

QByteArray QtKelm::pictureView(const QString& fileName)
{
    return viewToJson(m_session.saved(fileName), true);
}

// ---------------------------------------------------------------------------------------------
// Saved views

void QtKelm::openView()
try {
    if (m_fileLoading)
        return;
    const MemoryStep step(*this);
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open View"), m_viewDir, tr("Views and pictures (*.json *.png *.svg *.pdf);;All files (*)"));
    if (fileName.isEmpty())
        return;
    openViewFile(fileName);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::saveView()
try {
    const MemoryStep step(*this);
    const QString start = QDir(m_viewDir).filePath(QStringLiteral("view.") + kViewSuffix);
    QString fileName = QFileDialog::getSaveFileName(this, tr("Save View"), start, tr("Views (*.json)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + kViewSuffix;
    saveViewFile(fileName);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

bool QtKelm::saveViewFile(const QString& fileName)
{
    QString reason;
    if (!writeViewFile(fileName, m_session.saved(fileName), &reason)) {
        KTRACE << "view not written:" << reason;
        kestrov::showWarning(this, QStringLiteral("Fehler beim Speichern der Ansicht"),
            QStringLiteral("Fehler beim Speichern der Ansicht!"));
        return false;
    }
    m_viewDir = QFileInfo(fileName).absolutePath();
    return true;
}

void QtKelm::openViewFile(const QString& fileName, const QString& dataFile)
try {
    if (m_fileLoading)
        return;
    const MemoryStep step(*this);
    SavedView saved;
    const ViewError read = readViewFile(fileName, saved);
    openSavedView(fileName, read, saved, dataFile);
} catch (const std::bad_alloc&) {
    memoryStepFailed();
}

void QtKelm::openSavedView(
    const QString& viewFile, const ViewError& read, const SavedView& saved, const QString& dataFile)
{
    // A view that cannot be read changes nothing.
    if (!read.ok()) {
        kestrov::showWarning(
            this, QStringLiteral("Ansicht nicht lesbar: ") + read.explanation(), read.warning());
        return;
    }
    m_viewDir = QFileInfo(viewFile).absolutePath();
    QStringList notes;
    QString data = dataFile;
    const bool ownData = data.isEmpty() && saved.data.known();
    if (ownData) {
        data = locatedData(saved, viewFile);
        if (data.isEmpty()) {
            const QString missing = saved.data.path;
            if (!kestrov::askWarning(this, QStringLiteral("Datendatei der Ansicht fehlt"),
                    QStringLiteral("Die Datendatei der Ansicht fehlt:\n%1\nSoll sie gesucht werden?")
                        .arg(missing)))
                return;
            const QString name = QFileInfo(missing).fileName();
            data = QFileDialog::getOpenFileName(
                this, tr("Find %1").arg(name), m_viewDir, tr("%1 (%1);;All files (*)").arg(name));
            if (data.isEmpty())
                return;
        }
    }

    bool sameTable = false;
    if (!data.isEmpty()) {
        const QString path = QFileInfo(data).absoluteFilePath();
        // The table shown already, from a file unchanged since, is not read again: the view is
        // then one more step of its history.
        const FileIdentity now = identityOf(path);
        const FileIdentity& shown = m_session.dataFile();
        sameTable
            = m_dataLoaded && shown.path == path && now.size == shown.size && now.modified == shown.modified;
        if (!sameTable) {
            loadDataFile(path);
            if (!m_dataLoaded || m_session.dataFile().path != path)
                return; // the load has said why
        }
        if (ownData) {
            const FileIdentity& then = saved.data;
            const bool changed = (then.size >= 0 && then.size != m_session.dataFile().size)
                || (!then.crc32.isEmpty() && then.crc32 != m_session.dataChecksum());
            if (changed)
                notes.append(
                    QStringLiteral("Die Datendatei \u201E%1\u201C wurde seit dem Speichern der Ansicht "
                                   "verändert; die Ansicht passt vielleicht nicht mehr.")
                        .arg(QDir::toNativeSeparators(path)));
        }
    }

    const PlotSession::Applied applied = m_session.apply(saved.view);
    m_session.setExportSettings(saved.exportSettings);
    if (m_exportWidget)
        m_exportWidget->showSettings(saved.exportSettings);
    if (sameTable)
        recordStep();
    else
        m_session.restartHistory();
    if (!applied.missingColumns.isEmpty()) {
        notes.append(applied.missingColumns.size() == 1
                ? QStringLiteral("Die Spalte %1 gibt es in der Datendatei nicht; der Rest der Ansicht gilt.")
                      .arg(quotedList(applied.missingColumns))
                : QStringLiteral("Die Spalten %1 gibt es in der Datendatei nicht; der Rest der Ansicht gilt.")
                      .arg(quotedList(applied.missingColumns)));
    }
    if (!notes.isEmpty())
        kestrov::showWarning(this, QStringLiteral("Ansicht nur zum Teil"), notes.join(QLatin1Char('\n')));
}
