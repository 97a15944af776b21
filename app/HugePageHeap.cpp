#include "app/HugePageHeap.h"

#include <cstdio>
#include <cstdlib> // defines __GLIBC__ on glibc systems
#include <cstring>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KESTROV_NO_HEAP_TUNING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROV_NO_HEAP_TUNING 1
#endif
#endif

namespace {

#if defined(__linux__) && defined(__GLIBC__) && !defined(KESTROV_NO_HEAP_TUNING)
// Set in the environment of the second execution, so that a program never restarts twice.
constexpr const char* kRestartedMarker = "KESTROV_HEAP_TUNED";
constexpr const char* kTunable = "glibc.malloc.hugetlb=1";

// "always" or "madvise" (glibc uses madvise); not "never", and not a kernel without them.
bool hugePagesAvailable()
{
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && std::strstr(line, "[never]") == nullptr && std::strchr(line, '[') != nullptr;
}
#endif

} // namespace

namespace {

// Executes `program` with the tunable added where it helps; on return the environment is as
// it was before.
void execTuned(const char* program, char** argv)
{
#if defined(__linux__) && defined(__GLIBC__) && !defined(KESTROV_NO_HEAP_TUNING)
    if (!argv || std::getenv(kRestartedMarker))
        return;
    const char* previous = std::getenv("GLIBC_TUNABLES");
    const std::string before = previous ? previous : "";
    if (before.find("glibc.malloc.") != std::string::npos || !hugePagesAvailable())
        return; // the user tuned malloc, or there are no huge pages to use
    const std::string tunables = before.empty() ? std::string(kTunable) : before + ':' + kTunable;
    if (setenv(kRestartedMarker, "1", 1) == 0 && setenv("GLIBC_TUNABLES", tunables.c_str(), 1) == 0)
        execv(program, argv);
    // Still here: leave the environment as it was.
    unsetenv(kRestartedMarker);
    if (previous)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)program;
    (void)argv;
#endif
}

} // namespace

void useHugePageHeap(char** argv)
{
    // Run on with the default heap when the new execution fails.
    execTuned("/proc/self/exe", argv);
}

void execOnHugePageHeap(const char* program, char** argv)
{
    if (!program || !argv)
        return;
    execTuned(program, argv);
    // No tuning to do (or it could not be set up): start the program as it is.
    execv(program, argv);
}
