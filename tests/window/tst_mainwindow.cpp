// The main window as the user first sees it, and the wiring between its controls,
// the two plots and the dialogs.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "dialogs/ExportWidget.h"
#include "dialogs/Viewer.h"
#include "engine3d/SceneFrame.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

// Builds a real QtKelm in each test and checks it through its own controls, so nothing is carried
// from one test to the next. Controls are reached by object name or as members of the window, then
// set, clicked or made to emit, and the effect is read back from the table, the column assignment,
// the two plots or the extra windows. Tests that need painting or visible child widgets show the
// window first; the others work on a hidden one. The last tests are about lifetime: which windows
// go when the main window closes, and which when it is deleted.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    // QtTest pairs the two by name: formTexts runs once for each row that formTexts_data adds, and
    // a renamed slot must keep its _data partner in step.
    void formTexts_data();
    void formTexts();
    void plotsSitInTheirBoxes();
    void markLoadedSetsTitleAndSliders();
    void resetAfterLoadEmptiesEverything();
    void hoverBoxShowsTheRow();
    void plotsTurnTogether();
    void uprightCheckBoxDrivesBothPlots();
    void exportButtonShowsDialog();
    void resetCenterUnchecksNewCenter();
    void closingClosesExportDialog();
    void windowDeletesItsOtherWindows_data();
    void windowDeletesItsOtherWindows();
};

void TestMainWindow::startState()
{
    QtKelm w;
    QCOMPARE(w.windowTitle(), QString("Kestrov Plotter"));
    QCOMPARE(w.objectName(), QString("MainWindow"));
    for (const char* name : { "xComboBox", "yComboBox", "zComboBox", "cComboBox", "sComboBox" }) {
        auto* chooser = w.findChild<QComboBox*>(name);
        QVERIFY2(chooser, name);
        QCOMPARE(chooser->count(), 1);
        QCOMPARE(chooser->itemText(0), QString("none"));
    }
    // Unlike the five choosers above, this one has no "none" entry, so without a table it is
    // empty.
    QCOMPARE(w.findChild<QComboBox*>("rComboBox")->count(), 0);

    for (const char* name : { "minSlider", "maxSlider" }) {
        auto* slider = w.findChild<QSlider*>(name);
        QVERIFY(!slider->isEnabled());
        QCOMPARE(slider->minimum(), -1000);
        QCOMPARE(slider->maximum(), 1000);
        QCOMPARE(slider->pageStep(), 1);
        QCOMPARE(slider->orientation(), Qt::Horizontal);
    }
    // The two sliders rest at opposite ends, so the range starts fully open. They stay disabled
    // until a table is loaded.
    QCOMPARE(w.findChild<QSlider*>("minSlider")->value(), -1000);
    QCOMPARE(w.findChild<QSlider*>("maxSlider")->value(), 1000);

    for (const char* name : { "xScaleSpinBox", "yScaleSpinBox", "zScaleSpinBox" }) {
        auto* spin = w.findChild<QSpinBox*>(name);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 100);
    }
    QVERIFY(w.findChild<QCheckBox*>("uprightCheckBox")->isChecked());
    for (const char* name : { "ratioCheckBox", "forceCheckBox", "hideCheckBox" })
        QVERIFY(!w.findChild<QCheckBox*>(name)->isChecked());
    QVERIFY(w.findChild<QPushButton*>("newPushButton")->isCheckable());
    QVERIFY(!w.findChild<QPushButton*>("newPushButton")->isChecked());

    auto* light = w.findChild<QComboBox*>("lightComboBox");
    QCOMPARE(light->count(), 2);
    QCOMPARE(light->itemText(0), QString("Camera Light"));
    QCOMPARE(light->itemText(1), QString("Center Light"));

    QVERIFY(!w.dataLoaded());
    QCOMPARE(w.table().columnCount(), 0);
    QCOMPARE(w.table().rowCount(), 0);
    // -1 stands for no column, once for each of x, y, z, c and s.
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, -1, -1, -1 }));
    QCOMPARE(w.dataDir(), QDir::homePath());

    const QPixmap icon = w.windowIcon().pixmap(64, 64);
    QVERIFY(!icon.isNull());
    // The size is read from the resource itself, because the pixmap an icon hands out may differ
    // in size from the picture behind it.
    QCOMPARE(QImage(":/new/prefix1/QtIcon.xpm").size(), QSize(64, 64));
}

