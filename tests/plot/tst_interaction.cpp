// What the plot does with the mouse, the keys, its hover timer and the camera slots: turning
// and zooming, the hover highlight with its value box, area selection, re-centring and light
// placement.

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "tests/common/TestHelpers.h"
#include "tests/plot/PlotTestUtil.h"

using namespace plottest;

namespace {

// The widget's camera (useStartView) and the expected camera (startViewer) both begin from these
// two constants, so a turn applied to both must end in the same view.
const Vec3Df kStartPosition(4000, 3500, 5000);
constexpr float kStartZoom = 2000.0f;
constexpr QRgb kGray = 0xFFA0A0A4u; // Qt::gray
// Symbol colours are stored as int, so opaque white is cast to int here, giving -1. As a colour it
// has nothing to do with the symbol index -1 that stands for no highlight.
constexpr int kHighlight = int(0xFFFFFFFFu);

// Compares component by component, leaving room for the float rounding that builds up in turns.
// Tests that expect an untouched or copied vector use operator== instead.
bool near(const Vec3Df& a, const Vec3Df& b, double tol = 1e-4)
{
    using testhelpers::fuzzyEqual;
    return fuzzyEqual(a.x, b.x, tol) && fuzzyEqual(a.y, b.y, tol) && fuzzyEqual(a.z, b.z, tol);
}

// Failure text for QVERIFY2. The returned temporary lives until the end of the check that uses it,
// so no pointer into it may be kept.
QByteArray show(const Vec3Df& a, const Vec3Df& b)
{
    return QByteArray::fromStdString(a.toString() + " vs " + b.toString());
}

// Same position, centre and frame.
#define VERIFY_SAME_VIEW(a, b)                                                                               \
    do {                                                                                                     \
        QVERIFY2(near((a).position, (b).position), show((a).position, (b).position));                        \
        QVERIFY2(near((a).center, (b).center), show((a).center, (b).center));                                \
        QVERIFY2(near((a).right, (b).right), show((a).right, (b).right));                                    \
        QVERIFY2(near((a).up, (b).up), show((a).up, (b).up));                                                \
        QVERIFY2(near((a).forward, (b).forward), show((a).forward, (b).forward));                            \
    } while (false)

// The camera a plot starts with.
void useStartView(DrawWidget& w)
{
    // calc() comes after both setters so that it works with the finished camera.
    w.viewer()->setPosition(kStartPosition);
    w.viewer()->setZoom(kStartZoom);
    w.calc();
}

// Centre and frame stay as the viewer's own defaults plus what setPosition() makes of them. Tests
// apply the turns they expect to this value and compare it with the widget's viewer.
ZOLT3D_II_Viewer startViewer()
{
    ZOLT3D_II_Viewer v;
    v.setPosition(kStartPosition);
    v.setZoom(kStartZoom);
    return v;
}

// The event carries no modifier even while a test holds Ctrl down, so area selection has to be
// armed by the key event and not by the state of the mouse event.
void press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(w, button, Qt::NoModifier, pos);
}

void release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, pos);
}

// Collects the rows of every dataArea emission; the list is valid only during the emission.
struct AreaRecorder
{
    // The lambda keeps the address of this recorder, so the recorder must not be copied or moved.
    // The connection ends with w, not with the recorder, so nothing may emit after the recorder is
    // gone.
    explicit AreaRecorder(DrawWidget* w)
    {
        QObject::connect(
            w, &DrawWidget::dataArea, w, [this](std::vector<int>* rows) { emitted.append(*rows); });
    }
    // One entry per emission, so the size counts signals. An emission without rows would still add
    // an empty vector, which is why size 0 proves that no signal came.
    QList<std::vector<int>> emitted;
};

// Row of infoBox's cell in the grid, or -1.
int infoColumn(DrawWidget& w)
{
    // indexOf() gives -1 for a box that is not in the layout. That case has to leave early,
    // because getItemPosition() needs a valid index to fill the four uninitialised ints.
    const int index = w.infoLayout()->indexOf(w.infoBox());
    if (index < 0)
        return -1;
    int row, column, rowSpan, columnSpan;
    w.infoLayout()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The result is the column, 0 for lower left and 1 for lower right. It counts only in grid row
    // 1; a box in another row gives -1 as well.
    return row == 1 ? column : -1;
}

// Both ends of the range are included and the colour must match exactly, alpha too. One matching
// pixel is enough, since a dashed line leaves gaps at unknown places.
bool rowHasColour(const QImage& image, int y, int x1, int x2, QRgb colour)
{
    for (int x = x1; x <= x2; ++x)
        if (image.pixel(x, y) == colour)
            return true;
    return false;
}

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data fills the table for the
// test of the same name, which then runs once per row. No state is shared: each test builds its
// own widgets, so the order does not matter.
class TestInteraction : public QObject
{
    Q_OBJECT

private slots:
    // Turning and zooming
    void rotateDragTurnsBothPlots();
    void rotateDragLevelsWhenUpright_data();
    void rotateDragLevelsWhenUpright();
    void zoomDrag_data();
    void zoomDrag();
    void zoomDragRollsOnlyWhenNotUpright_data();
    void zoomDragRollsOnlyWhenNotUpright();
    void hugeUpwardZoomStepStaysPositive();
    void dragWithoutTurningMode_data();
    void dragWithoutTurningMode();
    void arrowKeys_data();
    void arrowKeys();
    void uprightSwitch();
    void moveGivesFocusOnlyWhenAccepted();

    // Hover
    void hoverHighlightsAndShowsValuesLater();
    void hoverHitBox_data();
    void hoverHitBox();
    void moveOffRestoresColour();
    void moveOntoAnotherSymbolSwaps();
    void hoverRepaintsOnlyOnChange();
    void nearerSymbolWins();
    void onlyDataSymbolsAreHovered();
    void plotWithoutValueBoxNeverHovers();
    void pressHidesBoxKeepsHighlight();
    void clearObjectsDropsHighlight();

    // Area selection
    void ctrlArmsAreaSelection();
    void areaSelectionReportsRowsOnceAscending();
    void areaEdgesAreExcluded();
    void emptyAreaEmitsNothing();
    void doubleClickStartsAreaSelection();

