// Loads that take a while: the progress dialog, Cancel (also in the middle of one gzip member
// that expands far), a failing load behind the dialog, the window going on (repainting,
// refusing a second load) while the file is read, a file that grows while it is read, and the
// load of a picture made without a window, which reads on its own thread and shows nothing.
//
// The reader is held at a progress report (its first, or the first that a test picks) by a
// gate (ReadProgress's report hook), so a load lasts exactly as long as a test wants, whatever
// the machine's speed.

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "io/ReadProgress.h"
#include "plot/DrawWidget.h"
#include "tests/common/TestHelpers.h"
#include "window/QtKelm.h"

namespace {

using testhelpers::dataFile;

// Holds the reading thread at its first progress report (or the first that holdAt picks) until
// it is opened, and counts the reports after that one.
class ReadGate
{
public:
    explicit ReadGate(std::function<bool(const ReadProgress&)> holdAt = {})
        : m_holdAt(std::move(holdAt))
    {
        ReadProgress::setReportHook([this](const ReadProgress& progress) { pass(progress); });
    }
    ~ReadGate()
    {
        open();
        ReadProgress::setReportHook({});
    }
    void open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool reached()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached;
    }
    // What the report held at said: its stage's bytes done and in all.
    std::size_t heldDone()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_heldDone;
    }
    std::size_t heldTotal()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_heldTotal;
    }
    int reportsAfter()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_reportsAfter;
    }

private:
    void pass(const ReadProgress& progress)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_reached) {
            ++m_reportsAfter;
            return;
        }
        if (m_holdAt && !m_holdAt(progress))
            return;
        m_reached = true;
        m_heldDone = progress.done();
        m_heldTotal = progress.total();
        m_changed.wait(lock, [this] { return m_open; });
    }

    std::function<bool(const ReadProgress&)> m_holdAt;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_reached = false;
    std::size_t m_heldDone = 0;
    std::size_t m_heldTotal = 0;
    int m_reportsAfter = 0;
};

QProgressDialog* visibleProgress(QtKelm& w)
{
    auto* dialog = w.findChild<QProgressDialog*>(QStringLiteral("loadProgress"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Calls step every 10 ms while a load runs until it returns true; after 20 s without that the
// gate is opened, so that a fault ends the test instead of hanging it.
class WhileLoading
{
public:
    WhileLoading(ReadGate& gate, std::function<bool()> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &gate, step] {
            m_waited += kTickMs;
            if (step() || m_waited > kGiveUpMs) {
                m_timer.stop();
                gate.open();
            }
        });
        m_timer.start(kTickMs);
    }

private:
    static constexpr int kTickMs = 10;
    static constexpr int kGiveUpMs = 20000;
    QTimer m_timer;
    int m_waited = 0;
};

// What a user sees of a loaded table, to compare before and after a cancelled load.
struct WindowState
{
    std::vector<std::string> colNames;
    std::vector<std::vector<double>> data;
    ColumnAssignment::Columns assignment;
    QList<int> chooserIndexes;
    std::vector<double> curMin, curMax;
    int visibleCount = 0;
    size_t symbols = 0;
    QString title;
    QString dataDir;
    Vec3Df eye, centre;
    bool loaded = false;

    static WindowState of(QtKelm& w)
    {
        WindowState s;
        s.colNames = w.table().labels();
        s.data = testhelpers::columnsOf(w.table());
        s.assignment = w.assignment().columns();
        for (QComboBox* chooser :
            { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox, w.rComboBox })
            s.chooserIndexes.append(chooser->currentIndex());
        for (int c = 0; c < w.rangeFilter().columnCount(); ++c) {
            s.curMin.push_back(w.rangeFilter().bounds(c).lower);
            s.curMax.push_back(w.rangeFilter().bounds(c).upper);
        }
        s.visibleCount = w.visibleCount();
        s.symbols = w.drawWidget()->symbols().size();
        s.title = w.windowTitle();
        s.dataDir = w.dataDir();
        s.eye = w.drawWidget()->viewer()->getPosition();
        s.centre = w.drawWidget()->viewer()->getCenter();
        s.loaded = w.dataLoaded();
        return s;
    }
};

void choose(QComboBox* chooser, int index)
{
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

// A copy of a fixture in a folder of its own, so that the directory a load remembers tells
// which load it was.
QString copyInto(const QTemporaryDir& dir, const char* fixture)
{
    const QString target = dir.filePath(QLatin1String(fixture));
    QFile::remove(target);
    return QFile::copy(dataFile(fixture), target) ? target : QString();
}

} // namespace

class TestLoadProgress : public QObject
{
    Q_OBJECT

private slots:
    void slowLoadShowsProgress();
    void cancelKeepsTheEarlierTable_data();
    void cancelKeepsTheEarlierTable();
    void cancelWithinOneGzipMember();
    void slowFailingLoadWarnsAfterTheDialog();
    void noSecondLoadWhileOneRuns();
    void windowRepaintsWhileReading();
    void changingFileIsReported_data();
    void changingFileIsReported();
    void loadWithoutProgressReadsOnTheCallingThread();
};

void TestLoadProgress::slowLoadShowsProgress()
{
    QtKelm w;
    w.show();
    ReadGate gate;
    QString readingText;
    bool modal = false;
    QStringList texts; // every text the dialog showed, from the read to the plot
    QTimer recorder;
    QObject::connect(&recorder, &QTimer::timeout, [&] {
        if (QProgressDialog* dialog = visibleProgress(w)) {
            if (texts.isEmpty() || texts.last() != dialog->labelText())
                texts.append(dialog->labelText());
        }
    });
    recorder.start(0);
    const WhileLoading watch(gate, [&] {
        QProgressDialog* dialog = visibleProgress(w);
        if (!dialog)
            return false;
        readingText = dialog->labelText();
        modal = dialog->isModal();
        return true;
    });
    w.loadFile(dataFile("cli_table.txt"));
    recorder.stop();

    QVERIFY(gate.reached());
    QVERIFY(modal);
    QVERIFY2(readingText.contains(QStringLiteral("cli_table.txt")), qPrintable(readingText));
    QVERIFY2(readingText.contains(QStringLiteral("MB")), qPrintable(readingText));
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().columnCount(), 5);
    QCOMPARE(w.table().labels().front(), std::string("air temp"));
    // Once the file is read the dialog says so, and it is gone when the load is over.
    QVERIFY2(texts.contains(QStringLiteral("Building the plot")), qPrintable(texts.join(" | ")));
    QVERIFY(!w.findChild<QProgressDialog*>());
    QVERIFY(!w.fileLoading());
}