void TestMainWindow::formTexts_data()
{
    // The ampersand is part of the expected text, since it sets the Alt shortcut. The ten letters
    // here (L, V, E, S, R, N, C, T, U, H) are all different; a new text should keep it so, because
    // Qt does not click a button whose shortcut is ambiguous.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::newRow("load") << "loadButton"
                          << "&Load Data";
    QTest::newRow("view") << "viewButton"
                          << "&View Visible Data";
    QTest::newRow("export") << "exportButton"
                            << "&Export Diagram";
    QTest::newRow("save") << "saveButton"
                          << "&Save Visible Data";
    QTest::newRow("reset") << "resetPushButton"
                           << "&Reset Center";
    QTest::newRow("new") << "newPushButton"
                         << "&New Center";
    QTest::newRow("ratio") << "ratioCheckBox"
                           << "Scale to &cube";
    QTest::newRow("force") << "forceCheckBox"
                           << "&Tiny data symbols";
    QTest::newRow("upright") << "uprightCheckBox"
                             << "Keep Y-axis &upright";
    QTest::newRow("hide") << "hideCheckBox"
                          << "&Hide coordinates";
}

void TestMainWindow::formTexts()
{
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    QtKelm w;
    // QAbstractButton is the common base of push buttons and check boxes, so one lookup serves
    // every row.
    auto* button = w.findChild<QAbstractButton*>(objectName);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
}

void TestMainWindow::plotsSitInTheirBoxes()
{
    QtKelm w;
    auto* drawBox = w.findChild<QGroupBox*>("drawBox");
    auto* rotBox = w.findChild<QGroupBox*>("rotBox");
    QCOMPARE(rotBox->title(), QString("Rotation"));
    QCOMPARE(w.drawWidget()->parentWidget(), drawBox);
    QCOMPARE(w.overviewWidget()->parentWidget(), rotBox);
    QCOMPARE(w.drawWidget()->leftButtonMode(), DrawWidget::MouseMode::Rotate);
    QCOMPARE(w.drawWidget()->rightButtonMode(), DrawWidget::MouseMode::Zoom);
    QCOMPARE(w.overviewWidget()->leftButtonMode(), DrawWidget::MouseMode::Rotate);
    // With no right-button mode the overview cannot be zoomed by that button, while the main plot
    // can.
    QCOMPARE(w.overviewWidget()->rightButtonMode(), DrawWidget::MouseMode::None);
    // Only the main plot has the value box.
    QVERIFY(w.drawWidget()->infoBox());
    QVERIFY(!w.overviewWidget()->infoBox());
    // Both extra windows are top-level and hidden at start.
    QVERIFY(w.dataViewer() && !w.dataViewer()->parentWidget() && !w.dataViewer()->isVisible());
    QVERIFY(w.exportWidget() && !w.exportWidget()->parentWidget() && !w.exportWidget()->isVisible());
    QCOMPARE(w.exportWidget()->target, w.drawWidget());
}

void TestMainWindow::markLoadedSetsTitleAndSliders()
{
    // The title names the directory of the loaded file, not the file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("run7.txt");
    QVERIFY(testhelpers::writeFile(file, "1 2\n3 4\n"));
    QtKelm w;
    w.loadFile(file);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.windowTitle(), QString("Kestrov Plotter - ") + dir.path());
    // Loading alone enables the sliders; the test has chosen no column.
    QVERIFY(w.findChild<QSlider*>("minSlider")->isEnabled());
    QVERIFY(w.findChild<QSlider*>("maxSlider")->isEnabled());
}

void TestMainWindow::resetAfterLoadEmptiesEverything()
{
    QtKelm w;
    w.loadFile(testhelpers::dataFile("labelled_tab.txt"));
    QVERIFY(w.dataLoaded());
    testhelpers::choose(w, "xComboBox", 0);
    testhelpers::choose(w, "yComboBox", 1);
    // This is a copy, so it outlives the reset below. The positive step shows that a column really
    // was assigned, which keeps the later comparison from passing on untouched defaults.
    const kestrov::TickScale ticks = w.assignment().ticks(0);
    QVERIFY(ticks.step > 0);

    w.resetData();
    QVERIFY(!w.dataLoaded());
    QCOMPARE(w.windowTitle(), QString("Kestrov Plotter"));
    QVERIFY(w.table().empty() && w.table().labels().empty());
    QCOMPARE(w.table().columnCount(), 0);
    QCOMPARE(w.table().rowCount(), 0);
    QCOMPARE(w.rangeFilter().columnCount(), 0);
    QCOMPARE(w.visibleCount(), 0);
    // The reset clears which columns are assigned but not the tick figures worked out for them, so
    // code that reads ticks has to look at the assignment first.
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, -1, -1, -1 }));
    // The tick figures that were there keep their values.
    QCOMPARE(w.assignment().ticks(0).max, ticks.max);
    QCOMPARE(w.xComboBox->count(), 1);
    QCOMPARE(w.rComboBox->count(), 0);
    QVERIFY(!w.minSlider->isEnabled());
}

