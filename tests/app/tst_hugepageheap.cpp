// Starting on the huge-page heap: the program executes itself again once, with the malloc
// tunable added to the environment, its arguments unchanged; a user's own malloc tunables win.
// The test runs this very program as the child, which reports what it started with.

#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/HugePageHeap.h"
#include "tests/common/TestHelpers.h"

namespace {

constexpr const char* kChildFlag = "--report-heap";

// The child: tunes its start like the program, then prints its environment and arguments.
int childMain(int argc, char** argv)
{
    useHugePageHeap(argv);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("tunables=%s\n", tunables ? tunables : "(unset)");
    for (int i = 2; i < argc; ++i)
        std::printf("arg=%s\n", argv[i]);
    return 0;
}

} // namespace

class TestHugePageHeap : public QObject
{
    Q_OBJECT

private slots:
    void startsOnceWithTheTunable_data();
    void startsOnceWithTheTunable();
};

void TestHugePageHeap::startsOnceWithTheTunable_data()
{
    testhelpers::addHeapTunableRows();
    QTest::newRow("any malloc tunable wins") << "glibc.malloc.arena_max=2"
                                             << "glibc.malloc.arena_max=2";
}

void TestHugePageHeap::startsOnceWithTheTunable()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    if (testhelpers::sanitizedBuild())
        QSKIP("sanitizer builds keep the default heap");
#if !defined(__GLIBC__) || !defined(__linux__)
    QSKIP("only glibc on Linux has the tunable");
#endif
    // Where the kernel offers no transparent huge pages the program leaves the tunables alone.
    if (!testhelpers::hugePagesOffered() && expected != given)
        QSKIP("this kernel offers no transparent huge pages");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KESTROV_HEAP_TUNED"));
    if (given == QLatin1String("-"))
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
    else
        env.insert(QStringLiteral("GLIBC_TUNABLES"), given);
    QProcess child;
    child.setProcessEnvironment(env);
    const QStringList arguments { QString::fromLatin1(kChildFlag), QStringLiteral("first arg"),
        QStringLiteral("-x") };
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    // One report: the program ran its main to the end once, after at most one restart.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(QString::fromLatin1(lines[0]), QStringLiteral("tunables=") + expected);
    QCOMPARE(lines[1], QByteArray("arg=first arg"));
    QCOMPARE(lines[2], QByteArray("arg=-x"));
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestHugePageHeap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hugepageheap.moc"
