#pragma once

// Loading a large table and building its scene touch hundreds of megabytes of fresh memory. On
// Linux each first touch of a 4 KiB page is a page fault, and on virtual machines a fault can
// cost more than ten microseconds, which makes the faults a large part of a million-row load.
// glibc's malloc can place its heap on transparent huge pages instead (one fault per 2 MiB),
// but only when told so through GLIBC_TUNABLES before the process starts.
//
// Called first thing in main: when glibc and transparent huge pages are available and the
// tunable is not set yet, sets it and executes the program again with the same arguments. It
// returns (and the program goes on with the default heap) when there is nothing to gain, when
// the user chose the malloc tunables, in sanitizer builds, or when the new execution fails.
void useHugePageHeap(char** argv);

// For a launcher that starts another program: adds the tunable (and the marker that tells the
// program not to restart) to the environment under the same conditions, then replaces this
// process by `program` with the arguments `argv`. Returns only when that fails, with the
// environment as it was.
void execOnHugePageHeap(const char* program, char** argv);
