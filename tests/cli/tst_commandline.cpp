// The program's command line, run as a process: help, version and mistakes, a file named to
// open in the window, and pictures written without a window, which must be the pictures the
// export dialog writes for the same choices.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <unistd.h>

#include "cli/CommandLine.h"
#include "cli/Program.h"
#include "dialogs/ExportWidget.h"
#include "plot/DrawWidget.h"
#include "tests/common/FailingDisk.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::MessageBoxRecord;

namespace {

// The program's path and the data folder come from the build as string macros, so the tests find
// them from any current folder. kTable is put together from kDataDir and has to stay below it,
// since objects of one source file are initialized in the order they are defined.
const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
const QString kDataDir = QStringLiteral(KESTROV_TEST_DATA_DIR);
const QString kTable = kDataDir + QStringLiteral("/cli_table.txt");
// A debug build under the sanitizers starts slowly.
constexpr int kProcessTimeoutMs = 120000;

// Without any display: the export must choose its platform itself.
QProcessEnvironment withoutDisplay()
{
    // The rest of the caller's environment stays, as the program may need it for its libraries and
    // its temporary folder. The logging rules go along with the display names because extra log
    // lines would spoil the tests that expect an empty error output.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES" })
        env.remove(QLatin1String(name));
    return env;
}

// What one run of the program left behind. status is the exit code after a normal exit and -1
// after a crash or a kill, so that a signal can't pass for one of the program's own codes 0, 1 and
// 2.
struct Result
{
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
    // Empty parts are dropped so that the newline ending a message doesn't count as a line:
    // "kestrov: text\n" gives one entry, not two.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the program to its end; setup may prepare the process first (its folder, a limit).
Result runProgram(const QStringList& arguments, const std::function<void(QProcess&)>& setup)
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    // The setup has to come before start(), because a working folder or a limit on the child takes
    // effect only when the process is created.
    setup(process);
    process.start(kProgram, arguments);
    Result r;
    r.finished = process.waitForFinished(kProcessTimeoutMs);
    // After a timeout the program is killed, and the second wait lets QProcess take in its end.
    // The exit status then reads as a crash and gives -1. While it waits, QProcess collects both
    // outputs, so a talkative program doesn't block on a full pipe.
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

Result runProgram(const QStringList& arguments)
{
    // The other overload calls its setup without testing it, and calling an empty std::function
    // throws, so a function that does nothing is passed.
    return runProgram(arguments, [](QProcess&) {});
}

// The choices of one picture, made once through the command line and once through the
// window and its export dialog.
struct Choices
{
    // The bounds stay texts because they are typed into the window's edits and pasted into the
    // --filter option just as they stand here.
    struct Filter
    {
        QString column; // label
        QString from;
        QString to;
    };
    // Always five entries, in the order x, y, z, color, size. argumentsFor() and
    // exportThroughDialog() both index them from 0 to 4, and an empty entry leaves that choice
    // untouched on both sides.
    QStringList columns { QString(), QString(), QString(), QString(), QString() }; // labels
    // Affects the command line only: the window still picks by label, so a row with this flag
    // shows that a number and a label reach the same column.
    bool byNumber = false;
    // The width and height here are the program's own defaults. argumentsFor() leaves out
    // --size-px for this pair, so rows that keep it also test the default size.
    int width = 1024;
    int height = 768;
    bool white = false;
    bool tiny = false;
    bool hide = false;
    bool cube = false;
    // -1 leaves the marks alone. 0 is a number of marks like any other and is passed on.
    int marks = -1;
    QList<Filter> filters;
    // A drag to the left, then one upwards, in pixels.
    int dragLeft = 0;
    // A negative value drags the other way: dragLeft = -80 becomes the point (80, 0), a drag to
    // the right.
    int dragUp = 0;
};

// The order has to be that of the table's columns, because argumentsFor() makes a column number
// from the position here: "height" is at index 2 and is given as 3.
const QStringList kLabels
    = { QStringLiteral("air temp"), "depth", "height", "level", "weight" }; // of cli_table.txt

Choices allColumns()
{
    Choices c;
    c.columns = { "air temp", "depth", "height", "level", "weight" };
    return c;
}

// The options of the choices; the turn and zoom as the window's view line gave them.
QStringList argumentsFor(const Choices& c, const QString& output, const QString& viewLine)
{
    // Parallel to Choices::columns: the option at index d names the column at index d.
    static const char* const options[] = { "--x", "--y", "--z", "--color", "--size" };
    QStringList args { QStringLiteral("--export"), output };
    for (int d = 0; d < 5; ++d) {
        if (c.columns[d].isEmpty())
            continue;
        // Numbers on the command line count from 1, so with byNumber the label "level", at index
        // 3, is given as "4". A label missing from kLabels would give "0", which the program
        // refuses.
        args << QLatin1String(options[d])
             << (c.byNumber ? QString::number(kLabels.indexOf(c.columns[d]) + 1) : c.columns[d]);
    }
    if (c.width != 1024 || c.height != 768)
        args << "--size-px" << QStringLiteral("%1x%2").arg(c.width).arg(c.height);
    if (c.white)
        args << "--white";
    if (c.tiny)
        args << "--tiny";
    if (c.hide)
        args << "--hide-coordinates";
    if (c.cube)
        args << "--scale-to-cube";
    if (c.marks >= 0)
        args << "--marks" << QString::number(c.marks);
    // A column with two ranges gives two --filter options, in the order of the list.
    for (const Choices::Filter& f : c.filters)
        args << "--filter" << QStringLiteral("%1=%2:%3").arg(f.column, f.from, f.to);
    // No shell stands between the test and the program, so the line is cut at its blanks here to
    // give each word as an argument of its own. Without a drag it is left out, and both sides draw
    // their starting view.
    if (c.dragLeft || c.dragUp)
        args << viewLine.split(QLatin1Char(' '));
    args << kTable;
    return args;
}

// Picks the item of a column; in the filter's chooser a narrowed column carries a "*".
void choose(QComboBox* chooser, const QString& text)
{
    // findText() gives -1 when no item matches. The plain label is tried first and the starred one
    // second, so a second range on "level" finds the item that the first range turned into
    // "level*".
    int index = chooser->findText(text);
    if (index < 0)
        index = chooser->findText(text + QLatin1Char('*'));
    // A failed check leaves this helper only, not the test that called it, so a caller has to ask
    // QTest::currentTestFailed() before it goes on.
    QVERIFY2(index >= 0, qPrintable(text));
    chooser->setCurrentIndex(index);
    // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice made by the user. It
    // is emitted by hand so that slots connected to it run as they would after a click.
    emit chooser->activated(index);
}

// Clears the edit first, since keyClicks() would add to the old text. The Return at the end
// finishes the entry as a user would, so that handlers waiting for a finished edit run too.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void moveTo(QWidget* w, QPoint pos)
{
    // The event names no button as its cause but the left one as held, which is how a widget tells
    // a drag from a mere move. sendEvent() delivers it before returning, so the move is handled
    // before drag() releases the button.
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget* plot, QPoint by)
{
    // Starting in the middle leaves room for a drag of some tens of pixels in either direction.
    // The release comes at the point of the last move, so it adds no movement of its own.
    const QPoint from(plot->width() / 2, plot->height() / 2);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, from);
    moveTo(plot, from + by);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, from + by);
}

// The same choices made by hand in a shown window, and the picture written by the export
// dialog's "Ok"; the window's view line then.
void exportThroughDialog(const Choices& c, const QString& output, QString& viewLine)
{
    QtKelm w;
    w.resize(958, 616);
    w.show();
    w.loadFile(kTable);
    QVERIFY(w.dataLoaded());

    // In the order of Choices::columns, so that one index serves both lists.
    QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    for (int d = 0; d < 5; ++d) {
        if (!c.columns[d].isEmpty())
            choose(choosers[d], c.columns[d]);
    }
    // click() toggles a box, so this and the next two rely on the boxes being unchecked in a new
    // window.
    if (c.tiny)
        w.forceCheckBox->click();
    if (c.hide)
        w.hideCheckBox->click();
    if (c.cube)
        w.ratioCheckBox->click();
    // The command line has one --marks for all axes where the window has a box for each, so the
    // same number goes into all three.
    if (c.marks >= 0) {
        for (QSpinBox* marks : { w.xScaleSpinBox, w.yScaleSpinBox, w.zScaleSpinBox })
            marks->setValue(c.marks);
    }
    // The column has to be chosen before its bounds are typed, because the two edits act on the
    // column that the chooser shows.
    for (const Choices::Filter& f : c.filters) {
        choose(w.rComboBox, f.column);
        typeInto(w.minEdit, f.from);
        typeInto(w.maxEdit, f.to);
    }
    // The drags are made one after the other, each along a single axis, so that either one can be
    // left out by a 0.
    if (c.dragLeft)
        drag(w.drawWidget(), QPoint(-c.dragLeft, 0));
    if (c.dragUp)
        drag(w.drawWidget(), QPoint(0, -c.dragUp));

    // Read after both drags, so that it holds the view that the dialog's picture is drawn with.
    viewLine = w.viewLineEdit->text();
    w.exportButton->click();
    ExportWidget& dialog = *w.exportWidget();
    dialog.wSpinBox->setValue(c.width);
    dialog.hSpinBox->setValue(c.height);
    if (c.white)
        dialog.wbCheckBox->click();
    typeInto(dialog.fileLabel, output);
    // A warning would mean the export failed: close it rather than wait for a person.
    MessageBoxRecord warning;
    // Set up before the click, because a modal message box runs its own event loop inside click()
    // and would hold the test there.
    testhelpers::recordNextMessageBox(&warning);
    dialog.okPushButton->click();
    QVERIFY2(!warning.seen, qPrintable(warning.text));
    QVERIFY(QFileInfo::exists(output));
    dialog.hide();
}

