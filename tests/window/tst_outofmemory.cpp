// Running out of memory in a load, a column choice or a scene build ends in the warning
// "Datei zu groß für den Speicher!" with the window reset, never in std::terminate.
//
// Each case runs this program again as a child process whose address space is limited
// (setrlimit(RLIMIT_AS)) to what it uses plus a margin. The load walks the margin from too
// little to read the file to enough for everything: whichever allocation fails, the child must
// end normally with either the table loaded or the warning and the empty window, and some
// margin must fail after a good read. The choices run after a load with the free memory taken.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "window/QtKelm.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTROV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROV_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr const char* kChildFlag = "--out-of-memory-child";
// One column of a million numbers, unlabelled (rows and columns are named "1", "2", ...):
// a few MB of file that take some hundred MB to show.
constexpr int kRows = 1000000;
constexpr qint64 kMiB = 1024 * 1024;
const QString kWarning = QStringLiteral("Datei zu groß für den Speicher!");

// The address space the process holds now, in bytes.
qint64 addressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readLine().split(' ').value(0).toLongLong() * qint64(::sysconf(_SC_PAGESIZE));
}

bool limitAddressSpace(qint64 margin)
{
    const qint64 used = addressSpace();
    rlimit limit {};
    if (used < 0 || ::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = rlim_t(used + margin);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Takes the free memory that the process still holds (and what the limit allows beyond it) in
// blocks, and gives back the last few, so that a choice finds room for small allocations but
// for nothing large. The blocks stay taken until the child ends.
constexpr std::size_t kBalloonBlock = 64 * 1024;
constexpr std::size_t kBalloonBlocks = std::size_t(1) << 20;
constexpr std::size_t kBlocksGivenBack = 32;

void fillAddressSpace(std::vector<void*>& blocks)
{
    while (blocks.size() < blocks.capacity()) {
        void* block = std::malloc(kBalloonBlock);
        if (!block)
            break;
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < kBlocksGivenBack && !blocks.empty(); ++i) {
        std::free(blocks.back());
        blocks.pop_back();
    }
}

void choose(QComboBox* chooser, int index)
{
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

// The child: `stage` is "load" (the limit is set before the load) or "choice": a load with
// "Tiny data symbols" checked and without limit, then, with the address space limited and its
// free part taken, the five column choices and the switch to tetrahedra. Prints one line that starts
// with "outcome" and says what the window shows at the end; the exit status is 0 unless the
// child could not do its part.
int runChild(int argc, char** argv)
{
    const QString stage = QString::fromLocal8Bit(argv[2]);
    const QString file = QString::fromLocal8Bit(argv[3]);
    const qint64 margin = QByteArray(argv[4]).toLongLong() * kMiB;

    QApplication app(argc, argv);
    QtKelm w;
    w.resize(800, 600);
    w.show();
    QCoreApplication::processEvents();

    QString boxTitle, boxText;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxTitle = box->windowTitle();
            boxText = box->text();
            box->accept();
        }
    });
    answer.start(10);

    if (stage == QLatin1String("load")) {
        if (!limitAddressSpace(margin))
            return 2;
        w.loadFile(file);
    } else {
        w.forceCheckBox->setChecked(true);
        w.loadFile(file);
        std::vector<void*> balloon;
        balloon.reserve(kBalloonBlocks);
        if (!w.dataLoaded() || !limitAddressSpace(margin))
            return 2;
        fillAddressSpace(balloon);
        QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
        for (QComboBox* chooser : choosers) {
            if (w.dataLoaded())
                choose(chooser, 1);
        }
        if (w.dataLoaded())
            w.forceCheckBox->setChecked(false);
    }
    answer.stop();

    QStringList counts;
    for (const QComboBox* chooser :
        { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox, w.rComboBox })
        counts.append(QString::number(chooser->count()));
    const QString outcome
        = QStringLiteral("outcome loaded=%1 rows=%2 choosers=%3 window=\"%4\" box=\"%5\" \"%6\"")
              .arg(int(w.dataLoaded()))
              .arg(w.table().rowCount())
              .arg(counts.join(QLatin1Char(',')), w.windowTitle(), boxTitle, boxText);
    std::printf("%s\n", outcome.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

struct ChildResult
{
    bool ranToItsEnd = false;
    bool readCompleted = false; // the reader's closing trace line was written
    QString outcome;
    QString failure; // why the child did not run to its end
};

ChildResult runChildProcess(const QString& stage, const QString& file, qint64 marginMiB)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The reader's trace line "Cols : ... Rows : ..." tells that the file was read in full.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kestrov.trace.debug=true"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { QLatin1String(kChildFlag), stage, file, QString::number(marginMiB) });
    ChildResult result;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        result.failure = QStringLiteral("did not end");
        return result;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Cols : 1 Rows : " + QByteArray::number(kRows)))
            result.readCompleted = true;
        if (line.startsWith("outcome "))
            result.outcome = QString::fromUtf8(line);
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || result.outcome.isEmpty()) {
        result.failure = QStringLiteral("ended with status %1 (%2): %3")
                             .arg(child.exitCode())
                             .arg(child.exitStatus() == QProcess::NormalExit ? "exit" : "crash",
                                 QString::fromLocal8Bit(child.readAllStandardError().right(600)));
        return result;
    }
    result.ranToItsEnd = true;
    return result;
}

