// The real program reading a gzip file under a limit of its address space, as a shared machine
// or a container sets one: a member whose trailer claims 4 GiB is reported as the damaged file
// it is, with no allocation of what the trailer claims, and the same member with its true
// length loads under the same limit.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <random>
#include <sys/resource.h>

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

} // namespace

class TestReadLimits : public QObject
{
    Q_OBJECT

private slots:
    void statedLengthIsNoAllocation_data();
    void statedLengthIsNoAllocation();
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

QTEST_GUILESS_MAIN(TestReadLimits)
#include "tst_readlimits.moc"