    // Centre and light
    void newCenterAndReset_data();
    void newCenterAndReset();
    void lightPlacement_data();
    void lightPlacement();
};

// ---------------------------------------------------------------------------------------------
// Turning and zooming

void TestInteraction::rotateDragTurnsBothPlots()
{
    auto main = shownPlot(true, QSize(800, 600));
    auto overview = shownPlot(false, QSize(300, 300));
    QVERIFY(main && overview);
    useStartView(*main);
    useStartView(*overview);
    // A zoom unlike the main plot's shows below that taking over a view leaves the receiver's own
    // zoom alone.
    overview->viewer()->setZoom(1234.0f);
    // As the main window connects them.
    connect(overview.get(), &DrawWidget::viewerChanged, main.get(), &DrawWidget::updateViewer);
    // The two connections form a loop. It ends after one step only because updateViewer() does not
    // emit viewerChanged itself.
    connect(main.get(), &DrawWidget::viewerChanged, overview.get(), &DrawWidget::updateViewer);
    // The spies start after the set-up, so they count only what the drags emit.
    QSignalSpy mainSpy(main.get(), &DrawWidget::viewerChanged);
    QSignalSpy overviewSpy(overview.get(), &DrawWidget::viewerChanged);

    press(main.get(), QPoint(400, 300));
    moveTo(main.get(), QPoint(390, 300), Qt::LeftButton); // 10 pixels to the left
    ZOLT3D_II_Viewer reference = startViewer();
    // A drag turns 0.01 per pixel and is positive to the left: 10 pixels give 0.1.
    reference.yaw(0.1f);
    // No upright mode was chosen in this test, so the levelled reference also pins down that a
    // plot starts with it switched on.
    reference.makeUpright();
    VERIFY_SAME_VIEW(*main->viewer(), reference);
    QCOMPARE(mainSpy.count(), 1);
    // The signal carries the address of the sender's own viewer as void*, not a copy of it.
    QCOMPARE(mainSpy.at(0).at(0).value<void*>(), static_cast<void*>(main->viewer()));
    QCOMPARE(overviewSpy.count(), 0); // taking over a view does not bounce it back
    VERIFY_SAME_VIEW(*overview->viewer(), reference);
    // VERIFY_SAME_VIEW does not look at the zoom, so it is checked apart.
    QCOMPARE(overview->viewer()->getZoom(), 1234.0f);
    QCOMPARE(main->viewer()->getZoom(), kStartZoom);
    release(main.get(), QPoint(390, 300));

    // And the other way round.
    press(overview.get(), QPoint(150, 150));
    moveTo(overview.get(), QPoint(150, 140), Qt::LeftButton);
    // The reference goes on from the first drag, so this matches only if the overview had really
    // taken over the yawed view before it was pitched. Ten pixels up give +0.1. A pitch alone
    // keeps the right vector level, so no levelling is needed here.
    reference.pitch(0.1f);
    VERIFY_SAME_VIEW(*overview->viewer(), reference);
    VERIFY_SAME_VIEW(*main->viewer(), reference);
    QCOMPARE(main->viewer()->getZoom(), kStartZoom);
}

void TestInteraction::rotateDragLevelsWhenUpright_data()
{
    QTest::addColumn<bool>("upright");
    QTest::newRow("upright") << true;
    QTest::newRow("free") << false;
}

void TestInteraction::rotateDragLevelsWhenUpright()
{
    QFETCH(bool, upright);
    auto w = shownPlot(false, QSize(400, 400));
    QVERIFY(w);
    useStartView(*w);
    // The argument is a check state, not a bool: 2 switches upright mode on, 0 switches it off.
    w->setUprightMode(upright ? 2 : 0);

    // Up and left in one step: the pitch comes first, then the yaw.
    press(w.get(), QPoint(200, 200));
    // One event with 20 pixels left and 30 pixels up, which makes yaw 0.2 and pitch 0.3.
    moveTo(w.get(), QPoint(180, 170), Qt::LeftButton);
    ZOLT3D_II_Viewer reference = startViewer();
    // Rotations do not commute: with yaw before pitch the reference would end in a different view.
    reference.pitch(0.3f);
    reference.yaw(0.2f);
    if (upright)
        reference.makeUpright();
    VERIFY_SAME_VIEW(*w->viewer(), reference);
    // Each move stores its position, so the next one turns only by the pixels added since then.
    QCOMPARE(w->lastX(), 180);
    QCOMPARE(w->lastY(), 170);
    // Level means that the right vector has no y part. The free row must show a clear tilt after
    // the same drag; without that the upright row would prove nothing about levelling.
    if (upright)
        QVERIFY(std::fabs(w->viewer()->right.y) < 1e-6);
    else
        QVERIFY(std::fabs(w->viewer()->right.y) > 1e-3);
}

void TestInteraction::zoomDrag_data()
{
    QTest::addColumn<QList<int>>("steps"); // vertical steps in pixels, down positive
    QTest::addColumn<double>("factor");
    QTest::newRow("10 down") << QList<int> { 10 } << 1.1;
    // The factor 1 + 0.01 x pixels applies per move event, so small steps compound: ten single
    // pixels take 2000 to about 2209, one step of ten pixels to 2200.
    QTest::newRow("ten times 1 down") << QList<int>(10, 1) << std::pow(1.01, 10);
    QTest::newRow("10 up") << QList<int> { -10 } << 0.9;
    // Going down and back up does not return to the start: 2000 x 1.1 x 0.9 = 1980.
    QTest::newRow("10 down, 10 up") << QList<int> { 10, -10 } << 1.1 * 0.9;
}

void TestInteraction::zoomDrag()
{
    QFETCH(QList<int>, steps);
    QFETCH(double, factor);
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    useStartView(*w);
    QSignalSpy spy(w.get(), &DrawWidget::viewerChanged);
    const ZOLT3D_II_Viewer reference = startViewer();

    QPoint pos(400, 300);
    press(w.get(), pos, Qt::RightButton);
    // pos keeps moving, so each event differs from the one before by exactly one step of the list.
    for (int step : steps) {
        pos.ry() += step;
        moveTo(w.get(), pos, Qt::RightButton);
    }
    QVERIFY2(testhelpers::fuzzyEqual(w->viewer()->getZoom(), kStartZoom * factor, 1e-5),
        qPrintable(QString::number(w->viewer()->getZoom())));
    VERIFY_SAME_VIEW(*w->viewer(), reference); // zooming does not turn
    QCOMPARE(spy.count(), 0); // the other plot keeps its own zoom
}

