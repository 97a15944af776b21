// What a row costs: the peak memory of the whole program with a table loaded through the main
// window, as a user loads it (the file, its table, the filter, the scene after the load), and
// what it holds per row after the load, for
//  - a one-column table of 10,000,000 rows (a 20 MB file), and
//  - a 64 KB gzip file that expands to 64 MiB of such rows, against the same rows from a plain
//    file: what the decompressed stream costs beyond the table, and
//  - a 1,000,000 x 5 table (53 MB): the read that parses the file block by block as the window
//    reads it, against the file read into memory whole and then parsed.
// Each case runs in a process of its own, so that each peak is its own.
//
//   bench_memory [rows]          every case (default 10000000 rows)
//   bench_memory --one FILE      one load of FILE in this process (used by the above)
//   bench_memory --streamed FILE, --whole FILE   the read alone, in this process

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstring>
#include <libdeflate.h>
#include <string>

#include "bench/BenchUtil.h"
#include "io/DataFile.h"
#include "io/DelimitedReader.h"
#include "io/FileBytes.h"
#include "plot/DrawWidget.h"
#include "window/LoadRunner.h"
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

// Megabytes of n elements of type T.
template<class T> double megabytes(std::size_t n)
{
    return double(n) * double(sizeof(T)) / 1e6;
}

// The size of a gzip file's decompressed stream, in MB.
double streamMegabytes(const QString& name)
{
    QFile file(name);
    FileBytes bytes;
    if (!file.open(QIODevice::ReadOnly) || bytes.load(file) != TableReadError::None
        || bytes.decompress() != TableReadError::None)
        return -1;
    return double(bytes.end() - bytes.begin()) / 1e6;
}

// Prefix of the line with which a load tells the benchmark its peak above the program before it.
constexpr const char* kLoadPeak = "load peak MB ";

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
    const Table& table = w.table();
    const std::size_t cells = std::size_t(table.rowCount()) * std::size_t(table.columnCount());
    const long peak = bench::peakRssKiB();
    std::printf("  %d rows x %d columns loaded in %.0f ms; program before the load %.1f MB, peak %.1f MB, "
                "%.1f bytes per row\n",
        table.rowCount(), table.columnCount(), sw.ms(), double(before) * 1024 / 1e6,
        double(peak) * 1024 / 1e6, double(peak - before) * 1024.0 / double(table.rowCount()));
    const SymbolCloud& symbols = w.drawWidget()->symbols();
    std::size_t valueBytes = 0;
    for (int c = 0; c < table.columnCount(); ++c)
        valueBytes += table.values(c).bytes();
    std::printf("  held per row: values %.1f MB (%.1f bytes a value), normalised values %.1f MB, list of "
                "visible rows "
                "%.1f MB, the scene's rows %.1f MB (%zu symbols)\n",
        double(valueBytes) / 1e6, double(valueBytes) / double(cells), megabytes<float>(cells),
        megabytes<int>(w.visibleRows().capacity()), megabytes<int>(symbols.rows().capacity()),
        symbols.size());
    std::printf("%s%.1f\n", kLoadPeak, double(peak - before) * 1024 / 1e6);
    return 0;
}

// The read of a table alone: streamed from the file as the window reads it, or the file read
// into memory whole and then parsed.
int readOne(const QString& name, bool streamed)
{
    const long before = bench::currentRssKiB();
    bench::Stopwatch sw;
    TableReadResult table;
    if (streamed) {
        table = readDataFile(name);
    } else {
        QFile file(name);
        FileBytes bytes;
        if (openDataFile(file) && bytes.load(file) == TableReadError::None)
            table = readDelimitedTable(bytes.begin(), bytes.end());
    }
    if (!table.ok()) {
        std::fprintf(stderr, "read failed\n");
        return 1;
    }
    const long peak = bench::peakRssKiB();
    std::printf("  %-40s %d rows in %.0f ms, peak %.1f MB above the program before it\n",
        streamed ? "parsed block by block as it is read:" : "read whole into memory, then parsed:",
        table.rowCount, sw.ms(), double(peak - before) * 1024 / 1e6);
    std::printf("%s%.1f\n", kLoadPeak, double(peak - before) * 1024 / 1e6);
    return 0;
}

