#pragma once

// Small helpers shared by the benchmark programs: a monotonic stopwatch, the median of runs and
// the process's peak resident memory.

#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace bench {

// The median of the figures of several runs (the mean of the middle two for an even count; 0 for
// none).
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

class Stopwatch
{
public:
    Stopwatch()
        : m_start(std::chrono::steady_clock::now())
    { }
    void restart() { m_start = std::chrono::steady_clock::now(); }
    double ms() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// Peak resident set size of this process in KiB (VmHWM), or -1 when unknown.
inline long peakRssKiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::atol(line + 6);
            break;
        }
    }
    std::fclose(f);
    return kib;
}

// Current resident set size in KiB (VmRSS), or -1 when unknown.
inline long currentRssKiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::atol(line + 6);
            break;
        }
    }
    std::fclose(f);
    return kib;
}

// A labelled tab-separated table of five columns: a cloud around three centres in X, Y, Z,
// a value for Color and one for Size, written with `digits` significant digits (%.5g, or %.7g
// for seven-digit values, whose decimal places vary from row to row).
inline bool writeFiveColumnTable(const QString& name, int rows, int digits = 5)
{
    std::FILE* out = std::fopen(QFile::encodeName(name).constData(), "wb");
    if (!out)
        return false;
    std::mt19937 random(4711u);
    std::normal_distribution<double> spread(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::fputs("x\ty\tz\tcolor\tsize\n", out);
    for (int r = 0; r < rows; ++r) {
        const int cluster = r % 3;
        std::fprintf(out, "p%d\t%.*g\t%.*g\t%.*g\t%.*g\t%.*g\n", r, digits, cluster * 4.0 + spread(random),
            digits, cluster * -2.0 + spread(random) * 1.5, digits, spread(random) * 0.7 + cluster, digits - 1,
            unit(random) * 100.0, digits - 1, unit(random) * 10.0);
    }
    return std::fclose(out) == 0;
}

} // namespace bench
