// Loading large files: the reader cores with the statistics and normalisation that end
// every load. A delimited table against a straightforward Qt reader and a bare from_chars
// loop over the same bytes; the plain reads that the loader uses against mapping the file;
// the same table gzipped, its stepwise decompression against libdeflate's in one piece, and
// how soon a cancel stops the decompression of a member that expands to 1 GiB; a million
// atoms as mmCIF against the same atoms as PDB records. Prints times, ratios and peak memory.

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "bench/BenchUtil.h"
#include "io/DataFile.h"
#include "io/DelimitedReader.h"
#include "io/FileBytes.h"
#include "io/Gunzip.h"
#include "io/MmcifReader.h"
#include "io/PdbReader.h"
#include "io/ReadProgress.h"
#include "io/TextBlocks.h"
#include "table/ColumnStats.h"
#include <libdeflate.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 5;
constexpr int kRepeats = 5;
const char* const kFileName = "/tmp/kestrov_bench_load.txt";
const char* const kGzipName = "/tmp/kestrov_bench_load.txt.gz";
const char* const kPdbName = "/tmp/kestrov_bench_atoms.pdb";
const char* const kMmcifName = "/tmp/kestrov_bench_atoms.cif";
constexpr int kAtoms = 1000000;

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

// Variants of the same table as other programs write it: the third column as one of ten
// words (a category), or every field in double quotes as R's write.csv writes them.
const char* const kTextName = "/tmp/kestrov_bench_load_text.txt";
const char* const kQuotedName = "/tmp/kestrov_bench_load_quoted.csv";