// Describes the first pixel in which two pictures differ.
QString firstDifference(const QImage& a, const QImage& b)
{
    // Sizes are compared first, since the loops take their bounds from one picture and read the
    // other at the same places. Two null images count as equal here, so callers have to make sure
    // that a picture was loaded.
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // pixel() converts to ARGB whatever the storage of the image, so two files that store
            // their pixels differently still compare by colour. In the text each value is written
            // in base 16, as aarrggbb.
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
        }
    }
    return QString();
}

// Pixels in pure shades of red (no green, no blue), and of green: the colours of the rows at
// the two ends of the Color column.
int countPure(const QImage& image, bool red)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int main = red ? qRed(p) : qGreen(p);
            const int other = red ? qGreen(p) : qRed(p);
            // A pixel counts when its main part is above 40 and both others are exactly 0: (200,
            // 0, 0) counts as red, while (200, 1, 0) does not. Black fails on the main part and
            // white on the others, so neither background is counted.
            n += main > 40 && other == 0 && qBlue(p) == 0;
        }
    }
    return n;
}

} // namespace

// Lets a QVariant carry the type, which a data column needs. The macro has to stand outside every
// namespace and after the full definition of the type.
Q_DECLARE_METATYPE(Choices)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every other slot, and skips them all if it fails. A slot with the
    // ending _data fills the rows for the test of the same name, which then runs once for each
    // row.
    void initTestCase();

    // Answers without a window
    void helpAndVersion_data();
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void parse_data();
    void parse();
    void filterBounds_data();
    void filterBounds();

    // A file named to open
    void fileArgumentLoadsAsLoadData_data();
    void fileArgumentLoadsAsLoadData();
    void fileArgumentTakesTheChoices();
    void fileArgumentInTheProgram();
    void unreadableFileArgumentWarnsInTheProgram();

    // Pictures without a window
    void exportNeedsNoDisplay_data();
    void exportNeedsNoDisplay();
    void exportWritesVectorFiles_data();
    void exportWritesVectorFiles();
    void exportReadsEveryFormat_data();
    void exportReadsEveryFormat();
    void exportReplacesEarlierPicture();
    void exportMatchesDialog_data();
    void exportMatchesDialog();
    void pictureShowsTheChoices();
    void filterRemovesItsRows();
    void filterMeansTheRowsInItsRange_data();
    void filterMeansTheRowsInItsRange();
    void exportFailures_data();
    void exportFailures();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void exportRefusesItsOwnInput_data();
    void exportRefusesItsOwnInput();
    void longOutputNames_data();
    void longOutputNames();
    void turnIsTakenModuloAFullTurn_data();
    void turnIsTakenModuloAFullTurn();
    void pngIsWrittenWithDefaultCompression();

private:
    // Shared by the tests of one run and deleted at its end. A test that uses a file name again
    // for several rows removes or overwrites the old file. Tests that compare the whole contents
    // of a folder make a folder of their own.
    QTemporaryDir m_dir;
    // A table whose picture and rows, in every format, are larger than kWriteLimit.
    QString m_bigTable;
};

// Bytes that a file may reach under the file size limit of the tests; the small disk has as
// many free.
constexpr rlim_t kWriteLimit = 4096;

void TestCommandLine::initTestCase()
{
    QVERIFY(QFileInfo(kProgram).isExecutable());
    QVERIFY(m_dir.isValid());

    QByteArray table; // numbers only: the columns are numbered
    // Four columns of plain numbers; the row for i = 1 is 1, 7, 0.25 and 999. A row takes at least
    // eight bytes with its tabs and newline, so 2000 rows make at least 16000 bytes, well over
    // kWriteLimit.
    for (int i = 0; i < 2000; ++i) {
        table += QByteArray::number(i % 37) + '\t' + QByteArray::number((i * 7) % 101) + '\t'
            + QByteArray::number(i * 0.25) + '\t' + QByteArray::number(1000 - i) + '\n';
    }
    m_bigTable = m_dir.filePath("big.tsv");
    QVERIFY(testhelpers::writeFile(m_bigTable, table));
}

void TestCommandLine::helpAndVersion_data()
{
    // The second column lists texts that must all appear somewhere in the standard output, in any
    // order. The option names are given with their value names, so a renamed value fails too.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    const QStringList help { "Usage: kestrov [options] [FILE]", "--export <OUT>", "--size-px <WxH>",
        "--filter <COLUMN=FROM..TO>", "--format <FORMAT>", "--turn <YAW,PITCH>", "--hide-coordinates",
        "--scale-to-cube" };
    QTest::newRow("--help") << QStringList { "--help" } << help;
    QTest::newRow("-h") << QStringList { "-h" } << help;
    QTest::newRow("--help-all") << QStringList { "--help-all" } << help;
    // The file is a valid one, so this shows that the help is printed and the program ends instead
    // of opening a window, which would run into the timeout.
    QTest::newRow("help wins over a file") << QStringList { "--help", kTable } << help;
    QTest::newRow("--version") << QStringList { "--version" } << QStringList { "kestrov " };
    QTest::newRow("-v") << QStringList { "-v" } << QStringList { "kestrov " };
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const Result r = runProgram(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    for (const QString& text : expected)
        QVERIFY2(r.out.contains(text), qPrintable(text + " in:\n" + r.out));
    // Only "--version" and "-v" contain a "v", so the stricter pattern is for these rows alone. It
    // wants the whole output to be one line such as "kestrov 1.2.3".
    if (arguments.first().contains("v"))
        QVERIFY2(
            QRegularExpression("^kestrov \\d+\\.\\d+\\S*\\n$").match(r.out).hasMatch(), qPrintable(r.out));
}

