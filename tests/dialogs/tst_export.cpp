// The export dialog: its form, the file name rules (extension, shortened title), the size
// controls, and pictures written through "Ok" from the main window's plot.

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include "dialogs/ExportWidget.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

using testhelpers::MessageBoxRecord;

namespace {

// Types a file name into the dialog's field and finishes the edit as a user does.
void typePath(ExportWidget& dialog, const QString& text)
{
    // Clearing first matters because keyClicks() adds to what the field already holds. With an
    // empty text no key is typed, yet Return still ends the edit, which is how an emptied field is
    // tested.
    dialog.fileLabel->clear();
    QTest::keyClicks(dialog.fileLabel, text);
    QTest::keyClick(dialog.fileLabel, Qt::Key_Return);
}

// Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the signal
// is emitted by hand to reach what the dialog does on a real pick.
void chooseFormat(ExportWidget& dialog, int index)
{
    dialog.fComboBox->setCurrentIndex(index);
    emit dialog.fComboBox->activated(index);
}

// Counts the pixels of the given colour.
int countPixels(const QImage& image, QRgb color)
{
    // The comparison adds 1 or 0 per pixel and covers alpha too, so color must be opaque, as
    // qRgb() makes it, to match pixels of an opaque picture.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

// Answers an open file dialog with name. The name field is filled directly as well:
// selectFile() leaves it alone while it has the focus.
void answerFileDialog(QFileDialog* dialog, const QString& name)
{
    dialog->selectFile(name);
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(name);
    // done() is protected in QFileDialog but public in QDialog, hence the cast; the call is
    // virtual and still runs the file dialog's own version. Going straight to done() also skips
    // the checks accept() makes on the chosen name.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

// Presses "Ok" and returns the text of a message box that opened meanwhile (it is closed
// at once), or an empty text: an export that should work then fails its test instead of
// waiting for a person.
QString pressOk(ExportWidget& dialog)
{
    // Declared before the timer so that it outlives it: the timer's lambda writes into text by
    // reference.
    QString text;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&text]() {
        // Any other modal, such as a file dialog, fails the cast and is left alone, so this watch
        // can run beside an onNextModal() handler. If several boxes open in turn, the text of the
        // last one is returned.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    // The timer must run before the click: a modal dialog opened by "Ok" holds mouseClick() in its
    // own event loop, and only a timer firing inside that loop can close it.
    watch.start();
    QTest::mouseClick(dialog.okPushButton, Qt::LeftButton);
    return text;
}

bool isGrey(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

// The next modal must be a file dialog: cancel it, then record the message box after it.
void cancelFileDialogThenRecordMessage(MessageBoxRecord* record)
{
    testhelpers::onNextModal([record](QWidget* modal) {
        // The zero timer delays the second watch until control is back in an event loop, after the
        // file dialog has been rejected below. The watch for the message box therefore does not
        // start while this handler is still dealing with the file dialog.
        QTimer::singleShot(0, [record]() { testhelpers::recordNextMessageBox(record); });
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
}

// A main window as after start: its plot holds the white cube, projected for a frame.
struct ShownWindow
{
    QtKelm w;
    ShownWindow()
    {
        w.resize(900, 600);
        w.show();
        // Projects at once instead of waiting for a paint, so the element list is filled when a
        // test reads it. It comes after resize() and show() so that the window already has its
        // size.
        w.drawWidget()->calc();
    }
    // This body runs before the member w is destroyed, so a dialog left open by a failing or
    // warning export is hidden while its window still exists.
    ~ShownWindow() { w.exportWidget()->hide(); }
    // Goes through the real button, so whatever the window does on opening is tested as well.
    // Tests keep the returned reference across a second opening, so they rely on the window
    // keeping one dialog.
    ExportWidget& openDialog()
    {
        w.findChild<QPushButton*>("exportButton")->click();
        return *w.exportWidget();
    }
};

// A picture's bytes without the text chunk of its view (a PNG's; other formats as they are).
QByteArray withoutView(const QByteArray& bytes)
{
    if (!bytes.startsWith("\x89PNG"))
        return bytes;
    // The PNG signature is 8 bytes long and is kept as it is; the chunks start right after it.
    QByteArray kept = bytes.left(8);
    // Each chunk has 12 bytes around its data: a 4-byte length, a 4-byte type and a 4-byte
    // checksum. The loop stops when fewer than 12 bytes are left, and every step moves at least 12
    // on, so it ends even for a chunk without data.
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        // The length is widened before it is used as a step, and it counts the data alone. The
        // header chunk has 13 data bytes, so it takes 12 + 13 = 25, and at moves from 8 to 33.
        const qsizetype chunk = 12 + qsizetype(length);
        // The type sits 4 bytes into the chunk and the data 8 bytes in, where a zTXt chunk begins
        // with its keyword. Both must match for a chunk to be left out, so other compressed texts
        // stay in the comparison.
        if (bytes.mid(at + 4, 4) != "zTXt" || !bytes.mid(at + 8).startsWith("kestrov-view"))
            kept += bytes.mid(at, chunk);
        at += chunk;
    }
    return kept;
}

} // namespace

// Qt Test runs each private slot as a test, after initTestCase(), and calls a slot once per row of
// the slot with the same name plus "_data". All of them run on one object and share its folder;
// each test builds its own dialog or window.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The dialog
    void form();
    void startState();
    void extensionRule_data();
    void extensionRule();
    void browseAppliesExtensionRule();
    void browseCancelledEmptiesPath();
    void emptiedFieldMeansNoFile();
    void title_data();
    void title();
    void formatSwitchReplacesExtension();
    void formatSwitchWithoutPath();
    void quadratic();
    void closeButtonHides();

    // Pictures
    void exportsPlotWithBlackBackground();
    void whiteBackgroundDarkensGreys();
    void elementColours_data();
    void elementColours();
    void bmpFormat();
    void losslessPicturesHaveNoQuality_data();
    void losslessPicturesHaveNoQuality();
    void firstOkAsksForFileAtHome();
    void failureWarnsAndStaysOpen_data();
    void failureWarnsAndStaysOpen();
    void cancelledNameWarns();

private:
    // Shared by all tests and removed with the object, so file names must not clash: bmpFormat()
    // checks that no picture.png exists, which a test writing that name would break.
    QTemporaryDir m_dir;
};

void TestExport::initTestCase()
{
    testhelpers::useWidgetFileDialogs();
    // A failure in initTestCase() keeps the other tests from running, so none of them goes on
    // without a folder to write to.
    QVERIFY(m_dir.isValid());
}

void TestExport::form()
{
    ExportWidget d(nullptr, "/start");
    QCOMPARE(d.objectName(), QString("Form"));
    // Checked before show(), while no window system can have changed the size.
    QCOMPARE(d.size(), QSize(590, 122));

    QCOMPARE(d.wSpinBox->minimum(), 16);
    QCOMPARE(d.wSpinBox->maximum(), 10000);
    QCOMPARE(d.hSpinBox->minimum(), 16);
    QCOMPARE(d.hSpinBox->maximum(), 10000);
    QCOMPARE(d.qSpinBox->minimum(), 1);
    QCOMPARE(d.qSpinBox->maximum(), 100);
    QCOMPARE(d.qSpinBox->singleStep(), 10);
    QCOMPARE(d.fComboBox->count(), 4);
    QCOMPARE(d.fComboBox->itemText(0), QString("png"));
    QCOMPARE(d.fComboBox->itemText(1), QString("bmp"));
    QCOMPARE(d.fComboBox->itemText(2), QString("svg"));
    QCOMPARE(d.fComboBox->itemText(3), QString("pdf"));
    QCOMPARE(d.qCheckBox->text(), QString("quadratic"));
    QCOMPARE(d.wbCheckBox->text(), QString("white Background"));
    QCOMPARE(d.browsePushButton->text(), QString("Browse..."));
    QCOMPARE(d.okPushButton->text(), QString("Ok"));
    QCOMPARE(d.cancelPushButton->text(), QString("Close"));

    QStringList labels;
    for (const QLabel* label : d.findChildren<QLabel*>())
        labels.append(label->text());
    // Sorted so that the order in which the children were created does not matter. The expected
    // list is in code order: space, "%", capitals, small letters. A label added to the dialog has
    // to be added there too.
    labels.sort();
    QCOMPARE(labels, (QStringList { " Quality : ", " height : ", "%", "Format : ", "width : " }));
    for (const char* name : { "line", "line_2" }) {
        auto* line = d.findChild<QFrame*>(name);
        // Returns before a missing line is dereferenced, and the message tells which of the two it
        // was.
        QVERIFY2(line, name);
        QCOMPARE(line->frameShape(), QFrame::VLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
    }

    // One row of five columns, from left to right: size, line, file and format, line, buttons.
    auto* grid = d.findChild<QGridLayout*>("gridLayout");
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->columnCount(), 5);
    d.show();
    // The layout has placed the widgets only once the window is shown; positions read earlier
    // would not say anything about the columns.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Maps to the dialog's coordinates, since x() alone is relative to a widget's direct parent
    // and the widgets may sit in different ones.
    const auto x = [&](QWidget* widget) { return widget->mapTo(&d, QPoint(0, 0)).x(); };
    QVERIFY(x(d.wSpinBox) < x(d.line));
    QVERIFY(x(d.line) < x(d.fileLabel));
    QVERIFY(x(d.fileLabel) < x(d.browsePushButton));
    QVERIFY(x(d.browsePushButton) < x(d.line_2));
    QVERIFY(x(d.line_2) < x(d.okPushButton));
    QCOMPARE(x(d.okPushButton), x(d.cancelPushButton));
    QVERIFY(d.okPushButton->y() < d.cancelPushButton->y());
}

void TestExport::startState()
{
    ExportWidget d(nullptr, "/start");
    // The path has a default from the start although the field is empty and the title names no
    // file. Other tests build on this: a format switch changes the default, while "Ok" with an
    // empty field asks for a name.
    QCOMPARE(d.path, QString("/start/_diagram.png"));
    QCOMPARE(d.windowTitle(), QString("Export Diagram"));
    QVERIFY(d.fileLabel->text().isEmpty());
    QCOMPARE(d.wSpinBox->value(), 1024);
    QCOMPARE(d.hSpinBox->value(), 768);
    QVERIFY(d.hSpinBox->isReadOnly());
    QCOMPARE(d.qSpinBox->value(), 100);
    QCOMPARE(d.fComboBox->currentText(), QString("png"));
    QVERIFY(!d.qCheckBox->isChecked());
    QVERIFY(!d.wbCheckBox->isChecked());
}

void TestExport::extensionRule_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path");
    // format  typed                    stored path
    QTest::newRow("png added") << 0 << "/tmp/pic"
                               << "/tmp/pic.png";
    QTest::newRow("png kept") << 0 << "/tmp/pic.png"
                              << "/tmp/pic.png";
    QTest::newRow("png capitals kept") << 0 << "/tmp/pic.PNG"
                                       << "/tmp/pic.PNG";
    // A foreign extension is kept and the right one added after it. Only a switch of format
    // replaces an extension, see formatSwitchReplacesExtension().
    QTest::newRow("other extension") << 0 << "/tmp/pic.jpg"
                                     << "/tmp/pic.jpg.png";
    QTest::newRow("bmp added") << 1 << "/tmp/pic"
                               << "/tmp/pic.bmp";
    QTest::newRow("bmp mixed case kept") << 1 << "/tmp/pic.BmP"
                                         << "/tmp/pic.BmP";
    QTest::newRow("png under bmp") << 1 << "/tmp/pic.png"
                                   << "/tmp/pic.png.bmp";
    // The dot belongs to the extension: a name that merely ends in the letters "png" still gets
    // ".png".
    QTest::newRow("ext without dot") << 0 << "/tmp/picpng"
                                     << "/tmp/picpng.png";
}

void TestExport::extensionRule()
{
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(QString, path);
    ExportWidget d(nullptr, "/start");
    // Set without the activated signal that chooseFormat() sends, so it is the finished edit that
    // has to apply the rule for the current format.
    d.fComboBox->setCurrentIndex(format);
    typePath(d, typed);
    QCOMPARE(d.path, path);
    // The completed path is written back, so the user sees the name that will really be used.
    QCOMPARE(d.fileLabel->text(), path);
    QCOMPARE(d.fileLabel->toolTip(), path);
}

void TestExport::browseAppliesExtensionRule()
{
    ExportWidget d(nullptr, m_dir.path());
    QString startFile;
    // The handler is set up before the click, which returns only once the file dialog is closed.
    // That also keeps the locals captured by reference alive for as long as the handler needs
    // them.
    testhelpers::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Save Data"));
        QCOMPARE(dialog->nameFilters(), QStringList { "Images (*.png *.bmp *.svg *.pdf)" });
        // filePath() returns an absolute name unchanged and joins a bare one to the folder, so
        // both forms work; value(0) gives an empty text if nothing is selected.
        startFile = QDir(dialog->directory()).filePath(dialog->selectedFiles().value(0));
        answerFileDialog(dialog, m_dir.filePath("chosen.jpg"));
    });
    QTest::mouseClick(d.browsePushButton, Qt::LeftButton);
    // The dialog opens at the current path.
    QCOMPARE(QFileInfo(startFile).fileName(), QString("_diagram.png"));
    QCOMPARE(d.path, m_dir.filePath("chosen.jpg.png"));
    QCOMPARE(d.fileLabel->text(), d.path);
}