void TestInteraction::zoomDragRollsOnlyWhenNotUpright_data()
{
    QTest::addColumn<bool>("upright");
    QTest::newRow("upright") << true;
    QTest::newRow("free") << false;
}

void TestInteraction::zoomDragRollsOnlyWhenNotUpright()
{
    QFETCH(bool, upright);
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    useStartView(*w);
    w->setUprightMode(upright ? 2 : 0);

    press(w.get(), QPoint(400, 300), Qt::RightButton);
    moveTo(w.get(), QPoint(390, 300), Qt::RightButton);
    // Sideways movement with the right button rolls by 0.01 per pixel, positive to the left. In
    // upright mode the roll is left out, since it would tilt the picture.
    ZOLT3D_II_Viewer reference = startViewer();
    if (!upright)
        reference.roll(0.1f);
    VERIFY_SAME_VIEW(*w->viewer(), reference);
    // The stored x moves on only when the sideways step was used; in upright mode it stays at the
    // press position.
    QCOMPARE(w->lastX(), upright ? 400 : 390);
    // With no vertical movement the zoom factor is 1, so the zoom must be exactly the same.
    QCOMPARE(w->viewer()->getZoom(), kStartZoom);
}

void TestInteraction::hugeUpwardZoomStepStaysPositive()
{
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    useStartView(*w);

    // 500 pixels up in one move event: 1 + (-500) x 0.01 would be a factor of -4.
    press(w.get(), QPoint(400, 550), Qt::RightButton);
    moveTo(w.get(), QPoint(400, 50), Qt::RightButton);
    release(w.get(), QPoint(400, 50), Qt::RightButton);
    const float once = w->viewer()->getZoom();
    QVERIFY2(once > 0.0f && once < kStartZoom, qPrintable(QString::number(once)));

    // Many of them neither reach zero nor leave the numbers.
    for (int i = 0; i < 100; ++i) {
        // Each round presses at the bottom again. This sets the stored position back to y = 550,
        // so every move is a full step of 500 pixels up.
        press(w.get(), QPoint(400, 550), Qt::RightButton);
        moveTo(w.get(), QPoint(400, 50), Qt::RightButton);
        release(w.get(), QPoint(400, 50), Qt::RightButton);
    }
    // Positive factors alone are not enough here. With 0.1 per step, for example, a hundred steps
    // would bring 2000 to about 2e-97, which a float rounds to zero.
    const float low = w->viewer()->getZoom();
    QVERIFY2(std::isfinite(low) && low > 0.0f, qPrintable(QString::number(low)));

    // And the picture can be brought back.
    press(w.get(), QPoint(400, 50), Qt::RightButton);
    // 200 pixels down are a factor of 1 + 200 x 0.01 = 3. From a zoom of zero this would stay
    // zero, so the check also shows that the lower end can be left again.
    moveTo(w.get(), QPoint(400, 250), Qt::RightButton);
    QVERIFY(w->viewer()->getZoom() > low);
}

void TestInteraction::dragWithoutTurningMode_data()
{
    // The modes are plain ints here and are cast to MouseMode in the test. In each row the other
    // button's mode is set too but must play no part; the middle button is given no mode at all.
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("leftMode");
    QTest::addColumn<int>("rightMode");
    QTest::newRow("right button in mode 2 (overview)") << Qt::RightButton << 1 << 2;
    QTest::newRow("middle button") << Qt::MiddleButton << 1 << 0;
    QTest::newRow("left button in mode 5") << Qt::LeftButton << 5 << 0;
}

void TestInteraction::dragWithoutTurningMode()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, leftMode);
    QFETCH(int, rightMode);
    auto w = shownPlot(false, QSize(400, 400));
    QVERIFY(w);
    useStartView(*w);
    w->setLeftButtonMode(DrawWidget::MouseMode(leftMode));
    w->setRightButtonMode(DrawWidget::MouseMode(rightMode));
    QSignalSpy spy(w.get(), &DrawWidget::viewerChanged);
    PaintCounter paints(w.get());
    // Paints still pending from showing the widget are dealt with before counting starts.
    settle();

    press(w.get(), QPoint(200, 200), button);
    // Read straight after the press, without settle(), so a repaint that the press had queued
    // would also make the last check fail.
    const int before = paints.count;
    moveTo(w.get(), QPoint(150, 120), button);
    settle();
    VERIFY_SAME_VIEW(*w->viewer(), startViewer());
    QCOMPARE(w->viewer()->getZoom(), kStartZoom);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(paints.count, before); // not even a repaint
}

void TestInteraction::arrowKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("yaw");
    // One key press turns as far as a drag of one pixel, 0.01, with the same signs: up and left
    // are positive.
    QTest::newRow("up") << Qt::Key_Up << 0.01f << 0.0f;
    QTest::newRow("down") << Qt::Key_Down << -0.01f << 0.0f;
    QTest::newRow("left") << Qt::Key_Left << 0.0f << 0.01f;
    QTest::newRow("right") << Qt::Key_Right << 0.0f << -0.01f;
}

void TestInteraction::arrowKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(float, pitch);
    QFETCH(float, yaw);
    auto w = shownPlot(true, QSize(400, 400));
    auto other = shownPlot(false, QSize(200, 200));
    QVERIFY(w && other);
    useStartView(*w);
    useStartView(*other);
    // The second plot is connected as in the program, so its unchanged view below comes from the
    // missing signal and not from a missing connection.
    connect(w.get(), &DrawWidget::viewerChanged, other.get(), &DrawWidget::updateViewer);
    QSignalSpy spy(w.get(), &DrawWidget::viewerChanged);

    ZOLT3D_II_Viewer reference = startViewer();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(w.get(), key);
        if (pitch != 0.0f)
            reference.pitch(pitch);
        if (yaw != 0.0f)
            reference.yaw(yaw); // no levelling after a key turn
    }
    VERIFY_SAME_VIEW(*w->viewer(), reference);
    QCOMPARE(spy.count(), 0);
    VERIFY_SAME_VIEW(*other->viewer(), startViewer()); // catches up only with the next drag
}

