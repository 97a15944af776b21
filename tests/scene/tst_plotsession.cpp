// The plot session without a window: the camera of a view placed and read back, the view as JSON
// (every rule of the format, each failure with its kind), a whole view applied to a table (what it
// changes, what the table lacks), and the history.

#include <QtTest>
#include <cmath>

#include "engine3d/ZOLT3D_II_Viewer.h"
#include "io/DataFile.h"
#include "scene/CameraView.h"
#include "scene/PlotSession.h"
#include "scene/SceneView.h"
#include "scene/ViewHistory.h"
#include "scene/ViewJson.h"
#include "tests/common/TestHelpers.h"

using testhelpers::dataFile;

namespace {

// Moves of a camera as the plot makes them: yaw, pitch and roll (radians), levelling, and a new
// centre.
struct Move
{
    char kind; // 'y', 'p', 'r', 'u' (upright), 'c' (centre)
    // The turns read `a` alone, as an angle in radians; a new centre takes all three as x, y and
    // z, and levelling reads none of them.
    float a = 0, b = 0, c = 0;
};

// The moves run in list order from the default view, and the order matters: a turn made before a
// new centre gives another camera than the same turn made after it.
ZOLT3D_II_Viewer moved(const QList<Move>& moves)
{
    ZOLT3D_II_Viewer camera;
    kestrov::placeCamera(CameraView(), camera);
    for (const Move& m : moves) {
        switch (m.kind) {
        case 'y':
            camera.yaw(m.a);
            break;
        case 'p':
            camera.pitch(m.a);
            break;
        case 'r':
            camera.roll(m.a);
            break;
        case 'u':
            camera.makeUpright();
            break;
        case 'c':
            camera.setCenter(Vec3Df(m.a, m.b, m.c));
            break;
        }
    }
    return camera;
}

// Largest difference of the frame's vectors (the eye's place in parts of its distance).
double difference(const ZOLT3D_II_Viewer& a, const ZOLT3D_II_Viewer& b)
{
    // The distance from eye to centre of the first camera is the unit for places, so it must not
    // be zero. With it one tolerance can serve for places and directions alike.
    const double scale = (a.position - a.center).length();
    double d = 0;
    // Keeps the running maximum in `d` over the three coordinates, so one number at the end stands
    // for the worst coordinate of all five vectors.
    const auto differ = [&](const Vec3Df& p, const Vec3Df& q, double s) {
        d = std::max({ d, std::fabs(p.x - q.x) / s, std::fabs(p.y - q.y) / s, std::fabs(p.z - q.z) / s });
    };
    differ(a.position, b.position, scale);
    differ(a.center, b.center, scale);
    // The three direction vectors are compared as they stand, without the scale.
    differ(a.up, b.up, 1.0);
    differ(a.right, b.right, 1.0);
    differ(a.forward, b.forward, 1.0);
    return d;
}

// Reads a test file and hands it to the session as its table, together with the identity of the
// file that `saved()` later reports as the view's data.
void load(PlotSession& session, const char* name)
{
    const QString path = dataFile(name);
    TableReadResult read = readDataFile(path);
    QVERIFY(read.ok());
    // The read result is moved into the table, so `read` must not be used after this line.
    session.takeTable(Table::fromRead(std::move(read)), identityOf(path));
    session.refilter();
}

// A view with every field away from its default.
SavedView everything()
{
    // Shared by the round trip and the failure tests. A new field of the view needs a value here
    // that differs from its default, or a reader that forgets it would still pass.
    SavedView s;
    PlotView& v = s.view;
    // The references cover the shapes one can take: label and number, number 0, nothing at all, a
    // number without a label, and a label without a number that holds a lone \xE9 byte, which is
    // not valid UTF-8 by itself.
    v.columns = { ColumnRef { "depth", 1 }, ColumnRef { "air temp", 0 }, ColumnRef(), ColumnRef { "", 3 },
        ColumnRef { "weight\xE9", -1 } };
    v.log = { true, false, false, true, false };
    v.colorMap = kestrov::ColorMap::Cividis;
    // 0 and 100 are accepted as marks, while the failure row with 101 is refused.
    v.marks = { 0, 7, 100 };
    v.scaleToCube = true;
    v.tiny = true;
    v.hideCoordinates = true;
    // One filter has bounds as numbers and empty texts, the other has bounds as text. The
    // quotation mark in the second text has to be escaped in JSON and come back unchanged.
    v.filters = { FilterRange { ColumnRef { "level", 3 }, 10.0, 80.5, QString(), QString() },
        FilterRange {
            ColumnRef { "species", 5 }, 0, 0, QStringLiteral("setosa"), QStringLiteral("vers\"<&>") } };
    // The place has to be other than the camera here, because the reader drops the position of a
    // light at the camera and the round trip would then fail.
    v.light = LightView { LightView::Centre, { 1.5f, -2.25f, 3.0f }, { 601.5f, 598.25f, 603.0f } };
    // The angles are whole thousandths of a degree, the precision to which turns are rounded. 0.1f
    // and 3e-8f have no exact binary form, so the text must carry enough digits to give back the
    // same float.
    v.camera = CameraView { 34.377, -17.189, 0.001, 2040.2f, { 0.1f, -250.5f, 3e-8f }, 6543.21f };
    s.exportSettings = ExportSettings { 640, 480, 55, true, true, QStringLiteral("pdf") };
    s.data.path = QStringLiteral("/data/\u00FCber/table.tsv");
    // Larger than 32 bits can hold (4294967295), yet below 2^53, so a JSON number read as a double
    // still holds it exactly.
    s.data.size = 123456789012;
    // Milliseconds and the time zone both have to survive: losing the 123 ms or reading the time
    // as local time would give another instant.
    s.data.modified = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC);
    // The checksum is text with a leading zero, which would be lost if it went through a number.
    s.data.crc32 = QStringLiteral("0badf00d");
    s.relativePath = QStringLiteral("../\u00FCber/table.tsv");
    return s;
}

