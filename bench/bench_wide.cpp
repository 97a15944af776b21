// A very wide table through the main window: a table of a million columns (and as many
// labels in each of the six column choosers) loaded and shown. Prints the time of the
// load, of the first painted frame, of opening a chooser's list and of a search by typing,
// and the peak memory of the process.
//
//   bench_wide [columns]    (default 1000000)

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include "bench/BenchUtil.h"
#include "window/QtKelm.h"

namespace {

constexpr long kDefaultColumns = 1000000;
constexpr int kRows = 3;
const char* const kFileName = "/tmp/kestrov_bench_wide.txt";

// An unlabelled space-separated table of small integers: two bytes per value, so a
// million columns of three rows make a file of 6 MB.
bool writeTable(long columns)
{
    std::FILE* out = std::fopen(kFileName, "wb");
    if (!out)
        return false;
    std::string line;
    line.reserve(size_t(columns) * 2 + 1);
    for (int r = 0; r < kRows; ++r) {
        line.clear();
        for (long c = 0; c < columns; ++c) {
            line += char('0' + (c + r) % 10);
            line += ' ';
        }
        line.back() = '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0;
}

// Processor time of this process (user and system) in ms: on a shared machine it varies
// less than the wall clock.
double cpuMs()
{
    rusage now {};
    getrusage(RUSAGE_SELF, &now);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(now.ru_utime) + ms(now.ru_stime);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    const long columns = argc > 1 ? std::atol(argv[1]) : kDefaultColumns;
    if (columns < 1 || !writeTable(columns)) {
        std::fprintf(stderr, "cannot write %s\n", kFileName);
        return 1;
    }
    std::printf("table: %d rows x %ld columns, unlabelled, space-separated, %.1f MB\n", kRows, columns,
        double(QFile(QString::fromLatin1(kFileName)).size()) / 1e6);

    QApplication app(argc, argv);
    QtKelm window;
    window.resize(958, 616);
    window.show();
    settle();
    const long emptyKiB = bench::currentRssKiB();
    std::printf("empty window shown:             %8ld KiB resident\n", emptyKiB);

    const double cpuStart = cpuMs();
    bench::Stopwatch watch;
    window.loadFile(QString::fromLatin1(kFileName));
    const double loadMs = watch.ms();
    const double loadCpuMs = cpuMs() - cpuStart;
    watch.restart();
    settle();
    const double showMs = watch.ms();
    const double showCpuMs = cpuMs() - cpuStart - loadCpuMs;
    std::printf("load (read, prepare, choosers):  %8.1f ms wall %8.1f ms processor\n", loadMs, loadCpuMs);
    std::printf("first frame shown:               %8.1f ms wall %8.1f ms processor\n", showMs, showCpuMs);
    std::printf("load and show:                   %8.1f ms wall %8.1f ms processor  (target < 1000)\n",
        loadMs + showMs, loadCpuMs + showCpuMs);
    std::printf(
        "peak resident after the load:    %8ld KiB  (%ld KiB above the empty window; target < 204800)\n",
        bench::peakRssKiB(), bench::peakRssKiB() - emptyKiB);
    if (!window.dataLoaded() || window.xComboBox->count() != columns + 1
        || window.rComboBox->count() != columns) {
        std::fprintf(stderr, "the table did not load as expected\n");
        return 1;
    }

    // Opening the list of a chooser and closing it again.
    watch.restart();
    window.yComboBox->showPopup();
    settle();
    const double popupMs = watch.ms();
    window.yComboBox->hidePopup();
    settle();
    std::printf("chooser list opened:             %8.1f ms\n", popupMs);

    // Searching by typing part of a name: the completions of "99999" over all labels.
    watch.restart();
    QCompleter* completer = window.xComboBox->completer();
    int found = -1;
    if (completer) {
        completer->setCompletionPrefix(QStringLiteral("99999"));
        found = completer->completionCount();
    }
    const double searchMs = watch.ms();
    std::printf("search by typing \"99999\":        %8.1f ms  (%d completions)\n", searchMs, found);

    std::printf("peak resident of the whole run:  %8ld KiB\n", bench::peakRssKiB());
    QFile::remove(QString::fromLatin1(kFileName));
    return 0;
}