void TestExport::browseCancelledEmptiesPath()
{
    ExportWidget d(nullptr, "/start");
    testhelpers::cancelNextFileDialog();
    d.browsePressed();
    QVERIFY(d.path.isEmpty());
    QVERIFY(d.fileLabel->text().isEmpty());
    // With an empty path the title keeps its separator with nothing behind it, unlike the start
    // title, which has none.
    QCOMPARE(d.windowTitle(), QString("Export Diagram - "));
}

void TestExport::emptiedFieldMeansNoFile()
{
    ExportWidget d(nullptr, "/start");
    // A real path comes first, so that the empty edit has something to remove.
    typePath(d, "/tmp/some.png");
    typePath(d, "");
    // Not a file named ".png" in the working directory.
    QVERIFY(d.path.isEmpty());
    QVERIFY(d.fileLabel->text().isEmpty());
}

// The rows fix the rule: a path of up to 20 characters is shown whole; a longer one becomes its
// first and last part around "...", with a separator in front even if the path had none. With 21
// characters "/a/bcdefghijklmno.png" is shortened, although its short form has 25.
void TestExport::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // path (stored as typed)              shown after "Export Diagram - "
    QTest::newRow("home, 29 chars") << "/home/user/plots/_diagram.png"
                                    << "/home/.../_diagram.png";
    QTest::newRow("drive, 21 chars") << "D:\\data\\plots\\fig.png"
                                     << "\\D:\\...\\fig.png";
    QTest::newRow("tmp, 17 chars") << "/tmp/_diagram.png"
                                   << "/tmp/_diagram.png";
    QTest::newRow("20 chars whole") << "/abcdefghijklmno.png"
                                    << "/abcdefghijklmno.png";
    QTest::newRow("21 chars, two parts") << "/a/bcdefghijklmno.png"
                                         << "/a/.../bcdefghijklmno.png";
    // Empty parts between doubled separators do not count, so the first part is "srv" and the last
    // "y.png".
    QTest::newRow("empty parts dropped") << "//srv//share//x//y.png"
                                         << "/srv/.../y.png";
    // Long enough to be shortened, but with one non-empty part there is nothing to leave out, so
    // it stays whole.
    QTest::newRow("one part, slashes") << "////////////////////a.png"
                                       << "////////////////////a.png";
    QTest::newRow("one part, long name") << "/a_very_long_file_name.png"
                                         << "/a_very_long_file_name.png";
    QTest::newRow("one part, backslashes") << "\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\b.png"
                                           << "\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\b.png";
    // The separator that occurs more often splits the path. Here both occur twice and the slash
    // wins, so the last part is everything after the second slash, backslash included.
    QTest::newRow("equal counts choose slash") << "a/b\\c/d\\efghijklmnop.png"
                                               << "/a/.../d\\efghijklmnop.png";
}

