// Loading a large delimited table: the reader core with the statistics and normalisation
// that end every load, against a straightforward Qt reader and a bare from_chars loop over
// the same bytes. Prints times, ratios and peak memory.

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "app/ColumnStats.h"
#include "app/FileBytes.h"
#include "app/TableReader.h"
#include "bench/BenchUtil.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 5;
constexpr int kRepeats = 5;
const char* const kFileName = "/tmp/kestrov_bench_load.txt";

// A labelled tab-separated table: a header of five labels, then a row name and five
// numbers of different magnitudes and notations per line.
bool writeTable()
{
    std::FILE* out = std::fopen(kFileName, "wb");
    if (!out)
        return false;
    std::mt19937 random(12345u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::fputs("count\tratio\tsmall\tsigned\tlarge\n", out);
    for (int r = 0; r < kRows; ++r) {
        std::fprintf(out, "row%d\t%d\t%.4f\t%.3e\t%.3f\t%.5g\n", r, int(unit(random) * 1000000), unit(random),
            unit(random) * 1e-5, (unit(random) - 0.5) * 2000.0, unit(random) * 3e8);
    }
    return std::fclose(out) == 0;
}

struct Table
{
    std::vector<std::vector<float>> data;
    std::vector<std::string> rowNames;
};

// The reader as the window runs it, plus the prepare math (statistics and normalised
// columns) unless readOnly.
size_t loadWithCore(bool readOnly)
{
    QFile file(QString::fromLatin1(kFileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    TableReadResult table;
    {
        FileBytes bytes;
        if (!bytes.load(file))
            return 0;
        table = readDelimitedTable(bytes.begin(), bytes.end());
    }
    if (!table.ok())
        return 0;
    if (readOnly)
        return size_t(table.rowCount);
    std::vector<std::vector<float>> normData(table.data.size());
    for (size_t c = 0; c < table.data.size(); ++c) {
        const std::vector<float>& values = table.data[c];
        const ColumnStats stats = ColumnStats::compute(values.data(), values.size());
        stats.normaliseColumn(values.data(), values.size(), normData[c]);
    }
    return size_t(table.rowCount);
}

// What one writes first: text-mode lines, split into strings, each converted by Qt.
size_t loadStraightforward()
{
    QFile file(QString::fromLatin1(kFileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    Table table;
    table.data.resize(kColumns);
    file.readLine(); // labels
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() != kColumns + 1)
            return 0;
        table.rowNames.push_back(fields[0].toStdString());
        for (int c = 0; c < kColumns; ++c) {
            bool ok = false;
            table.data[size_t(c)].push_back(fields[c + 1].toFloat(&ok));
            if (!ok)
                return 0;
        }
    }
    return table.rowNames.size();
}

// The floor: from_chars over the mapped bytes, values stored by column, nothing checked.
// With keepNames the row names are stored too, as every reader of a labelled file must.
size_t loadBare(bool keepNames)
{
    QFile file(QString::fromLatin1(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    const char* p = reinterpret_cast<const char*>(file.map(0, size));
    if (!p)
        return 0;
    const char* end = p + size;
    std::vector<std::vector<float>> columns(kColumns);
    std::vector<std::string> names;
    p = std::find(p, end, '\n') + 1; // labels
    size_t rows = 0;
    while (p < end) {
        const char* name = p;
        p = std::find(p, end, '\t');
        if (keepNames)
            names.emplace_back(name, p);
        for (int c = 0; c < kColumns; ++c) {
            double value = 0;
            p = std::from_chars(p + 1, end, value).ptr;
            columns[size_t(c)].push_back(float(value));
        }
        ++p; // line end
        ++rows;
    }
    return rows;
}

struct Timing
{
    double wallMs = 1e300;
    double userMs = 1e300;
    double systemMs = 1e300; // mostly first touches of fresh memory (page faults)
    long faults = 0;
};

struct Usage
{
    double userMs;
    double systemMs;
    long faults;
};

Usage usage()
{
    rusage now {};
    getrusage(RUSAGE_SELF, &now);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return { ms(now.ru_utime), ms(now.ru_stime), now.ru_minflt };
}

// Best of a few runs, by wall clock and by processor time (the machine may be shared).
template<class F> Timing bestOf(F&& run, size_t& rows)
{
    Timing best;
    for (int i = 0; i < kRepeats; ++i) {
        const Usage start = usage();
        bench::Stopwatch watch;
        rows = run();
        const double wall = watch.ms();
        const Usage stop = usage();
        if (wall < best.wallMs) {
            best.wallMs = wall;
            best.faults = stop.faults - start.faults;
        }
        best.userMs = std::min(best.userMs, stop.userMs - start.userMs);
        best.systemMs = std::min(best.systemMs, stop.systemMs - start.systemMs);
    }
    return best;
}

void print(const char* name, const Timing& t, size_t rows)
{
    std::printf("%-40s %7.1f ms wall %7.1f ms user %6.1f ms sys %7ld faults  (%zu rows)\n", name, t.wallMs,
        t.userMs, t.systemMs, t.faults, rows);
}

} // namespace

int main(int, char** argv)
{
    if (!writeTable()) {
        std::fprintf(stderr, "cannot write %s\n", kFileName);
        return 1;
    }
    QFile written(QString::fromLatin1(kFileName));
    std::printf("table: %d rows x %d columns, labelled, tab-separated, %.1f MB\n", kRows, kColumns,
        double(written.size()) / 1e6);

    size_t rows = 0;
    const Timing core = bestOf([] { return loadWithCore(false); }, rows);
    const long corePeak = bench::peakRssKiB();
    print("reader core + statistics/normalisation:", core, rows);
    const Timing coreRead = bestOf([] { return loadWithCore(true); }, rows);
    print("reader core alone:", coreRead, rows);

    const Timing bare = bestOf([] { return loadBare(false); }, rows);
    print("bare from_chars loop:", bare, rows);
    const Timing bareNames = bestOf([] { return loadBare(true); }, rows);
    print("bare from_chars loop keeping row names:", bareNames, rows);
    const Timing simple = bestOf(loadStraightforward, rows);
    print("straightforward Qt reader:", simple, rows);

    std::printf("core + statistics / bare:  %.2f wall, %.2f user  (target <= 1.5)\n",
        core.wallMs / bare.wallMs, core.userMs / bare.userMs);
    std::printf("core alone / bare + names: %.2f wall, %.2f user\n", coreRead.wallMs / bareNames.wallMs,
        coreRead.userMs / bareNames.userMs);
    std::printf("straightforward / core:    %.2f wall, %.2f user  (target >= 4)\n",
        simple.wallMs / core.wallMs, simple.userMs / core.userMs);
    std::printf("peak RSS after the core runs: %ld KiB\n", corePeak);
    std::printf("peak RSS of the whole run: %ld KiB (file %.1f MB mapped or read)\n", bench::peakRssKiB(),
        double(written.size()) / 1e6);
    QFile::remove(QString::fromLatin1(kFileName));
    return 0;
}