void TestLoadProgress::cancelKeepsTheEarlierTable_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Cancel pressed") << true;
    QTest::newRow("dialog closed") << false;
}

void TestLoadProgress::cancelKeepsTheEarlierTable()
{
    QFETCH(bool, byButton);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString other = copyInto(dir, "labelled_tab.txt");
    QVERIFY(!other.isEmpty());

    QtKelm w;
    w.show();
    w.loadFile(dataFile("cli_table.txt"));
    QVERIFY(w.dataLoaded());
    choose(w.xComboBox, 1);
    choose(w.yComboBox, 2);
    choose(w.zComboBox, 3);
    choose(w.cComboBox, 5);
    choose(w.rComboBox, 1);
    w.maxEdit->setText(QStringLiteral("15"));
    emit w.maxEdit->editingFinished();
    w.drawWidget()->viewer()->setPosition(Vec3Df(4000, 3500, 5000));
    w.drawWidget()->calc();
    const WindowState before = WindowState::of(w);
    QVERIFY(before.visibleCount < w.table().rowCount()); // the filter holds some rows back

    ReadGate gate;
    bool cancelled = false;
    const WhileLoading watch(gate, [&] {
        QProgressDialog* dialog = visibleProgress(w);
        if (!dialog)
            return false;
        if (byButton) {
            auto* button = dialog->findChild<QPushButton*>();
            if (!button)
                return false;
            button->click();
        } else {
            dialog->close();
        }
        cancelled = true;
        return true;
    });
    w.loadFile(other);

    QVERIFY(cancelled);
    const WindowState after = WindowState::of(w);
    QVERIFY(after.loaded);
    QCOMPARE(after.colNames, before.colNames);
    QVERIFY(testhelpers::sameColumns(after.data, before.data));
    QCOMPARE(after.assignment, before.assignment);
    QCOMPARE(after.chooserIndexes, before.chooserIndexes);
    QCOMPARE(after.curMin, before.curMin);
    QCOMPARE(after.curMax, before.curMax);
    QCOMPARE(after.visibleCount, before.visibleCount);
    QCOMPARE(after.symbols, before.symbols);
    QCOMPARE(after.title, before.title);
    QCOMPARE(after.dataDir, before.dataDir);
    QCOMPARE(after.eye.x, before.eye.x);
    QCOMPARE(after.eye.y, before.eye.y);
    QCOMPARE(after.eye.z, before.eye.z);
    QCOMPARE(after.centre.x, before.centre.x);
    QVERIFY(!w.findChild<QProgressDialog*>());

    // Nothing is left behind: the next load goes through.
    w.loadFile(other);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().labels().front(), std::string("Height"));
    QCOMPARE(w.dataDir(), QFileInfo(other).path());
}

