// Stands in for the program behind the launcher: reports the heap tunables and the marker it
// was started with, and its arguments, one per line.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const char* marker = std::getenv("KESTROV_HEAP_TUNED");
    std::printf("tunables=%s\n", tunables ? tunables : "(unset)");
    std::printf("marker=%s\n", marker ? marker : "(unset)");
    for (int i = 0; i < argc; ++i)
        std::printf("arg=%s\n", argv[i]);
    return 0;
}