// Runs one load in a child process, shows its lines and returns its peak above the program
// before the load (MB), or a negative number when it failed.
double runChild(const char* program, const QString& file, const char* mode = "--one")
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), { QString::fromLatin1(mode), file });
    child.waitForFinished(-1);
    double peak = -1;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(kLoadPeak))
            peak = line.mid(qsizetype(std::strlen(kLoadPeak))).toDouble();
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    std::fflush(stdout);
    return child.exitCode() == 0 ? peak : -1;
}

} // namespace

int main(int argc, char** argv)
{
    LoadRunner::useOneHeap(); // as the program does
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--one")
        return loadOne(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && (std::string(argv[1]) == "--streamed" || std::string(argv[1]) == "--whole"))
        return readOne(QString::fromLocal8Bit(argv[2]), std::string(argv[1]) == "--streamed");

    const long rows = argc > 1 ? std::max(2L, std::atol(argv[1])) : 10000000L;
    constexpr std::size_t kStreamBytes = std::size_t(64) << 20;
    const QString plain = QDir::temp().filePath(QStringLiteral("kestrov_bench_memory_%1.txt").arg(rows));
    const QString packed = QDir::temp().filePath(QStringLiteral("kestrov_bench_memory_64MiB.txt.gz"));
    const QString unpacked = QDir::temp().filePath(QStringLiteral("kestrov_bench_memory_64MiB.txt"));
    if ((!QFile::exists(plain) && !writeOneColumn(plain, rows))
        || (!QFile::exists(packed) && !writeGzipped(packed, kStreamBytes))
        || (!QFile::exists(unpacked) && !writeOneColumn(unpacked, long(kStreamBytes / 2)))) {
        std::fprintf(stderr, "cannot write the tables\n");
        return 1;
    }
    std::printf("one column, %ld rows (%.1f MB):\n", rows, double(QFile(plain).size()) / 1e6);
    std::fflush(stdout);
    const double plainPeak = runChild(argv[0], plain);
    if (plainPeak < 0)
        return 1;
    std::printf("  target: the program's peak under 300 MB\n");

    const double stream = streamMegabytes(packed);
    std::printf("\ngzip file of %.0f KB expanding to %.1f MB:\n", double(QFile(packed).size()) / 1e3, stream);
    std::fflush(stdout);
    const double packedPeak = runChild(argv[0], packed);
    std::printf("the same rows from a plain file of %.1f MB:\n", double(QFile(unpacked).size()) / 1e6);
    std::fflush(stdout);
    const double unpackedPeak = runChild(argv[0], unpacked);
    if (packedPeak < 0 || unpackedPeak < 0)
        return 1;
    std::printf("  the decompressed stream costs %+.1f MB beyond the same table loaded from a plain file "
                "(target: at most its own size, %.1f MB)\n",
        packedPeak - unpackedPeak, stream);

    const QString five = QDir::temp().filePath(QStringLiteral("kestrov_bench_memory_five.txt"));
    if (!QFile::exists(five) && !bench::writeFiveColumnTable(five, 1000000)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(five));
        return 1;
    }
    const double fileMegabytes = double(QFile(five).size()) / 1e6;
    std::printf("\n1,000,000 x 5 table (%.1f MB), the read alone:\n", fileMegabytes);
    std::fflush(stdout);
    const double streamedPeak = runChild(argv[0], five, "--streamed");
    const double wholePeak = runChild(argv[0], five, "--whole");
    if (streamedPeak < 0 || wholePeak < 0)
        return 1;
    std::printf("  the block-by-block read peaks %.1f MB lower (the file is %.1f MB)\n",
        wholePeak - streamedPeak, fileMegabytes);
    std::printf("through the window:\n");
    std::fflush(stdout);
    if (runChild(argv[0], five) < 0)
        return 1;
    return 0;
}