// Compares member by member, so a new member of `SavedView` has to be added here too, or the JSON
// tests will not notice when it is lost. The times compare as instants, whatever zone each is
// stored in.
bool sameSaved(const SavedView& a, const SavedView& b)
{
    return a.view == b.view && a.exportSettings == b.exportSettings && a.data.path == b.data.path
        && a.data.size == b.data.size && a.data.modified == b.data.modified && a.data.crc32 == b.data.crc32
        && a.relativePath == b.relativePath;
}

} // namespace

// Lets `QList<Move>` travel through the test table's columns and `QFETCH`. The macro specialises a
// Qt template, so it has to stand at global scope, after `Move` is defined.
Q_DECLARE_METATYPE(QList<Move>)

class TestPlotSession : public QObject
{
    Q_OBJECT

private slots:
    // The camera
    void startViewIsPlacedExactly();
    // Qt Test finds the rows of a test by name: a slot with the suffix `_data` runs before the
    // test it is named after, so the two must be renamed together.
    void cameraIsReadBack_data();
    void cameraIsReadBack();
    void turnIsRounded_data();
    void turnIsRounded();

    // The view as JSON
    void jsonKeepsEveryField();
    void jsonOfAnOlderReaderKeepsDefaults();
    void jsonFailures_data();
    void jsonFailures();

    // Views applied to a table
    void applyRunsOnlyWhatChanged();
    void columnsAreFoundByLabelThenNumber();
    void boundsOfTextAndDatesAreReadAsWritten();
    void savedViewNamesTheDataFile();

    // The history
    void historyStepsAndRuns();
};

// ---------------------------------------------------------------------------------------------
// The camera