void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // No row may create this file. usageErrors() looks for it after every run, which shows that a
    // mistake in the options stops the program before it writes anything.
    const QString out = QDir::temp().filePath("kestrov_never_written.png");
    QTest::newRow("unknown long option") << QStringList { "--bogus" } << "unknown option '--bogus'";
    QTest::newRow("unknown short option") << QStringList { "-q", kTable } << "unknown option '-q'";
    QTest::newRow("unknown option with a value")
        << QStringList { "--frobnicate=3", kTable } << "unknown option '--frobnicate'";
    QTest::newRow("unknown option with export")
        << QStringList { "--export", out, "--colour", "level", kTable } << "unknown option '--colour'";
    // The option comes last so that nothing follows it. Were it put before the table, the table's
    // name would be taken as its value.
    QTest::newRow("option without its value") << QStringList { kTable, "--export" } << "'--export'";
    QTest::newRow("two files") << QStringList { "--export", out, kTable, kTable } << "one FILE at most";
    QTest::newRow("export choice without export")
        << QStringList { "--white", kTable } << "--white only applies with --export";
    QTest::newRow("picture size without export")
        << QStringList { "--size-px", "20x20", kTable } << "--size-px only applies with --export";
    QTest::newRow("column without a file") << QStringList { "--x", "level" } << "--x needs a FILE";
    QTest::newRow("export without file") << QStringList { "--export", out } << "--export needs a FILE";
    QTest::newRow("format without export")
        << QStringList { "--format", "png", kTable } << "--format only applies with --export";
    // A second value would silently replace the first.
    QTest::newRow("a column twice") << QStringList { "--x", "level", "--x", "depth", kTable }
                                    << "--x is given 2 times ('level', 'depth'); give it once";
    // "-x=level" and "--x depth" name the same option, so they are counted together whatever the
    // number of dashes and the way the value is attached.
    QTest::newRow("a column twice, spelt two ways")
        << QStringList { "--export", out, "-x=level", "--x", "depth", kTable } << "--x is given 2 times";
    QTest::newRow("two outputs") << QStringList { "--export", out, "--export", "b.png", kTable }
                                 << "--export is given 2 times ('" + out + "', 'b.png')";
    QTest::newRow("three turns") << QStringList { "--turn", "1,2", "--turn", "3,4", "--turn=5,6", kTable }
                                 << "--turn is given 3 times";
    QTest::newRow("size twice") << QStringList { "--export", out, "--size-px", "20x20", "--size-px", "30x30",
        kTable } << "--size-px is given 2 times";
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const Result r = runProgram(arguments);
    QVERIFY(r.finished);
    // Status 2 stands for a command line that is put together wrongly. Values and files that turn
    // out unusable end with 1 instead, as exportFailures() expects.
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    // A mistake gives a single line on the error output and nothing on the standard output, so a
    // script that reads the output never takes a complaint for data.
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.err.startsWith("kestrov: "), qPrintable(r.err));
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(QDir::temp().filePath("kestrov_never_written.png")));
}

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The action is stored as an int, which a data column takes without a declaration of the enum
    // as a metatype.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("check"); // what else to compare: "filter", "size", "turn", "column", ""

    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList {} << int(A::Window) << QString() << QString();
    QTest::newRow("a file") << QStringList { "data.tsv" } << int(A::Window) << "data.tsv" << QString();
    // The values "offscreen" and "fusion" belong to the options before them. If these options were
    // not known here, the values would be counted as files beside data.tsv.
    QTest::newRow("Qt's own options pass")
        << QStringList { "-platform", "offscreen", "-style", "fusion", "-reverse", "data.tsv" }
        << int(A::Window) << "data.tsv" << QString();
    // The last "=" ends the column's name. Split at the first one, this would give the column "a"
    // instead of "a=b:c", with -1.5 and 2e3 as its bounds.
    QTest::newRow("a column name holding = and :")
        << QStringList { "--export", "o.png", "--filter", "a=b:c=-1.5:2e3", "f" } << int(A::Export) << "f"
        << "filter";
    // 16 and 10000 are the two ends of the accepted range, so both must pass.
    // exportFailures_data() holds their neighbours 15 and 10001, which must not.
    QTest::newRow("size with a capital X")
        << QStringList { "--export", "o.PNG", "--size-px", "16X10000", "f" } << int(A::Export) << "f"
        << "size";
    QTest::newRow("negative and fractional turn")
        << QStringList { "--export", "o.bmp", "--turn", "-30,15.5", "f" } << int(A::Export) << "f"
        << "turn";
    QTest::newRow("value after =") << QStringList { "--export=o.png", "--x=air temp", "f" } << int(A::Export)
                                   << "f"
                                   << "column";
    // Without --export the choices land in the same ExportOptions, and the empty output tells the
    // two uses apart.
    QTest::newRow("window with choices")
        << QStringList { "--x", "air temp", "--turn", "-30,15.5", "f" } << int(A::Window) << "f"
        << "window";
    // A saved view names its data: no FILE is needed, with or without --export.
    QTest::newRow("view and zoom") << QStringList { "--export", "o.png", "--view", "v.json", "--zoom",
        "2040.2" } << int(A::Export)
                                   << QString() << "view";
    QTest::newRow("window on a view")
        << QStringList { "--view", "v.png", "--x", "2" } << int(A::Window) << QString() << "view";
    // The blank and the capitals of " TSV" are given on purpose: the format must come out as
    // "tsv".
    QTest::newRow("standard output as rows")
        << QStringList { "--export", "-", "--format", " TSV", "f" } << int(A::Export) << "f"
        << "stdout rows";
    QTest::newRow("a format over the extension")
        << QStringList { "--export", "pic.dat", "--format", "svg", "f" } << int(A::Export) << "f"
        << "svg";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, check);
    // The list starts with the program's name, as the arguments of a process do, so parse() must
    // not take its first entry for a file.
    const CommandLine line = CommandLine::parse(QStringList { "kestrov" } + arguments);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.file, file);
    const ExportOptions& o = line.exportOptions;
    if (check == "filter") {
        // QCOMPARE needs the same type on both sides, so the count is written as a size_t.
        QCOMPARE(o.filters.size(), size_t(1));
        QCOMPARE(o.filters[0].column, QString("a=b:c"));
        QCOMPARE(o.filters[0].from, QString("-1.5"));
        QCOMPARE(o.filters[0].to, QString("2e3"));
    } else if (check == "size") {
        QCOMPARE(o.width, 16);
        QCOMPARE(o.height, 10000);
    } else if (check == "turn") {
        QVERIFY(o.turned);
        QCOMPARE(o.yawDegrees, -30.0);
        QCOMPARE(o.pitchDegrees, 15.5);
    } else if (check == "window") {
        QVERIFY(o.output.isEmpty());
        QCOMPARE(o.columns[ExportOptions::X], QString("air temp"));
        QVERIFY(o.turned);
    } else if (check == "view") {
        // The rows for this case name v.json and v.png. Only the part before the dot is compared,
        // so one check serves both.
        QCOMPARE(o.viewFile.section('.', 0, 0), QString("v"));
        // 0 means that no zoom was given, as in the row without --zoom. A given zoom is kept at
        // the precision of a float: 2040.2 has no exact float, so it comes back as about
        // 2040.19995, and a comparison with the plain double would fail.
        QVERIFY(o.zoom == 0.0 || o.zoom == double(2040.2f));
        QCOMPARE(o.width, 0); // the view's size, unless given
    } else if (check == "stdout rows") {
        QCOMPARE(o.output, QString("-"));
        // rows tells an export of the table's rows from one of a picture. Standard output has no
        // extension to go by, so here it follows from --format.
        QVERIFY(o.rows);
        QCOMPARE(o.format, QString("tsv"));
    } else if (check == "svg") {
        QVERIFY(!o.rows);
        QCOMPARE(o.format, QString("svg"));
    } else if (check == "column") {
        QCOMPARE(o.output, QString("o.png"));
        QCOMPARE(o.columns[ExportOptions::X], QString("air temp"));
        QVERIFY(o.columns[ExportOptions::Y].isEmpty());
    }
}

void TestCommandLine::filterBounds_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("expected"); // column, from, to; or the complaint

    using L = QStringList;
    QTest::newRow("numbers") << "level=0..10" << L { "level", "0", "10" };
    QTest::newRow("numbers, the form with a colon") << "level=0:10" << L { "level", "0", "10" };
    QTest::newRow("negative numbers") << "level=-1.5e2:-5" << L { "level", "-1.5e2", "-5" };
    // The first two of the three dots are the separator, which leaves "0" and ".5". Cut one dot
    // later, the text would give "0." and "5", a different range.
    QTest::newRow("a fraction before ..") << "x=0...5" << L { "x", "0", ".5" };
    // The bounds hold colons of their own, so only the two dots can separate them. The same range
    // with a colon in the middle has three colons and is refused in a later row.
    QTest::newRow("date-times") << "when=2016-06-29 12:10..2016-06-29 12:40"
                                << L { "when", "2016-06-29 12:10", "2016-06-29 12:40" };
    QTest::newRow("ISO date-times with zones")
        << "t=2016-06-29T12:10Z..2016-06-29T12:40:00.5+02:00"
        << L { "t", "2016-06-29T12:10Z", "2016-06-29T12:40:00.5+02:00" };
    QTest::newRow("whole days with a colon")
        << "date=2016-01-01:2016-06-30" << L { "date", "2016-01-01", "2016-06-30" };
    // Blanks around a bare bound are dropped, while those inside quotes belong to the value, as
    // the row with quoted blanks shows.
    QTest::newRow("blanks around the bounds") << "level= 1 .. 2 " << L { "level", "1", "2" };
    QTest::newRow("categories holding a colon") << "tag=a:b..a:c" << L { "tag", "a:b", "a:c" };
    QTest::newRow("quoted categories") << "tag=\"a..b\"..\"x=y\"" << L { "tag", "a..b", "x=y" };
    QTest::newRow("quoted blanks stay") << "tag=\" a\":b" << L { "tag", " a", "b" };
    // Without the C++ escapes the text is tag="say ""hi"""..z. A doubled quote inside quotes
    // stands for one quote, which gives the bound: say "hi".
    QTest::newRow("a quote in quotes") << "tag=\"say \"\"hi\"\"\"..z" << L { "tag", "say \"hi\"", "z" };
    QTest::newRow("a column holding = and :") << "a=b:c=-1.5:2e3" << L { "a=b:c", "-1.5", "2e3" };
    QTest::newRow("a quoted column holding =") << "\"a=b\"=1..2" << L { "a=b", "1", "2" };
    QTest::newRow("date-times in the colon form")
        << "when=2016-06-29 12:10:2016-06-29 12:40" << L { "more than one ':'", "FROM..TO" };
    QTest::newRow("no bounds") << "level" << L { "expected COLUMN=FROM..TO or COLUMN=FROM:TO" };
    QTest::newRow("no TO") << "level=1.." << L { "expected COLUMN=FROM..TO" };
    QTest::newRow("no column") << "=1..2" << L { "expected COLUMN=FROM..TO" };
    QTest::newRow("a quote left open") << "tag=\"a..b" << L { "a quote is never closed" };
}