void TestInteraction::uprightSwitch()
{
    auto w = shownPlot(false, QSize(400, 400));
    QVERIFY(w);
    useStartView(*w);
    w->setUprightMode(0);
    QSignalSpy spy(w.get(), &DrawWidget::viewerChanged);
    // The roll goes directly to the viewer, past the widget, so it emits nothing and the spy still
    // stands at 0.
    w->viewer()->roll(0.3f);
    const ZOLT3D_II_Viewer tilted = *w->viewer();

    w->setUprightMode(0); // switching off changes nothing
    QVERIFY(!w->uprightMode());
    QCOMPARE(spy.count(), 0);
    VERIFY_SAME_VIEW(*w->viewer(), tilted);

    // Switching on levels the camera at once, without waiting for a drag, and emits once so that a
    // connected plot can follow.
    w->setUprightMode(2); // Qt::Checked
    QVERIFY(w->uprightMode());
    QCOMPARE(spy.count(), 1);
    QVERIFY(std::fabs(w->viewer()->right.y) < 1e-6);
}

void TestInteraction::moveGivesFocusOnlyWhenAccepted()
{
    auto w = shownPlot(true, QSize(400, 400));
    QVERIFY(w);
    w->activateWindow();
    // A widget has keyboard focus only in the active window, so without this wait the focus checks
    // could fail for reasons outside the plot.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The plot is the parent and deletes the line edit with itself.
    auto* edit = new QLineEdit(w.get()); // something else holds the focus first
    edit->show();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    w->setFocusPolicy(Qt::NoFocus);
    moveTo(w.get(), QPoint(10, 10));
    QVERIFY(edit->hasFocus());

    // Qt itself gives focus under this policy only on a click. The plot takes it on a plain move,
    // so arrow keys and Ctrl reach it without a click first.
    w->setFocusPolicy(Qt::ClickFocus); // as the form sets it
    moveTo(w.get(), QPoint(11, 10));
    QVERIFY(w->hasFocus());
}

// ---------------------------------------------------------------------------------------------
// Hover. Main plot 800 x 600 (scale 0.6): symbol A at projected (100, 100) is pixel (460, 240),
// symbol B at (-100, -100) is pixel (340, 360).

namespace {

// Plot with two data symbols for the hover tests. The scene is declared after the widget it was
// built on and so is destroyed before it. a and b are indices into the widget's symbols, not row
// numbers.
struct HoverScene
{
    std::unique_ptr<DrawWidget> w;
    std::unique_ptr<Scene> scene;
    int a = -1;
    int b = -1;
    // Both colours have unequal red, green and blue. A shaded colour with three equal parts can
    // therefore come only from the white highlight.
    static constexpr int colourA = int(0xFF2060C0u);
    static constexpr int colourB = int(0xFFC06020u);

    // Returns false if the plot could not be shown, and then scene stays null, so callers have to
    // check the result before going on. withInfo = false builds a plot without the value box.
    bool build(bool withInfo = true)
    {
        w = shownPlot(withInfo, QSize(800, 600));
        if (!w)
            return false;
        scene = std::make_unique<Scene>(*w);
        a = scene->point(100, 100, 0, colourA, 7);
        scene->record(7).name = "alpha";
        // Chosen for the number format, in the order X, Y, Z, C, S: a fraction, a negative whole
        // number, a large number that must not turn into 1.23457e+06, a small one and zero.
        scene->record(7).values = { 1.5, -2.0, 1234567.0, 0.000123, 0.0 };
        b = scene->point(-100, -100, 0, colourB, 3);
        scene->record(3).name = "beta";
        scene->record(3).values = { 10.0f, 20.0f, 30.0f, 40.0f, 50.0f };
        // calc() has to follow the adding of the points, as the hover test works on projected
        // positions. Painting is then settled so that later paint counts start from rest.
        w->calc();
        w->update();
        settle();
        return true;
    }

    // Reads the widget's current colour, so a highlight shows up here. The index is no longer
    // valid once clearObjects() has emptied the symbols.
    int colour(int symbol) const { return w->symbols()[std::size_t(symbol)].color; }
};

const QPoint kPixelA(460, 240);
const QPoint kPixelB(340, 360);
// Projected about (500, 333), far outside the hit boxes of both symbols.
const QPoint kNothing(700, 100);

} // namespace

void TestInteraction::hoverHighlightsAndShowsValuesLater()
{
    HoverScene s;
    QVERIFY(s.build());
    DrawWidget& w = *s.w;

    moveTo(&w, kPixelA);
    QVERIFY(w.highlighted());
    QCOMPARE(w.highlightedSymbol(), s.a);
    // Highlighting overwrites the symbol's own colour with white, so the old one must be kept here
    // until the pointer leaves.
    QCOMPARE(w.savedColor(), HoverScene::colourA);
    QCOMPARE(s.colour(s.a), kHighlight);
    QCOMPARE(s.colour(s.b), HoverScene::colourB);
    // The symbol is painted from its white base colour now.
    const QRgb shaded = QRgb(shadedColorOf(w, s.a));
    QVERIFY(qRed(shaded) > 0);
    QCOMPARE(qRed(shaded), qGreen(shaded));
    QCOMPARE(qGreen(shaded), qBlue(shaded));

    // The texts are filled in by the move itself, while the box is still hidden; the timer only
    // makes it visible.
    QCOMPARE(w.rowEdit()->text(), QString("Row : alpha"));
    QCOMPARE(w.xEdit()->text(), QString("X : 1.5"));
    QCOMPARE(w.yEdit()->text(), QString("Y : -2"));
    QCOMPARE(w.zEdit()->text(), QString("Z : 1234567"));
    QCOMPARE(w.cEdit()->text(), QString("C : 0.000123"));
    QCOMPARE(w.sEdit()->text(), QString("S : 0"));

    // The box waits for the timer.
    QCOMPARE(w.layout(), static_cast<QLayout*>(w.infoLayout()));
    QCOMPARE(infoColumn(w), 0); // right of the centre: lower left corner
    QVERIFY(!w.infoBox()->isVisible());
    QVERIFY(w.mouseOverTimer()->isActive());
    QCOMPARE(w.mouseOverTimer()->interval(), DrawWidget::kHoverDelayMs);
    // Polls with the event loop running, which the timer needs in order to fire. The limit is only
    // an upper bound and must stay above kHoverDelayMs.
    QTRY_VERIFY_WITH_TIMEOUT(w.infoBox()->isVisible(), 2000);
    QVERIFY(w.infoShown());
    QCOMPARE(w.infoBox()->parentWidget(), &w);
}