void TestPlotSession::startViewIsPlacedExactly()
{
    SceneView view;
    ZOLT3D_II_Viewer start;
    // The start is written out in numbers instead of being taken from `CameraView`, so a change of
    // the defaults there fails this test.
    start.setPosition(Vec3Df(4000, 3500, 5000));
    start.setZoom(2000);
    // `QCOMPARE` allows a relative error between doubles, but against 0.0 that margin is nothing,
    // so the two frames must agree exactly.
    QCOMPARE(difference(*view.camera(), start), 0.0);
    QCOMPARE(view.camera()->getZoom(), 2000.0f);
    QVERIFY(kestrov::cameraViewOf(start) == CameraView());
}

void TestPlotSession::cameraIsReadBack_data()
{
    QTest::addColumn<QList<Move>>("moves");
    QTest::newRow("a drag to the left, levelled") << QList<Move> { { 'y', 0.5f }, { 'u' } };
    QTest::newRow("a drag up") << QList<Move> { { 'p', 0.3f } };
    QTest::newRow("many small diagonal steps") << QList<Move> { { 'p', 0.01f }, { 'y', -0.02f }, { 'u' },
        { 'p', 0.01f }, { 'y', -0.02f }, { 'u' }, { 'p', -0.04f }, { 'y', 0.07f }, { 'u' } };
    // -2.0 radians is about -114.6 degrees, more than a quarter turn in one move.
    QTest::newRow("over the top, upside down") << QList<Move> { { 'p', -2.0f } };
    QTest::newRow("under the bottom") << QList<Move> { { 'y', 1.0f }, { 'u' }, { 'p', 2.2f } };
    // Without levelling after the turns, the roll they leave has to be carried by the view as
    // well.
    QTest::newRow("arrow keys, not levelled")
        << QList<Move> { { 'y', 0.01f }, { 'y', 0.01f }, { 'p', 0.01f } };
    QTest::newRow("rolled") << QList<Move> { { 'y', 0.4f }, { 'r', 0.3f } };
    QTest::newRow("rolled upside down") << QList<Move> { { 'r', 3.0f } };
    // Here the centre moves after the turn; in the next row it moves first and the turns are made
    // about it.
    QTest::newRow("new centre") << QList<Move> { { 'y', 0.4f }, { 'u' }, { 'c', 320.0f, -85.5f, 999.0f } };
    QTest::newRow("new centre, turned about it")
        << QList<Move> { { 'c', -500.0f, 500.0f, 0.0f }, { 'p', 0.7f }, { 'y', -1.1f }, { 'u' } };
}

// A camera moved as the plot moves it gives a view that places it again, but for the rounding of
// the turn; and the view of that camera is the same view, so that a view shown and taken back
// never drifts.
void TestPlotSession::cameraIsReadBack()
{
    QFETCH(QList<Move>, moves);
    ZOLT3D_II_Viewer camera = moved(moves);
    // Set before the view is taken, since the zoom is part of the view and has to come back
    // through it.
    camera.setZoom(2420.0002f);
    const CameraView view = kestrov::cameraViewOf(camera);
    ZOLT3D_II_Viewer placed;
    kestrov::placeCamera(view, placed);
    // Rounding to a thousandth of a degree shifts an angle by at most 0.0005 degree, about 8.7e-6
    // radian. The limit of 2e-5 leaves room for a little more than two such errors in the same
    // direction.
    QVERIFY2(difference(camera, placed) < 2e-5, qPrintable(QString::number(difference(camera, placed))));
    QCOMPARE(placed.getZoom(), 2420.0002f);
    // One orientation can be written with two sets of angles whose rolls lie half a turn apart.
    // The view must use the set with the smaller roll, so the row rolled by 3.0 radians (about
    // 171.9 degrees) comes back with its other angles turned over.
    QVERIFY(std::fabs(view.roll) <= 90.0);
    // Exact equality, unlike the tolerance above: the angles are already rounded, so taking the
    // view a second time must not move them by another thousandth.
    QVERIFY(kestrov::cameraViewOf(placed) == view);
}