// A gzip file of one member that expands to 32 MiB of rows and whose trailer claims 4 GiB: Cancel
// during its decompression stops it at the next step of the decompressor, and the window keeps
// its table.
void TestLoadProgress::cancelWithinOneGzipMember()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray plain;
    plain.reserve(qsizetype(32) << 20);
    while (plain.size() + 4 <= plain.capacity())
        plain += "0\n1\n";
    QByteArray packed = testhelpers::gzipped(plain);
    packed.replace(packed.size() - 4, 4, QByteArray(4, char(0xff))); // the stated length
    const QString path = dir.filePath(QStringLiteral("claims.txt.gz"));
    QVERIFY(testhelpers::writeFile(path, packed));

    QtKelm w;
    w.show();
    w.loadFile(dataFile("cli_table.txt"));
    QVERIFY(w.dataLoaded());
    choose(w.xComboBox, 1);
    const WindowState before = WindowState::of(w);

    // Held at a step of the decompression that has more of the member after it.
    ReadGate gate([](const ReadProgress& progress) {
        return progress.stage() == ReadProgress::Stage::Decompression && progress.done() > 0;
    });
    QString shown;
    const WhileLoading watch(gate, [&] {
        QProgressDialog* dialog = visibleProgress(w);
        auto* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
        if (!button || !gate.reached())
            return false;
        shown = dialog->labelText();
        button->click();
        return true;
    });
    w.loadFile(path);

    QVERIFY2(shown.startsWith(QStringLiteral("Decompressing claims.txt.gz")), qPrintable(shown));
    QVERIFY(gate.heldDone() < gate.heldTotal());
    QCOMPARE(gate.reportsAfter(), 0); // not one step more
    const WindowState after = WindowState::of(w);
    QVERIFY(after.loaded);
    QCOMPARE(after.colNames, before.colNames);
    QVERIFY(testhelpers::sameColumns(after.data, before.data));
    QCOMPARE(after.chooserIndexes, before.chooserIndexes);
    QCOMPARE(after.title, before.title);
    QCOMPARE(after.dataDir, before.dataDir);
    QVERIFY(!w.findChild<QProgressDialog*>());
    QVERIFY(!w.fileLoading());
}

void TestLoadProgress::slowFailingLoadWarnsAfterTheDialog()
{
    QtKelm w;
    w.show();
    w.loadFile(dataFile("cli_table.txt"));
    QVERIFY(w.dataLoaded());
    choose(w.xComboBox, 1);

    ReadGate gate;
    const WhileLoading watch(gate, [&] { return visibleProgress(w) != nullptr; });
    // When the warning shows, the dialog is gone and the window is already without a table.
    testhelpers::MessageBoxRecord record;
    bool progressWithWarning = true;
    bool loadedWithWarning = true;
    QString titleWithWarning;
    testhelpers::onNextModal(
        [&](QWidget* modal) {
            progressWithWarning = visibleProgress(w) != nullptr;
            loadedWithWarning = w.dataLoaded();
            titleWithWarning = w.windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                record.seen = true;
                record.title = box->windowTitle();
                record.text = box->text();
                box->accept();
            } else {
                modal->close();
            }
        },
        30000);
    w.loadFile(dataFile("one_field_more.csv"));

    QVERIFY(record.seen);
    QCOMPARE(record.title, QStringLiteral("QtKelm"));
    QCOMPARE(record.text, QStringLiteral("Variierende Anzahl von Spalten\nin Zeile 3!"));
    QVERIFY(!progressWithWarning);
    QVERIFY(!loadedWithWarning);
    QCOMPARE(titleWithWarning, QStringLiteral("Kestrov Plotter"));
    QVERIFY(!w.dataLoaded());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrov Plotter"));
    QCOMPARE(w.xComboBox->count(), 1);
    QCOMPARE(w.assignment().columns(), (ColumnAssignment::Columns { -1, -1, -1, -1, -1 }));
    QCOMPARE(w.dataDir(), QFileInfo(dataFile("one_field_more.csv")).path());
}

void TestLoadProgress::noSecondLoadWhileOneRuns()
{
    QtKelm w;
    w.resize(958, 616);
    w.show();
    ReadGate gate;
    bool tried = false;
    bool dropAccepted = true;
    bool progressInFront = false;
    const WhileLoading watch(gate, [&] {
        if (!visibleProgress(w))
            return false;
        tried = true;
        // Started by the command line or a drop (both call loadFile), by the button.
        w.loadFile(dataFile("labelled_tab.txt"));
        w.loadButton->click();
        progressInFront = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr;
        // A drag over the window is refused while the file loads.
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(dataFile("labelled_tab.txt")) });
        const QPoint pos = w.drawWidget()->mapTo(&w, w.drawWidget()->rect().center());
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.windowHandle(), &enter);
        dropAccepted = enter.isAccepted();
        return true;
    });
    w.loadFile(dataFile("cli_table.txt"));

    QVERIFY(tried);
    // The button opened no file dialog: the progress dialog stayed the one in front.
    QVERIFY(progressInFront);
    QVERIFY(!dropAccepted);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().labels().front(), std::string("air temp"));
    QTest::qWait(50); // nothing queued comes after it
    QCOMPARE(w.table().labels().front(), std::string("air temp"));
    QVERIFY(!w.fileLoading());
}