bool writeVariants()
{
    static const char* const kWords[]
        = { "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliett" };
    std::FILE* text = std::fopen(kTextName, "wb");
    std::FILE* quoted = std::fopen(kQuotedName, "wb");
    if (!text || !quoted)
        return false;
    std::mt19937 random(12345u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::fputs("count\tratio\tword\tsigned\tlarge\n", text);
    std::fputs("\"\",\"count\",\"ratio\",\"small\",\"signed\",\"large\"\n", quoted);
    for (int r = 0; r < kRows; ++r) {
        const int count = int(unit(random) * 1000000);
        const double ratio = unit(random);
        const double small = unit(random) * 1e-5;
        const double sign = (unit(random) - 0.5) * 2000.0;
        const double large = unit(random) * 3e8;
        std::fprintf(
            text, "row%d\t%d\t%.4f\t%s\t%.3f\t%.5g\n", r, count, ratio, kWords[count % 10], sign, large);
        std::fprintf(quoted, "\"row%d\",\"%d\",\"%.4f\",\"%.3e\",\"%.3f\",\"%.5g\"\n", r, count, ratio, small,
            sign, large);
    }
    return std::fclose(text) == 0 && std::fclose(quoted) == 0;
}

// The table gzipped at gzip's default level (6).
bool writeGzip()
{
    QFile in(QString::fromLatin1(kFileName));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray plain = in.readAll();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    if (!compressor)
        return false;
    QByteArray packed(qsizetype(libdeflate_gzip_compress_bound(compressor, size_t(plain.size()))), '\0');
    const size_t size = libdeflate_gzip_compress(
        compressor, plain.constData(), size_t(plain.size()), packed.data(), size_t(packed.size()));
    libdeflate_free_compressor(compressor);
    QFile out(QString::fromLatin1(kGzipName));
    return size > 0 && out.open(QIODevice::WriteOnly)
        && out.write(packed.constData(), qint64(size)) == qint64(size);
}

// One atom of a made-up structure: chains of residues of a few atoms along a coil.
struct Atom
{
    int serial;
    const char* name;
    const char* element;
    const char* residue;
    char chain;
    int sequence;
    double x, y, z;
    double occupancy, bFactor;
};

template<class F> void forEachAtom(F&& write)
{
    static const char* const kNames[] = { "N", "CA", "C", "O", "CB" };
    static const char* const kElements[] = { "N", "C", "C", "O", "C" };
    static const char* const kResidues[] = { "ALA", "GLY", "SER", "LEU", "HIS", "PHE" };
    std::mt19937 random(777u);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    for (int i = 0; i < kAtoms; ++i) {
        const int residue = i / 5;
        const double t = residue * 0.3;
        // Chains of 9,000 residues keep every residue number within four digits.
        Atom a { i + 1, kNames[i % 5], kElements[i % 5], kResidues[residue % 6],
            char('A' + (residue / 9000) % 26), residue % 9000 + 1, 40.0 * std::cos(t) + jitter(random),
            40.0 * std::sin(t) + jitter(random), std::fmod(t, 180.0) - 90.0 + jitter(random), 1.0,
            20.0 + 10.0 * (jitter(random) + 0.5) };
        write(a);
    }
}

// The atoms as ATOM records of a PDB file (serial numbers above 99,999 wrap, as the
// format's five columns do in files written by common programs).
bool writePdb()
{
    std::FILE* out = std::fopen(kPdbName, "wb");
    if (!out)
        return false;
    std::fputs("HEADER    MADE-UP COIL FOR THE LOAD BENCHMARK\n", out);
    forEachAtom([out](const Atom& a) {
        std::fprintf(out, "ATOM  %5d  %-3s %3s %c%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n",
            a.serial % 100000, a.name, a.residue, a.chain, a.sequence, a.x, a.y, a.z, a.occupancy, a.bFactor,
            a.element);
    });
    std::fputs("END\n", out);
    return std::fclose(out) == 0;
}

// The same atoms as the _atom_site table of an mmCIF file, with the items the archive
// writes (21 per atom).
bool writeMmcif()
{
    std::FILE* out = std::fopen(kMmcifName, "wb");
    if (!out)
        return false;
    std::fputs("data_COIL\n#\n_entry.id COIL\n#\nloop_\n", out);
    for (const char* item : { "group_PDB", "id", "type_symbol", "label_atom_id", "label_alt_id",
             "label_comp_id", "label_asym_id", "label_entity_id", "label_seq_id", "pdbx_PDB_ins_code",
             "Cartn_x", "Cartn_y", "Cartn_z", "occupancy", "B_iso_or_equiv", "pdbx_formal_charge",
             "auth_seq_id", "auth_comp_id", "auth_asym_id", "auth_atom_id", "pdbx_PDB_model_num" })
        std::fprintf(out, "_atom_site.%s\n", item);
    forEachAtom([out](const Atom& a) {
        std::fprintf(out,
            "ATOM   %-7d %s %-4s . %s %c 1 %-4d ? %-8.3f %-8.3f %-8.3f %.2f %-6.2f ? %-4d %s %c %-4s 1\n",
            a.serial, a.element, a.name, a.residue, a.chain, a.sequence, a.x, a.y, a.z, a.occupancy,
            a.bFactor, a.sequence, a.residue, a.chain, a.name);
    });
    std::fputs("#\n", out);
    return std::fclose(out) == 0;
}

struct Table
{
    std::vector<std::vector<float>> data;
    std::vector<std::string> rowNames;
};

using Reader = TableReadResult (*)(const char*, const char*) noexcept;

// The statistics and normalised columns with which every load ends.
void prepare(const TableReadResult& table)
{
    std::vector<std::vector<float>> normData(table.data.size());
    for (size_t c = 0; c < table.data.size(); ++c) {
        const ColumnStats stats = ColumnStats::compute(table.data[c]);
        stats.normaliseColumn(table.data[c], normData[c]);
    }
}

// A file as the window loads it (a plain table parsed block by block as it is read, a
// compressed one read whole and decompressed), then the prepare math unless readOnly.
size_t loadStreamed(const char* name, bool readOnly)
{
    QFile file(QString::fromLatin1(name));
    if (!openDataFile(file))
        return 0;
    const TableReadResult table = readDataFile(file, nullptr);
    if (!table.ok())
        return 0;
    if (!readOnly)
        prepare(table);
    return size_t(table.rowCount);
}

// A file read whole into memory (and decompressed), then one of the readers, then the prepare
// math unless readOnly.
size_t loadWithCore(const char* name, Reader reader, bool compressed, bool readOnly)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    TableReadResult table;
    {
        FileBytes bytes;
        if (bytes.load(file) != TableReadError::None)
            return 0;
        if (compressed && bytes.decompress() != TableReadError::None)
            return 0;
        table = reader(bytes.begin(), bytes.end());
    }
    if (!table.ok())
        return 0;
    if (!readOnly)
        prepare(table);
    return size_t(table.rowCount);
}