void TestPlotSession::turnIsRounded_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("rounded");
    // This is 0.6 radian in degrees.
    QTest::newRow("a thousandth") << 34.377467707849 << 34.377;
    // A half is rounded away from zero.
    QTest::newRow("up") << 0.0005 << 0.001;
    QTest::newRow("a whole turn more") << 370.0 << 10.0;
    // The range is open at -180 and closed at 180, so half a turn has one spelling.
    QTest::newRow("half a turn back") << -180.0 << 180.0;
    // Rounding gives -180.000, which must still become 180. Bringing the angle into range before
    // rounding it, and not after, would miss this case.
    QTest::newRow("just short of it") << -179.9996 << 180.0;
    // 190.25 - 360 = -169.75.
    QTest::newRow("beyond it") << 190.25 << -169.75;
    // Rounding a small negative number gives -0.0 in floating point; the test below requires the
    // sign to be gone.
    QTest::newRow("minus nothing") << -0.0001 << 0.0;
    QTest::newRow("not a number") << std::nan("") << 0.0;
}

void TestPlotSession::turnIsRounded()
{
    QFETCH(double, degrees);
    QFETCH(double, rounded);
    const double r = kestrov::roundedTurn(degrees);
    QCOMPARE(r, rounded);
    // 0.0 and -0.0 compare equal, so the line above cannot tell them apart. A sign bit is allowed
    // only on a number that is really below zero.
    QVERIFY(!std::signbit(r) || r < 0);
    // What the view line prints reads back as the same number.
    QCOMPARE(QString::number(r, 'g', QLocale::FloatingPointShortest).toDouble(), r);
}

// ---------------------------------------------------------------------------------------------
// The view as JSON

void TestPlotSession::jsonKeepsEveryField()
{
    const SavedView saved = everything();
    // The indented and the compact layout must carry the same data.
    for (const bool compact : { false, true }) {
        const QByteArray text = viewToJson(saved, compact);
        SavedView back;
        const ViewError read = viewFromJson(text, back);
        QVERIFY2(read.ok(), qPrintable(read.explanation()));
        QVERIFY(sameSaved(back, saved));
        // A byte-order mark and white space around it change nothing.
        QVERIFY(viewFromJson("\xEF\xBB\xBF\n  " + text + "\n", back).ok());
        // `back` was already filled by the first read, so this also shows that a read replaces
        // what is there: appending would leave four filters instead of two.
        QVERIFY(sameSaved(back, saved));
    }
    // Readable: one key a line.
    QVERIFY(viewToJson(saved, false).contains("\n    \"kestrov-view\": 1"));
}

// Keys a reader misses keep their defaults; keys it does not know are passed over.
void TestPlotSession::jsonOfAnOlderReaderKeepsDefaults()
{
    SavedView back;
    QVERIFY(
        viewFromJson(R"({"kestrov-view": 1, "newOption": [1, {"x": 2}], "tinySymbols": true})", back).ok());
    PlotView expected;
    expected.tiny = true;
    QVERIFY(back.view == expected);
    QVERIFY(back.exportSettings == ExportSettings());
    // Without a "data" key the view names no data file.
    QVERIFY(!back.data.known());

    // A light at the camera has no position: one given with it is dropped, so that the view
    // written again reads back the same.
    QVERIFY(viewFromJson(
        R"({"kestrov-view": 1, "light": {"position": [0, 2, 3], "reference": [601, 602, 603]}})", back)
                .ok());
    // The text gives no "place", so the default, the camera, holds even though a position came
    // with it.
    QVERIFY(back.view.light.place == LightView::Camera);
    QVERIFY(back.view.light.position == (std::array<float, 3> {}));
    SavedView again;
    QVERIFY(viewFromJson(viewToJson(back, true), again).ok());
    QVERIFY(again.view == back.view);
}

