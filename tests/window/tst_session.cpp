// The window as a view of its session, through the real window and the real program: a view set
// up by hand travels through a view file and through PNG, SVG and PDF pictures into a new window
// and into a picture made without one, pixel for pixel; the view line gives the command line the
// mouse's view; undo and redo restore every earlier state; Home and the wheel; and every file
// that cannot give its view whole says so, in the window and on the command line.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

#include "dialogs/ExportWidget.h"
#include "plot/DrawWidget.h"
#include "plot/PictureFormat.h"
#include "plot/ViewFile.h"
#include "scene/CameraView.h"
#include "scene/ViewJson.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::MessageBoxRecord;

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
const QSize kPicture(480, 360);

void choose(QComboBox* chooser, int index)
{
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A drag by `by` in `steps` moves, as a hand makes it.
void drag(QWidget* plot, QPoint by, int steps, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint from(plot->width() / 2, plot->height() / 2);
    mouse(plot, QEvent::MouseButtonPress, from, button, button);
    for (int k = 1; k <= steps; ++k)
        mouse(plot, QEvent::MouseMove, from + by * k / steps, Qt::NoButton, button);
    mouse(plot, QEvent::MouseButtonRelease, from + by, button, Qt::NoButton);
}

void wheel(QWidget* plot, int notches)
{
    const QPointF at(plot->width() / 2, plot->height() / 2);
    QWheelEvent e(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &e);
}

// The columns of stations.txt.
enum Column
{
    Altitude,
    Temperature,
    Rain,
    Wind,
    Sunshine
};

// A view as a user finds it: columns, a log scale, a colour map, a typed filter and a slider
// step, a turn by a drag of many small steps, and a zoom by the wheel.
void setUpByHand(QtKelm& w)
{
    testhelpers::choose(w, "xComboBox", Altitude);
    testhelpers::choose(w, "yComboBox", Temperature);
    testhelpers::choose(w, "zComboBox", Rain);
    testhelpers::choose(w, "cComboBox", Sunshine);
    testhelpers::choose(w, "sComboBox", Wind);
    w.zLogCheckBox->click();
    choose(w.mapComboBox, int(kestrov::ColorMap::Viridis));
    choose(w.rComboBox, Altitude);
    typeInto(w.minEdit, "100");
    choose(w.rComboBox, Sunshine);
    QTest::keyClick(w.maxSlider, Qt::Key_Left);
    drag(w.drawWidget(), QPoint(-37, 23), 9);
    wheel(w.drawWidget(), 2);
}

// Writes the main plot's picture through the export dialog; returns the warning, if one came.
QString exportByDialog(QtKelm& w, const QString& path, QSize size = kPicture)
{
    w.exportButton->click();
    ExportWidget& d = *w.exportWidget();
    const int format = d.fComboBox->findText(QFileInfo(path).suffix());
    if (format < 0)
        return QStringLiteral("no format for ") + path;
    choose(d.fComboBox, format);
    if (d.qCheckBox->isChecked())
        d.qCheckBox->click();
    d.wSpinBox->setValue(size.width());
    d.hSpinBox->setValue(size.height());
    typeInto(d.fileLabel, path);
    MessageBoxRecord warning;
    testhelpers::recordNextMessageBox(&warning);
    d.okPushButton->click();
    d.hide();
    return warning.seen ? warning.text : QString();
}

// Presses a button that asks for a file, answers with fileName, and records the warning that
// may follow.
void pressWithFile(QAbstractButton* button, const QString& fileName, MessageBoxRecord* warning)
{
    testhelpers::acceptFileDialogThenRecordMessage(fileName, warning);
    button->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return QStringLiteral("a picture is missing");
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

testhelpers::ProgramRun runKestrov(const QStringList& arguments)
{
    return testhelpers::runWithoutDisplay(kProgram, arguments);
}

// Everything the window shows of its session: the view, the rows, the symbols, the camera,
// and the widgets that show them.
struct Shown
{
    PlotView view;
    std::vector<int> rows;
    std::size_t symbols = 0;
    std::array<float, 16> camera {};
    QStringList widgets;

    bool operator==(const Shown&) const = default;
};

Shown shown(QtKelm& w)
{
    Shown s;
    s.view = w.session().view();
    s.rows.assign(w.visibleRows().begin(), w.visibleRows().begin() + w.visibleCount());
    s.symbols = w.drawWidget()->symbols().size();
    const ZOLT3D_II_Viewer& c = *w.drawWidget()->viewer();
    s.camera = { c.position.x, c.position.y, c.position.z, c.center.x, c.center.y, c.center.z, c.up.x, c.up.y,
        c.up.z, c.right.x, c.right.y, c.right.z, c.forward.x, c.forward.y, c.forward.z, c.zoom };
    for (QComboBox* box :
        { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox, w.mapComboBox, w.lightComboBox })
        s.widgets << box->currentText();
    // Every column of the filter marked when narrowed; which one it shows is the user's choice.
    for (int c = 0; c < w.rComboBox->count(); ++c)
        s.widgets << w.rComboBox->itemText(c);
    for (QCheckBox* box : { w.xLogCheckBox, w.yLogCheckBox, w.zLogCheckBox, w.cLogCheckBox, w.sLogCheckBox,
             w.ratioCheckBox, w.forceCheckBox, w.hideCheckBox })
        s.widgets << QString::number(box->isChecked());
    for (QSpinBox* box : { w.xScaleSpinBox, w.yScaleSpinBox, w.zScaleSpinBox })
        s.widgets << box->text();
    s.widgets << w.viewLineEdit->text() << w.leftOutLabel->text();
    return s;
}

// The filter's edits show the bounds in force of the column it shows.
bool filterShowsItsBounds(const QtKelm& w)
{
    const int c = w.rComboBox->currentIndex();
    double low = 0, high = 0;
    return c >= 0 && w.table().valueOfText(c, w.minEdit->text(), low)
        && w.table().valueOfText(c, w.maxEdit->text(), high) && low == w.rangeFilter().bounds(c).lower
        && high == w.rangeFilter().bounds(c).upper;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void viewTravels_data();
    void viewTravels();
    void pictureFromScriptIsReproduced();
    void viewLineGivesTheMouseView();
    void undoAndRedoRestoreEachState();
    void homeAndWheel();
    void unreadableViewsChangeNothing_data();
    void unreadableViewsChangeNothing();
    void viewsThatApplyInPart_data();
    void viewsThatApplyInPart();
    void picturesGrowByAFewKilobytes_data();
    void picturesGrowByAFewKilobytes();
    void pictureTextInflatesNoFurtherThanAView();

private:
    // A window with stations.txt loaded, shown at the size the program starts with.
    std::unique_ptr<QtKelm> window();

    QTemporaryDir m_dir;
    QString m_table; // a copy of the weather stations, which tests may change
};

void TestSession::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    QVERIFY(m_dir.isValid());
}

void TestSession::init()
{
    m_table = m_dir.filePath(QStringLiteral("data/stations.txt"));
    QDir().mkpath(QFileInfo(m_table).path());
    QFile::remove(m_table);
    QVERIFY(QFile::copy(QStringLiteral(KESTROV_EXAMPLES_DIR "/weather_stations.txt"), m_table));
    QFile(m_table).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

std::unique_ptr<QtKelm> TestSession::window()
{
    auto w = std::make_unique<QtKelm>();
    w->resize(958, 616);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    w->loadFile(m_table);
    return w->dataLoaded() ? std::move(w) : nullptr;
}

// ---------------------------------------------------------------------------------------------

void TestSession::viewTravels_data()
{
    QTest::addColumn<QString>("carrier"); // a view file, or the format of a picture
    QTest::newRow("view file") << "json";
    QTest::newRow("png") << "png";
    QTest::newRow("svg") << "svg";
    QTest::newRow("pdf") << "pdf";
}

// A view set up by hand, saved (as a view file, or as a picture that carries it), opened in a
// new window (or dropped on it) and exported there, and made into a picture without a window from the file,
// gives the window's own picture, pixel for pixel.
void TestSession::viewTravels()
{
    QFETCH(QString, carrier);
    auto first = window();
    QVERIFY(first);
    setUpByHand(*first);
    const QString reference = m_dir.filePath(QStringLiteral("reference-%1.png").arg(carrier));
    QCOMPARE(exportByDialog(*first, reference), QString());

    const QString saved = m_dir.filePath(QStringLiteral("views/saved.") + carrier);
    QDir().mkpath(QFileInfo(saved).path());
    if (carrier == "json") {
        MessageBoxRecord warning;
        pressWithFile(first->saveViewButton, saved, &warning);
        QVERIFY2(!warning.seen, qPrintable(warning.text));
    } else {
        QCOMPARE(exportByDialog(*first, saved), QString());
    }
    SavedView read;
    QVERIFY(readViewFile(saved, read).ok());
    QVERIFY(read.view == first->session().view());
    QCOMPARE(read.relativePath, QString("../data/stations.txt"));

    // Opened in a new window, with "Open View"; a picture dropped on the window.
    QtKelm second;
    second.resize(958, 616);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    if (carrier == "png") {
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(saved) });
        const QPoint at(second.width() / 2, second.height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&second, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&second, &drop);
        QTRY_VERIFY(second.dataLoaded());
    } else {
        MessageBoxRecord warning;
        pressWithFile(second.openViewButton, saved, &warning);
        QVERIFY2(!warning.seen, qPrintable(warning.text));
    }
    QVERIFY(second.dataLoaded());
    QVERIFY(second.session().view() == first->session().view());
    QCOMPARE(second.viewLineEdit->text(), first->viewLineEdit->text());
    QVERIFY(second.session().exportSettings().width == kPicture.width());
    QVERIFY(!second.undoButton->isEnabled());
    const QString reopened = m_dir.filePath(QStringLiteral("reopened-%1.png").arg(carrier));
    QCOMPARE(exportByDialog(second, reopened), QString());
    QCOMPARE(firstDifference(QImage(reopened), QImage(reference)), QString());

    // Without a window: from --view, and from the file itself given to load.
    for (const QStringList& view : { QStringList { "--view", saved }, QStringList { saved } }) {
        const QString headless = m_dir.filePath(QStringLiteral("headless-%1.png").arg(carrier));
        QFile::remove(headless);
        const testhelpers::ProgramRun r = runKestrov(QStringList { "--export", headless } + view);
        QVERIFY(r.finished);
        QVERIFY2(r.status == 0 && r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(firstDifference(QImage(headless), QImage(reference)), QString());
    }
}

// A picture made from a script with columns, log scales, a colour map, filters, a turn and a
// zoom carries its view: made again from it, and opened in the window and exported there, it is
// the same picture.
void TestSession::pictureFromScriptIsReproduced()
{
    const QString a = m_dir.filePath("a.png");
    const QString b = m_dir.filePath("b.png");
    const testhelpers::ProgramRun first = runKestrov({ "--export", a, "--x", "altitude_m", "--y", "rain_mm",
        "--z", "sunshine_h", "--color", "mean_temp_C", "--size", "5", "--log", "z,color", "--colormap",
        "cividis", "--filter", "altitude_m=100:1500", "--filter", "rain_mm=500:2000", "--turn", "33.5,-21.25",
        "--zoom", "2600", "--size-px", "400x300", m_table });
    QVERIFY2(first.status == 0, qPrintable(first.err));
    const testhelpers::ProgramRun again = runKestrov({ "--export", b, "--view", a });
    QVERIFY2(again.status == 0 && again.err.isEmpty(), qPrintable(again.err));
    QCOMPARE(firstDifference(QImage(b), QImage(a)), QString());
    QCOMPARE(QImage(a).size(), QSize(400, 300));

    QtKelm w;
    w.resize(958, 616);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.openViewFile(a);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.viewLineEdit->text(), QString("--turn 33.5,-21.25 --zoom 2600"));
    QCOMPARE(w.zLogCheckBox->isChecked(), true);
    QCOMPARE(w.rComboBox->currentText(), QString("rain_mm*"));
    const QString c = m_dir.filePath("c.png");
    QCOMPARE(exportByDialog(w, c, QSize(400, 300)), QString());
    QCOMPARE(firstDifference(QImage(c), QImage(a)), QString());
}