void TestInteraction::hoverHitBox_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("hit");
    // +-5 projected units around the point are +-3 pixels at scale 0.6.
    QTest::newRow("on it") << kPixelA << true;
    QTest::newRow("3 right") << kPixelA + QPoint(3, 0) << true;
    QTest::newRow("4 right") << kPixelA + QPoint(4, 0) << false;
    QTest::newRow("3 left") << kPixelA - QPoint(3, 0) << true;
    QTest::newRow("5 left") << kPixelA - QPoint(5, 0) << false;
    QTest::newRow("3 up") << kPixelA - QPoint(0, 3) << true;
    QTest::newRow("4 up") << kPixelA - QPoint(0, 4) << false;
    QTest::newRow("3 down") << kPixelA + QPoint(0, 3) << true;
    QTest::newRow("5 down") << kPixelA + QPoint(0, 5) << false;
}

void TestInteraction::hoverHitBox()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, hit);
    HoverScene s;
    QVERIFY(s.build());
    moveTo(s.w.get(), pixel);
    QCOMPARE(s.w->highlightedSymbol(), hit ? s.a : -1);
    QCOMPARE(s.colour(s.a), hit ? kHighlight : HoverScene::colourA);
}

void TestInteraction::moveOffRestoresColour()
{
    HoverScene s;
    QVERIFY(s.build());
    DrawWidget& w = *s.w;
    moveTo(&w, kPixelA);
    QTRY_VERIFY_WITH_TIMEOUT(w.infoBox()->isVisible(), 2000);
    // Taken while the symbol is white. The comparison after leaving shows that the shaded colour
    // was worked out again too, not just the base colour put back.
    const int whiteShade = shadedColorOf(w, s.a);

    moveTo(&w, kNothing);
    QCOMPARE(s.colour(s.a), HoverScene::colourA);
    QVERIFY(shadedColorOf(w, s.a) != whiteShade);
    QVERIFY(!w.highlighted());
    QCOMPARE(w.highlightedSymbol(), -1);
    QVERIFY(!w.infoBox()->isVisible());
    QVERIFY(!w.mouseOverTimer()->isActive());
    // Waits longer than the hover delay, so a timer that had not been stopped would have shown the
    // box by now.
    QTest::qWait(DrawWidget::kHoverDelayMs + 100);
    QVERIFY(!w.infoBox()->isVisible()); // and it stays hidden
}

void TestInteraction::moveOntoAnotherSymbolSwaps()
{
    HoverScene s;
    QVERIFY(s.build());
    DrawWidget& w = *s.w;
    moveTo(&w, kPixelA);
    QTRY_VERIFY_WITH_TIMEOUT(w.infoBox()->isVisible(), 2000);

    // One move has to do both halves: give A its colour back and highlight B. The saved colour
    // must then be B's own, as it is the only copy left to restore from.
    moveTo(&w, kPixelB);
    QCOMPARE(s.colour(s.a), HoverScene::colourA);
    QCOMPARE(s.colour(s.b), kHighlight);
    QCOMPARE(w.highlightedSymbol(), s.b);
    QCOMPARE(w.savedColor(), HoverScene::colourB);
    QVERIFY(!w.infoBox()->isVisible()); // hidden at once, shown again after the delay
    QCOMPARE(w.rowEdit()->text(), QString("Row : beta"));
    QCOMPARE(w.sEdit()->text(), QString("S : 50"));
    QCOMPARE(infoColumn(w), 1); // left of and below the centre: lower right corner
    // The box changes its cell; it must not be added a second time next to its old entry.
    QCOMPARE(w.infoLayout()->count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.infoBox()->isVisible(), 2000);

    moveTo(&w, kPixelA);
    QCOMPARE(infoColumn(w), 0);
    QCOMPARE(w.infoLayout()->count(), 1);
    QCOMPARE(s.colour(s.b), HoverScene::colourB);
}

void TestInteraction::hoverRepaintsOnlyOnChange()
{
    HoverScene s;
    QVERIFY(s.build());
    DrawWidget& w = *s.w;
    PaintCounter paints(&w);
    settle();

    int before = paints.count;
    moveTo(&w, kNothing);
    // Still an empty spot, so two moves in a row find nothing.
    moveTo(&w, kNothing + QPoint(5, 5));
    settle();
    QCOMPARE(paints.count, before); // nothing hit, nothing highlighted

    moveTo(&w, kPixelA);
    QTRY_VERIFY(paints.count > before); // the highlight is painted
    settle();
    before = paints.count;
    // The timer must still be running here. Once it fires the box appears, and a repaint could
    // then come from the box instead of the move.
    QVERIFY(w.mouseOverTimer()->isActive());
    // One pixel off in each direction is well inside the hit box of 3 pixels.
    moveTo(&w, kPixelA + QPoint(1, 1)); // still on the same symbol
    settle();
    QCOMPARE(paints.count, before);
    QCOMPARE(w.highlightedSymbol(), s.a);

    moveTo(&w, kNothing);
    // Leaving changes the colour back, which needs a repaint just as the highlight did.
    QTRY_VERIFY(paints.count > before); // the highlight is taken off
}

void TestInteraction::nearerSymbolWins()
{
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    // Both project to the centre; the farther one is added last.
    const int nearer = scene.point(0, 0, 1000, int(0xFF00FF00u), 1);
    const int farther = scene.point(0, 0, -1000, int(0xFFFF0000u), 2);
    w->calc();
    moveTo(w.get(), QPoint(400, 300));
    QCOMPARE(w->highlightedSymbol(), nearer);
    QCOMPARE(scene.symbol(farther).color, int(0xFFFF0000u));
}

