// The command a user starts. It loads no Qt: it only prepares the environment for the heap the
// program runs fastest on (see HugePageHeap.h) and then becomes the program itself, which lies
// in the folder "libexec" beside it under the same name. Starting the program directly works
// as well, at the price of a restart that loads Qt's libraries twice.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

#include "app/HugePageHeap.h"

namespace {

// "<folder of this executable>/libexec/<its file name>"; empty when this executable's own path
// cannot be found.
std::string programBesideThis()
{
#if defined(__linux__)
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || size_t(n) >= self.size())
        return {};
    self.resize(size_t(n));
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos)
        return {};
    return self.substr(0, slash) + "/libexec" + self.substr(slash);
#else
    return {};
#endif
}

} // namespace

int main(int, char** argv)
{
    const std::string program = programBesideThis();
    if (!program.empty())
        execOnHugePageHeap(program.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "%s: cannot start %s: %s\n", argv[0] ? argv[0] : "kestrov",
        program.empty() ? "the program" : program.c_str(), std::strerror(error));
    return 127;
}