// --filter takes bounds of any text: FROM..TO, the older FROM:TO where it can only mean one
// thing, and quotes for a part that holds a separator of its own.
void TestCommandLine::filterBounds()
{
    QFETCH(QString, given);
    QFETCH(QStringList, expected);
    const CommandLine line = CommandLine::parse({ "kestrov", "--export", "o.tsv", "--filter", given, "f" });
    // Tells the two kinds of rows apart. Three entries whose first holds no blank are a column and
    // its bounds; the others are parts of a complaint. A new row has to keep to this, so a column
    // name with a blank would need another test here.
    if (expected.size() == 3 && !expected[0].contains(' ')) {
        QCOMPARE(int(line.action), int(CommandLine::Action::Export));
        QCOMPARE(line.exportOptions.filters.size(), std::size_t(1));
        const ExportOptions::Filter& f = line.exportOptions.filters[0];
        QCOMPARE(QStringList({ f.column, f.from, f.to }), expected);
        return;
    }
    // parse() reports a mistake in what it returns and doesn't end the process, which is what lets
    // this test call it directly.
    QCOMPARE(int(line.action), int(CommandLine::Action::Fail));
    QCOMPARE(line.status, 1);
    QVERIFY2(line.message.startsWith("--filter '" + given + "': "), qPrintable(line.message));
    for (const QString& text : expected)
        QVERIFY2(line.message.contains(text), qPrintable(text + " in: " + line.message));
}

void TestCommandLine::fileArgumentLoadsAsLoadData_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning"); // empty: loads
    QTest::newRow("relative name") << "cli_table.txt" << QString();
    QTest::newRow("pdb") << "atoms_mixed.pdb" << QString();
    QTest::newRow("missing") << "no_such_file.txt"
                             << "Fehler beim Öffnen der Datei!";
    QTest::newRow("not a table") << "one_field_more.csv"
                                 << "Variierende Anzahl von Spalten\nin Zeile 3!";
}

// The function the program runs for its FILE argument: the same load, warnings and title as
// from the open dialog.
void TestCommandLine::fileArgumentLoadsAsLoadData()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);
    // The current folder belongs to the whole process. It is set back before the first comparison
    // of the results, because a failed QCOMPARE returns at once and would leave the later tests in
    // the data folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(kDataDir));
    QtKelm w;
    w.show();
    MessageBoxRecord box;
    // Set up for the rows that load as well: there no box may come, and seen stays false.
    testhelpers::recordNextMessageBox(&box);
    loadFromCommandLine(w, file);
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(box.seen, !warning.isEmpty());
    if (warning.isEmpty()) {
        QVERIFY(w.dataLoaded());
        QCOMPARE(w.windowTitle(), "Kestrov Plotter - " + QFileInfo(kDataDir).absoluteFilePath());
    } else {
        QCOMPARE(box.title, QString("QtKelm"));
        QCOMPARE(box.text, warning);
        QVERIFY(!w.dataLoaded());
        QCOMPARE(w.windowTitle(), QString("Kestrov Plotter"));
        // A load that failed leaves no columns to choose from, so the chooser holds a single item.
        QCOMPARE(w.xComboBox->count(), 1);
    }
    // The next open dialog starts where the file is, once the file could be opened.
    if (!file.startsWith("no_such"))
        QCOMPARE(w.dataDir(), QFileInfo(kDataDir).absoluteFilePath());
}

// The window started with a file and choices shows them as if a user had made them; a column
// the table does not have is named, and the file stays loaded.
void TestCommandLine::fileArgumentTakesTheChoices()
{
    QtKelm w;
    w.show();
    ExportOptions choices;
    choices.columns[ExportOptions::X] = "depth";
    // "4" is the table's fourth column, level. The other choices are labels, so both ways of
    // naming a column are used in one load.
    choices.columns[ExportOptions::Y] = "4";
    choices.columns[ExportOptions::Color] = "air temp";
    ExportOptions::Filter filter;
    filter.column = "height";
    filter.from = "0.5";
    filter.to = "1.5";
    choices.filters.push_back(filter);
    // The returned text is a complaint, and an empty one means that all choices were taken.
    QCOMPARE(loadFromCommandLine(w, kTable, choices), QString());
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.xComboBox->currentText(), QString("depth"));
    QCOMPARE(w.yComboBox->currentText(), QString("level"));
    QCOMPARE(w.zComboBox->currentText(), QString("none"));
    QCOMPARE(w.cComboBox->currentText(), QString("air temp"));
    QCOMPARE(w.rComboBox->currentText(), QString("height*"));
    // Some rows but not all: the range has to take effect without emptying the plot.
    QVERIFY(w.visibleCount() > 0);
    QVERIFY(w.visibleCount() < w.table().rowCount());

    // A new window is used, so that nothing chosen in the first can hide what this load does. The
    // choices stay the same except for Z, so the complaint can only be about that one.
    QtKelm other;
    other.show();
    choices.columns[ExportOptions::Z] = "nosuch";
    const QString complaint = loadFromCommandLine(other, kTable, choices);
    QVERIFY2(complaint.contains("--z") && complaint.contains("nosuch"), qPrintable(complaint));
    QVERIFY(other.dataLoaded());
}

// Reads the program's trace lines until one starts with prefix; returns it, or an empty text.
static QString waitForTrace(QProcess& process, const QString& prefix)
{
    // Output arrives in pieces that needn't end at a line's end, so everything read so far is kept
    // and split again on every round.
    QByteArray seen;
    if (!process.waitForStarted(kProcessTimeoutMs))
        return QString();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kProcessTimeoutMs && process.state() == QProcess::Running) {
        // A short wait, so that the loop looks at the clock and at the state of the process
        // several times a second. When the program ends or the time runs out, the empty text
        // returned fails the caller's comparison.
        process.waitForReadyRead(200);
        seen += process.readAllStandardOutput();
        for (const QByteArray& line : seen.split('\n')) {
            if (QString::fromLocal8Bit(line).startsWith(prefix))
                return QString::fromLocal8Bit(line);
        }
    }
    return QString();
}

// A window needs some platform to open on, and the offscreen one draws into memory without a
// display. The logging rule switches on the debug messages of one category, the lines that
// waitForTrace() looks for.
static QProcessEnvironment tracedWindow()
{
    QProcessEnvironment env = withoutDisplay();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "kestrov.trace.debug=true");
    return env;
}

void TestCommandLine::fileArgumentInTheProgram()
{
    QProcess process;
    process.setProcessEnvironment(tracedWindow());
    process.setWorkingDirectory(kDataDir);
    process.start(kProgram, { "cli_table.txt" });
    const QString line = waitForTrace(process, "loaded from the command line: ");
    // A program with an open window doesn't end by itself, so it is stopped as soon as its line
    // has been read and before the comparison can leave the test.
    process.kill();
    process.waitForFinished();
    QCOMPARE(
        line, "loaded from the command line: Kestrov Plotter - " + QFileInfo(kDataDir).absoluteFilePath());
}

void TestCommandLine::unreadableFileArgumentWarnsInTheProgram()
{
    QProcess process;
    process.setProcessEnvironment(tracedWindow());
    process.start(kProgram, { kDataDir + "/no_such_file.txt" });
    // The window's own diagnostic line before its warning box; the box then waits for OK.
    const QString line = waitForTrace(process, "Fehler beim Öffnen der Datei");
    // Has to be read before kill(). A program that printed the message and then ended would
    // otherwise look the same as one still waiting in its box.
    const bool stillRunning = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    QCOMPARE(line, QString("Fehler beim Öffnen der Datei"));
    QVERIFY(stillRunning);
}

void TestCommandLine::exportNeedsNoDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "plain.png" << QByteArray("png");
    QTest::newRow("PNG in capitals") << "plain.PNG" << QByteArray("png");
    QTest::newRow("bmp") << "plain.bmp" << QByteArray("bmp");
}

void TestCommandLine::exportNeedsNoDisplay()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString out = m_dir.filePath(name);
    const Result r = runProgram({ "--export", out, kTable });
    QVERIFY(r.finished);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QImageReader reader(out);
    QCOMPARE(reader.format(), format);
    // Reading all the pixels shows more than the format does: a file cut short can still start
    // like a good one.
    const QImage picture = reader.read();
    QCOMPARE(picture.size(), QSize(1024, 768));
    // A corner of the picture shows the background, which is black unless --white is given.
    QCOMPARE(picture.pixel(0, 0), qRgb(0, 0, 0));
    // No temporary file stays behind.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".plain").size(), 0);
    // A temporary file renamed to its final name can bring narrow permissions along, so the
    // owner's right to read is checked.
    QVERIFY(QFile::permissions(out) & QFile::ReadOwner);
}

void TestCommandLine::exportWritesVectorFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("shape");
    // For SVG the third column is an element that draws something. For PDF it is the marker at the
    // end of the file, which shows that the document was written to its end.
    QTest::newRow("svg") << "vector.svg" << QByteArray("<?xml") << QByteArray("<path");
    QTest::newRow("SVG in capitals") << "vector.SVG" << QByteArray("<?xml") << QByteArray("<path");
    QTest::newRow("pdf") << "vector.pdf" << QByteArray("%PDF") << QByteArray("%%EOF");
}