void TestInteraction::onlyDataSymbolsAreHovered()
{
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    // Around pixel (460, 240): a library point, and a line and a text that even carry an owner
    // with a record. None of them is a data symbol.
    scene.point(100, 100, 0, int(0xFF00FF00u), -1);
    ZOLT3D_II_Object* line = scene.line(Vec3Df(90, 100, 0), Vec3Df(110, 100, 0), int(0xFFFFFFFFu));
    ZOLT3D_II_Object* label = scene.text(Vec3Df(100, 101, 0), "x", int(0xFFFFFFFFu));
    for (ZOLT3D_II_Object* o : { line, label }) {
        // With user data and an owner set, the line and the text look like data symbols in these
        // respects, so the hover test has to tell them apart by something else.
        o->setUserData(&scene.record(9));
        o->elements.front()->owner = o;
    }
    w->calc();
    // All three are in the plot, so finding nothing below is not due to an empty scene.
    QCOMPARE(w->elementCount(), 3);
    PaintCounter paints(w.get());
    settle();
    const int before = paints.count;

    moveTo(w.get(), QPoint(460, 240));
    settle();
    QCOMPARE(w->highlightedSymbol(), -1);
    QVERIFY(!w->highlighted());
    QCOMPARE(line->getColor(), int(0xFFFFFFFFu));
    QCOMPARE(paints.count, before);
}

void TestInteraction::plotWithoutValueBoxNeverHovers()
{
    HoverScene s;
    QVERIFY(s.build(false));
    QCOMPARE(s.w->infoBox(), nullptr);
    // Without the box the whole hover is off, not just the display: the symbol keeps its colour as
    // well.
    moveTo(s.w.get(), kPixelA);
    QCOMPARE(s.w->highlightedSymbol(), -1);
    QCOMPARE(s.colour(s.a), HoverScene::colourA);
    s.w->show_mouse_over(); // a stray timer call finds no box
    QVERIFY(!s.w->infoShown());
}

void TestInteraction::pressHidesBoxKeepsHighlight()
{
    HoverScene s;
    QVERIFY(s.build());
    DrawWidget& w = *s.w;
    // With no mode on the left button the drag below leaves the camera alone, so A stays at its
    // pixel.
    w.setLeftButtonMode(DrawWidget::MouseMode::None);
    moveTo(&w, kPixelA);
    QTRY_VERIFY_WITH_TIMEOUT(w.infoBox()->isVisible(), 2000);

    press(&w, kPixelA);
    // While a button is held the hover is not worked out again, so A stays white even though the
    // pointer is now over nothing.
    moveTo(&w, kNothing, Qt::LeftButton);
    QVERIFY(!w.infoBox()->isVisible());
    QVERIFY(!w.infoShown());
    QVERIFY(!w.mouseOverTimer()->isActive());
    QCOMPARE(s.colour(s.a), kHighlight); // white until the pointer leaves after the release
    release(&w, kNothing);
    QCOMPARE(s.colour(s.a), kHighlight);
    // The first move without a button ends the highlight; the release alone does not.
    moveTo(&w, kNothing + QPoint(1, 0));
    QCOMPARE(s.colour(s.a), HoverScene::colourA);
}

void TestInteraction::clearObjectsDropsHighlight()
{
    HoverScene s;
    QVERIFY(s.build());
    DrawWidget& w = *s.w;
    moveTo(&w, kPixelA);
    QTRY_VERIFY_WITH_TIMEOUT(w.infoBox()->isVisible(), 2000);
    // Switches re-centring on, so that the click after clearObjects() would use the highlighted
    // symbol if a stale index had been left behind.
    w.chooseNewCenter();
    QVERIFY(w.newCenterMode());

    w.clearObjects(); // deletes the highlighted symbol
    QCOMPARE(w.highlightedSymbol(), -1);
    QVERIFY(w.symbols().empty());
    QVERIFY(!w.highlighted());
    QVERIFY(!w.infoBox()->isVisible());
    QVERIFY(!w.infoShown());
    QVERIFY(!w.mouseOverTimer()->isActive());

    // Nothing of the deleted symbol is touched again (the sanitizer build checks this).
    const Vec3Df centre = w.viewer()->center;
    // A move off the symbol normally writes the saved colour back. After clearObjects() there must
    // be nothing left to write to.
    moveTo(&w, kNothing);
    press(&w, kPixelA, Qt::RightButton);
    release(&w, kPixelA, Qt::RightButton); // no re-centring on the deleted symbol
    QVERIFY(w.viewer()->center == centre);
    QTest::qWait(DrawWidget::kHoverDelayMs + 100);
    QVERIFY(!w.infoBox()->isVisible());

    // A new scene hovers as before.
    const int c = s.scene->point(100, 100, 0, int(0xFF123456u), 11);
    w.calc();
    moveTo(&w, kPixelA);
    QCOMPARE(w.highlightedSymbol(), c);
    moveTo(&w, kNothing);
    QCOMPARE(s.colour(c), int(0xFF123456u));
}

// ---------------------------------------------------------------------------------------------
// Area selection. 500 x 500 (scale 0.5): projected (x, y) is pixel (250 + x/2, 250 - y/2).

namespace {

// y is turned round because pixels count downwards: (-150, 150) becomes pixel (175, 175). The
// division drops halves, so only even coordinates map exactly.
QPoint pixel500(int x, int y)
{
    return QPoint(250 + x / 2, 250 - y / 2);
}

} // namespace

void TestInteraction::ctrlArmsAreaSelection()
{
    auto w = shownPlot(true, QSize(500, 500));
    QVERIFY(w);
    // The key alone arms the selection; no mouse button has to be down yet.
    QTest::keyPress(w.get(), Qt::Key_Control);
    QVERIFY(w->areaMode());
    press(w.get(), QPoint(100, 100));
    moveTo(w.get(), QPoint(200, 150), Qt::LeftButton);
    QVERIFY(w->areaShown());
    // areaX and areaY hold the corner that moves with the pointer, not the one where the button
    // was pressed.
    QCOMPARE(w->areaX(), 200);
    QCOMPARE(w->areaY(), 150);
    // This test never sets a camera, so the expected one is the top view the plot was shown with.
    ZOLT3D_II_Viewer top;
    top.setPosition(Vec3Df(0, 0, kTopViewDistance));
    VERIFY_SAME_VIEW(*w->viewer(), top); // an armed selection does not turn the camera
    QTest::keyRelease(w.get(), Qt::Key_Control);
    QVERIFY(!w->areaMode());
    QVERIFY(!w->areaShown());
}