const QString kLoadedPrefix = QStringLiteral("outcome loaded=1 rows=%1 ").arg(kRows);
// The window without a table, after the warning and nothing else.
const QString kWarnedOutcome = QStringLiteral("outcome loaded=0 rows=0 choosers=1,1,1,1,1,0 window=\"Kestrov "
                                              "Plotter\" box=\"QtKelm\" \"%1\"")
                                   .arg(kWarning);

} // namespace

class TestOutOfMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void load();
    void columnChoicesAndSceneBuild();

private:
    QTemporaryDir m_dir;
    QString m_table;
};

void TestOutOfMemory::initTestCase()
{
#ifdef KESTROV_UNDER_ASAN
    QSKIP("AddressSanitizer reserves terabytes of address space for its shadow memory, so an "
          "address-space limit (RLIMIT_AS) stops it before the program; run these cases in the "
          "normal build");
#endif
    QVERIFY(m_dir.isValid());
    m_table = m_dir.filePath(QStringLiteral("column.txt"));
    QFile out(m_table);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QByteArray text;
    text.reserve(kRows * 8);
    for (int r = 0; r < kRows; ++r)
        text.append(QByteArray::number(r % 9973) + '.' + QByteArray::number(r % 7) + '\n');
    QCOMPARE(out.write(text), qint64(text.size()));
}

void TestOutOfMemory::load()
{
    // From too little for the file's bytes to enough for the table and its scene.
    const qint64 margins[] = { 4, 16, 32, 48, 64, 96, 128, 192, 256, 384, 512, 1024, 2048 };
    int warnedAfterTheRead = 0;
    int loaded = 0;
    for (const qint64 margin : margins) {
        const ChildResult child = runChildProcess(QStringLiteral("load"), m_table, margin);
        const QByteArray where = "margin " + QByteArray::number(margin) + " MiB: ";
        QVERIFY2(child.ranToItsEnd, (where + child.failure.toLocal8Bit()).constData());
        if (child.outcome.startsWith(kLoadedPrefix)) {
            ++loaded;
            continue;
        }
        QVERIFY2(child.outcome == kWarnedOutcome, (where + child.outcome.toUtf8()).constData());
        if (child.readCompleted)
            ++warnedAfterTheRead;
    }
    // The walk passed the point where the file is read but the rest finds no room.
    QVERIFY(warnedAfterTheRead > 0);
    QVERIFY(loaded > 0);
}

void TestOutOfMemory::columnChoicesAndSceneBuild()
{
    const qint64 margins[] = { 0, 16 };
    int warned = 0;
    for (const qint64 margin : margins) {
        const ChildResult child = runChildProcess(QStringLiteral("choice"), m_table, margin);
        const QByteArray where = "margin " + QByteArray::number(margin) + " MiB: ";
        QVERIFY2(child.ranToItsEnd, (where + child.failure.toLocal8Bit()).constData());
        if (child.outcome.startsWith(kLoadedPrefix))
            continue;
        QVERIFY2(child.outcome == kWarnedOutcome, (where + child.outcome.toUtf8()).constData());
        ++warned;
    }
    QVERIFY(warned > 0);
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestOutOfMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outofmemory.moc"
