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
        = new WorkerTeam(int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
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
        running = parts - 1;
        ++generation;
    }
    wake.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return running == 0; });
    current = nullptr;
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
            seen = generation;
            if (member >= currentParts)
                continue; // not needed for this job
            job = current;
        }
        (*job)(member);
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0)
            done.notify_one();
    }
}
