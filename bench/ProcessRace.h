#pragma once

// Runs whole programs as child processes and measures each run: wall-clock time from the
// start of the process to its end, the processor time of all its threads, and its peak
// memory. Used to set Kestrov side by side with other programs doing the same job.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct ChildRun
{
    bool ok = false; // started and exited with status 0
    double wallMs = 0;
    double cpuMs = 0;
    long peakKiB = 0;
};

// Starts argv[0] (searched in PATH) with the other arguments, its output thrown away, and waits
// for it.
inline ChildRun runChild(const std::vector<std::string>& argv)
{
    ChildRun run;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    timespec start {}, end {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    clock_gettime(CLOCK_MONOTONIC, &end);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wallMs = double(end.tv_sec - start.tv_sec) * 1000.0 + double(end.tv_nsec - start.tv_nsec) / 1.0e6;
    run.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// The first line a shell command prints, without its line end; empty when it prints nothing
// or fails.
inline std::string firstLineOf(const std::string& command)
{
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::string();
    char buffer[256] = {};
    std::string line;
    if (std::fgets(buffer, sizeof buffer, pipe))
        line = buffer;
    const int status = pclose(pipe);
    if (status != 0)
        return std::string();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace bench