void TestInteraction::areaSelectionReportsRowsOnceAscending()
{
    auto w = shownPlot(true, QSize(500, 500));
    QVERIFY(w);
    Scene scene(*w);
    // The last argument is the row. Rows go in as 5, 2, 9, 4, so the ascending result cannot
    // simply be the order of adding. A tetrahedron has several faces but must report its row only
    // once.
    scene.tetrahedron(100, 100, 0, 40, int(0xFFFF0000u), 5);
    scene.tetrahedron(-100, 100, 0, 40, int(0xFF00FF00u), 2);
    scene.tetrahedron(50, -50, 0, 40, int(0xFF0000FFu), 9);
    scene.tetrahedron(0, 0, 0, 40, int(0xFFFFFF00u), 4);
    scene.tetrahedron(200, 200, 0, 40, int(0xFFFF00FFu), 1); // outside
    // A library point, a line and a text inside, even with an owner and a record, are never
    // selected.
    scene.point(20, 20, 0, int(0xFFFFFFFFu), -1);
    for (ZOLT3D_II_Object* o : { scene.line(Vec3Df(-20, 20, 0), Vec3Df(20, 20, 0), int(0xFFFFFFFFu)),
             scene.text(Vec3Df(10, -10, 0), "t", int(0xFFFFFFFFu)) }) {
        // Row 0 belongs to no symbol in this scene, so a line or text picked by mistake would show
        // up as an extra 0 in the result.
        o->setUserData(&scene.record(0));
        o->elements.front()->owner = o;
    }
    w->calc();
    AreaRecorder recorder(w.get());

    QTest::keyPress(w.get(), Qt::Key_Control);
    press(w.get(), pixel500(-150, 150));
    // A stop on the way: only the final corner counts, and the moves in between must not emit.
    moveTo(w.get(), pixel500(0, 0), Qt::LeftButton);
    moveTo(w.get(), pixel500(150, -150), Qt::LeftButton);
    release(w.get(), pixel500(150, -150));

    QCOMPARE(recorder.emitted.size(), 1);
    QCOMPARE(recorder.emitted.front(), (std::vector<int> { 2, 4, 5, 9 }));
    // A selection that found rows disarms itself at the release, although Ctrl is still down.
    QVERIFY(!w->areaMode());
    QVERIFY(w->areaShown());

    // The rectangle stays painted, grey and dashed, until Ctrl is let go.
    const QPoint corner = pixel500(-150, 150);
    // Looks along the top edge, pixel row 175 from x = 175 to 325, for the grey of the frame.
    QVERIFY(rowHasColour(grabbed(*w), corner.y(), corner.x(), pixel500(150, 0).x(), kGray));
    QTest::keyRelease(w.get(), Qt::Key_Control);
    QVERIFY(!rowHasColour(grabbed(*w), corner.y(), corner.x(), pixel500(150, 0).x(), kGray));
}

void TestInteraction::areaEdgesAreExcluded()
{
    auto w = shownPlot(true, QSize(500, 500));
    QVERIFY(w);
    Scene scene(*w);
    // The rectangle below spans projected x 100 .. 300 and y -200 .. 200.
    scene.point(100, 0, 0, int(0xFFFFFFFFu), 1); // on the left edge
    // x = 101 lies at pixel 300.5, half a pixel inside the edge at 300. It is found only if the
    // comparison is made in projected units and not in whole pixels.
    scene.point(101, 0, 0, int(0xFFFFFFFFu), 2);
    scene.point(299, 0, 0, int(0xFFFFFFFFu), 3);
    scene.point(300, 0, 0, int(0xFFFFFFFFu), 4); // on the right edge
    scene.point(150, 200, 0, int(0xFFFFFFFFu), 5); // on the top edge
    scene.point(150, -200, 0, int(0xFFFFFFFFu), 6); // on the bottom edge
    scene.point(150, 199, 0, int(0xFFFFFFFFu), 7);
    w->calc();
    AreaRecorder recorder(w.get());

    // Dragged from the lower right to the upper left: the corners are sorted.
    QTest::keyPress(w.get(), Qt::Key_Control);
    press(w.get(), QPoint(400, 350));
    moveTo(w.get(), QPoint(300, 150), Qt::LeftButton);
    release(w.get(), QPoint(300, 150));
    QTest::keyRelease(w.get(), Qt::Key_Control);
    QCOMPARE(recorder.emitted.size(), 1);
    QCOMPARE(recorder.emitted.front(), (std::vector<int> { 2, 3, 7 }));
}

void TestInteraction::emptyAreaEmitsNothing()
{
    auto w = shownPlot(true, QSize(500, 500));
    QVERIFY(w);
    Scene scene(*w);
    scene.point(200, 200, 0, int(0xFFFFFFFFu), 1);
    // The line runs through the rectangle drawn below, so the result stays empty because lines do
    // not count, not because nothing is there.
    scene.line(Vec3Df(-50, 0, 0), Vec3Df(50, 0, 0), int(0xFFFFFFFFu));
    w->calc();
    AreaRecorder recorder(w.get());

    QTest::keyPress(w.get(), Qt::Key_Control);
    press(w.get(), pixel500(-100, 100));
    moveTo(w.get(), pixel500(100, -100), Qt::LeftButton);
    release(w.get(), pixel500(100, -100));
    // No signal at all, as opposed to a signal with an empty list, so receivers never have to deal
    // with zero rows.
    QCOMPARE(recorder.emitted.size(), 0);

    // Called directly, it leaves the armed selection alone when nothing is inside.
    QTest::keyPress(w.get(), Qt::Key_Control);
    QVERIFY(w->areaMode());
    // Only a selection that found something switches the mode off; an empty one stays armed for
    // another try.
    w->collectTupel();
    QCOMPARE(recorder.emitted.size(), 0);
    QVERIFY(w->areaMode());
}

