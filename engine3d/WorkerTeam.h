#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that stay for the whole run and take part in one job at a time, together with
// the thread that hands it in. Member k of a job always runs on the same thread, so memory
// that member k frees in one job (into its thread's free lists of the small-object pool) is
// what member k gets back in the next: a scene deleted and rebuilt in parts by the same members
// reuses its own memory.
class WorkerTeam
{
public:
    // A team of `members` (at least 1; member 0 is the calling thread). Fewer when threads
    // cannot be started.
    explicit WorkerTeam(int members);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    // The team of the program: one member per core, at most 4.
    static WorkerTeam& shared();

    int members() const { return int(threads.size()) + 1; }

    // Runs job(k) for k = 0 .. parts - 1 (parts is cut to members()): part 0 on the calling
    // thread, part k on helper k. Returns when every part has returned. Jobs handed in from
    // several threads at once run one after the other; a job must not hand in another one,
    // and must not throw.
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
};
