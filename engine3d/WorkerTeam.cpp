/*
 * Hands one job at a time to waiting helper threads. run publishes the job under the mutex and
 * raises generation; helpers in serve notice the new number, run their own part and count running
 * down. The last to finish wakes run, which then reports failures.
 */
#include "WorkerTeam.h"

#include <algorithm>
#include <system_error>

WorkerTeam::WorkerTeam(int members)
{
    for (int k = 1; k < members; ++k) {
        try {
            threads.emplace_back([this, k] { serve(k); });
        } catch (const std::system_error&) {
            break; // a smaller team
        }
    }
    // Helpers may already be waiting here, but they touch failures only after a job, which needs
    // the finished constructor.
    failures.resize(threads.size() + 1);
}

WorkerTeam::~WorkerTeam()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

WorkerTeam& WorkerTeam::shared()
{
    // Never destroyed: its helpers may be waiting for work while the program exits.
    static WorkerTeam* const team
        = new WorkerTeam(int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(maxMembers))));
    return *team;
}

void WorkerTeam::run(int parts, const std::function<void(int)>& job)
{
    parts = std::clamp(parts, 0, members());
    if (parts <= 1) {
        if (parts == 1)
            job(0);
        return;
    }
    std::lock_guard<std::mutex> serial(jobs);
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = &job;
        currentParts = parts;
        // Counts helpers only: with 3 parts, members 1 and 2 each take one off.
        running = parts - 1;
        std::fill(failures.begin(), failures.end(), nullptr);
        ++generation;
    }
    wake.notify_all();
    // An exception must not leave run yet, since helpers still use job through current.
    try {
        job(0);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return running == 0; });
    current = nullptr;
    for (std::exception_ptr& failure : failures) {
        if (failure) {
            std::exception_ptr first = failure;
            // Drops the stored exceptions now instead of keeping them alive until the next job.
            std::fill(failures.begin(), failures.end(), nullptr);
            lock.unlock();
            std::rethrow_exception(first);
        }
    }
}

void WorkerTeam::serve(int member)
{
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            // Noted even by a helper that sits this job out; otherwise its wait would return at
            // once, over and over.
            seen = generation;
            if (member >= currentParts)
                continue; // not needed for this job
            job = current;
        }
        std::exception_ptr failure;
        try {
            (*job)(member);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        failures[std::size_t(member)] = failure;
        if (--running == 0)
            done.notify_one();
    }
}