// Each row gives a text, the kind of failure as an int, and the dotted path of the key at fault,
// which is empty where no single key is to blame. The rows with a path hold one fault each, so the
// expected key does not depend on the order in which keys are checked.
void TestPlotSession::jsonFailures_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("where");
    using E = ViewError;
    const QByteArray full = viewToJson(everything(), false);
    // Text without the "kestrov-view" key is not a view, whether or not it is JSON. Once the key
    // is there, a fault is reported as a broken view instead.
    QTest::newRow("a table") << QByteArray("x\ty\n1\t2\n") << int(E::NotAView) << "";
    QTest::newRow("other JSON") << QByteArray(R"({"columns": 3})") << int(E::NotAView) << "";
    QTest::newRow("a JSON list") << QByteArray("[1, 2]") << int(E::NotAView) << "";
    // The length is given because the bytes contain a NUL, at which a plain C string would end.
    // The same holds for the 21 bytes of the next row.
    QTest::newRow("binary") << QByteArray("\x1f\x8b\x08\x00\x00\x01", 6) << int(E::Binary) << "";
    QTest::newRow("a NUL in a view") << QByteArray("{\"kestrov-view\": 1,\0}", 21) << int(E::Binary) << "";
    QTest::newRow("not UTF-8") << QByteArray("{\"kestrov-view\": 1, \"x\": \"\xff\xfe\"}") << int(E::Binary)
                               << "";
    QTest::newRow("cut short") << full.left(full.size() / 2) << int(E::Truncated) << "";
    QTest::newRow("cut after the brace") << QByteArray(R"({"kestrov-view": 1,)") << int(E::Truncated) << "";
    // The error lies in the middle of the text with more after it, so this is malformed; the two
    // rows above break off at their end and count as truncated.
    QTest::newRow("not JSON") << QByteArray("{\"kestrov-view\": 1,\n\"marks\": [1 2 3]}") << int(E::Malformed)
                              << "";
    // A higher version is reported as such, not as malformed, so a view from a newer program can
    // be told from a damaged one.
    QTest::newRow("newer format") << QByteArray(R"({"kestrov-view": 2, "everything": "else"})")
                                  << int(E::FutureVersion) << "";
    QTest::newRow("version as text") << QByteArray(R"({"kestrov-view": "1"})") << int(E::Malformed)
                                     << "kestrov-view";
    QTest::newRow("version 0") << QByteArray(R"({"kestrov-view": 0})") << int(E::Malformed) << "kestrov-view";
    QTest::newRow("two marks") << QByteArray(R"({"kestrov-view": 1, "marks": [1, 2]})") << int(E::Malformed)
                               << "marks";
    QTest::newRow("marks too many") << QByteArray(R"({"kestrov-view": 1, "marks": [1, 2, 101]})")
                                    << int(E::Malformed) << "marks";
    QTest::newRow("a switch as text")
        << QByteArray(R"({"kestrov-view": 1, "tinySymbols": "yes"})") << int(E::Malformed) << "tinySymbols";
    QTest::newRow("unknown map") << QByteArray(R"({"kestrov-view": 1, "colormap": "jet"})")
                                 << int(E::Malformed) << "colormap";
    QTest::newRow("unknown log") << QByteArray(R"({"kestrov-view": 1, "log": ["w"]})") << int(E::Malformed)
                                 << "log";
    // The text refuses column 0, although a `ColumnRef` in memory may hold 0, as "air temp" does
    // in `everything()`.
    QTest::newRow("column 0") << QByteArray(R"({"kestrov-view": 1, "columns": {"x": {"column": 0}}})")
                              << int(E::Malformed) << "columns.x.column";
    // With neither label nor number there is no single member to blame, so the path stops at the
    // column itself.
    QTest::newRow("empty column") << QByteArray(R"({"kestrov-view": 1, "columns": {"y": {}}})")
                                  << int(E::Malformed) << "columns.y";
    // A range with its ends the wrong way round is blamed on its start. The path names the key but
    // not which filter of the list it is in.
    QTest::newRow("range backwards") << QByteArray(
        R"({"kestrov-view": 1, "filters": [{"column": 1, "from": 5, "to": 4}]})")
                                     << int(E::Malformed) << "filters.from";
    QTest::newRow("range without end")
        << QByteArray(R"({"kestrov-view": 1, "filters": [{"label": "a", "from": 5}]})") << int(E::Malformed)
        << "filters.to";
    QTest::newRow("zoom 0") << QByteArray(R"({"kestrov-view": 1, "camera": {"zoom": 0}})")
                            << int(E::Malformed) << "camera.zoom";
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, and the zoom is kept
    // as a float.
    QTest::newRow("zoom beyond floats") << QByteArray(R"({"kestrov-view": 1, "camera": {"zoom": 1e39}})")
                                        << int(E::Malformed) << "camera.zoom";
    QTest::newRow("one angle") << QByteArray(R"({"kestrov-view": 1, "camera": {"turn": [30]}})")
                               << int(E::Malformed) << "camera.turn";
    QTest::newRow("no distance") << QByteArray(R"({"kestrov-view": 1, "camera": {"distance": -1}})")
                                 << int(E::Malformed) << "camera.distance";
    QTest::newRow("light nowhere") << QByteArray(R"({"kestrov-view": 1, "light": {"place": "sun"}})")
                                   << int(E::Malformed) << "light.place";
    QTest::newRow("picture too small") << QByteArray(R"({"kestrov-view": 1, "export": {"width": 15}})")
                                       << int(E::Malformed) << "export.width";
    QTest::newRow("format of a path") << QByteArray(R"({"kestrov-view": 1, "export": {"format": "../x"}})")
                                      << int(E::Malformed) << "export.format";
    QTest::newRow("checksum not hex")
        << QByteArray(R"({"kestrov-view": 1, "data": {"file": "/t", "crc32": "xyz"}})") << int(E::Malformed)
        << "data.crc32";
    // The path may also name a key that is missing: a size without a file says nothing about which
    // data is meant.
    QTest::newRow("data without file")
        << QByteArray(R"({"kestrov-view": 1, "data": {"size": 3}})") << int(E::Malformed) << "data.file";
    // The padding alone is as long as the limit, so the text around it takes the whole over. It is
    // otherwise a valid view, which leaves the size as the one reason to refuse it.
    QTest::newRow("too large") << "{\"kestrov-view\": 1, \"x\": \"" + QByteArray(kestrov::kMaxViewBytes, 'a')
            + "\"}" << int(E::TooLarge)
                               << "";
}