void TestExport::title()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    ExportWidget d(nullptr, "/start");
    testhelpers::TraceCapture trace;
    typePath(d, path);
    // Every row ends in ".png", the format at the start, so the extension rule leaves the path
    // alone and the title alone is tested.
    QCOMPARE(d.path, path);
    QCOMPARE(d.windowTitle(), "Export Diagram - " + shown);
    // Diagnostics: the full path, then the shortened form.
    QCOMPARE(trace.lines.mid(trace.lines.size() - 2), (QStringList { path, shown }));
}

void TestExport::formatSwitchReplacesExtension()
{
    ExportWidget d(nullptr, "/start");
    typePath(d, "/tmp/x/_diagram.png");
    chooseFormat(d, 1);
    QCOMPARE(d.path, QString("/tmp/x/_diagram.bmp"));
    QCOMPARE(d.fileLabel->text(), d.path);
    QCOMPARE(d.windowTitle(), QString("Export Diagram - /tmp/x/_diagram.bmp"));
    chooseFormat(d, 0);
    QCOMPARE(d.path, QString("/tmp/x/_diagram.png"));

    // Before any edit the start path follows the format too.
    ExportWidget fresh(nullptr, "/start");
    chooseFormat(fresh, 1);
    QCOMPARE(fresh.path, QString("/start/_diagram.bmp"));
}