void TestLoadProgress::windowRepaintsWhileReading()
{
    QtKelm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int paints = 0;
    class PaintCounter : public QObject
    {
    public:
        explicit PaintCounter(int& count)
            : m_count(count)
        { }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++m_count;
            return false;
        }

    private:
        int& m_count;
    } counter(paints);
    w.drawWidget()->installEventFilter(&counter);

    ReadGate gate;
    bool asked = false;
    int paintsWhileReading = 0;
    const WhileLoading watch(gate, [&] {
        if (!gate.reached())
            return false;
        if (!asked) {
            paints = 0;
            w.drawWidget()->update();
            asked = true;
            return false;
        }
        paintsWhileReading = paints;
        return paints > 0;
    });
    w.loadFile(dataFile("cli_table.txt"));
    w.drawWidget()->removeEventFilter(&counter);

    QVERIFY(asked);
    QVERIFY(paintsWhileReading > 0);
    QVERIFY(w.dataLoaded());
}

void TestLoadProgress::changingFileIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rowsAfter");

    QTest::newRow("rows appended") << "changing.txt"
                                   << "grown" << 5;
    QTest::newRow("cut in its last value") << "changing.txt"
                                           << "cut" << 3;
    QTest::newRow("gzipped, cut") << "changing.txt.gz"
                                  << "cut" << -1;
}

// A file that another program changes while it loads (rows appended, or cut short in the middle
// of its last value, 668.614 to 668) is not loaded: the window warns and keeps the table it had.
// The next load takes the file as it is then.
void TestLoadProgress::changingFileIsReported()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    QFETCH(int, rowsAfter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString earlier = dir.filePath(QStringLiteral("earlier.txt"));
    QVERIFY(testhelpers::writeFile(earlier, "a b\n1 2\n3 4\n"));
    const QByteArray plain("1 2\n3 4\n5 668.614\n");
    const QByteArray bytes = name.endsWith(QLatin1String(".gz")) ? testhelpers::gzipped(plain) : plain;
    const QString path = dir.filePath(name);
    QVERIFY(testhelpers::writeFile(path, bytes));

    QtKelm w;
    w.show();
    w.loadFile(earlier);
    QVERIFY(w.dataLoaded());
    choose(w.xComboBox, 1);
    const WindowState before = WindowState::of(w);

    ReadGate gate; // at the read's first report, when the file's size is known
    bool changed = false;
    const WhileLoading watch(gate, [&] {
        if (!gate.reached())
            return false;
        QFile file(path);
        changed = change == QLatin1String("grown")
            ? file.open(QIODevice::Append) && file.write("7 8\n9 10\n") == 9
            : QFile::resize(path, bytes.size() - 5);
        return true;
    });
    testhelpers::MessageBoxRecord box;
    testhelpers::recordNextMessageBox(&box);
    w.loadFile(path);

    QVERIFY(changed);
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("QtKelm"));
    QCOMPARE(box.text,
        QStringLiteral("Die Datei wurde w\u00e4hrend des Lesens ver\u00e4ndert!\n"
                       "Bitte erneut laden, wenn sie fertig ist."));
    const WindowState after = WindowState::of(w);
    QVERIFY(after.loaded);
    QCOMPARE(after.colNames, before.colNames);
    QVERIFY(testhelpers::sameColumns(after.data, before.data));
    QCOMPARE(after.assignment, before.assignment);
    QCOMPARE(after.chooserIndexes, before.chooserIndexes);
    QCOMPARE(after.visibleCount, before.visibleCount);
    QCOMPARE(after.symbols, before.symbols);
    QCOMPARE(after.title, before.title);

    if (rowsAfter < 0)
        return; // a gzip file cut short is damaged, and says so
    w.loadFile(path);
    QVERIFY(w.dataLoaded());
    QCOMPARE(w.table().rowCount(), rowsAfter);
}

void TestLoadProgress::loadWithoutProgressReadsOnTheCallingThread()
{
    QtKelm w;
    w.setLoadProgressShown(false);
    bool onThisThread = true;
    int reports = 0;
    ReadProgress::setReportHook([&](const ReadProgress&) {
        ++reports;
        onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
    });
    w.loadFile(dataFile("cli_table.txt"));
    ReadProgress::setReportHook({});
    QVERIFY(reports > 0);
    QVERIFY(onThisThread);
    QVERIFY(w.dataLoaded());
    QVERIFY(!w.findChild<QProgressDialog*>());
}

QTEST_MAIN(TestLoadProgress)
#include "tst_loadprogress.moc"