// Every failure has its kind, and where it is known the key at fault; the view read so far is
// dropped, and each has its warning and its English line.
void TestPlotSession::jsonFailures()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(QString, where);
    // Starts filled, so a failed read that left the old view in place, or part of it, would show
    // in the comparison with an empty view below.
    SavedView out = everything();
    const ViewError read = viewFromJson(text, out);
    QCOMPARE(int(read.code()), code);
    QCOMPARE(read.where(), where);
    QVERIFY(sameSaved(out, SavedView()));
    QVERIFY(!read.warning().isEmpty() && !read.explanation().isEmpty());
    if (!where.isEmpty())
        QVERIFY(read.warning().contains(where) && read.explanation().contains(where));
}

// ---------------------------------------------------------------------------------------------
// Views applied to a table

void TestPlotSession::applyRunsOnlyWhatChanged()
{
    PlotSession session;
    load(session, "cli_table.txt");
    std::vector<PlotSession::Applied> told;
    // Set after the loading, so `told` counts the calls made by `apply` alone.
    session.setListener([&](const PlotSession::Applied& a) { told.push_back(a); });
    using S = PlotSession;

    PlotView view = session.view();
    view.columns[0] = session.refOf(1);
    S::Applied a = session.apply(view);
    // `changes` is a set of bits, one for each kind of work done. It is compared as a whole, so
    // work that was not needed fails the test just as missing work does.
    QCOMPARE(a.changes, unsigned(S::Assignment | S::Ticks | S::Scene | S::Options));
    QCOMPARE(session.assignment().column(0), 1);
    QCOMPARE(told.size(), std::size_t(1));

    // Taken afresh before each change, because the session may store a view in a tidier form than
    // it was given, as with the yaw below.
    view = session.view();
    view.camera.zoom = 3000;
    view.camera.yaw = 10.00049;
    // Moving the camera sets neither the scene nor the filter bit.
    QCOMPARE(session.apply(view).changes, unsigned(S::Camera | S::Options));
    // 10.00049 is rounded to thousandths when the view is applied, which gives 10.000.
    QCOMPARE(session.view().camera.yaw, 10.0);

    view = session.view();
    view.filters.push_back(FilterRange { session.refOf(3), 10, 80, QString(), QString() });
    a = session.apply(view);
    QCOMPARE(a.changes, unsigned(S::Filter | S::Scene | S::Options));
    QCOMPARE(a.filterColumn, 3);
    QCOMPARE(session.visibleCount(), std::size_t(5)); // level 10, 20, 40, 60, 80

    // The same view again changes nothing; a range of the whole column is no range.
    QCOMPARE(session.apply(session.view()).changes, 0u);
    view = session.view();
    view.filters = { FilterRange { session.refOf(3), 0, 100, QString(), QString() } };
    a = session.apply(view);
    // A range from 0 to 100 takes in the whole column, so it is dropped instead of being stored,
    // and the visible rows go from 5 back to 8.
    QVERIFY(session.view().filters.empty());
    QCOMPARE(session.visibleCount(), std::size_t(8));
    // Column 3 is reported although it no longer has a filter: the list names columns whose filter
    // changed, and a removal is a change.
    QCOMPARE(a.filterColumns, std::vector<int> { 3 });
}