void TestInteraction::doubleClickStartsAreaSelection()
{
    auto w = shownPlot(true, QSize(500, 500));
    QVERIFY(w);
    Scene scene(*w);
    scene.point(0, 0, 0, int(0xFFFFFFFFu), 6);
    scene.point(-50, 50, 0, int(0xFFFFFFFFu), 3);
    scene.point(200, 200, 0, int(0xFFFFFFFFu), 8); // outside
    w->calc();
    AreaRecorder recorder(w.get());
    const ZOLT3D_II_Viewer before = *w->viewer();

    const QPoint first = pixel500(-100, 100);
    press(w.get(), first);
    release(w.get(), first);
    // Built by hand because QTest::mouseDClick() also sends the final release. Here the button has
    // to stay down so that the next move drags the rectangle. The event lies one pixel off the
    // first click, so the corner projects to (-98, 98), and both points are still inside.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(first + QPoint(1, 1)),
        QPointF(w->mapToGlobal(first)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.get(), &doubleClick);
    QVERIFY(w->areaMode());
    // The double click itself must count as a press, since no separate press event follows it.
    QVERIFY(w->mousePressed());
    moveTo(w.get(), pixel500(100, -100), Qt::LeftButton);
    release(w.get(), pixel500(100, -100));

    QCOMPARE(recorder.emitted.size(), 1);
    QCOMPARE(recorder.emitted.front(), (std::vector<int> { 3, 6 }));
    // The left button drag selected and did not turn the camera, although Ctrl was never pressed.
    VERIFY_SAME_VIEW(*w->viewer(), before);
}

// ---------------------------------------------------------------------------------------------
// Centre and light

void TestInteraction::newCenterAndReset_data()
{
    QTest::addColumn<bool>("tetrahedron");
    QTest::newRow("point") << false;
    QTest::newRow("tetrahedron") << true;
}

void TestInteraction::newCenterAndReset()
{
    QFETCH(bool, tetrahedron);
    auto w = shownPlot(true, QSize(800, 600));
    QVERIFY(w);
    Scene scene(*w);
    const int symbol = tetrahedron ? scene.tetrahedron(100, 100, 0, 30, int(0xFF00FFFFu), 1)
                                   : scene.point(100, 100, 0, int(0xFF00FFFFu), 1);
    w->calc();
    // The first vertex of the same symbol made as a library object.
    ZOLT3D_II_Creator creator;
    // Made at the origin and then moved as a whole, so its first vertex gives the expected centre:
    // (100, 100, 0) for the point, and for the tetrahedron a corner, not its middle. The
    // unique_ptr deletes the object.
    std::unique_ptr<ZOLT3D_II_Object> object(tetrahedron
            ? creator.createTetrahedron(30, int(0xFF00FFFFu))
            : creator.createPoint(Vec3Df(0, 0, 0), int(0xFF00FFFFu)));
    object->translate(100, 100, 0);
    const Vec3Df corner = *object->vertices.front();

    w->chooseNewCenter();
    QVERIFY(w->newCenterMode());
    // Re-centring takes the highlighted symbol, so the pointer has to move onto it before the
    // click.
    moveTo(w.get(), QPoint(460, 240));
    QCOMPARE(w->highlightedSymbol(), symbol);
    press(w.get(), QPoint(460, 240));
    release(w.get(), QPoint(460, 240));
    QVERIFY2(w->viewer()->center == corner, show(w->viewer()->center, corner));
    QVERIFY(w->light()->referencePoint == corner); // the camera light follows re-centring
    QVERIFY(w->newCenterMode()); // stays on

    w->resetCenter();
    QVERIFY(!w->newCenterMode());
    QVERIFY(w->viewer()->center == Vec3Df(0, 0, 0));
    QVERIFY(w->light()->referencePoint == Vec3Df(0, 0, 0));

    // Without the mode a click changes no centre.
    moveTo(w.get(), QPoint(10, 10));
    moveTo(w.get(), QPoint(460, 240));
    press(w.get(), QPoint(460, 240));
    release(w.get(), QPoint(460, 240));
    QVERIFY(w->viewer()->center == Vec3Df(0, 0, 0));

    // The call is a toggle: from off, two calls end at off again.
    w->chooseNewCenter();
    w->chooseNewCenter();
    QVERIFY(!w->newCenterMode());
}

void TestInteraction::lightPlacement_data()
{
    QTest::addColumn<int>("pos");
    QTest::newRow("Camera Light") << 0;
    QTest::newRow("Center Light") << 1;
}

void TestInteraction::lightPlacement()
{
    QFETCH(int, pos);
    auto w = shownPlot(true, QSize(400, 400));
    QVERIFY(w);
    useStartView(*w);
    const Vec3Df centre(10, 20, 30);
    w->viewer()->setCenter(centre);
    // Starting from the other placement, setLightPos(pos) has a real change to make. Without it
    // the row for the plot's starting placement could pass with a call that does nothing.
    w->setLightPos(1 - pos); // from the other placement
    w->setLightPos(pos);
    QCOMPARE(w->lightPos(), pos);

    if (pos != 0) {
        QVERIFY(w->light()->position == centre);
        // The centre light points along a fixed offset from the centre: (10, 20, 30) gives the
        // reference point (610, 620, 630).
        QVERIFY(w->light()->referencePoint == centre + Vec3Df(600, 600, 600));
        QTest::keyClick(w.get(), Qt::Key_Left);
        QVERIFY(w->light()->position == centre); // stays while the camera moves
        // Re-centring leaves it where it is.
        w->resetCenter();
        QVERIFY(w->light()->position == centre);
        QVERIFY(w->light()->referencePoint == centre + Vec3Df(600, 600, 600));
    } else {
        // The camera light refers to the origin here although the viewer's centre was set to (10,
        // 20, 30): that centre was set on the viewer directly, not by re-centring through the
        // plot.
        QVERIFY(w->light()->referencePoint == Vec3Df(0, 0, 0));
        QVERIFY(w->light()->position == w->viewer()->position);
        QTest::keyClick(w.get(), Qt::Key_Left);
        QVERIFY(w->light()->position == w->viewer()->position); // follows the camera
        // Makes sure the key really moved the camera. Otherwise the line above would hold even for
        // a light that does not follow.
        QVERIFY(!(w->light()->position == kStartPosition));
    }
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInteraction)
#include "tst_interaction.moc"