// Whatever the drags and the wheel did, the view line gives the command line that view, pixel for
// pixel: the window keeps its turn as the line shows it.
void TestSession::viewLineGivesTheMouseView()
{
    auto w = window();
    QVERIFY(w);
    testhelpers::choose(*w, "xComboBox", Altitude);
    testhelpers::choose(*w, "yComboBox", Temperature);
    testhelpers::choose(*w, "zComboBox", Rain);
    drag(w->drawWidget(), QPoint(53, -41), 17);
    drag(w->drawWidget(), QPoint(-12, 30), 4);
    drag(w->drawWidget(), QPoint(0, 25), 5, Qt::RightButton); // the specified zoom drag
    wheel(w->drawWidget(), -1);
    const QString byWindow = m_dir.filePath("line-window.png");
    QCOMPARE(exportByDialog(*w, byWindow), QString());

    const QStringList line = w->viewLineEdit->text().split(' ');
    QCOMPARE(line.size(), 4);
    const QString byLine = m_dir.filePath("line-script.png");
    const testhelpers::ProgramRun r
        = runKestrov(QStringList { "--export", byLine, "--size-px", "480x360", "--x", "altitude_m", "--y",
                         "mean_temp_C", "--z", "rain_mm" }
            + line + QStringList { m_table });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(firstDifference(QImage(byLine), QImage(byWindow)), QString());
}