void TestCommandLine::exportWritesVectorFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, shape);
    const QString out = m_dir.filePath(name);
    const Result r = runProgram({ "--export", out, "--x", "1", "--y", "2", "--z", "3", kTable });
    QVERIFY(r.finished);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    const QByteArray bytes = testhelpers::readFile(out);
    QVERIFY(bytes.startsWith(start));
    QVERIFY(bytes.contains(shape));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".vector").size(), 0);
}

void TestCommandLine::exportReadsEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("pdb") << "atoms_mixed.pdb";
    QTest::newRow("mmCIF") << "atoms_small.cif";
    QTest::newRow("gzipped mmCIF") << "atoms_small.cif.gz";
    QTest::newRow("gzipped table") << "labelled_tab.txt.gz";
}

// The file goes to the window's own load, which tells the formats apart by name.
void TestCommandLine::exportReadsEveryFormat()
{
    QFETCH(QString, file);
    const QString out = m_dir.filePath("format.png");
    // All rows write the same name, so the picture of the row before has to go. Otherwise a run
    // that wrote nothing could pass on the strength of the old file.
    QFile::remove(out);
    // The columns are given by number because these files don't share their column names.
    const Result r
        = runProgram({ "--export", out, "--x", "3", "--y", "1", "--z", "2", kDataDir + "/" + file });
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    QCOMPARE(QImage(out).size(), QSize(1024, 768));
}

// Owner, group and others; the flags for the current user repeat the owner's.
static QFile::Permissions modeOf(const QString& fileName)
{
    return QFile::permissions(fileName) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

void TestCommandLine::exportReplacesEarlierPicture()
{
    // A new picture gets the permissions of any new file.
    const QString fresh = m_dir.filePath("fresh.png");
    // This file is made by the test itself. The program inherits the same umask, so a new picture
    // has to end up with the same mode.
    QVERIFY(testhelpers::writeFile(m_dir.filePath("reference"), "x"));
    QCOMPARE(runProgram({ "--export", fresh, kTable }).status, 0);
    QCOMPARE(modeOf(fresh), modeOf(m_dir.filePath("reference")));

    // A picture written over an earlier file keeps that file's permissions.
    const QString earlier = m_dir.filePath("earlier.png");
    QVERIFY(testhelpers::writeFile(earlier, "earlier"));
    // Reading and writing for the owner, reading for the group, nothing for others. With the
    // common umask 022 a new file would be readable by others too, so a mode that wasn't carried
    // over shows.
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(earlier, kept));
    QCOMPARE(runProgram({ "--export", earlier, "--size-px", "64x48", kTable }).status, 0);
    QCOMPARE(QImage(earlier).size(), QSize(64, 48));
    QCOMPARE(modeOf(earlier), kept);
}

void TestCommandLine::exportMatchesDialog_data()
{
    QTest::addColumn<Choices>("choices");

    // No column is chosen on either side, so this compares the plot as it is before any choice.
    QTest::newRow("nothing chosen") << Choices();
    QTest::newRow("columns by name") << allColumns();
    Choices c = allColumns();
    c.byNumber = true;
    QTest::newRow("columns by number") << c;

    c = allColumns();
    c.width = 400;
    c.height = 300;
    c.white = true;
    QTest::newRow("size and white background") << c;

    c = allColumns();
    c.tiny = true;
    c.marks = 2;
    QTest::newRow("tiny symbols, marks") << c;

    c = allColumns();
    c.hide = true;
    QTest::newRow("hidden coordinates") << c;

    c = Choices();
    c.columns = { "air temp", "level", "depth", "height", QString() };
    c.cube = true;
    c.marks = 11;
    QTest::newRow("scale to cube, marks") << c;

    c = allColumns();
    c.filters = { { "level", "5", "100" } };
    QTest::newRow("filter") << c;

    c = allColumns();
    // The second range of level lies inside the first. Whether the later range replaces the
    // earlier or is intersected with it, 15 to 85 remains, so the window and the command line have
    // to agree.
    c.filters = { { "level", "5", "100" }, { "air temp", "-1", "21.5" }, { "level", "15", "85" } };
    QTest::newRow("filters on two columns, one again") << c;

    c = allColumns();
    // Every row lies inside this range, so all of them stay whether or not a bound is held to the
    // column's values. The second bound also tries the form with an exponent.
    c.filters = { { "weight", "-100", "1e6" } };
    QTest::newRow("filter beyond the column's range") << c;

    c = allColumns();
    c.dragLeft = 50;
    c.dragUp = 30;
    QTest::newRow("turned") << c;

    c = allColumns();
    c.byNumber = true;
    c.width = 640;
    c.height = 640;
    c.white = true;
    c.hide = true;
    c.cube = true;
    c.marks = 3;
    c.filters = { { "depth", "5", "25" } };
    // Negative, so that this row drags to the right where the row before dragged to the left.
    c.dragLeft = -80;
    c.dragUp = 20;
    QTest::newRow("everything") << c;
}

void TestCommandLine::exportMatchesDialog()
{
    QFETCH(Choices, choices);
    const QString headless = m_dir.filePath("headless.png");
    const QString byDialog = m_dir.filePath("dialog.png");
    // Both names are used again by every row, and an old picture must not stand in for one that
    // wasn't written.
    QFile::remove(headless);
    QFile::remove(byDialog);

    // The view the mouse found, given to the command line as the window shows it.
    QString viewLine;
    // The window goes first, because the turn and zoom for the command line are known only once
    // the mouse has made them.
    exportThroughDialog(choices, byDialog, viewLine);
    // The checks inside exportThroughDialog() only leave that function. Without this the test
    // would go on and compare a picture that may not exist.
    if (QTest::currentTestFailed())
        return;
    const Result r = runProgram(argumentsFor(choices, headless, viewLine));
    QVERIFY(r.finished);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);

    const QImage a(headless);
    const QImage b(byDialog);
    // Also catches a picture that couldn't be read: a null image has the size 0 by 0. If only the
    // dialog's picture failed to load, firstDifference() would report that the sizes differ.
    QCOMPARE(a.size(), QSize(choices.width, choices.height));
    const QString difference = firstDifference(a, b);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCommandLine::pictureShowsTheChoices()
{
    const QString out = m_dir.filePath("shows.png");
    // The coordinates are hidden so that the pure colours counted below come from the symbols of
    // the rows.
    Result r = runProgram({ "--export", out, "--size-px", "300x200", "--x", "air temp", "--y", "depth", "--z",
        "height", "--color", "level", "--size", "weight", "--hide-coordinates", kTable });
    QCOMPARE(r.status, 0);
    QImage picture(out);
    QCOMPARE(picture.size(), QSize(300, 200));
    QCOMPARE(picture.pixel(0, 0), qRgb(0, 0, 0));
    QVERIFY(countPure(picture, true) > 0); // the row at the Color column's minimum
    QVERIFY(countPure(picture, false) > 0); // the one at its maximum

    r = runProgram({ "--export", out, "--white", kTable });
    QCOMPARE(r.status, 0);
    picture.load(out);
    // The second run writes over the 300 by 200 picture, so the default size shows that the file
    // was replaced.
    QCOMPARE(picture.size(), QSize(1024, 768));
    QCOMPARE(picture.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(1023, 767), qRgb(255, 255, 255));
}

void TestCommandLine::filterRemovesItsRows()
{
    const QString out = m_dir.filePath("filtered.png");
    const QStringList common { "--export", out, "--x", "air temp", "--y", "depth", "--z", "height", "--color",
        "level", "--hide-coordinates" };
    // Only the first row has the Color column's minimum, the only pure red.
    Result r = runProgram(common + QStringList { "--filter", "level=5:100", kTable });
    QCOMPARE(r.status, 0);
    QImage picture(out);
    QCOMPARE(countPure(picture, true), 0);
    QVERIFY(countPure(picture, false) > 0);

    // Only the seventh has its maximum, the only pure green.
    r = runProgram(common + QStringList { "--filter", "level=0:95", kTable });
    QCOMPARE(r.status, 0);
    picture.load(out);
    QVERIFY(countPure(picture, true) > 0);
    QCOMPARE(countPure(picture, false), 0);

    // Ranges of two columns that no row meets at once leave only the empty plot.
    r = runProgram(common + QStringList { "--filter", "level=0:10", "--filter", "air temp=20:30", kTable });
    QCOMPARE(r.status, 0);
    picture.load(out);
    QCOMPARE(countPure(picture, true), 0);
    QCOMPARE(countPure(picture, false), 0);
}