QByteArray fileBytes(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

size_t coreOnBytes(const QByteArray& bytes, Reader reader)
{
    const TableReadResult table = reader(bytes.constData(), bytes.constData() + bytes.size());
    return table.ok() ? size_t(table.rowCount) : 0;
}

size_t loadWithCore(bool readOnly)
{
    return loadStreamed(kFileName, readOnly);
}

// The table read from a mapping of the file, as the loader did before it read with plain
// reads (which a file shortened meanwhile cannot fault).
size_t loadMapped()
{
    QFile file(QString::fromLatin1(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    const char* p = reinterpret_cast<const char*>(file.map(0, size));
    if (!p)
        return 0;
    const TableReadResult table = readDelimitedTable(p, p + size);
    if (!table.ok())
        return 0;
    prepare(table);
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

// The compressed bytes alone into memory: stepwise (Gunzip.h) or by libdeflate in one piece.
size_t decompressStepwise(const QByteArray& packed)
{
    ByteBuffer out;
    const char* begin = packed.constData();
    return gunzip(begin, begin + packed.size(), out, SIZE_MAX) == TableReadError::None ? out.size() : 0;
}

size_t decompressInOnePiece(const QByteArray& packed, size_t plainSize)
{
    std::vector<char> out(plainSize);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t got = 0;
    const libdeflate_result result = libdeflate_gzip_decompress(
        d, packed.constData(), size_t(packed.size()), out.data(), out.size(), &got);
    libdeflate_free_decompressor(d);
    return result == LIBDEFLATE_SUCCESS ? got : 0;
}

// One gzip member of `bytes` bytes of "0\n1\n" rows, packed in pieces (the text is never whole
// in memory), with a trailer that claims 4 GiB.
QByteArray claimingMember(size_t bytes)
{
    constexpr int kGzipWindow = 16 + MAX_WBITS;
    constexpr int kMemoryLevel = 8;
    z_stream stream {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindow, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string piece;
    while (piece.size() < (size_t(1) << 20))
        piece += "0\n1\n";
    QByteArray packed;
    std::vector<unsigned char> out(size_t(1) << 16);
    for (size_t given = 0; given < bytes; given += piece.size()) {
        const bool last = given + piece.size() >= bytes;
        stream.next_in = reinterpret_cast<unsigned char*>(piece.data());
        stream.avail_in = uInt(std::min(piece.size(), bytes - given));
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(
                reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    packed.replace(packed.size() - 4, 4, QByteArray(4, char(0xff)));
    return packed;
}

// The time from a cancel, given `after` milliseconds into the decompression of the member, to
// the decompression's end.
double cancelDelayMs(const QByteArray& packed, int after)
{
    ReadProgress progress;
    TableReadError error = TableReadError::None;
    std::thread decompression([&] {
        ByteBuffer out;
        error = gunzip(packed.constData(), packed.constData() + packed.size(), out, SIZE_MAX, &progress);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(after));
    bench::Stopwatch watch;
    progress.cancel();
    decompression.join();
    const double ms = watch.ms();
    return error == TableReadError::Cancelled ? ms : -1;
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

// Long fields and lines: an open quote in line 3 of a file of short rows, one quoted field of
// many lines, one unquoted line. Each file is read by a child process of its own, so that each
// read's peak memory is its own.
enum class LongKind
{
    OpenQuote,
    QuotedField,
    Line,
};

struct LongCase
{
    const char* title;
    const char* name;
    LongKind kind;
    size_t megabytes;
};

bool writeLongCase(const LongCase& c)
{
    std::FILE* out = std::fopen(c.name, "wb");
    if (!out)
        return false;
    const size_t bytes = c.megabytes << 20;
    std::string piece;
    if (c.kind == LongKind::OpenQuote) {
        std::fputs("x,y\n1,2\n\"3,4\n", out);
        for (int i = 0; i < 1024; ++i)
            piece += "5,6\n";
    } else if (c.kind == LongKind::QuotedField) {
        std::fputs("x,note\n1,a\n2,\"", out);
        piece = std::string(63, 'y') + '\n';
    } else {
        std::fputs("x note\n1 a\n2 ", out);
        piece = std::string(4096, 'z');
    }
    for (size_t written = 0; written < bytes; written += piece.size())
        std::fwrite(piece.data(), 1, piece.size(), out);
    if (c.kind == LongKind::QuotedField)
        std::fputs("\"\n3,b\n", out);
    else if (c.kind == LongKind::Line)
        std::fputs("\n3 b\n", out);
    return std::fclose(out) == 0;
}

// Reads the file in a child; prints its time, processor time and peak memory.
void readLongCase(const LongCase& c)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        bench::Stopwatch watch;
        const TableReadResult read = readDataFile(QString::fromLatin1(c.name));
        std::printf("%-40s %4zu %8.1f ms wall", c.title, c.megabytes, watch.ms());
        std::printf("  (%s, %d rows)", read.ok() ? "loaded" : "refused", read.rowCount);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    rusage used {};
    wait4(child, &status, 0, &used);
    std::printf(" %7.1f ms user %6.1f ms sys, peak %ld MiB\n",
        double(used.ru_utime.tv_sec) * 1000.0 + double(used.ru_utime.tv_usec) / 1000.0,
        double(used.ru_stime.tv_sec) * 1000.0 + double(used.ru_stime.tv_usec) / 1000.0, used.ru_maxrss >> 10);
}

int longFields(size_t scale)
{
    // The sizes of the figures asked for, divided by scale on a machine short of memory.
    const LongCase cases[] = {
        { "open quote in line 3, MB:", "/tmp/kestrov_bench_long_quote.csv", LongKind::OpenQuote, 64 / scale },
        { "one quoted field of 64-byte lines, MB:", "/tmp/kestrov_bench_long_field.csv",
            LongKind::QuotedField, 256 / scale },
        { "one unquoted line, MB:", "/tmp/kestrov_bench_long_line.txt", LongKind::Line, 512 / scale },
    };
    for (const LongCase& c : cases) {
        if (!writeLongCase(c)) {
            std::fprintf(stderr, "cannot write %s\n", c.name);
            return 1;
        }
        readLongCase(c);
        std::remove(c.name);
    }
    return 0;
}

} // namespace

// bench_load --long-fields [DIVISOR]: only the long fields and lines, their sizes divided by
// DIVISOR (default 1).
int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--long-fields")
        return longFields(argc >= 3 ? std::max<size_t>(1, std::stoul(argv[2])) : 1);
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
    const Timing whole
        = bestOf([] { return loadWithCore(kFileName, readDelimitedTable, false, false); }, rows);
    print("file read whole, then core + statistics:", whole, rows);
    std::printf("block by block / whole:    %.2f wall, %.2f user\n", core.wallMs / whole.wallMs,
        core.userMs / whole.userMs);
    // The size of the blocks: the reader alone, as the window reads.
    for (const size_t block :
        { size_t(64) << 10, size_t(256) << 10, size_t(1) << 20, size_t(4) << 20, size_t(16) << 20 }) {
        const Timing t = bestOf(
            [block] {
                QFile file(QString::fromLatin1(kFileName));
                if (!openDataFile(file))
                    return size_t(0);
                FileStream stream(file);
                const TableReadResult table = readDelimitedTable(stream, stream.size(), nullptr, block);
                return table.ok() ? size_t(table.rowCount) : 0;
            },
            rows);
        char name[64];
        std::snprintf(name, sizeof name, "reader alone, blocks of %zu KiB%s:", block >> 10,
            block == kTableBlockBytes ? " (used)" : "");
        print(name, t, rows);
    }

    // The same rows with a column of words, and with every field quoted.
    if (writeVariants()) {
        const Timing text = bestOf([] { return loadStreamed(kTextName, false); }, rows);
        print("one text column (10 categories) + statistics:", text, rows);
        const Timing quoted = bestOf([] { return loadStreamed(kQuotedName, false); }, rows);
        print("every field quoted (R write.csv) + statistics:", quoted, rows);
        std::printf("text column / numbers:     %.2f wall, %.2f user  (target <= 2)\n",
            text.wallMs / core.wallMs, text.userMs / core.userMs);
        std::printf("quoted / bare:             %.2f wall, %.2f user  (target <= 2.5)\n",
            quoted.wallMs / bare.wallMs, quoted.userMs / bare.userMs);
        std::remove(kTextName);
        std::remove(kQuotedName);
    }

    // The plain reads that cannot fault, against reading the same bytes from a mapping.
    const Timing mapped = bestOf(loadMapped, rows);
    print("mapped file + statistics (no copy):", mapped, rows);
    std::printf("plain reads cost:          %+.1f ms wall, %+.1f ms user, %+.1f ms sys (%.2f wall)\n",
        core.wallMs - mapped.wallMs, core.userMs - mapped.userMs, core.systemMs - mapped.systemMs,
        core.wallMs / mapped.wallMs);

    // The same table gzipped.
    if (!writeGzip()) {
        std::fprintf(stderr, "cannot write %s\n", kGzipName);
        return 1;
    }
    std::printf("\ngzipped table: %.1f MB\n", double(QFile(QString::fromLatin1(kGzipName)).size()) / 1e6);
    const Timing gz = bestOf([] { return loadStreamed(kGzipName, false); }, rows);
    print("gzipped: read, decompress, core, stats:", gz, rows);
    std::printf("gzipped / uncompressed:    %.2f wall, %.2f user  (target <= 2)\n", gz.wallMs / core.wallMs,
        gz.userMs / core.userMs);
    const QByteArray packed = fileBytes(kGzipName);
    const size_t plainSize = size_t(written.size());
    size_t unpacked = 0;
    const Timing stepwise = bestOf([&] { return decompressStepwise(packed); }, unpacked);
    std::printf("%-40s %7.1f ms wall %7.1f ms user  (%zu bytes)\n",
        "decompression alone, in steps (zlib):", stepwise.wallMs, stepwise.userMs, unpacked);
    const Timing onePiece = bestOf([&] { return decompressInOnePiece(packed, plainSize); }, unpacked);
    std::printf("%-40s %7.1f ms wall %7.1f ms user  (%zu bytes)\n",
        "in one piece (libdeflate), for comparison:", onePiece.wallMs, onePiece.userMs, unpacked);

    // Cancel while one member expands far: the decompression ends at its next step.
    constexpr size_t kClaimingPlain = size_t(1) << 30;
    constexpr int kCancelAfterMs = 100;
    const QByteArray claiming = claimingMember(kClaimingPlain);
    const double delay = cancelDelayMs(claiming, kCancelAfterMs);
    std::printf("member of %.1f MB packed, 1 GiB plain, trailer claiming 4 GiB: cancel %d ms into it "
                "ends it %.1f ms later  (target <= 500)\n",
        double(claiming.size()) / 1e6, kCancelAfterMs, delay);
    QFile::remove(QString::fromLatin1(kGzipName));
    QFile::remove(QString::fromLatin1(kFileName));

    // A million atoms as mmCIF and as PDB records.
    if (!writePdb() || !writeMmcif()) {
        std::fprintf(stderr, "cannot write %s or %s\n", kPdbName, kMmcifName);
        return 1;
    }
    std::printf("\natoms: %d, PDB file %.1f MB, mmCIF file %.1f MB\n", kAtoms,
        double(QFile(QString::fromLatin1(kPdbName)).size()) / 1e6,
        double(QFile(QString::fromLatin1(kMmcifName)).size()) / 1e6);
    const Timing pdb = bestOf([] { return loadWithCore(kPdbName, readPdbAtoms, false, false); }, rows);
    print("PDB: read, core, stats:", pdb, rows);
    const Timing cif = bestOf([] { return loadWithCore(kMmcifName, readMmcifAtoms, false, false); }, rows);
    print("mmCIF: read, core, stats:", cif, rows);
    std::printf("mmCIF / PDB:               %.2f wall, %.2f user  (target <= 2)\n", cif.wallMs / pdb.wallMs,
        cif.userMs / pdb.userMs);
    // The reader cores alone, on bytes already in memory.
    const QByteArray pdbBytes = fileBytes(kPdbName);
    const QByteArray cifBytes = fileBytes(kMmcifName);
    const Timing pdbCore = bestOf([&] { return coreOnBytes(pdbBytes, readPdbAtoms); }, rows);
    print("PDB core on bytes in memory:", pdbCore, rows);
    const Timing cifCore = bestOf([&] { return coreOnBytes(cifBytes, readMmcifAtoms); }, rows);
    print("mmCIF core on bytes in memory:", cifCore, rows);
    std::printf("mmCIF / PDB, cores alone:  %.2f wall, %.2f user\n", cifCore.wallMs / pdbCore.wallMs,
        cifCore.userMs / pdbCore.userMs);
    QFile::remove(QString::fromLatin1(kPdbName));
    QFile::remove(QString::fromLatin1(kMmcifName));

    std::printf("\npeak RSS of the whole run: %ld KiB\n", bench::peakRssKiB());
    std::printf("\nlong fields and lines, each read by a process of its own:\n");
    return longFields(1);
}
