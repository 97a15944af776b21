// "View Visible Data" on large tables through the main window: a table of many rows and one of
// a million columns, each listed whole. Prints the time from the click to the listing shown
// (the grid painted), the time to scroll to its end and back, and the memory the listing adds,
// against the size of its list of rows.
//
//   bench_listing [rows [columns]]    (default 10000000 rows of 5 values, 1000000 columns of 3)

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

#include "bench/BenchUtil.h"
#include "dialogs/Viewer.h"
#include "window/QtKelm.h"

namespace {

constexpr long kDefaultRows = 10000000;
constexpr long kDefaultColumns = 1000000;
constexpr int kLongColumns = 5;
constexpr int kWideRows = 3;
const char* const kLongFile = "/tmp/kestrov_bench_listing_long.txt";
const char* const kWideFile = "/tmp/kestrov_bench_listing_wide.txt";

// An unlabelled tab-separated table of short numbers, so that ten million rows stay near
// 150 MB on disk.
bool writeLongTable(long rows)
{
    std::FILE* out = std::fopen(kLongFile, "wb");
    if (!out)
        return false;
    char line[64];
    for (long r = 0; r < rows; ++r) {
        const int n = std::snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld.5\t%ld\n", r % 1000, (r * 7) % 997,
            (r * 13) % 991, r % 100, (r / 1000) % 1000);
        std::fwrite(line, 1, std::size_t(n), out);
    }
    return std::fclose(out) == 0;
}

// An unlabelled space-separated table of single digits: a million columns of three rows.
bool writeWideTable(long columns)
{
    std::FILE* out = std::fopen(kWideFile, "wb");
    if (!out)
        return false;
    std::string line;
    line.reserve(std::size_t(columns) * 2 + 1);
    for (int r = 0; r < kWideRows; ++r) {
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

// Processor time of this process (user and system) in ms: on a shared machine it varies less
// than the wall clock.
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

// Loads the file, lists it with the window's button and prints the figures.
bool listWhole(QtKelm& window, const char* file, const char* what)
{
    bench::Stopwatch watch;
    window.loadFile(QString::fromLatin1(file));
    settle();
    if (!window.dataLoaded()) {
        std::fprintf(stderr, "%s did not load\n", file);
        return false;
    }
    std::printf("%s: %d rows x %d columns, loaded in %.0f ms\n", what, window.table().rowCount(),
        window.table().columnCount(), watch.ms());

    malloc_trim(0);
    const long beforeKiB = bench::currentRssKiB();
    watch.restart();
    double cpuStart = cpuMs();
    window.viewButton->click();
    const double clickMs = watch.ms();
    settle();
    const double listMs = watch.ms();
    const double listCpuMs = cpuMs() - cpuStart;
    const QAbstractItemModel* model = window.dataViewer()->table->model();
    std::printf(
        "  View Visible Data, click to listing shown: %8.1f ms wall %8.1f ms processor  (target < 1000; "
        "the click %.1f ms wall)\n",
        listMs, listCpuMs, clickMs);
    if (model->rowCount() != window.table().rowCount()
        || model->columnCount() != window.table().columnCount()) {
        std::fprintf(stderr, "the listing does not hold the whole table\n");
        return false;
    }
    const long afterKiB = bench::currentRssKiB();
    const double rowListKiB = double(model->rowCount()) * sizeof(int) / 1024.0;
    std::printf("  memory added by the listing:               %8ld KiB  (its list of rows: %.0f KiB)\n",
        afterKiB - beforeKiB, rowListKiB);

    QTableView* view = window.dataViewer()->table;
    watch.restart();
    view->scrollToBottom();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    settle();
    view->scrollToTop();
    view->horizontalScrollBar()->setValue(0);
    settle();
    std::printf("  scrolled to the end and back:              %8.1f ms\n", watch.ms());

    watch.restart();
    cpuStart = cpuMs();
    window.viewButton->click();
    settle();
    std::printf(
        "  listed again:                              %8.1f ms wall %8.1f ms processor, %ld KiB above the "
        "first listing\n",
        watch.ms(), cpuMs() - cpuStart, bench::currentRssKiB() - afterKiB);
    window.dataViewer()->hide();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : kDefaultRows;
    const long columns = argc > 2 ? std::atol(argv[2]) : kDefaultColumns;
    if (rows < 1 || columns < 1 || !writeLongTable(rows) || !writeWideTable(columns)) {
        std::fprintf(stderr, "cannot write the tables to /tmp\n");
        return 1;
    }

    QApplication app(argc, argv);
    QtKelm window;
    window.setLoadProgressShown(false);
    window.resize(958, 616);
    window.show();
    window.dataViewer()->resize(509, 442);
    settle();

    const bool ok = listWhole(window, kLongFile, "long table") && listWhole(window, kWideFile, "wide table");
    std::printf("peak resident of the whole run: %ld KiB\n", bench::peakRssKiB());
    QFile::remove(QString::fromLatin1(kLongFile));
    QFile::remove(QString::fromLatin1(kWideFile));
    return ok ? 0 : 1;
}