// Each change of the view is a step: undo goes back through every one of them to the load, and
// redo forward again, and each state comes back exactly as it was shown.
void TestSession::undoAndRedoRestoreEachState()
{
    auto window = this->window();
    QVERIFY(window);
    QtKelm& w = *window;
    DrawWidget* plot = w.drawWidget();
    const std::vector<std::function<void()>> steps = {
        [&] { testhelpers::choose(w, "xComboBox", Altitude); },
        [&] { testhelpers::choose(w, "yComboBox", Rain); },
        [&] { testhelpers::choose(w, "cComboBox", Sunshine); },
        [&] { w.yLogCheckBox->click(); },
        [&] { choose(w.mapComboBox, int(kestrov::ColorMap::Grey)); },
        [&] { w.xScaleSpinBox->setValue(2); },
        [&] {
            choose(w.rComboBox, Rain);
            typeInto(w.maxEdit, "1500");
        },
        [&] { QTest::keyClick(w.minSlider, Qt::Key_Right); },
        [&] { drag(plot, QPoint(30, 12), 6); },
        [&] { wheel(plot, 1); },
        [&] {
            // Three arrow keys: one step.
            for (int k = 0; k < 3; ++k)
                QTest::keyClick(plot, Qt::Key_Left);
        },
        [&] {
            // New centre on a symbol.
            w.newPushButton->click();
            const QPoint at = testhelpers::symbolPixel(plot, 0);
            QVERIFY(at.x() >= 0);
            mouse(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            mouse(plot, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            mouse(plot, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        },
        [&] { choose(w.lightComboBox, 1); },
        [&] { w.forceCheckBox->click(); },
        [&] { w.homeButton->click(); },
    };
    std::vector<Shown> states { shown(w) };
    QVERIFY(!w.undoButton->isEnabled());
    for (const auto& step : steps) {
        step();
        if (QTest::currentTestFailed())
            return;
        states.push_back(shown(w));
        QVERIFY(!(states.back() == states[states.size() - 2]));
        QVERIFY(w.undoButton->isEnabled() && !w.redoButton->isEnabled());
    }
    for (std::size_t k = states.size() - 1; k > 0; --k) {
        QTest::keySequence(&w, QKeySequence::Undo);
        QVERIFY2(shown(w) == states[k - 1], qPrintable(QStringLiteral("undo to state %1").arg(k - 1)));
        QVERIFY(filterShowsItsBounds(w));
    }
    QVERIFY(!w.undoButton->isEnabled());
    for (std::size_t k = 1; k < states.size(); ++k) {
        QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QVERIFY2(shown(w) == states[k], qPrintable(QStringLiteral("redo to state %1").arg(k)));
        QVERIFY(filterShowsItsBounds(w));
    }
    QVERIFY(!w.redoButton->isEnabled());
    // A new load starts a new history.
    w.undoButton->click();
    w.loadFile(m_table);
    QVERIFY(!w.undoButton->isEnabled() && !w.redoButton->isEnabled());
}

void TestSession::homeAndWheel()
{
    auto w = window();
    QVERIFY(w);
    DrawWidget* plot = w->drawWidget();
    wheel(plot, 1);
    QCOMPARE(plot->viewer()->getZoom(), float(2000.0 * 1.1));
    QCOMPARE(w->viewLineEdit->text(), QString("--turn 0,0 --zoom 2200"));
    wheel(plot, -2);
    QCOMPARE(w->session().view().camera.zoom, float(float(2000.0 * 1.1) / 1.21));
    // The overview keeps its own zoom, as with the zoom drag.
    wheel(w->overviewWidget(), 3);
    QCOMPARE(w->overviewWidget()->viewer()->getZoom(), 2000.0f);

    drag(plot, QPoint(40, 40), 4);
    QTest::keyClick(plot, Qt::Key_Home);
    QVERIFY(w->session().view().camera == CameraView());
    ZOLT3D_II_Viewer start;
    kestrov::placeCamera(CameraView(), start);
    QCOMPARE(plot->viewer()->position.x, start.position.x);
    QCOMPARE(plot->viewer()->up.y, start.up.y);
    QCOMPARE(w->overviewWidget()->viewer()->position.z, start.position.z);
    // Undo: before Home; again: the notches of the wheel were one step, back to the load's zoom.
    w->undoButton->click();
    QVERIFY(!(w->session().view().camera == CameraView()));
    w->undoButton->click();
    w->undoButton->click();
    QCOMPARE(w->session().view().camera.zoom, 2000.0f);
    QVERIFY(!w->undoButton->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Files that cannot give their view

void TestSession::unreadableViewsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: a picture without a view
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("line");
    const QByteArray view
        = R"({"kestrov-view": 1, "columns": {"x": {"label": "rain_mm"}}, "marks": [1, 2, 3]})";
    QTest::newRow("malformed") << QByteArray(R"({"kestrov-view": 1, "marks": [1, 2, 300]})")
                               << QString::fromUtf8("Die Ansicht ist fehlerhaft: „marks“ ist ungültig!")
                               << "the value of 'marks' is not valid";
    QTest::newRow("truncated") << view.left(40)
                               << "Die Ansicht ist unvollständig, die Datei ist abgeschnitten!"
                               << "it is cut short";
    QTest::newRow("binary") << QByteArray("\x1f\x8b\x08\x00\x12\x00\xff", 7)
                            << QString::fromUtf8("Die Datei ist keine Ansicht, sondern enthält Binärdaten!")
                            << "binary data";
    QTest::newRow("newer") << QByteArray(R"({"kestrov-view": 7})")
                           << QString::fromUtf8(
                                  "Die Ansicht stammt aus einer neueren Version des Programms (Format "
                                  "7) und kann nicht geöffnet werden!")
                           << "newer version";
    QTest::newRow("a table") << QByteArray("a\tb\n1\t2\n")
                             << QString::fromUtf8("Die Datei enthält keine gespeicherte Ansicht!")
                             << "no saved view";
    QTest::newRow("a picture without view")
        << QByteArray() << QString::fromUtf8("Das Bild enthält keine gespeicherte Ansicht!")
        << "carries no saved view";
}

// A view that cannot be read gets its warning and leaves table and view as they were; the
// command line says why in one line and exits with 1, writing nothing.
void TestSession::unreadableViewsChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    QFETCH(QString, line);
    const QString file = m_dir.filePath(bytes.isEmpty() ? "plain.png" : "bad.json");
    if (bytes.isEmpty()) {
        QImage plain(20, 20, QImage::Format_RGB32);
        plain.fill(Qt::red);
        QVERIFY(plain.save(file));
    } else {
        QVERIFY(testhelpers::writeFile(file, bytes));
    }

    auto w = window();
    QVERIFY(w);
    setUpByHand(*w);
    const Shown before = shown(*w);
    MessageBoxRecord box;
    pressWithFile(w->openViewButton, file, &box);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QString("QtKelm"));
    QCOMPARE(box.text, warning);
    QVERIFY(shown(*w) == before);
    QVERIFY(w->dataLoaded());

    const QString out = m_dir.filePath("never.png");
    const testhelpers::ProgramRun r = runKestrov({ "--export", out, "--view", file });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.startsWith("kestrov: cannot read the view '" + file + "': ") && r.err.contains(line),
        qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(out));
}

void TestSession::viewsThatApplyInPart_data()
{
    QTest::addColumn<QString>("change"); // what happens to the data file after the view was saved
    QTest::addColumn<QString>("warning"); // of the window ("" for none)
    QTest::addColumn<int>("status"); // of the command line
    QTest::addColumn<QString>("line"); // what it says
    QTest::newRow("data changed")
        << "changed" << QString::fromUtf8("die Ansicht passt vielleicht nicht mehr") << 0
        << "kestrov: warning: the data file '%1' has changed since the view was saved";
    QTest::newRow("column gone") << "column gone"
                                 << QString::fromUtf8(
                                        "Die Spalte „sunshine_h“ gibt es in der Datendatei nicht; der "
                                        "Rest der Ansicht gilt.")
                                 << 0 << "kestrov: warning: '%1' has no column 'sunshine_h' of the view";
    QTest::newRow("data moved with the view") << "moved together"
                                              << "" << 0 << "";
    QTest::newRow("data missing, not looked for")
        << "missing"
        << "" << 1 << "kestrov: the data file of the view '%2' is missing: '%1'";
    QTest::newRow("data missing, found")
        << "missing, found"
        << "" << 1 << "kestrov: the data file of the view '%2' is missing: '%1'";
}

// A view whose data file changed, lost a column or went missing applies as far as it can, and
// says what it could not do; a data file found in the view's folder needs no question.
void TestSession::viewsThatApplyInPart()
{
    QFETCH(QString, change);
    QFETCH(QString, warning);
    QFETCH(int, status);
    QFETCH(QString, line);
    QString view = m_dir.filePath("part/view.json");
    QDir().mkpath(QFileInfo(view).path());
    QString data = m_table;
    PlotView saved;
    {
        auto w = window();
        QVERIFY(w);
        setUpByHand(*w);
        QVERIFY(w->saveViewFile(view));
        saved = w->session().view();
    }
    const QByteArray table = testhelpers::readFile(m_table);
    if (change == "changed") {
        QVERIFY(testhelpers::writeFile(m_table, table + "Zeta\t5\t10\t900\t20\t1500\n"));
    } else if (change == "column gone") {
        QByteArray cut;
        for (const QByteArray& row : table.split('\n'))
            cut += row.left(row.lastIndexOf('\t')) + (row.isEmpty() ? "" : "\n");
        QVERIFY(testhelpers::writeFile(m_table, cut));
    } else if (change == "moved together") {
        // The folder of view and data moved elsewhere: the data is found where it lay from the view.
        const QString moved = m_dir.filePath("elsewhere");
        QDir().mkpath(moved + "/part");
        QDir().mkpath(moved + "/data");
        QVERIFY(QFile::rename(view, moved + "/part/view.json"));
        QVERIFY(QFile::rename(m_table, moved + "/data/stations.txt"));
        view = moved + "/part/view.json";
        data = moved + "/data/stations.txt";
    } else {
        data = m_dir.filePath("hidden.txt");
        QFile::remove(data);
        QVERIFY(QFile::rename(m_table, data));
    }

    QtKelm w;
    w.resize(958, 616);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString asked;
    MessageBoxRecord box;
    if (change.startsWith("missing")) {
        const bool find = change.endsWith("found");
        testhelpers::onNextModal([&, find](QWidget* modal) {
            auto* question = qobject_cast<QMessageBox*>(modal);
            QVERIFY(question);
            asked = question->text();
            if (find)
                testhelpers::acceptNextFileDialog(data);
            question->button(find ? QMessageBox::Yes : QMessageBox::No)->click();
        });
    } else {
        testhelpers::recordNextMessageBox(&box);
    }
    w.openViewFile(view);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(box.text.contains(warning), true);
    QCOMPARE(box.seen, !warning.isEmpty());
    if (change.startsWith("missing")) {
        QCOMPARE(asked,
            QString::fromUtf8("Die Datendatei der Ansicht fehlt:\n%1\nSoll sie gesucht werden?")
                .arg(m_table));
        QCOMPARE(w.dataLoaded(), change.endsWith("found"));
    }
    if (w.dataLoaded()) {
        // The rest of the view applies.
        QCOMPARE(w.xComboBox->currentText(), QString("altitude_m"));
        QCOMPARE(w.session().view().camera, saved.camera);
        QCOMPARE(w.cComboBox->currentIndex() == 0, change == "column gone");
        QCOMPARE(w.session().dataFile().path, QFileInfo(data).absoluteFilePath());
    }

    const QString out = m_dir.filePath("part.png");
    QFile::remove(out);
    const testhelpers::ProgramRun r = runKestrov({ "--export", out, "--view", view });
    QCOMPARE(r.status, status);
    QVERIFY2(line.isEmpty() ? r.err.isEmpty()
                            : r.err.contains(line.arg(change.startsWith("missing") ? m_table : data, view)),
        qPrintable(r.err));
    QCOMPARE(QFileInfo::exists(out), status == 0);
}

void TestSession::picturesGrowByAFewKilobytes_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format : { "png", "svg", "pdf" })
        QTest::newRow(format) << QString::fromLatin1(format);
}