void TestExport::formatSwitchWithoutPath()
{
    ExportWidget d(nullptr, "/start");
    testhelpers::cancelNextFileDialog();
    d.browsePressed();
    // Taken after the cancelled browse, when the path is empty: a switch of format must not make a
    // file named just ".bmp" of it.
    const QString title = d.windowTitle();
    chooseFormat(d, 1);
    QVERIFY(d.path.isEmpty());
    QCOMPARE(d.windowTitle(), title);
}

void TestExport::quadratic()
{
    ExportWidget d(nullptr, "/start");
    QTest::mouseClick(d.qCheckBox, Qt::LeftButton);
    QVERIFY(d.qCheckBox->isChecked());
    // Ticking the box copies the width at once, 768 becoming 1024, and the height then follows
    // each change of the width.
    QCOMPARE(d.hSpinBox->value(), 1024);
    QVERIFY(d.hSpinBox->isReadOnly());

    d.wSpinBox->setValue(500);
    QCOMPARE(d.hSpinBox->value(), 500);

    QTest::mouseClick(d.qCheckBox, Qt::LeftButton);
    QVERIFY(!d.qCheckBox->isChecked());
    // Unticking does not bring back the old 768: the height keeps its last value, can be edited,
    // and no longer follows the width, as the change to 700 shows.
    QCOMPARE(d.hSpinBox->value(), 500);
    QVERIFY(!d.hSpinBox->isReadOnly());
    d.wSpinBox->setValue(700);
    QCOMPARE(d.hSpinBox->value(), 500);
}