void TestCommandLine::filterMeansTheRowsInItsRange_data()
{
    QTest::addColumn<QStringList>("filters"); // COLUMN=FROM:TO each
    QTest::addColumn<QList<int>>("rows"); // the rows of the table inside them
    QTest::addColumn<QStringList>("same"); // filters of other columns that leave the same rows

    // level: 0 10 20 40 60 80 100 90; air temp: -5 0 5 10 15 20 25 30.
    const QStringList none { "level=0:10", "air temp=20:30" };
    QTest::newRow("above every value") << QStringList { "level=200:300" } << QList<int> {} << none;
    QTest::newRow("below every value") << QStringList { "level=-30:-20" } << QList<int> {} << none;
    // Only the value 100 is 95 or more. It stands at index 6, where air temp is 25, so the range
    // 25:25 of that column picks the same single row.
    QTest::newRow("from a value to beyond the largest")
        << QStringList { "level=95:300" } << QList<int> { 6 } << QStringList { "air temp=25:25" };
    // 0 to 50 and 30 to 100 have 30 to 50 in common, and the only level in there is 40, at index
    // 3. If the later range simply replaced the earlier one, 60, 80, 100 and 90 would be visible
    // as well.
    QTest::newRow("two ranges of one column intersect") << QStringList { "level=0:50",
        "level=30:100" } << QList<int> { 3 } << QStringList { "air temp=10:10" };
    QTest::newRow("two ranges of one column that do not meet")
        << QStringList { "level=0:10", "level=90:100" } << QList<int> {} << none;
}

// A range of the command line means the rows inside it, in the window started with the file
// and in the picture: it is not held to the column's values, and ranges of one column intersect.
void TestCommandLine::filterMeansTheRowsInItsRange()
{
    QFETCH(QStringList, filters);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, same);

    ExportOptions choices;
    choices.columns[ExportOptions::X] = "air temp";
    choices.columns[ExportOptions::Y] = "depth";
    choices.columns[ExportOptions::Z] = "height";
    for (const QString& text : filters) {
        // "level=0:50" gives "level", "0" and "50". This simple split works because no row here
        // has a separator inside a name or a bound; the quoting rules of parse() are tested in
        // filterBounds().
        ExportOptions::Filter filter;
        filter.column = text.section('=', 0, 0);
        filter.from = text.section('=', 1).section(':', 0, 0);
        filter.to = text.section('=', 1).section(':', 1);
        choices.filters.push_back(filter);
    }
    QtKelm w;
    w.show();
    QCOMPARE(loadFromCommandLine(w, kTable, choices), QString());
    QVERIFY(w.dataLoaded());
    QList<int> visible;
    for (int k = 0; k < w.visibleCount(); ++k)
        visible.append(w.visibleRows()[std::size_t(k)]);
    QCOMPARE(visible, rows);
    // The filter shows the last range's column with the bounds in force.
    const int c = w.rComboBox->currentIndex();
    // The position in this chooser is also the number of the column, with no entry for "none"
    // before the first. The bounds are compared as floats, the form in which the filter keeps
    // them.
    QCOMPARE(w.rComboBox->currentText(), w.table().labelText(c) + "*");
    QCOMPARE(w.minEdit->text().toFloat(), w.rangeFilter().bounds(c).lower);
    QCOMPARE(w.maxEdit->text().toFloat(), w.rangeFilter().bounds(c).upper);

    auto picture = [&](const QStringList& ranges, const QString& name) {
        QStringList args { "--export", name, "--size-px", "320x240", "--x", "air temp", "--y", "depth", "--z",
            "height", "--color", "level" };
        for (const QString& range : ranges)
            args << "--filter" << range;
        const Result r = runProgram(args << kTable);
        // A run that failed gives a null image. Both pictures are checked for that below, since
        // two null images would compare as equal.
        return r.status == 0 ? QImage(name) : QImage();
    };
    const QImage filtered = picture(filters, m_dir.filePath("ranges.png"));
    // The other filters are on other columns and leave the same rows. Equal pictures therefore
    // show that the drawing depends on the rows that remain and not on the way they were chosen.
    const QImage expected = picture(same, m_dir.filePath("same_rows.png"));
    QVERIFY(!filtered.isNull() && !expected.isNull());
    const QString difference = firstDifference(filtered, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCommandLine::exportFailures_data()
{
    // Each row gets a new folder, whose path isn't known when the rows are made, so the two words
    // are replaced at run time.
    QTest::addColumn<QStringList>("arguments"); // OUT and FILE stand for the picture and the table
    QTest::addColumn<QString>("output"); // the picture's name in the test's directory
    QTest::addColumn<QStringList>("expected");

    const QString png = "out.png";
    const QString missing = kDataDir + "/no_such_file.txt";
    QTest::newRow("missing file") << QStringList { "--export", "OUT", missing } << png
                                  << QStringList { "cannot load '" + missing + "'", "cannot be opened" };
    QTest::newRow("one field more")
        << QStringList { "--export", "OUT", kDataDir + "/one_field_more.csv" } << png
        << QStringList { "kestrov: cannot load '" + kDataDir
               + "/one_field_more.csv': line 3, column 4: \"7\" is one field more "
                 "than the 3 of the lines before" };
    QTest::newRow("quote never closed")
        << QStringList { "--export", "OUT", kDataDir + "/quote_open.csv" } << png
        << QStringList {
               "kestrov: cannot load '" + kDataDir
               + "/quote_open.csv': line 3, column 1 (\"x\"): the quote that opens this field is never closed"
           };
    QTest::newRow("varying columns") << QStringList { "--export", "OUT",
        kDataDir + "/empty_line_bad_line5.txt" }
                                     << png << QStringList { "empty_line_bad_line5.txt'", "line 5" };
    QTest::newRow("broken mmCIF") << QStringList { "--export", "OUT", kDataDir + "/atoms_broken.cif" } << png
                                  << QStringList { "atoms_broken.cif'", "mmCIF file is malformed" };
    QTest::newRow("truncated gzip") << QStringList { "--export", "OUT", kDataDir + "/truncated.txt.gz" }
                                    << png << QStringList { "truncated.txt.gz'", "damaged or incomplete" };
    QTest::newRow("folder") << QStringList { "--export", "OUT", kDataDir } << png
                            << QStringList { "cannot load '" + kDataDir + "'", "not a regular file" };
    QTest::newRow("pdb without atoms") << QStringList { "--export", "OUT", kDataDir + "/no_atoms.pdb" } << png
                                       << QStringList { "no_atoms.pdb'", "no atom records" };
    QTest::newRow("unknown column") << QStringList { "--export", "OUT", "--x", "nosuch", "FILE" } << png
                                    << QStringList { "--x 'nosuch'", "cli_table.txt' has no such column",
                                           "air temp, depth, height, level, weight" };
    QTest::newRow("column number 0") << QStringList { "--export", "OUT", "--y", "0", "FILE" } << png
                                     << QStringList { "--y '0'", "from 1 to 5" };
    QTest::newRow("column number too high")
        << QStringList { "--export", "OUT", "--size", "6", "FILE" } << png << QStringList { "--size '6'" };
    // Differs from the column "level" only in its capital, so column names are matched with their
    // case.
    QTest::newRow("colour column") << QStringList { "--export", "OUT", "--color", "Level", "FILE" } << png
                                   << QStringList { "--color 'Level'" };
    // One below the smallest size. The next row is one above the largest, so the two limits are
    // tested right at their edges.
    QTest::newRow("size too small") << QStringList { "--export", "OUT", "--size-px", "15x100", "FILE" } << png
                                    << QStringList { "--size-px '15x100'", "16 to 10000" };
    QTest::newRow("size too large") << QStringList { "--export", "OUT", "--size-px", "100x10001", "FILE" }
                                    << png << QStringList { "--size-px '100x10001'" };
    QTest::newRow("size without height") << QStringList { "--export", "OUT", "--size-px", "800", "FILE" }
                                         << png << QStringList { "--size-px '800'" };
    QTest::newRow("size not a number") << QStringList { "--export", "OUT", "--size-px", "axb", "FILE" } << png
                                       << QStringList { "--size-px 'axb'" };
    QTest::newRow("marks too many") << QStringList { "--export", "OUT", "--marks", "101", "FILE" } << png
                                    << QStringList { "--marks '101'", "0 to 100" };
    QTest::newRow("marks negative") << QStringList { "--export", "OUT", "--marks", "-1", "FILE" } << png
                                    << QStringList { "--marks '-1'" };
    QTest::newRow("filter without range") << QStringList { "--export", "OUT", "--filter", "level", "FILE" }
                                          << png << QStringList { "--filter 'level'", "COLUMN=FROM:TO" };
    QTest::newRow("filter without TO") << QStringList { "--export", "OUT", "--filter", "level=1", "FILE" }
                                       << png << QStringList { "'level=1'" };
    QTest::newRow("filter bound not a number") << QStringList { "--export", "OUT", "--filter", "level=a:5",
        "FILE" } << png << QStringList { "'level=a:5'" };
    // Bounds in the wrong order are refused and not swapped, so a mistyped range can't quietly
    // select other rows.
    QTest::newRow("filter upside down") << QStringList { "--export", "OUT", "--filter", "level=5:1", "FILE" }
                                        << png << QStringList { "'level=5:1'", "FROM is greater than TO" };
    QTest::newRow("filter on unknown column") << QStringList { "--export", "OUT", "--filter", "nosuch=1:2",
        "FILE" } << png << QStringList { "--filter 'nosuch'", "has no such column" };
    QTest::newRow("turn with one angle")
        << QStringList { "--export", "OUT", "--turn", "10", "FILE" } << png << QStringList { "--turn '10'" };
    QTest::newRow("turn not numbers") << QStringList { "--export", "OUT", "--turn", "a,b", "FILE" } << png
                                      << QStringList { "--turn 'a,b'" };
    // 1e300 is still a finite double. It is refused for lying outside a million degrees either
    // way, the range that the message names.
    QTest::newRow("turn not finite") << QStringList { "--export", "OUT", "--turn", "1e300,0", "FILE" } << png
                                     << QStringList { "--turn '1e300,0'", "-1000000 to 1000000" };
    QTest::newRow("turn infinite") << QStringList { "--export", "OUT", "--turn", "0,inf", "FILE" } << png
                                   << QStringList { "--turn '0,inf'" };
    QTest::newRow("turn not a number") << QStringList { "--export", "OUT", "--turn", "nan,0", "FILE" } << png
                                       << QStringList { "--turn 'nan,0'" };
    QTest::newRow("turn beyond a million degrees") << QStringList { "--export", "OUT", "--turn", "0,-1000001",
        "FILE" } << png << QStringList { "--turn '0,-1000001'" };
    QTest::newRow("turn with three angles") << QStringList { "--export", "OUT", "--turn", "1,2,3", "FILE" }
                                            << png << QStringList { "--turn '1,2,3'" };
    QTest::newRow("zoom 0") << QStringList { "--export", "OUT", "--zoom", "0", "FILE" } << png
                            << QStringList { "--zoom '0'", "from 1 to 10000000" };
    QTest::newRow("zoom not a number") << QStringList { "--export", "OUT", "--zoom", "near", "FILE" } << png
                                       << QStringList { "--zoom 'near'" };
    // The largest float is about 3.4e38, so this value would become infinite when stored as one.
    QTest::newRow("zoom beyond floats") << QStringList { "--export", "OUT", "--zoom", "1e39", "FILE" } << png
                                        << QStringList { "--zoom '1e39'" };
    QTest::newRow("view missing") << QStringList { "--export", "OUT", "--view",
        missing } << png << QStringList { "cannot read the view '" + missing + "'", "cannot be opened" };
    // The table is given as the value of --view and no file follows, since a saved view names its
    // own data.
    QTest::newRow("view that is a table") << QStringList { "--export", "OUT", "--view", "FILE" } << png
                                          << QStringList { "cli_table.txt'", "holds no saved view" };
    QTest::newRow("unknown picture format") << QStringList { "--export", "OUT", "FILE" } << "out.jpg"
                                            << QStringList { "--export", "out.jpg'", ".png or .bmp" };
    QTest::newRow("picture without extension") << QStringList { "--export", "OUT", "FILE" } << "out"
                                               << QStringList { "--export", "out'", ".tsv", "--format" };
    QTest::newRow("unknown format") << QStringList { "--export", "OUT", "--format", "jpeg", "FILE" } << "out"
                                    << QStringList { "--format 'jpeg'", "png, bmp, svg, pdf", "tsv or txt" };
    QTest::newRow("rows in a missing folder")
        << QStringList { "--export", "OUT", "FILE" } << "nodir/rows.tsv"
        << QStringList { "cannot create the file", "nodir/rows.tsv': No such file or directory" };
    QTest::newRow("rows onto a folder") << QStringList { "--export", "OUT",
        "FILE" } << "folder.tsv" << QStringList { "cannot create the file", "folder.tsv': Is a directory" };
    QTest::newRow("picture in a missing folder") << QStringList { "--export", "OUT",
        "FILE" } << "nodir/out.png" << QStringList { "cannot write the picture", "nodir/out.png'" };
    QTest::newRow("picture is a folder") << QStringList { "--export", "OUT", "FILE" } << "folder.png"
                                         << QStringList { "folder.png'", "directory" };
}

void TestCommandLine::exportFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(output);
    const QByteArray earlier = "an earlier file of the same name";
    // The name chooses what stands in the way. "folder." makes a folder of that name, "nodir"
    // leaves the parent folder uncreated, and any other name gets an earlier file that has to
    // survive.
    if (output.startsWith("folder."))
        QVERIFY(QDir(dir.path()).mkdir(output));
    else if (!output.startsWith("nodir"))
        QVERIFY(testhelpers::writeFile(out, earlier));
    // Hidden entries are listed too, so that a temporary file with a leading dot would show up in
    // the comparison after the run.
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // Only entries that are exactly OUT or FILE are replaced; full paths and values pass through
    // unchanged.
    for (QString& a : arguments) {
        if (a == "OUT")
            a = out;
        else if (a == "FILE")
            a = kTable;
    }
    const Result r = runProgram(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.errLines().size() == 1, qPrintable(r.err));
    QVERIFY2(r.err.startsWith("kestrov: "), qPrintable(r.err));
    for (const QString& text : expected)
        QVERIFY2(r.err.contains(text), qPrintable(text + " in: " + r.err));

    // No picture, no leftover, and the earlier file untouched.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // Only the rows with an earlier file have contents to compare. For a folder the unchanged
    // listing is enough.
    if (before.contains(output) && !output.startsWith("folder."))
        QCOMPARE(testhelpers::readFile(out), earlier);
}

