// The real program reading a gzip file under a limit of its address space, as a shared machine
// or a container sets one: a member whose trailer claims 4 GiB is reported as the damaged file
// it is, with no allocation of what the trailer claims, and the same member with its true
// length loads under the same limit.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/DataFile.h"
#include "tests/common/TestHelpers.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTROV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KESTROV_ADDRESS_SANITIZER
#define KESTROV_ADDRESS_SANITIZER 0
#endif

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
// A debug build under the sanitizers starts slowly.
constexpr int kProcessTimeoutMs = 120000;
// Room for the program and its table, and less than the 4 GiB that the damaged trailer claims.
constexpr rlim_t kAddressSpace = rlim_t(3) << 30;
// DEFLATE packs at most about 1032 to 1: a member of more compressed bytes than 4 GiB / 1032
// could truly hold 4 GiB, and its trailer cannot be told a lie by its size alone.
constexpr qsizetype kPackedAtLeast = (qsizetype(4) << 30) / 1032 + 1;

// Rows of one random nine-digit number: text that packs to about half its size.
QByteArray randomRows(int rows)
{
    std::mt19937 random(2207u);
    std::uniform_int_distribution<int> digit(0, 9);
    QByteArray text;
    text.reserve(qsizetype(rows) * 10);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < 9; ++i)
            text += char('0' + digit(random));
        text += '\n';
    }
    return text;
}

// A gzip file of many members of 1 MiB of "1\n" each: `mebibytes` MiB of rows, from a file of a
// few hundred bytes per member, made without holding the rows.
QByteArray onesMembers(int mebibytes)
{
    const QByteArray member = testhelpers::gzipped(QByteArray(1 << 20, '1').replace("11", "1\n"), 9);
    QByteArray packed;
    for (int i = 0; i < mebibytes; ++i)
        packed += member;
    return packed;
}

// The address space that a table of 512 MiB of "1\n" (268 million values, a gigabyte at four
// bytes each) cannot fit into beside the program, and its parts can.
constexpr rlim_t kSmallAddressSpace = rlim_t(3) << 29; // 1.5 GiB
constexpr int kOnesMebibytes = 512;

} // namespace

class TestReadLimits : public QObject
{
    Q_OBJECT

private slots:
    void statedLengthIsNoAllocation_data();
    void statedLengthIsNoAllocation();
    void tableBeyondTheAddressSpace();
    void readerStopsBeforeMemoryRunsOut();
};

void TestReadLimits::statedLengthIsNoAllocation_data()
{
    QTest::addColumn<bool>("lying");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("true length") << false << 0 << QString();
    QTest::newRow("claims 4 GiB") << true << 1
                                  << QStringLiteral("the compressed file is damaged or incomplete");
}

void TestReadLimits::statedLengthIsNoAllocation()
{
#if KESTROV_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves terabytes of address space: no limit of it can hold the program");
#endif
    QFETCH(bool, lying);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray packed = testhelpers::gzipped(randomRows(1200000), 1);
    QVERIFY2(packed.size() >= kPackedAtLeast, qPrintable(QString::number(packed.size())));
    if (lying)
        packed.replace(packed.size() - 4, 4, QByteArray(4, char(0xff)));
    const QString input = dir.filePath(QStringLiteral("rows.txt.gz"));
    const QString output = dir.filePath(QStringLiteral("rows.png"));
    QVERIFY(testhelpers::writeFile(input, packed));

    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit limit { kAddressSpace, kAddressSpace };
        setrlimit(RLIMIT_AS, &limit);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(kProgram, { QStringLiteral("--export"), output, input });
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == status, qPrintable(err));
    if (message.isEmpty()) {
        QVERIFY(QFileInfo(output).size() > 0);
    } else {
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFileInfo::exists(output));
    }
}

// A table that would outgrow the address space: the real program says that the file is too
// large, exit 1, and writes nothing; it neither crashes nor is killed.
void TestReadLimits::tableBeyondTheAddressSpace()
{
#if KESTROV_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves terabytes of address space: no limit of it can hold the program");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("ones.txt.gz"));
    const QString output = dir.filePath(QStringLiteral("ones.tsv"));
    QVERIFY(testhelpers::writeFile(input, onesMembers(kOnesMebibytes)));

    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit limit { kSmallAddressSpace, kSmallAddressSpace };
        setrlimit(RLIMIT_AS, &limit);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(kProgram, { QStringLiteral("--export"), output, input });
    QVERIFY(process.waitForFinished(kProcessTimeoutMs));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("the file is too large for the memory")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(output));
}

// The reader itself sees the table outgrow the memory it can take, its growth counted, and stops
// at the line it reached: not an allocation that fails, which would name no line.
void TestReadLimits::readerStopsBeforeMemoryRunsOut()
{
#if KESTROV_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer reserves terabytes of address space: no limit of it can hold the program");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("ones.txt.gz"));
    QVERIFY(testhelpers::writeFile(input, onesMembers(kOnesMebibytes)));

    int channel[2];
    QCOMPARE(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit { kSmallAddressSpace, kSmallAddressSpace };
        setrlimit(RLIMIT_AS, &limit);
        const TableReadResult read = readDataFile(input);
        const long long answer[2] = { static_cast<long long>(read.error), static_cast<long long>(read.line) };
        [[maybe_unused]] const ssize_t written = write(channel[1], answer, sizeof answer);
        _exit(0);
    }
    ::close(channel[1]);
    long long answer[2] = { -1, -1 };
    const ssize_t got = read(channel[0], answer, sizeof answer);
    ::close(channel[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(got, ssize_t(sizeof answer));
    QCOMPARE(TableReadError(answer[0]), TableReadError::TooLarge);
    // A line well inside the file: the rows read so far, with room to spare.
    QVERIFY2(answer[1] > 1000000 && answer[1] < (qint64(kOnesMebibytes) << 19),
        qPrintable(QString::number(answer[1])));
}

QTEST_GUILESS_MAIN(TestReadLimits)
#include "tst_readlimits.moc"