void TestExport::closeButtonHides()
{
    ExportWidget d(nullptr, "/start");
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.cancelPushButton, Qt::LeftButton);
    QVERIFY(!d.isVisible());
}

void TestExport::exportsPlotWithBlackBackground()
{
    ShownWindow main;
    // Without projected elements the picture would be background only, and the checks below would
    // say nothing about the plot.
    QVERIFY(main.w.drawWidget()->elementCount() > 0);
    ExportWidget& d = main.openDialog();
    QVERIFY(d.isVisible());
    d.wSpinBox->setValue(1000);
    // The height box is read-only at the start, but that stops only typing; setValue() still
    // works. The 2:1 shape differs from the default 1024 x 768, so a picture of the right size
    // proves that both values were used.
    d.hSpinBox->setValue(500);
    const QString name = m_dir.filePath("black.png");
    typePath(d, name);
    QCOMPARE(pressOk(d), QString());
    QVERIFY(!d.isVisible());

    QImage image(name);
    QCOMPARE(image.size(), QSize(1000, 500));
    // Opposite corners lie outside the cube and show the plain background.
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(999, 499), qRgb(0, 0, 0));
    // The cube is white: its pixels are greys, and bright ones among them.
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            QVERIFY2(isGrey(c), qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            brightest = std::max(brightest, qRed(c));
        }
    }
    // Needed beside the grey check, which an entirely black picture would pass as well.
    QVERIFY2(brightest > 200, qPrintable(QString::number(brightest)));
}

void TestExport::whiteBackgroundDarkensGreys()
{
    ShownWindow main;
    ExportWidget& d = main.openDialog();
    d.wSpinBox->setValue(1000);
    d.hSpinBox->setValue(500);
    QTest::mouseClick(d.wbCheckBox, Qt::LeftButton);
    const QString name = m_dir.filePath("white.png");
    typePath(d, name);
    QCOMPARE(pressOk(d), QString());

    QImage image(name);
    QCOMPARE(image.size(), QSize(1000, 500));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(999, 499), qRgb(255, 255, 255));
    // The white cube turns dark grey: at most 63 where a line covers a pixel whole.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            QVERIFY(isGrey(c));
            darkest = std::min(darkest, qRed(c));
        }
    }
    // An empty white picture would give 255. The limit leaves room for smoothed lines: one that
    // covers half a pixel mixes 63 and 255 to 159, which is still below 160.
    QVERIFY2(darkest < 160, qPrintable(QString::number(darkest)));
}