void TestCommandLine::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullDisk"); // else a file size limit, as `ulimit -f` sets it
    // Two ways to run out of room times five kinds of output make ten rows. Each format may be
    // written in its own way, so each one meets both limits.
    for (const bool fullDisk : { true, false }) {
        for (const char* name : { "pic.png", "pic.bmp", "pic.svg", "pic.pdf", "rows.tsv" }) {
            QTest::addRow("%s, %s", fullDisk ? "full disk" : "file size limit", name)
                << QString::fromLatin1(name) << fullDisk;
        }
    }
}

// A write cut short anywhere is a failure: exit status 1 and one line, the earlier file of that
// name as it was, and no temporary file left. Under the limit the program is not ended by
// SIGXFSZ.
void TestCommandLine::failedWriteKeepsEarlierFile()
{
    QFETCH(QString, name);
    QFETCH(bool, fullDisk);
    const QStringList arguments { "--x", "1", "--y", "2", "--z", "3", "--color", "4", m_bigTable };

    // Where nothing fails, the output is larger than the room the faults leave.
    QTemporaryDir roomy;
    QVERIFY(roomy.isValid());
    // A first run without any limit shows two things: the arguments work, and the output is larger
    // than 4096 bytes. Without the second, the limited run could succeed and prove nothing.
    Result r = runProgram(QStringList { "--export", roomy.filePath(name) } + arguments);
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(roomy.filePath(name)).size() > qint64(kWriteLimit));

    // Declared out here so that the disk outlives the block that makes it: the checks at the end
    // still read files from it.
    std::unique_ptr<testhelpers::SmallDisk> disk;
    QTemporaryDir plain;
    QString folder = plain.path();
    if (fullDisk) {
        disk = std::make_unique<testhelpers::SmallDisk>();
        // Not every system lets a test mount a disk of its own. Such rows are skipped with the
        // reason instead of failing.
        if (!disk->mounted())
            QSKIP(qPrintable(disk->whyNot()));
        folder = disk->path();
    }
    const QString out = folder + QLatin1Char('/') + name;
    const QByteArray earlier = "an earlier file of the same name\n";
    QVERIFY(testhelpers::writeFile(out, earlier));
    const QStringList before = testhelpers::entriesOf(folder);

    // The limit is set for the child alone, so the test process can still write its own files. It
    // goes in through the setup because it has to be in force before the program starts.
    r = runProgram(QStringList { "--export", out } + arguments, [fullDisk](QProcess& process) {
        if (!fullDisk)
            testhelpers::limitFileSizeOfChild(process, kWriteLimit);
    });
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1); // -1 would be a crash or a signal
    QCOMPARE(r.out, QString());
    QVERIFY2(r.errLines().size() == 1, qPrintable(r.err));
    // The quote after the name belongs to the message, so the complaint has to end its path with
    // the output's own name and not with that of a temporary file.
    QVERIFY2(r.err.startsWith("kestrov: cannot write") && r.err.contains(name + "'"), qPrintable(r.err));
    QCOMPARE(testhelpers::readFile(out), earlier);
    QCOMPARE(testhelpers::entriesOf(folder), before);
}

