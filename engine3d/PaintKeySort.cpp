#include "PaintKeySort.h"

#include "WorkerTeam.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace {

// Lists of at least this many entries are sorted by all members of a team.
constexpr std::size_t kParallelMinimum = 80000;

// At most three passes of at most 12 bits: the counts of all passes of a sort on one thread.
constexpr int kMostPasses = 3;
constexpr int kMostDigitBits = 12;
constexpr std::size_t kMostCounts = std::size_t(kMostPasses) << kMostDigitBits;

// Digit `pass` of an entry's key, counted from the smallest key.
struct Digit
{
    std::uint32_t low;
    int shift;
    std::uint32_t mask;

    std::uint32_t operator()(std::uint64_t entry) const
    {
        return ((std::uint32_t(entry >> 32) - low) >> shift) & mask;
    }
};

// The digits of the sort: the bits in which the keys differ, in `passes` digits of `bits` bits
// each. Each loop takes its own copy of a pass's digit, which then stays in registers while the
// counts are written.
struct Digits
{
    std::uint32_t low;
    int passes;
    int bits;
    std::size_t buckets;

    Digit at(int pass) const { return Digit { low, pass * bits, std::uint32_t(buckets - 1) }; }
};

// The digits of every pass counted in one read: row `pass` of `histograms` for each pass.
template<int Passes>
void countAll(const std::uint64_t* entries, std::size_t n, const Digits& digits, std::uint32_t* histograms)
{
    Digit digit[Passes];
    for (int pass = 0; pass < Passes; ++pass)
        digit[pass] = digits.at(pass);
    const std::size_t buckets = digits.buckets;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t entry = entries[i];
        for (int pass = 0; pass < Passes; ++pass)
            ++histograms[std::size_t(pass) * buckets + digit[pass](entry)];
    }
}

} // namespace

void PaintKeySort::sort(std::vector<std::uint64_t>& entries, PaintKeyRange keys, WorkerTeam* team)
{
    const std::size_t n = entries.size();
    if (n < 2 || keys.low >= keys.high)
        return;
    const int bits = 32 - std::countl_zero(keys.high - keys.low);
    Digits digits;
    digits.low = keys.low;
    digits.passes = (bits + kMostDigitBits - 1) / kMostDigitBits;
    digits.bits = (bits + digits.passes - 1) / digits.passes;
    digits.buckets = std::size_t(1) << digits.bits;
    const int parts = team && n >= kParallelMinimum ? std::min(team->members(), WorkerTeam::maxMembers) : 1;
    spare.resize(n);

    std::uint64_t* from = entries.data();
    std::uint64_t* to = spare.data();
    if (parts == 1) {
        // The counts of all passes (48 KiB at most) are needed only while the sort lasts, and
        // keep to the stack, so that the sort leaves no block of its own on the heap.
        std::uint32_t counts[kMostCounts];
        std::fill(counts, counts + std::size_t(digits.passes) * digits.buckets, 0u);
        if (digits.passes == 1)
            countAll<1>(from, n, digits, counts);
        else if (digits.passes == 2)
            countAll<2>(from, n, digits, counts);
        else
            countAll<3>(from, n, digits, counts);
        for (int pass = 0; pass < digits.passes; ++pass) {
            std::uint32_t* h = counts + std::size_t(pass) * digits.buckets;
            const Digit digit = digits.at(pass);
            // A digit that all keys share leaves the order as it is.
            if (h[digit(from[0])] == n)
                continue;
            std::uint32_t sum = 0;
            for (std::size_t d = 0; d < digits.buckets; ++d) {
                const std::uint32_t c = h[d];
                h[d] = sum;
                sum += c;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t entry = from[i];
                to[h[digit(entry)]++] = entry;
            }
            std::swap(from, to);
        }
    } else {
        // Contiguous runs of the entries, one per part; each pass counts and then scatters them.
        std::array<std::size_t, WorkerTeam::maxMembers + 1> bounds {};
        for (int k = 0; k <= parts; ++k)
            bounds[std::size_t(k)] = n * std::size_t(k) / std::size_t(parts);
        histograms.resize(digits.buckets * std::size_t(parts));
        for (int pass = 0; pass < digits.passes; ++pass) {
            team->run(parts, [&](int part) {
                const Digit digit = digits.at(pass);
                std::uint32_t* h = histograms.data() + std::size_t(part) * digits.buckets;
                std::fill(h, h + digits.buckets, 0u);
                for (std::size_t i = bounds[std::size_t(part)]; i < bounds[std::size_t(part) + 1]; ++i)
                    ++h[digit(from[i])];
            });
            // Where each part's entries of each digit go: digits in order, and within a digit the
            // parts in order, which keeps the sort stable.
            std::uint32_t sum = 0;
            for (std::size_t d = 0; d < digits.buckets; ++d) {
                for (int part = 0; part < parts; ++part) {
                    std::uint32_t& h = histograms[std::size_t(part) * digits.buckets + d];
                    const std::uint32_t c = h;
                    h = sum;
                    sum += c;
                }
            }
            team->run(parts, [&](int part) {
                const Digit digit = digits.at(pass);
                std::uint32_t* h = histograms.data() + std::size_t(part) * digits.buckets;
                for (std::size_t i = bounds[std::size_t(part)]; i < bounds[std::size_t(part) + 1]; ++i) {
                    const std::uint64_t entry = from[i];
                    to[h[digit(entry)]++] = entry;
                }
            });
            std::swap(from, to);
        }
    }
    if (from != entries.data())
        entries.swap(spare);
}
