// scripts/wait-for-package-lock.sh, which scripts/deps.sh runs before apt-get: while another
// process holds a package lock (here a file of the test's own, named through the script's
// KESTROV_PACKAGE_LOCKS), it says so once and waits; once the lock is free it goes on. Both kinds
// of lock count: dpkg's and apt's fcntl locks, and flock's.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kScript = QStringLiteral(KESTROV_SCRIPTS_DIR "/wait-for-package-lock.sh");
// How long the test holds the lock once the script waits: a few of the script's looks.
constexpr int kHeldMs = 2500;
constexpr int kTimeoutMs = 30000;

// Takes the lock of the given kind on an open file, or gives it back.
bool lockFile(int fd, bool useFlock, bool take)
{
    if (useFlock)
        return ::flock(fd, take ? LOCK_EX | LOCK_NB : LOCK_UN) == 0;
    struct flock region
    { };
    region.l_type = take ? F_WRLCK : F_UNLCK;
    region.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &region) == 0;
}

} // namespace

class TestPackageLock : public QObject
{
    Q_OBJECT

private slots:
    void waitsWhileTheLockIsHeld_data();
    void waitsWhileTheLockIsHeld();
    void goesOnAtOnceWithoutALock();

private:
    void startScript(QProcess& process, const QString& locks);
};

void TestPackageLock::startScript(QProcess& process, const QString& locks)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTROV_PACKAGE_LOCKS", locks);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), { kScript });
    QVERIFY(process.waitForStarted());
}

void TestPackageLock::waitsWhileTheLockIsHeld_data()
{
    QTest::addColumn<bool>("useFlock");
    QTest::newRow("an fcntl lock, as dpkg and apt take it") << false;
    QTest::newRow("a flock lock") << true;
}

void TestPackageLock::waitsWhileTheLockIsHeld()
{
    QFETCH(bool, useFlock);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString lock = dir.filePath("lock-frontend");
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QVERIFY(lockFile(fd, useFlock, true));

    QProcess script;
    // The first lock named is free; the second is held.
    startScript(script, dir.filePath("lock") + ':' + lock);
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += script.readAll()).contains("Waiting for the package lock"), kTimeoutMs);
    QVERIFY2(said.contains(QFile::encodeName(lock)), said.constData());
    QVERIFY2(said.contains("process " + QByteArray::number(::getpid())), said.constData());
    // Still waiting while the lock is held.
    QVERIFY(!script.waitForFinished(kHeldMs));
    QCOMPARE(script.state(), QProcess::Running);

    QVERIFY(lockFile(fd, useFlock, false));
    QVERIFY(script.waitForFinished(kTimeoutMs));
    ::close(fd);
    QCOMPARE(script.exitStatus(), QProcess::NormalExit);
    QCOMPARE(script.exitCode(), 0);
    said += script.readAll();
    QCOMPARE(said.count("Waiting for the package lock"), 1);
    QVERIFY2(said.endsWith("The package lock is free.\n"), said.constData());
}

void TestPackageLock::goesOnAtOnceWithoutALock()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString lock = dir.filePath("lock");
    QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
    QProcess script;
    startScript(script, lock + ':' + dir.filePath("missing"));
    QVERIFY(script.waitForFinished(kTimeoutMs));
    QCOMPARE(script.exitCode(), 0);
    QCOMPARE(script.readAll(), QByteArray());
}

QTEST_MAIN(TestPackageLock)
#include "tst_packagelock.moc"