void TestExport::elementColours_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<bool>("whiteBackground");
    QTest::addColumn<QRgb>("pixel");
    // element colour      white bg   picture
    QTest::newRow("white on black") << 0xFFFFFFFFu << false << qRgb(255, 255, 255);
    // On white, greys are divided by four, so that white lines do not vanish: 255 / 4 gives 63
    // and, in the next row, 200 / 4 gives 50. Colours with unequal channels stay as they are on
    // either background.
    QTest::newRow("white on white") << 0xFFFFFFFFu << true << qRgb(63, 63, 63);
    QTest::newRow("grey on white") << 0xFFC8C8C8u << true << qRgb(50, 50, 50);
    QTest::newRow("colour on white") << 0xFFC81E0Au << true << qRgb(200, 30, 10);
    QTest::newRow("colour on black") << 0xFFC81E0Au << false << qRgb(200, 30, 10);
    QTest::newRow("alpha ignored") << 0x00C81E0Au << false << qRgb(200, 30, 10);
}

void TestExport::elementColours()
{
    QFETCH(uint, color);
    QFETCH(bool, whiteBackground);
    QFETCH(QRgb, pixel);

    ShownWindow main;
    // A large solid in front of the cube, all of its faces painted in the row's colour.
    ZOLT3D_II_Creator creator;
    main.w.drawWidget()->addObject(creator.createPyramid(1200.0f, 1200.0f, int(0xFFFFFFFFu)));
    // Projects again so that the new solid's faces are in the element list; the colours are set on
    // that list, hence after this call.
    main.w.drawWidget()->calc();
    int polygons = 0;
    for (int i = 0; i < main.w.drawWidget()->elementCount(); ++i) {
        ZOLT3D_II_Element* e = main.w.drawWidget()->elements()[i];
        if (e->type == ZOLT3D_II_Element::Polygon) {
            e->shadedColor = int(color);
            ++polygons;
        }
    }
    // Guards against a loop that painted nothing, for which the pixel count below would be
    // meaningless.
    QVERIFY(polygons > 0);

    ExportWidget& d = main.openDialog();
    d.wSpinBox->setValue(1000);
    d.hSpinBox->setValue(500);
    d.wbCheckBox->setChecked(whiteBackground);
    const QString name = m_dir.filePath("colours.png");
    typePath(d, name);
    QCOMPARE(pressOk(d), QString());

    // Only exact matches are counted below, so smoothed edge pixels do not help; 10000 is 2% of
    // the 500000 pixels.
    QImage image(name);
    QCOMPARE(image.size(), QSize(1000, 500));
    // The faces fill a large area in exactly this colour.
    QVERIFY2(countPixels(image, pixel) > 10000, qPrintable(QString::number(countPixels(image, pixel))));
}

void TestExport::bmpFormat()
{
    ShownWindow main;
    ExportWidget& d = main.openDialog();
    const QString name = m_dir.filePath("picture");
    // Typed as a PNG first, so the export has to use the name as changed by the switch; the last
    // check makes sure nothing was written under the old one.
    typePath(d, name + ".png");
    chooseFormat(d, 1);
    QCOMPARE(d.path, name + ".bmp");
    d.wSpinBox->setValue(320);
    d.hSpinBox->setValue(200);
    QCOMPARE(pressOk(d), QString());

    QFile file(name + ".bmp");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A BMP file starts with these two letters, so the content is tested and not just the
    // extension.
    QCOMPARE(file.read(2), QByteArray("BM"));
    QCOMPARE(QImage(name + ".bmp").size(), QSize(320, 200));
    QVERIFY(!QFileInfo::exists(name + ".png"));
}

void TestExport::losslessPicturesHaveNoQuality_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("png") << 0;
    QTest::newRow("bmp") << 1;
}

