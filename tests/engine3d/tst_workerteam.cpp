// The worker team: every part of a job runs once, on the same thread for the same part from
// job to job, the job is over when run returns, and a part that fails reports to the caller.

#include "engine3d/WorkerTeam.h"

#include <QtTest>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

class TestWorkerTeam : public QObject
{
    Q_OBJECT

private slots:
    void partsRunOnceOnTheirOwnThread_data();
    void partsRunOnceOnTheirOwnThread();
    void teamOfOneRunsOnTheCaller();
    void manyJobsInARow();
    void jobsFromTwoThreadsTakeTurns();
    void failedPartReachesTheCaller_data();
    void failedPartReachesTheCaller();
};

void TestWorkerTeam::partsRunOnceOnTheirOwnThread_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("parts");
    QTest::newRow("all members") << 4 << 4;
    QTest::newRow("fewer parts than members") << 4 << 2;
    QTest::newRow("more parts than members") << 3 << 7;
    QTest::newRow("no parts") << 3 << 0;
}

void TestWorkerTeam::partsRunOnceOnTheirOwnThread()
{
    QFETCH(int, members);
    QFETCH(int, parts);
    WorkerTeam team(members);
    QCOMPARE(team.members(), members);
    const int expectedParts = std::min(parts, members);
    std::vector<std::thread::id> firstThreads;
    for (int job = 0; job < 3; ++job) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(members));
        std::vector<std::thread::id> threads(static_cast<std::size_t>(members));
        team.run(parts, [&](int part) {
            ++runs[size_t(part)];
            threads[size_t(part)] = std::this_thread::get_id();
        });
        for (int k = 0; k < members; ++k)
            QCOMPARE(runs[size_t(k)].load(), k < expectedParts ? 1 : 0); // every part done on return
        if (expectedParts > 0)
            QCOMPARE(threads[0], std::this_thread::get_id());
        for (int k = 1; k < expectedParts; ++k) {
            QVERIFY(threads[size_t(k)] != std::this_thread::get_id());
            for (int j = 1; j < k; ++j)
                QVERIFY(threads[size_t(k)] != threads[size_t(j)]);
        }
        if (job == 0)
            firstThreads = threads;
        else
            for (int k = 0; k < expectedParts; ++k)
                QCOMPARE(threads[size_t(k)], firstThreads[size_t(k)]); // the same thread each time
    }
}

void TestWorkerTeam::teamOfOneRunsOnTheCaller()
{
    WorkerTeam team(1);
    QCOMPARE(team.members(), 1);
    int runs = 0;
    team.run(4, [&](int part) {
        QCOMPARE(part, 0);
        ++runs;
    });
    QCOMPARE(runs, 1);
    WorkerTeam none(0); // asked for no member: still the caller
    QCOMPARE(none.members(), 1);
}

void TestWorkerTeam::manyJobsInARow()
{
    WorkerTeam team(3);
    std::atomic<long> sum { 0 };
    for (int job = 0; job < 2000; ++job)
        team.run(1 + job % 3, [&](int part) { sum += part + 1; });
    // Jobs of 1, 2 and 3 parts in turn: 1 + 3 + 6 per three jobs (the last one of 1 part).
    long expected = 0;
    for (int job = 0; job < 2000; ++job) {
        const int parts = 1 + job % 3;
        expected += parts * (parts + 1) / 2;
    }
    QCOMPARE(sum.load(), expected);
}

void TestWorkerTeam::jobsFromTwoThreadsTakeTurns()
{
    WorkerTeam team(3);
    std::atomic<int> inJob { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<long> parts { 0 };
    const auto handIn = [&] {
        for (int job = 0; job < 500; ++job) {
            team.run(3, [&](int) {
                if (++inJob > 3)
                    overlapped = true; // parts of two jobs at once
                ++parts;
                --inJob;
            });
        }
    };
    std::thread other(handIn);
    handIn();
    other.join();
    QVERIFY(!overlapped);
    QCOMPARE(parts.load(), 2L * 500 * 3);
}

void TestWorkerTeam::failedPartReachesTheCaller_data()
{
    QTest::addColumn<int>("failing");
    QTest::newRow("the caller's own part") << 0;
    QTest::newRow("a helper's part") << 2;
}

// A part that runs out of memory must not end the program: the other parts finish, and the
// caller gets the exception. The team stays usable.
void TestWorkerTeam::failedPartReachesTheCaller()
{
    QFETCH(int, failing);
    WorkerTeam team(3);
    std::atomic<int> finished { 0 };
    bool caught = false;
    try {
        team.run(3, [&](int part) {
            if (part == failing)
                throw std::bad_alloc();
            ++finished;
        });
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    QVERIFY(caught);
    QCOMPARE(finished.load(), 2);

    // Of two failures, the lowest part's is reported.
    try {
        team.run(3, [](int part) {
            if (part > 0)
                throw std::runtime_error(std::to_string(part));
        });
        QFAIL("no exception");
    } catch (const std::runtime_error& e) {
        QCOMPARE(std::string(e.what()), std::string("1"));
    }

    std::atomic<int> parts { 0 };
    team.run(3, [&](int) { ++parts; });
    QCOMPARE(parts.load(), 3);
}

QTEST_APPLESS_MAIN(TestWorkerTeam)
#include "tst_workerteam.moc"