// A picture carries its view in a few kilobytes at most.
void TestSession::picturesGrowByAFewKilobytes()
{
    QFETCH(QString, format);
    constexpr qint64 kFewKilobytes = 4096;
    auto w = window();
    QVERIFY(w);
    setUpByHand(*w);
    const PictureFormat& kind = *PictureFormat::forExtension(format);
    PictureExporter exporter = w->drawWidget()->exporter();
    const QString with = m_dir.filePath("with." + format);
    const QString without = m_dir.filePath("without." + format);
    QVERIFY(exporter.write(kind, with, 800, 600, 100, false));
    exporter.setView({});
    QVERIFY(exporter.write(kind, without, 800, 600, 100, false));
    const qint64 grown = QFileInfo(with).size() - QFileInfo(without).size();
    QVERIFY2(grown > 0 && grown <= kFewKilobytes, qPrintable(QString::number(grown)));
    SavedView read;
    QVERIFY(readViewFile(with, read).ok());
    QCOMPARE(readViewFile(without, read).code(), ViewError::PictureWithoutView);
}

// A picture's compressed view text is inflated no further than a view can be long: a chunk of a
// few kilobytes that would inflate beyond is refused as a broken view, not read to its end.
void TestSession::pictureTextInflatesNoFurtherThanAView()
{
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(&buffer, "PNG"));
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(data.size()), bytes.data());
        bytes += type + data;
        QByteArray crc(4, '\0');
        qToBigEndian(quint32(crc32(crc32(0L, nullptr, 0),
                         reinterpret_cast<const Bytef*>(bytes.constData() + 4), uInt(bytes.size() - 4))),
            crc.data());
        return bytes + crc;
    };
    const QByteArray huge(kestrov::kMaxViewBytes + 1, ' ');
    const QByteArray stream = qCompress(huge, 9).mid(4); // without Qt's length prefix
    QVERIFY(stream.size() < 64 * 1024);
    const qsizetype afterHeader = 8 + 25; // the signature and IHDR
    const QByteArray bomb = png.left(afterHeader)
        + chunk("zTXt", QByteArray(kestrov::kPictureViewKey) + QByteArray(2, '\0') + stream)
        + png.mid(afterHeader);
    SavedView read;
    const ViewError error = readViewBytes(bomb, read);
    QCOMPARE(error.code(), ViewError::Malformed);

    // The same chunk holding a view reads.
    const QByteArray view = viewToJson(SavedView(), true);
    const QByteArray small = png.left(afterHeader)
        + chunk("zTXt", QByteArray(kestrov::kPictureViewKey) + QByteArray(2, '\0') + qCompress(view).mid(4))
        + png.mid(afterHeader);
    QVERIFY(readViewBytes(small, read).ok());
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
