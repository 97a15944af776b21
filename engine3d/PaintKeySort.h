#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

class WorkerTeam;

// An entry of a painting order: the paint key of an item (ZOLT3D_II_Engine::paintKey, the
// smaller painted first) in the high word, the item in the low word.
inline std::uint64_t paintEntry(std::uint32_t key, std::uint32_t item)
{
    return std::uint64_t(key) << 32 | item;
}

// The smallest and the largest key of a set of entries, gathered while the entries are made.
struct PaintKeyRange
{
    std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t high = 0;
    void add(std::uint64_t entry)
    {
        const std::uint32_t key = std::uint32_t(entry >> 32);
        low = std::min(low, key);
        high = std::max(high, key);
    }
};

// Sorts painting orders: a stable least-significant-digit radix sort of entries by their high
// words, smallest first, so that entries of equal keys keep their order. Only the bits in which
// the keys differ are sorted (the keys of one frame mostly share their sign and exponent), in
// passes of at most 12 bits. The buffers are kept from one sort to the next, so that a sort of
// no more entries than before allocates nothing.
class PaintKeySort
{
public:
    // Sorts `entries`, whose keys lie within `keys`. Long lists are sorted by the team's members,
    // each counting and then scattering a contiguous run of the entries in every pass; shorter
    // ones, or all without a team, by the calling thread, which counts the digits of every pass
    // in one read. The sorted entries may end up in the sort's second buffer, which is then
    // swapped with `entries`.
    void sort(std::vector<std::uint64_t>& entries, PaintKeyRange keys, WorkerTeam* team = nullptr);

private:
    std::vector<std::uint64_t> spare;
    std::vector<std::uint32_t> histograms; // digit counts of a pass on a team, one row per part
};
