// The launcher users start: it becomes the program in "libexec" beside it, with the same
// arguments and the heap tunable added to its environment (a user's own malloc tunables win),
// and says so clearly when that program is missing. Run here in front of a probe program that
// reports what it was started with.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/common/TestHelpers.h"

namespace {

const QString kLauncher = QStringLiteral(KESTROV_LAUNCHER_PROBE);

QProcessEnvironment environmentWith(const QString& tunables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KESTROV_HEAP_TUNED"));
    if (tunables == QLatin1String("-"))
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
    else
        env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
    return env;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startsTheProgramBesideIt_data();
    void startsTheProgramBesideIt();
    void missingProgramIsReported();
};

void TestLauncher::startsTheProgramBesideIt_data()
{
    testhelpers::addHeapTunableRows();
}

void TestLauncher::startsTheProgramBesideIt()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
#if !defined(__GLIBC__) || !defined(__linux__)
    QSKIP("only glibc on Linux has the tunable");
#endif
    // Without huge pages, and in sanitizer builds, the environment is passed on unchanged.
    const bool tuned = expected != given && testhelpers::hugePagesOffered() && !testhelpers::sanitizedBuild();
    if (!tuned)
        expected = given == QLatin1String("-") ? QStringLiteral("(unset)") : given;

    QProcess launcher;
    launcher.setProcessEnvironment(environmentWith(given));
    launcher.start(kLauncher, { QStringLiteral("first arg"), QStringLiteral("-x"), QString() });
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
    const QList<QByteArray> lines = launcher.readAllStandardOutput().split('\n');
    QCOMPARE(lines.size(), 7); // six lines and the empty rest after the last line end
    QCOMPARE(QString::fromLatin1(lines[0]), QStringLiteral("tunables=") + expected);
    // The marker tells the program that its heap is set up, so that it does not restart.
    QCOMPARE(lines[1], tuned ? QByteArray("marker=1") : QByteArray("marker=(unset)"));
    QCOMPARE(lines[2], QByteArray("arg=") + QFile::encodeName(kLauncher)); // the name it was started by
    QCOMPARE(lines[3], QByteArray("arg=first arg"));
    QCOMPARE(lines[4], QByteArray("arg=-x"));
    QCOMPARE(lines[5], QByteArray("arg="));
}

void TestLauncher::missingProgramIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString alone = dir.filePath(QStringLiteral("kestrov"));
    QVERIFY(QFile::copy(kLauncher, alone));
    QVERIFY(QFile::setPermissions(alone, QFile::permissions(kLauncher)));

    QProcess launcher;
    launcher.setProcessEnvironment(environmentWith(QStringLiteral("-")));
    launcher.start(alone, {});
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 127);
    QVERIFY(launcher.readAllStandardOutput().isEmpty());
    const QString error = QString::fromLocal8Bit(launcher.readAllStandardError());
    QVERIFY2(
        error.contains(QStringLiteral("cannot start ") + dir.filePath(QStringLiteral("libexec/kestrov"))),
        qPrintable(error));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
