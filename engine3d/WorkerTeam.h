#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The program's one way to run work in parallel: a few threads that stay for the whole run and
// take part in one job at a time, together with the thread that hands it in. A job is split
// into parts by the caller (contiguous runs of rows, bands of a picture); the threads are kept
// so that a frame does not pay for starting them.
class WorkerTeam
{
public:
    // A team of `members` (at least 1; member 0 is the calling thread). Fewer when threads
    // cannot be started.
    explicit WorkerTeam(int members);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    // The team of the program: one member per core, at most maxMembers.
    static WorkerTeam& shared();
    static constexpr int maxMembers = 8;

    int members() const { return int(threads.size()) + 1; }

    // Runs job(k) for k = 0 .. parts - 1 (parts is cut to members()): part 0 on the calling
    // thread, part k on helper k. Returns when every part has returned. If parts throw, the
    // others still run to their end, and then the exception of the lowest such part is
    // thrown again here (std::bad_alloc from a part that ran out of memory reaches the
    // caller like one of its own). Jobs handed in from several threads at once run one after
    // the other; a job must not hand in another one.
    void run(int parts, const std::function<void(int)>& job);

private:
    void serve(int member);

    std::vector<std::thread> threads;
    std::mutex jobs; // held by the caller of run for the whole job
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void(int)>* current = nullptr;
    int currentParts = 0;
    std::uint64_t generation = 0; // counts the jobs handed in
    int running = 0; // helpers still working on the current job
    bool stopping = false;
    std::vector<std::exception_ptr> failures; // one per member, for the current job
};