// The value box of the real window: a symbol under the pointer shows its row's name and the
// values of the five assigned columns, as loaded.
void TestMainWindow::hoverBoxShowsTheRow()
{
    QtKelm w;
    w.resize(900, 600);
    w.show();
    // A child widget counts as visible only while its window is shown, so the value box could not
    // be seen to appear in a hidden window.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadFile(testhelpers::dataFile("labelled_tab.txt"));
    QVERIFY(w.dataLoaded());
    // The helper's number is the column, counted from 0, not the chooser's entry, where 0 would be
    // "none". C repeats the column of Y and S that of X, which is why 80 and 1.8 are each expected
    // twice below.
    testhelpers::choose(w, "xComboBox", 0);
    testhelpers::choose(w, "yComboBox", 1);
    testhelpers::choose(w, "zComboBox", 2);
    testhelpers::choose(w, "cComboBox", 1);
    testhelpers::choose(w, "sComboBox", 0);
    DrawWidget* plot = w.drawWidget();
    // Lets the event loop handle the repaint that the choices caused, so that the frame read next
    // belongs to the chosen columns.
    QTest::qWait(30);

    // The symbol of row "bert" (1.80, 80, -150): the centre of its first face that shows.
    const SceneFrame& frame = plot->frame();
    // The symbol is looked up by its row, since its place in the list need not be the row number.
    // Rows count from 0, so "bert" in row 1 is the second one.
    int symbol = -1;
    for (std::size_t i = 0; i < plot->symbols().size(); ++i)
        if (plot->symbols()[i].row == 1)
            symbol = int(i);
    QVERIFY(symbol >= 0);
    const unsigned faces = frame.shownFaces(std::size_t(symbol));
    // Bit n of the mask stands for face n: a mask of 6 (binary 110) gives face 1 below. With a
    // mask of 0 the search loop would find no bit to stop at.
    QVERIFY(faces != 0);
    int face = 0;
    while (!(faces & (1u << face)))
        ++face;
    SceneFrame::Point2 corners[3];
    QCOMPARE(frame.corners(frame.symbolItem(std::size_t(symbol), face), corners), 3);
    // The mean of a triangle's three corners lies inside it, so the pointer lands on the face and
    // not on an edge shared with a neighbour.
    const float x = (corners[0].x + corners[1].x + corners[2].x) / 3.0f;
    const float y = (corners[0].y + corners[1].y + corners[2].y) / 3.0f;
    // Frame coordinates start at the middle of the plot with y upwards, pixels at the top left
    // with y downwards, hence the minus. In a plot of 600 by 400 with scale 200, the point (0.5,
    // 0.25) falls on pixel (300 + 100, 200 - 50) = (400, 150).
    const QPoint pixel(
        plot->width() / 2 + int(plot->scale() * x), plot->height() / 2 - int(plot->scale() * y));

    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(plot->mapToGlobal(pixel)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the event is handled, so the highlight can be checked at once. The
    // value box comes only after the hover delay and is therefore waited for.
    QCoreApplication::sendEvent(plot, &move);
    QCOMPARE(plot->highlightedSymbol(), symbol);
    QTRY_VERIFY_WITH_TIMEOUT(plot->infoBox()->isVisible(), 2 * DrawWidget::kHoverDelayMs);
    QCOMPARE(plot->rowEdit()->text(), QString("Row : bert"));
    QCOMPARE(plot->xEdit()->text(), QString("X : 1.8"));
    QCOMPARE(plot->yEdit()->text(), QString("Y : 80"));
    QCOMPARE(plot->zEdit()->text(), QString("Z : -150"));
    QCOMPARE(plot->cEdit()->text(), QString("C : 80"));
    QCOMPARE(plot->sEdit()->text(), QString("S : 1.8"));
}

void TestMainWindow::plotsTurnTogether()
{
    QtKelm w;
    ZOLT3D_II_Viewer* overview = w.overviewWidget()->viewer();
    ZOLT3D_II_Viewer* main = w.drawWidget()->viewer();
    const float mainZoom = main->getZoom();
    // A zoom that is easy to recognise: it must neither reach the main plot now nor be overwritten
    // when the main plot's view is passed back.
    overview->setZoom(1234);
    overview->yaw(0.3f);
    // The viewer was turned directly, so the test emits the signal itself to set off the coupling
    // of the plots.
    emit w.overviewWidget()->viewerChanged(overview);
    QVERIFY(testhelpers::fuzzyEqual(main->getPosition().x, overview->getPosition().x));
    QVERIFY(testhelpers::fuzzyEqual(main->getPosition().z, overview->getPosition().z));
    QCOMPARE(main->getZoom(), mainZoom); // the zoom is each plot's own

    main->pitch(0.2f);
    emit w.drawWidget()->viewerChanged(main);
    QVERIFY(testhelpers::fuzzyEqual(overview->getPosition().y, main->getPosition().y));
    QCOMPARE(overview->getZoom(), 1234.0f);
}

void TestMainWindow::uprightCheckBoxDrivesBothPlots()
{
    QtKelm w;
    // The box starts checked, and setting a state it already has would emit nothing. Clearing it
    // first makes both steps real changes.
    w.uprightCheckBox->setChecked(false);
    QVERIFY(!w.drawWidget()->uprightMode());
    QVERIFY(!w.overviewWidget()->uprightMode());
    w.uprightCheckBox->setChecked(true);
    QVERIFY(w.drawWidget()->uprightMode());
    QVERIFY(w.overviewWidget()->uprightMode());
}

void TestMainWindow::exportButtonShowsDialog()
{
    QtKelm w;
    QTest::mouseClick(w.exportButton, Qt::LeftButton);
    // The main window is never shown here; the dialog can be visible all the same because it has
    // no parent widget.
    QVERIFY(w.exportWidget()->isVisible());
    // The dialog shows the session's picture settings, which are the form's at start.
    QCOMPARE(w.exportWidget()->wSpinBox->value(), 1024);
    QCOMPARE(w.exportWidget()->hSpinBox->value(), 768);
    QVERIFY(w.exportWidget()->hSpinBox->isReadOnly());
    w.exportWidget()->close();
}

void TestMainWindow::resetCenterUnchecksNewCenter()
{
    QtKelm w;
    QTest::mouseClick(w.newPushButton, Qt::LeftButton);
    QVERIFY(w.newPushButton->isChecked());
    QVERIFY(w.drawWidget()->newCenterMode());
    // Moves the centre off the origin, so that the 0 expected after the reset cannot be the
    // starting value left alone.
    w.drawWidget()->viewer()->setCenter(Vec3Df(100, 0, 0));

    QTest::mouseClick(w.resetPushButton, Qt::LeftButton);
    QVERIFY(!w.newPushButton->isChecked());
    QVERIFY(!w.drawWidget()->newCenterMode());
    QCOMPARE(w.drawWidget()->viewer()->getCenter().x, 0.0f);
}

void TestMainWindow::closingClosesExportDialog()
{
    auto* w = new QtKelm;
    w->show();
    w->exportData();
    // QPointer turns null when its object is destroyed, so it can be tested afterwards, where a
    // plain pointer would dangle.
    QPointer<ExportWidget> dialog = w->exportWidget();
    QVERIFY(dialog->isVisible());
    w->close();
    // No event loop runs in between, so the dialog has to be destroyed by the time close()
    // returns; a deletion put off with deleteLater() would fail here.
    QVERIFY(dialog.isNull());
    delete w;
}

void TestMainWindow::windowDeletesItsOtherWindows_data()
{
    QTest::addColumn<bool>("closedFirst");
    QTest::addColumn<bool>("exportAgain");

    //                                          closed  export again
    QTest::newRow("deleted while open") << false << false;
    QTest::newRow("closed, then deleted") << true << false;
    QTest::newRow("closed, export again") << true << true;
}

void TestMainWindow::windowDeletesItsOtherWindows()
{
    QFETCH(bool, closedFirst);
    QFETCH(bool, exportAgain);

    auto* w = new QtKelm;
    w->show();
    QPointer<Viewer> viewer = w->dataViewer();
    QPointer<ExportWidget> dialog = w->exportWidget();
    // Both are windows of their own, not widgets inside the main window.
    QVERIFY(viewer->isWindow() && !viewer->parent());
    QVERIFY(dialog->isWindow() && !dialog->parent());
    w->exportData();
    QVERIFY(dialog->isVisible());

    if (closedFirst) {
        w->close();
        QVERIFY(dialog.isNull());
        // Closing ends only the export dialog. The data viewer lives until the main window is
        // deleted.
        QVERIFY(!viewer.isNull());
    }
    if (exportAgain) {
        // Closing does not delete the main window, so it can be shown and used again.
        w->show();
        QTest::mouseClick(w->exportButton, Qt::LeftButton);
        // The pointer went null with the first dialog, so it is fetched again; the click must have
        // made a new dialog.
        dialog = w->exportWidget();
        QVERIFY(dialog && dialog->isVisible() && dialog->isWindow());
    }
    // Neither window has a parent, so Qt's deletion of children does not cover them and QtKelm has
    // to delete both itself. In the row "closed, then deleted" the dialog is already gone, and the
    // deletion must cope with that.
    delete w;
    QVERIFY(viewer.isNull());
    QVERIFY(dialog.isNull());
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