void TestPlotSession::columnsAreFoundByLabelThenNumber()
{
    PlotSession session;
    load(session, "cli_table.txt");
    PlotView view;
    view.columns[0] = ColumnRef { "level", 0 }; // the label wins over the number
    view.columns[1] = ColumnRef { "gone", 2 }; // the number stands in for a label no longer there
    view.columns[2] = ColumnRef { "", 4 };
    // The table has neither this label nor a column 9, so the role is left empty and the label is
    // reported as missing.
    view.columns[3] = ColumnRef { "gone too", 9 };
    view.filters = { FilterRange { ColumnRef { "nowhere", -1 }, 1, 2, QString(), QString() } };
    const PlotSession::Applied a = session.apply(view);
    // The session stores the reference as the table has it: the number 0 becomes 3 here, and below
    // "gone" becomes "height". The extra parentheses keep the comma inside the braces from
    // splitting the macro's arguments.
    QCOMPARE(session.view().columns[0], (ColumnRef { "level", 3 }));
    QCOMPARE(session.view().columns[1], (ColumnRef { "height", 2 }));
    QCOMPARE(session.view().columns[2], (ColumnRef { "weight", 4 }));
    QVERIFY(session.view().columns[3].none());
    // Missing columns of the roles come first, then those of the filters, in one list.
    QCOMPARE(a.missingColumns, QStringList({ "gone too", "nowhere" }));
}

