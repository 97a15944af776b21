// The camera: its default frame, the three turns, re-aiming and copying, and the degenerate
// places where the frame must stay sound.

#include "Engine3dTestUtil.h"
#include "engine3d/ZOLT3D_II_Viewer.h"

#include <QtTest>

#include <cmath>

using engine3dtest::describe;
using engine3dtest::isFinite;
using engine3dtest::nearVec;

namespace {

// Standard cross product a x b, independent of the library's operand order.
Vec3Df crossOf(const Vec3Df& a, const Vec3Df& b)
{
    return Vec3Df(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Finite, orthonormal and right x up = -forward.
QByteArray frameProblem(const ZOLT3D_II_Viewer& v)
{
    const Vec3Df& r = v.getRight();
    const Vec3Df& u = v.getUp();
    const Vec3Df& f = v.getForward();
    // Has to come first: comparisons with NaN are false, so a broken vector would slip through the
    // length and angle checks below.
    if (!isFinite(r) || !isFinite(u) || !isFinite(f))
        return "not finite: " + describe(r, u) + " / " + QByteArray::fromStdString(f.toString());
    const double tol = 1e-5;
    if (std::fabs(r.length() - 1) > tol || std::fabs(u.length() - 1) > tol || std::fabs(f.length() - 1) > tol)
        return "not unit";
    if (std::fabs(r.dot(u)) > tol || std::fabs(r.dot(f)) > tol || std::fabs(u.dot(f)) > tol)
        return "not orthogonal";
    // A mirrored frame passes the checks above and fails only here. For a level view, right (1, 0,
    // 0) and up (0, 1, 0) give (0, 0, 1), the opposite of forward (0, 0, -1).
    if (!nearVec(crossOf(r, u), f * -1.0f, tol))
        return "not right-handed: " + describe(crossOf(r, u), f * -1.0f);
    return {};
}

// As above, and looking at the centre.
QByteArray aimProblem(const ZOLT3D_II_Viewer& v)
{
    const QByteArray frame = frameProblem(v);
    if (!frame.isEmpty())
        return frame;
    // Needs the eye apart from the centre, since a zero vector has no direction. Where the two
    // coincide, the tests use VERIFY_FRAME instead.
    const Vec3Df aim = (v.getCenter() - v.getPosition()).normalized();
    if (!nearVec(v.getForward(), aim, 1e-5))
        return "forward misses the centre: " + describe(v.getForward(), aim);
    return {};
}

// Both macros return from the calling test on failure, with the problem as the message. They
// evaluate v twice, so it should be a plain variable.
#define VERIFY_FRAME(v) QVERIFY2(frameProblem(v).isEmpty(), frameProblem(v).constData())
#define VERIFY_AIM(v) QVERIFY2(aimProblem(v).isEmpty(), aimProblem(v).constData())

// An eye off every axis and far from the default centre, so a test that starts here meets no
// degenerate direction by chance.
ZOLT3D_II_Viewer plotCamera()
{
    ZOLT3D_II_Viewer v;
    v.setPosition(Vec3Df(4000, 3500, 5000));
    v.setZoom(2000);
    return v;
}

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    void defaultFrame();
    void constructorWithValues();
    void toAndFromCenter();
    void turns_data();
    void turns();
    void fullTurnsComeBack_data();
    void fullTurnsComeBack();
    void yawTiltsRightAndUprightLevelsIt();
    void setCenterReaims();
    void copyViewFromKeepsZoom();
    void straightAboveOrBelow_data();
    void straightAboveOrBelow();
    void straightAboveWithVerticalRight();
    void pitchOverTheTop();
    void eyeOnCentre();
};

void TestCamera::defaultFrame()
{
    const ZOLT3D_II_Viewer v;
    QCOMPARE(v.getPosition(), Vec3Df(200, 300, 400));
    QCOMPARE(v.getCenter(), Vec3Df(0, 0, 0));
    QCOMPARE(v.getZoom(), 1000.0f);
    // The eye at (200, 300, 400) is 538.5 from the centre, so forward is (-200, -300, -400) /
    // 538.5. Right is the level vector (400, 0, -200) / 447.2, and up is right x forward.
    COMPARE_VEC(v.getRight(), Vec3Df(0.8944f, 0, -0.4472f), 1e-4);
    COMPARE_VEC(v.getUp(), Vec3Df(-0.2491f, 0.8305f, -0.4983f), 1e-4);
    COMPARE_VEC(v.getForward(), Vec3Df(-0.3714f, -0.5571f, -0.7428f), 1e-4);
    // QCOMPARE on floats allows an error relative to the smaller value, so against 0 it asks for
    // exactly 0: right must be level, not nearly level.
    QCOMPARE(v.getRight().y, 0.0f);
    VERIFY_AIM(v);
}

void TestCamera::constructorWithValues()
{
    const ZOLT3D_II_Viewer v(Vec3Df(0, 0, 10), Vec3Df(0, 0, 0), 50);
    QCOMPARE(v.getZoom(), 50.0f);
    QCOMPARE(v.getRight(), Vec3Df(1, 0, 0));
    QCOMPARE(v.getUp(), Vec3Df(0, 1, 0));
    QCOMPARE(v.getForward(), Vec3Df(0, 0, -1));
}

void TestCamera::toAndFromCenter()
{
    ZOLT3D_II_Viewer v;
    v.setCenter(Vec3Df(1, 1, 1));
    Vec3Df& to = v.computeToCenter();
    // The result is a reference to the public member, so a later call changes what an earlier
    // caller still refers to.
    QCOMPARE(&to, &v.toCenter);
    QCOMPARE(to, Vec3Df(-199, -299, -399));
    Vec3Df& from = v.computeFromCenter();
    QCOMPARE(&from, &v.fromCenter);
    QCOMPARE(from, Vec3Df(199, 299, 399));
}

void TestCamera::turns_data()
{
    QTest::addColumn<int>("kind"); // 0 pitch, 1 yaw, 2 roll
    QTest::addColumn<float>("angle");
    QTest::newRow("pitch up") << 0 << 0.01f;
    QTest::newRow("pitch down") << 0 << -0.3f;
    QTest::newRow("yaw right") << 1 << 0.01f;
    QTest::newRow("yaw left") << 1 << -0.3f;
    QTest::newRow("roll") << 2 << 0.01f;
    QTest::newRow("roll back") << 2 << -0.3f;
}

void TestCamera::turns()
{
    QFETCH(int, kind);
    QFETCH(float, angle);
    ZOLT3D_II_Viewer v = plotCamera();
    // A centre away from the origin: a turn about the origin instead would change the distance
    // checked below.
    v.setCenter(Vec3Df(100, -50, 20));
    const ZOLT3D_II_Viewer before = v;
    const float distance = (v.getPosition() - v.getCenter()).length();
    // Makes the turn chosen by the data row and returns how far the eye moved, which is zero for a
    // roll.
    const Vec3Df moved = [&] {
        switch (kind) {
        case 0:
            v.pitch(angle);
            break;
        case 1:
            v.yaw(angle);
            break;
        default:
            v.roll(angle);
        }
        return v.getPosition() - before.getPosition();
    }();
    VERIFY_AIM(v);
    QCOMPARE(v.getZoom(), 2000.0f);
    QCOMPARE(v.getCenter(), before.getCenter());
    QVERIFY(testhelpers::fuzzyEqual((v.getPosition() - v.getCenter()).length(), distance, 1e-5));
    // Folds both directions into one check. Pitching by 0.01 moves the eye along -up and by -0.3
    // along +up; multiplied by the sign, both products are negative.
    const float sign = angle > 0 ? 1.0f : -1.0f;
    switch (kind) {
    case 0: // orbit about right: right stays, the eye moves along -up
        QCOMPARE(v.getRight(), before.getRight());
        QVERIFY(sign * moved.dot(before.getUp()) < 0);
        // At about 7250 from the centre even a turn of 0.01 moves the eye some 73 units, so 0.01
        // units sideways is only rounding.
        QVERIFY(std::fabs(moved.dot(before.getRight())) < 1e-2);
        break;
    case 1: // orbit about up: up stays, the eye moves along +right
        QCOMPARE(v.getUp(), before.getUp());
        QVERIFY(sign * moved.dot(before.getRight()) > 0);
        QVERIFY(std::fabs(moved.dot(before.getUp())) < 1e-2);
        break;
    default: // about the line of sight: up tilts toward right
        QCOMPARE(v.getPosition(), before.getPosition());
        QCOMPARE(v.getForward(), before.getForward());
        QVERIFY(sign * v.getUp().dot(before.getRight()) > 0);
        QVERIFY(testhelpers::fuzzyEqual(v.getUp().dot(before.getUp()), std::cos(angle), 1e-5));
    }
}

void TestCamera::fullTurnsComeBack_data()
{
    QTest::addColumn<bool>("isPitch");
    QTest::newRow("pitch") << true;
    QTest::newRow("yaw") << false;
}

void TestCamera::fullTurnsComeBack()
{
    QFETCH(bool, isPitch);
    ZOLT3D_II_Viewer v = plotCamera();
    const Vec3Df start = v.getPosition();
    // 2 pi is rounded to a float, so the turn is not quite full and the position is compared with
    // a tolerance.
    const float twoPi = float(2 * M_PI);
    if (isPitch)
        v.pitch(twoPi);
    else
        v.yaw(twoPi);
    COMPARE_VEC(v.getPosition(), start, 1e-5);
    // And in the plot's small steps, 0.01 per key press.
    ZOLT3D_II_Viewer w = plotCamera();
    // One radian out and one back in 200 turns. Rounding adds up over that many steps, hence the
    // looser tolerance than for the single turn.
    for (int i = 0; i < 100; ++i) {
        if (isPitch)
            w.pitch(0.01f);
        else
            w.yaw(0.01f);
    }
    for (int i = 0; i < 100; ++i) {
        if (isPitch)
            w.pitch(-0.01f);
        else
            w.yaw(-0.01f);
    }
    COMPARE_VEC(w.getPosition(), start, 1e-4);
    VERIFY_AIM(w);
}

void TestCamera::yawTiltsRightAndUprightLevelsIt()
{
    ZOLT3D_II_Viewer v = plotCamera();
    v.yaw(0.5f);
    QVERIFY(std::fabs(v.getRight().y) > 1e-3); // up leans, so right leaves the horizontal
    const Vec3Df position = v.getPosition();
    v.makeUpright();
    QCOMPARE(v.getPosition(), position);
    QCOMPARE(v.getRight().y, 0.0f);
    // An upside-down camera has a level right as well; only the sign of up tells the two apart.
    QVERIFY(v.getUp().y > 0);
    VERIFY_AIM(v);
}

void TestCamera::setCenterReaims()
{
    ZOLT3D_II_Viewer v = plotCamera();
    // Tilts right first, so that the level right found below is the work of setCenter().
    v.roll(0.4f);
    v.setCenter(Vec3Df(500, -200, 300));
    QCOMPARE(v.getPosition(), Vec3Df(4000, 3500, 5000));
    QCOMPARE(v.getCenter(), Vec3Df(500, -200, 300));
    QCOMPARE(v.getRight().y, 0.0f);
    QVERIFY(v.getUp().y > 0);
    VERIFY_AIM(v);
}

void TestCamera::copyViewFromKeepsZoom()
{
    ZOLT3D_II_Viewer source = plotCamera();
    // Yaw and roll bring the source into a frame that its position and centre alone would not
    // give, so the target has to copy the axes and cannot work them out afresh.
    source.yaw(0.3f);
    source.roll(0.2f);
    source.computeToCenter();
    source.computeFromCenter();
    ZOLT3D_II_Viewer target;
    // Differs from both the default of 1000 and the source's 2000, so a zoom that was reset or
    // copied would show.
    target.setZoom(123);
    target.copyViewFrom(source);
    QCOMPARE(target.getZoom(), 123.0f);
    QCOMPARE(target.toCenter, source.toCenter);
    QCOMPARE(target.fromCenter, source.fromCenter);
    QCOMPARE(target.getPosition(), source.getPosition());
    QCOMPARE(target.getCenter(), source.getCenter());
    QCOMPARE(target.getUp(), source.getUp());
    QCOMPARE(target.getRight(), source.getRight());
    QCOMPARE(target.getForward(), source.getForward());
}

void TestCamera::straightAboveOrBelow_data()
{
    QTest::addColumn<Vec3Df>("eye");
    QTest::newRow("above") << Vec3Df(0, 5000, 0);
    QTest::newRow("below") << Vec3Df(0, -5000, 0);
    // 1e-30 is an ordinary float, but its square is too small for one and becomes 0. A horizontal
    // length computed in floats is then zero although the vector is not.
    QTest::newRow("nearly above") << Vec3Df(1e-30f, 5000, 0);
}

void TestCamera::straightAboveOrBelow()
{
    QFETCH(Vec3Df, eye);
    ZOLT3D_II_Viewer v = plotCamera();
    const Vec3Df heading = v.getRight();
    v.setPosition(eye);
    VERIFY_AIM(v);
    // Every horizontal vector is perpendicular to a vertical view; the old heading is kept.
    COMPARE_VEC(v.getRight(), heading, 1e-6);
    // The turns go on from there without non-numbers.
    v.yaw(0.1f);
    VERIFY_AIM(v);
    v.pitch(0.1f);
    VERIFY_AIM(v);
    v.makeUpright();
    VERIFY_AIM(v);
}

void TestCamera::straightAboveWithVerticalRight()
{
    // Rolled a quarter turn while looking level, right points straight down: no heading to keep.
    ZOLT3D_II_Viewer v(Vec3Df(0, 0, 1000), Vec3Df(0, 0, 0), 1000);
    v.roll(float(M_PI / 2));
    // Confirms the starting point, whichever way right points along the vertical.
    QVERIFY(std::fabs(v.getRight().y) > 0.999f);
    v.setPosition(Vec3Df(0, 1000, 0));
    VERIFY_AIM(v);
    // Some level right must be chosen here; which one is left open.
    QCOMPARE(v.getRight().y, 0.0f);
}

void TestCamera::pitchOverTheTop()
{
    // Pitching from a level view by -pi/2 lands straight above the centre.
    ZOLT3D_II_Viewer v(Vec3Df(0, 0, 1000), Vec3Df(0, 0, 0), 1000);
    v.pitch(float(-M_PI / 2));
    // A negative pitch moves the eye along +up. Half of pi is rounded as a float, so the eye ends
    // only nearly above the centre, which tests the frame close to the vertical.
    COMPARE_VEC(v.getPosition(), Vec3Df(0, 1000, 0), 1e-4);
    VERIFY_AIM(v);
    v.makeUpright();
    VERIFY_AIM(v);
    // Turning on in the same direction takes the eye past the top.
    v.pitch(-0.5f);
    VERIFY_AIM(v);
}

void TestCamera::eyeOnCentre()
{
    ZOLT3D_II_Viewer v = plotCamera();
    // A rolled start gives the levelling below something to undo.
    v.roll(0.3f);
    const Vec3Df forward = v.getForward();
    v.setCenter(v.getPosition());
    VERIFY_FRAME(v);
    COMPARE_VEC(v.getForward(), forward, 1e-6); // keeps looking the way it did...
    QCOMPARE(v.getRight().y, 0.0f); // ...upright again
    QVERIFY(v.getUp().y > 0);
    for (float angle : { 0.01f, -0.2f }) {
        v.pitch(angle);
        VERIFY_FRAME(v);
        v.yaw(angle);
        VERIFY_FRAME(v);
        v.roll(angle);
        VERIFY_FRAME(v);
        // With no distance to the centre an orbit has radius zero, so each turn changes the axes
        // alone and the eye must stay exactly in place.
        QCOMPARE(v.getPosition(), v.getCenter());
    }
    // Moving the eye away again gives an ordinary view.
    v.setPosition(Vec3Df(0, 0, 100) + v.getCenter());
    VERIFY_AIM(v);

    // Built with eye and centre in one place, the camera has no earlier direction to keep, so only
    // a sound frame is asked for.
    ZOLT3D_II_Viewer atOrigin(Vec3Df(0, 0, 0), Vec3Df(0, 0, 0), 1000);
    VERIFY_FRAME(atOrigin);
}

// The camera is plain arithmetic, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestCamera)
#include "tst_camera.moc"