// PNG and BMP keep every pixel, so the quality box is off for them, from the start; whatever it
// holds, a PNG is written with its writer's default compression: small, not stored raw.
void TestExport::losslessPicturesHaveNoQuality()
{
    QFETCH(int, format);
    ShownWindow main;
    main.w.loadFile(QStringLiteral(KESTROV_EXAMPLES_DIR "/weather_stations.txt"));
    QVERIFY(main.w.dataLoaded());
    ExportWidget& d = main.openDialog();
    QVERIFY(!d.qSpinBox->isEnabled());
    // Leaves for svg and comes back, so the state of the quality box is tested after a switch as
    // well as at the start.
    chooseFormat(d, 2);
    chooseFormat(d, format);
    QVERIFY(!d.qSpinBox->isEnabled());

    const QString extension = d.fComboBox->itemText(format);
    QByteArray files[2];
    for (const int quality : { 100, 1 }) {
        // The box is disabled, which stops the user but not setValue(), so both ends of its range
        // reach the export.
        d.qSpinBox->setValue(quality);
        const QString name = m_dir.filePath(QStringLiteral("quality%1.").arg(quality) + extension);
        typePath(d, name);
        QCOMPARE(pressOk(d), QString());
        // The comparison serves as the index: quality 100 goes to files[0], quality 1 to files[1].
        files[quality == 1] = testhelpers::readFile(name);
        // A successful "Ok" has hidden the dialog, so it is opened again for the next round.
        main.openDialog();
    }
    // The quality changes nothing of the picture; the view it carries records the dialog's
    // settings, the quality among them.
    QCOMPARE(withoutView(files[0]), withoutView(files[1]));
    const QImage picture = QImage::fromData(files[0]);
    QCOMPARE(picture.size(), QSize(1024, 768));
    if (extension == "png") {
        QBuffer defaultWriter;
        QVERIFY(defaultWriter.open(QIODevice::WriteOnly));
        QVERIFY(QImageWriter(&defaultWriter, "png").write(picture));
        // The same picture written to memory with default settings is the measure; the 1024 bytes
        // on top leave room for the view that the exported file carries.
        QVERIFY2(files[0].size() <= defaultWriter.size() + 1024,
            qPrintable(QStringLiteral("%1 bytes against %2").arg(files[0].size()).arg(defaultWriter.size())));
    }
}

void TestExport::firstOkAsksForFileAtHome()
{
    ShownWindow main;
    ExportWidget& d = main.openDialog();
    QVERIFY(d.fileLabel->text().isEmpty());
    QString startFile;
    const QString name = m_dir.filePath("first.png");
    // This handler and the watch in pressOk() run at the same time: the handler answers the file
    // dialog, while the watch would report a message box.
    testhelpers::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        startFile = QDir(dialog->directory()).filePath(dialog->selectedFiles().value(0));
        answerFileDialog(dialog, name);
    });
    QCOMPARE(pressOk(d), QString());
    // The window's dialog starts in the home folder, while the dialogs built directly in other
    // tests start in the folder they are given.
    QCOMPARE(startFile, QDir::home().filePath("_diagram.png"));
    QCOMPARE(QImage(name).size(), QSize(1024, 768));
    QVERIFY(!d.isVisible());
}

void TestExport::failureWarnsAndStaysOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "no/such/folder/pic.png";
    // The name belongs to an existing folder, so no file can be opened for writing there, although
    // the parent folder exists.
    QTest::newRow("a folder") << "folder.png";
}

void TestExport::failureWarnsAndStaysOpen()
{
    QFETCH(QString, name);
    // mkpath() also succeeds when the folder is already there, as it is for the second row,
    // because the rows share m_dir.
    QVERIFY(QDir(m_dir.path()).mkpath("folder.png"));
    ShownWindow main;
    ExportWidget& d = main.openDialog();
    typePath(d, m_dir.filePath(name));
    MessageBoxRecord box;
    // Used instead of pressOk() because the title is checked too. It is set up before the click,
    // which does not return until the box has been answered.
    testhelpers::recordNextMessageBox(&box);
    QTest::mouseClick(d.okPushButton, Qt::LeftButton);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QString("QtKelm"));
    QCOMPARE(box.text, QString("Fehler beim Speichern des Bildes!"));
    // Open with the path kept, so that the user can correct it.
    QVERIFY(d.isVisible());
    QCOMPARE(d.path, m_dir.filePath(name));
}

void TestExport::cancelledNameWarns()
{
    ShownWindow main;
    ExportWidget& d = main.openDialog();
    MessageBoxRecord box;
    cancelFileDialogThenRecordMessage(&box);
    QTest::mouseClick(d.okPushButton, Qt::LeftButton);
    QVERIFY(box.seen);
    // A cancelled name leaves an empty path and ends in the same message as a failed write; the
    // dialog stays open for another try.
    QCOMPARE(box.text, QString("Fehler beim Speichern des Bildes!"));
    QVERIFY(d.isVisible());
    QVERIFY(d.path.isEmpty());
}

// Provides main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