// Bounds of columns of text or dates are saved as the names and dates a user reads, and read back
// in the table they are applied to.
void TestPlotSession::boundsOfTextAndDatesAreReadAsWritten()
{
    PlotSession session;
    load(session, "kinds.tsv");
    PlotView view;
    // The numeric bounds are left at 0 because the texts decide: they are looked up in the table
    // when the view is applied.
    view.filters = { FilterRange { ColumnRef { "species", 1 }, 0, 0, "setosa", "versicolor" },
        FilterRange { ColumnRef { "date", 2 }, 0, 0, "2016-06-29", "2016-06-29 12:00" } };
    QVERIFY(session.apply(view).missingColumns.isEmpty());
    QCOMPARE(session.view().filters.size(), std::size_t(2));
    const SavedView saved = session.saved(QString());
    QCOMPARE(saved.view.filters[0].fromText, QString("setosa"));
    QCOMPARE(saved.view.filters[0].toText, QString("versicolor"));
    // Only the start is compared, since a time of day may follow the date.
    QVERIFY(saved.view.filters[1].fromText.startsWith("2016-06-29"));

    // A second session with its own copy of the table has to arrive at the same numeric bounds
    // from the saved texts.
    PlotSession other;
    load(other, "kinds.tsv");
    SavedView back;
    QVERIFY(viewFromJson(viewToJson(saved, true), back).ok());
    other.apply(back.view);
    QVERIFY(other.view().filters == session.view().filters);
    QCOMPARE(other.visibleCount(), session.visibleCount());

    // One bound that the column does not contain is enough for the filter's column to be reported
    // as missing, even though the column itself exists.
    view.filters = { FilterRange { ColumnRef { "species", 1 }, 0, 0, "setosa", "no such kind" } };
    QCOMPARE(other.apply(view).missingColumns, QStringList { "species" });
}

void TestPlotSession::savedViewNamesTheDataFile()
{
    PlotSession session;
    load(session, "cli_table.txt");
    const QString path = QFileInfo(dataFile("cli_table.txt")).absoluteFilePath();
    // The folder "views" is not created here, so the relative path has to come from the names
    // alone. It starts at the folder of the view file, which is why one step up reaches the table.
    const SavedView saved = session.saved(QFileInfo(path).absolutePath() + "/views/v.json");
    QCOMPARE(saved.data.path, path);
    QCOMPARE(saved.relativePath, QString("../cli_table.txt"));
    QCOMPARE(saved.data.size, QFileInfo(path).size());
    QCOMPARE(saved.data.crc32, fileCrc32(path));
    // Eight digits, so a checksum with leading zeros has to keep them.
    QCOMPARE(saved.data.crc32.size(), 8);
    // A session without a table has no data file to name, even when it is given a path for the
    // view.
    QVERIFY(!PlotSession().saved(path).data.known());
}

// ---------------------------------------------------------------------------------------------
// The history

void TestPlotSession::historyStepsAndRuns()
{
    ViewHistory history;
    // Each view differs from the others in its marks, so a comparison tells exactly which one the
    // history returned.
    PlotView v[6];
    for (int k = 0; k < 6; ++k)
        v[k].marks = { k, k, k };
    history.record(v[0], ViewHistory::Step::Wheel); // the start is a step of its own
    history.record(v[1], ViewHistory::Step::Wheel);
    history.record(v[2], ViewHistory::Step::Wheel); // joins the run
    history.record(v[2], ViewHistory::Step::Single); // nothing changed
    history.record(v[3], ViewHistory::Step::Single);
    // The steps are now v[0], v[2] and v[3]: v[1] was replaced when v[2] joined its run, and the
    // repeated v[2] added nothing.
    QCOMPARE(history.size(), std::size_t(3));
    QVERIFY(history.undo() == v[2]);
    // After an undo the next step of a run's kind starts a run of its own, and the undone step
    // is gone.
    history.record(v[4], ViewHistory::Step::Wheel);
    QVERIFY(!history.canRedo());
    // v[4] took the place of the undone v[3] and left v[2] standing; had it joined the old run,
    // the size would be 2.
    QCOMPARE(history.size(), std::size_t(3));
    QVERIFY(history.undo() == v[2]);
    QVERIFY(history.undo() == v[0]);
    QVERIFY(!history.canUndo());
    QVERIFY(history.redo() == v[2]);
    QVERIFY(history.redo() == v[4]);
    // A redone step does not go on as a run either.
    history.record(v[5], ViewHistory::Step::Wheel);
    // The steps are v[0], v[2], v[4] and v[5]. Joining v[4] would have left three.
    QCOMPARE(history.size(), std::size_t(4));
}

// Supplies `main` for this test program. The generated file below is included because a class with
// `Q_OBJECT` is defined in this source file and not in a header.
QTEST_MAIN(TestPlotSession)
#include "tst_plotsession.moc"
