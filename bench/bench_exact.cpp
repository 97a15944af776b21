// What exact values cost: a load through the main window, as bench_memory --one measures it
// (the file chosen to the table shown; the program's peak above what it held before), of
//  - a 1,000,000 x 5 table of seven-digit values (%.7g: the decimal places vary from row to row),
//  - the same table with a column of nine-digit IDs in place of the first, and
//  - the same table with a column of seventeen-digit values (which need 64 bits) in its place,
// each in a process of its own, alternately with a baseline program when one is given, so that
// both are measured in the same minutes. Prints each run and the ranges, and the bytes a value
// of each column takes.
//
//   bench_exact [--baseline OLD_BENCH_MEMORY] [--runs N]
//       OLD_BENCH_MEMORY: bench_memory of the build to compare with; its "--one FILE" mode loads
//       a file through that build's window. This build's bench_memory (beside this program) is
//       the new one.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchUtil.h"
#include "io/DataFile.h"
#include "table/Table.h"

namespace {

constexpr int kRows = 1000000;

// The seven-digit table with its first column replaced: nine-digit IDs, or values of seventeen
// significant digits.
bool writeWithFirstColumn(const QString& from, const QString& to, bool ids)
{
    QFile in(from);
    std::FILE* out = std::fopen(QFile::encodeName(to).constData(), "wb");
    if (!in.open(QIODevice::ReadOnly) || !out)
        return false;
    std::mt19937_64 random(28u);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    bool first = true;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        QList<QByteArray> fields = line.split('\t');
        if (!first) {
            char text[40];
            if (ids)
                std::snprintf(text, sizeof text, "%d", 100000000 + int(random() % 900000000));
            else
                std::snprintf(text, sizeof text, "%.17g", unit(random) * 10.0);
            fields[1] = text;
        }
        first = false;
        const QByteArray joined = fields.join('\t');
        std::fwrite(joined.constData(), 1, size_t(joined.size()), out);
    }
    return std::fclose(out) == 0;
}

struct Run
{
    double ms = -1;
    double peakMb = -1;
};

// One load in a child: "bench_memory --one FILE" of the program given.
Run loadIn(const QString& program, const QString& file)
{
    QProcess child;
    child.start(program, { QStringLiteral("--one"), file });
    child.waitForFinished(-1);
    Run run;
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QRegularExpressionMatch time = QRegularExpression(QStringLiteral("loaded in (\\d+) ms")).match(out);
    const QRegularExpressionMatch peak
        = QRegularExpression(QStringLiteral("load peak MB ([0-9.]+)")).match(out);
    if (child.exitCode() == 0 && time.hasMatch() && peak.hasMatch()) {
        run.ms = time.captured(1).toDouble();
        run.peakMb = peak.captured(1).toDouble();
    }
    return run;
}

struct Range
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    QString text(const char* unit) const
    {
        if (values.empty())
            return QStringLiteral("-");
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("%1 .. %2 %3 (median %4)")
            .arg(*low, 0, 'f', 1)
            .arg(*high, 0, 'f', 1)
            .arg(QLatin1String(unit))
            .arg(sorted[sorted.size() / 2], 0, 'f', 1);
    }
    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// The bytes a value of each column of the file takes in this build's table.
void printStorage(const QString& file)
{
    TableReadResult read = readDataFile(file);
    if (!read.ok())
        return;
    const Table table = Table::fromRead(std::move(read));
    static const char* const kNames[] = { "Scaled", "Decimal", "Float", "Double" };
    std::printf("  storage:");
    for (int c = 0; c < table.columnCount(); ++c) {
        const NumberColumn& column = table.values(c);
        std::printf(" %s %s %.1f B", table.label(c).c_str(), kNames[int(column.storage())],
            double(column.bytes()) / double(column.size()));
        if (c + 1 < table.columnCount())
            std::printf(",");
    }
    std::printf("  (+ 4 B normalised per value)\n");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--baseline"));
    const QString baseline = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt >= 0 && runsAt + 1 < args.size() ? std::max(1, args[runsAt + 1].toInt()) : 5;
    const QString current
        = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QStringLiteral("/bench_memory");
    if (!QFileInfo(current).isExecutable()) {
        std::fprintf(stderr, "no bench_memory beside this program\n");
        return 1;
    }

    const QString seven = QDir::temp().filePath(QStringLiteral("kestrov_bench_exact_seven.txt"));
    const QString ids = QDir::temp().filePath(QStringLiteral("kestrov_bench_exact_ids.txt"));
    const QString wide = QDir::temp().filePath(QStringLiteral("kestrov_bench_exact_wide.txt"));
    if ((!QFile::exists(seven) && !bench::writeFiveColumnTable(seven, kRows, 7))
        || (!QFile::exists(ids) && !writeWithFirstColumn(seven, ids, true))
        || (!QFile::exists(wide) && !writeWithFirstColumn(seven, wide, false))) {
        std::fprintf(stderr, "cannot write the tables\n");
        return 1;
    }

    struct Case
    {
        const char* title;
        QString file;
    };
    const Case cases[] = { { "seven-digit values", seven }, { "first column nine-digit IDs", ids },
        { "first column of 17-digit values", wide } };
    std::vector<double> newPeaks;
    for (const Case& c : cases) {
        std::printf("\n%s, 1,000,000 x 5 (%.1f MB):\n", c.title, double(QFile(c.file).size()) / 1e6);
        printStorage(c.file);
        std::fflush(stdout);
        Range oldMs, oldPeak, newMs, newPeak;
        for (int i = 0; i < runs; ++i) {
            if (!baseline.isEmpty()) {
                const Run old = loadIn(baseline, c.file);
                oldMs.add(old.ms);
                oldPeak.add(old.peakMb);
            }
            const Run now = loadIn(current, c.file);
            newMs.add(now.ms);
            newPeak.add(now.peakMb);
        }
        if (!baseline.isEmpty())
            std::printf("  baseline: load %s, peak %s\n", qPrintable(oldMs.text("ms")),
                qPrintable(oldPeak.text("MB")));
        std::printf(
            "  this:     load %s, peak %s\n", qPrintable(newMs.text("ms")), qPrintable(newPeak.text("MB")));
        if (!baseline.isEmpty())
            std::printf("  this / baseline (medians): load %.2f, peak %.2f  (target <= 1.10 for seven-digit "
                        "values)\n",
                newMs.median() / oldMs.median(), newPeak.median() / oldPeak.median());
        newPeaks.push_back(newPeak.median());
        std::fflush(stdout);
    }
    std::printf("\nIDs against 64-bit values (this build): peak %.1f MB against %.1f MB  (target: at most)\n",
        newPeaks[1], newPeaks[2]);
    return 0;
}