void TestCommandLine::exportRefusesItsOwnInput_data()
{
    QTest::addColumn<QString>("table"); // the table's file in the test's folder
    QTest::addColumn<QString>("link"); // "name->target": a symbolic link, "name=>target": a hard link
    QTest::addColumn<QString>("out"); // OUT as given, relative to the folder ("ABS/": its path)
    QTest::addColumn<QString>("file"); // FILE as given

    QTest::newRow("the same name") << "t.png" << QString() << "t.png"
                                   << "t.png";
    // "ABS/" becomes the path of the folder. The two names then differ as texts, and only
    // resolving them shows that they mean one file.
    QTest::newRow("./ against the absolute name") << "x.png" << QString() << "./x.png"
                                                  << "ABS/x.png";
    QTest::newRow("through ..") << "sub/y.png" << QString() << "sub/../sub/y.png"
                                << "sub/y.png";
    QTest::newRow("FILE a link to OUT") << "real.png"
                                        << "link.txt->real.png"
                                        << "real.png"
                                        << "link.txt";
    QTest::newRow("OUT a link to FILE") << "data.txt"
                                        << "pic.svg->data.txt"
                                        << "pic.svg"
                                        << "data.txt";
    // A hard link is a second name of equal rank. Resolving both paths still gives two different
    // ones, so only the identity of the file on its disk tells that they are the same.
    QTest::newRow("a hard link") << "h.txt"
                                 << "h.pdf=>h.txt"
                                 << "h.pdf"
                                 << "h.txt";
    QTest::newRow("rows over their table") << "t.tsv" << QString() << "./t.tsv"
                                           << "t.tsv";
}

// OUT naming the very file that FILE names, in whatever spelling, is refused before anything is
// read or written: the table stays.
void TestCommandLine::exportRefusesItsOwnInput()
{
    QFETCH(QString, table);
    QFETCH(QString, link);
    QFETCH(QString, out);
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made for every row. The spelling with ".." passes through this folder, and its table is kept
    // in it.
    QVERIFY(QDir(dir.path()).mkpath("sub"));
    // A real table is copied, so that the run would succeed if the two names were not recognised
    // as one file.
    const QByteArray contents = testhelpers::readFile(kTable);
    QVERIFY(testhelpers::writeFile(dir.filePath(table), contents));
    if (link.contains("->")) {
        // "link.txt->real.png" makes link.txt a link to real.png. The target stays relative, which
        // the system resolves from the folder that holds the link.
        QVERIFY(QFile::link(link.section("->", 1), dir.filePath(link.section("->", 0, 0))));
    } else if (link.contains("=>")) {
        // The system's own link() is called, as QFile::link() makes symbolic links. It takes the
        // existing file first and the new name second, both as full paths, since relative ones
        // would start from the test's current folder.
        QCOMPARE(::link(QFile::encodeName(dir.filePath(link.section("=>", 1))).constData(),
                     QFile::encodeName(dir.filePath(link.section("=>", 0, 0))).constData()),
            0);
    }
    out.replace("ABS/", dir.path() + "/");
    file.replace("ABS/", dir.path() + "/");
    const QStringList before = testhelpers::entriesOf(dir.path());

    // The program runs inside the folder, so the short names of a row mean the files made there.
    const Result r = runProgram(
        { "--export", out, file }, [&dir](QProcess& process) { process.setWorkingDirectory(dir.path()); });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.errLines().size() == 1, qPrintable(r.err));
    QVERIFY2(r.err.contains("'" + out + "' names the file to load"), qPrintable(r.err));
    QCOMPARE(testhelpers::readFile(dir.filePath(table)), contents);
    QCOMPARE(testhelpers::entriesOf(dir.path()), before);
    // Either arrow ends the link's name. exists() follows a symbolic link, so this holds only if
    // the link and the file it leads to are both still there.
    if (!link.isEmpty())
        QVERIFY(QFileInfo(dir.filePath(link.section(QRegularExpression("[-=]>"), 0, 0))).exists());

    // Another name for the output is written.
    const Result other = runProgram({ "--export", dir.filePath("other.png"), dir.filePath(table) });
    QCOMPARE(other.status, 0);
}

void TestCommandLine::longOutputNames_data()
{
    QTest::addColumn<int>("length"); // of the name, in bytes
    QTest::addColumn<QString>("extension");
    // 255 bytes is the usual limit for one name on Linux file systems. 248 is just below it: a
    // temporary name made by adding more than seven bytes would already be too long.
    for (const int length : { 248, 255 }) {
        for (const char* extension : { "png", "svg", "tsv" })
            QTest::addRow("%d bytes, .%s", length, extension) << length << QString::fromLatin1(extension);
    }
}

// A name as long as the file system allows is written: the temporary file beside it has a
// short name of its own.
void TestCommandLine::longOutputNames()
{
    QFETCH(int, length);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The dot and the extension are part of the length: for 255 and "png" there are 251 letters
    // before ".png". The letter takes one byte in the file system's encoding, so characters and
    // bytes agree.
    const QString name = QString(length - extension.size() - 1, QLatin1Char('n')) + "." + extension;
    QCOMPARE(QFile::encodeName(name).size(), length);
    const QString out = dir.filePath(name);
    QVERIFY(testhelpers::writeFile(out, "earlier"));

    const Result r = runProgram({ "--export", out, "--x", "1", "--y", "2", kTable });
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.status, 0);
    QVERIFY(testhelpers::readFile(out) != "earlier");
    QVERIFY(QFileInfo(out).size() > 0);
    // The folder holds the output and nothing else, so the temporary file is gone as well.
    QCOMPARE(testhelpers::entriesOf(dir.path()), QStringList { name });
}

void TestCommandLine::turnIsTakenModuloAFullTurn_data()
{
    QTest::addColumn<QString>("turn");
    QTest::addColumn<QString>("sameAs"); // empty: no --turn at all
    QTest::newRow("a hundred turns") << "36000,0" << QString();
    QTest::newRow("whole turns both ways") << "-720,360" << QString();
    // 370 is one turn of 360 and 10 more. The pitch is inside a turn already and has to come
    // through unchanged.
    QTest::newRow("one turn and ten degrees") << "370,-20"
                                              << "10,-20";
    // The largest turn that is accepted. 2777 whole turns make 999720 degrees, which leaves 280.
    QTest::newRow("a million degrees") << "1000000,0"
                                       << "280,0";
    // The yaw is the same on both sides, so this row tests the pitch alone: 365 less one turn is
    // 5.
    QTest::newRow("pitch of a turn and five degrees") << "-350,365"
                                                      << "-350,5";
}

void TestCommandLine::turnIsTakenModuloAFullTurn()
{
    QFETCH(QString, turn);
    QFETCH(QString, sameAs);
    const QStringList common { "--size-px", "200x150", "--x", "1", "--y", "2", "--z", "3", "--color", "4" };
    const auto picture = [&](const QString& name, const QString& angles) {
        QStringList arguments { "--export", m_dir.filePath(name) };
        arguments += common;
        // An empty text leaves the option out altogether, so whole turns are compared with a
        // picture that was never turned.
        if (!angles.isEmpty())
            arguments << "--turn" << angles;
        arguments << kTable;
        const Result r = runProgram(arguments);
        return r.status == 0 ? QImage(m_dir.filePath(name)) : QImage();
    };
    const QImage turned = picture("turned.png", turn);
    const QImage expected = picture("expected.png", sameAs);
    QVERIFY(!turned.isNull() && !expected.isNull());
    const QString difference = firstDifference(turned, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A turn that is not whole turns does show.
    QVERIFY(!firstDifference(turned, picture("other.png", "10,0")).isEmpty());
}

// PNG keeps every pixel whatever its compression; the picture is written as small as the image
// writer's default makes it, where a quality of 100 would store it uncompressed.
void TestCommandLine::pngIsWrittenWithDefaultCompression()
{
    const QString out = m_dir.filePath("compressed.png");
    const Result r
        = runProgram({ "--export", out, "--x", "1", "--y", "2", "--z", "3", "--color", "4", kTable });
    QCOMPARE(r.status, 0);
    const QImage picture(out);
    QCOMPARE(picture.size(), QSize(1024, 768));
    // The picture is read back and written again into memory with the image writer's default
    // settings. Its size is the measure for the program's file, and no fixed number has to be kept
    // up to date with Qt.
    QBuffer defaultWriter;
    QVERIFY(defaultWriter.open(QIODevice::WriteOnly));
    QVERIFY(QImageWriter(&defaultWriter, "png").write(picture));
    const qint64 size = QFileInfo(out).size();
    // The 1024 bytes of leeway let the two files differ a little beside their pixels. A smaller
    // file passes as well.
    QVERIFY2(size <= defaultWriter.size() + 1024,
        qPrintable(QStringLiteral("%1 bytes against %2").arg(size).arg(defaultWriter.size())));
    // Far below the 2.4 MB of the uncompressed pixels.
    QVERIFY(size < 1024 * 768 * 3 / 10);
}

// Supplies main() with the application object, which has to exist before the tests here make any
// widget. The include after it brings in the meta-object code for the test class, needed because
// the class is declared in a source file and not in a header.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
