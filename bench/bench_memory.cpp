// What a row costs: the peak memory of the whole program with a table loaded through the main
// window, as a user loads it (the file, its table, the filter, the scene after the load), for
//  - a one-column table of 10,000,000 rows (a 20 MB file), and
//  - a 64 KB gzip file that expands to 64 MiB of such rows.
// Each case runs in a process of its own, so that each peak is its own.
//
//   bench_memory [rows]          both cases (default 10000000 rows)
//   bench_memory --one FILE      one load of FILE in this process (used by the above)

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <libdeflate.h>
#include <string>

#include "bench/BenchUtil.h"
#include "window/QtKelm.h"

namespace {

// Rows of one number each: 0 and 1 in turn, as a 20 MB file holds 10,000,000 of them.
bool writeOneColumn(const QString& name, long rows)
{
    std::FILE* out = std::fopen(QFile::encodeName(name).constData(), "wb");
    if (!out)
        return false;
    for (long r = 0; r < rows; ++r)
        std::fputs(r % 2 ? "1\n" : "0\n", out);
    return std::fclose(out) == 0;
}

// The same rows, gzip-compressed at the highest level, until the text is `bytes` long.
bool writeGzipped(const QString& name, std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    while (text.size() + 2 <= bytes)
        text += text.size() % 4 ? "1\n" : "0\n";
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
    std::string packed(libdeflate_gzip_compress_bound(compressor, text.size()), '\0');
    const std::size_t size
        = libdeflate_gzip_compress(compressor, text.data(), text.size(), packed.data(), packed.size());
    libdeflate_free_compressor(compressor);
    QFile file(name);
    return size > 0 && file.open(QIODevice::WriteOnly)
        && file.write(packed.data(), qint64(size)) == qint64(size);
}

int loadOne(const QString& file)
{
    QtKelm w;
    w.show();
    QApplication::processEvents();
    const long before = bench::currentRssKiB();
    bench::Stopwatch sw;
    w.loadFile(file);
    QApplication::processEvents();
    if (!w.dataLoaded()) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    std::printf("  %d rows x %d columns loaded in %.0f ms; program before the load %ld MB, peak %ld MB, "
                "%.1f bytes per row\n",
        w.table().rowCount(), w.table().columnCount(), sw.ms(), before / 1024, bench::peakRssKiB() / 1024,
        double(bench::peakRssKiB() - before) * 1024.0 / double(w.table().rowCount()));
    return 0;
}

int runChild(const char* program, const QString& file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(program), { QStringLiteral("--one"), file });
    child.waitForFinished(-1);
    return child.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--one")
        return loadOne(QString::fromLocal8Bit(argv[2]));

    const long rows = argc > 1 ? std::max(2L, std::atol(argv[1])) : 10000000L;
    const QString plain = QDir::temp().filePath(QStringLiteral("kestrov_bench_memory_%1.txt").arg(rows));
    const QString packed = QDir::temp().filePath(QStringLiteral("kestrov_bench_memory_64MiB.txt.gz"));
    if ((!QFile::exists(plain) && !writeOneColumn(plain, rows))
        || (!QFile::exists(packed) && !writeGzipped(packed, std::size_t(64) << 20))) {
        std::fprintf(stderr, "cannot write the tables\n");
        return 1;
    }
    std::printf("one column, %ld rows (%.1f MB):\n", rows, double(QFile(plain).size()) / 1e6);
    std::fflush(stdout);
    if (runChild(argv[0], plain) != 0)
        return 1;
    std::printf("gzip file of %.0f KB expanding to 64 MiB:\n", double(QFile(packed).size()) / 1e3);
    std::fflush(stdout);
    return runChild(argv[0], packed);
}
