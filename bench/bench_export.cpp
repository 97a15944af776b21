// The whole job of a user who plots a large table and saves a picture: load a generated
// table, put its columns on X, Y, Z, Color and Size with the choosers (each choice rebuilds
// and projects the scene), and write a 1024 x 768 PNG through the export dialog's "Ok".
// Runs with 100,000 rows and with 1,000,000 rows and tiny symbols. Prints each part, the
// whole job and the peak memory.
//
//   bench_export [rows ...]     (default: 100000 1000000)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <unistd.h>
#include <vector>

#include "app/QtKelm.h"
#include "bench/BenchUtil.h"
#include "dialogs/ExportWidget.h"
#include "plot/DrawWidget.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// From this many rows on, the symbols are drawn tiny (one point each), as a user would choose.
constexpr int kTinyFrom = 1000000;

QString tablePath(int rows)
{
    return QDir::temp().filePath(QStringLiteral("kestrov_bench_export_%1.txt").arg(rows));
}

// A labelled tab-separated table of five columns: a cloud around three centres in X, Y, Z,
// a value for Color and one for Size.
bool writeTable(const QString& name, int rows)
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
        std::fprintf(out, "p%d\t%.5g\t%.5g\t%.5g\t%.4g\t%.4g\n", r, cluster * 4.0 + spread(random),
            cluster * -2.0 + spread(random) * 1.5, spread(random) * 0.7 + cluster, unit(random) * 100.0,
            unit(random) * 10.0);
    }
    return std::fclose(out) == 0;
}

void choose(QComboBox* chooser, int index)
{
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

// Wall-clock and processor time of one part. Both are printed: on a shared machine the
// wall clock also counts the time other processes held the cores.
struct Part
{
    double wall = 0;
    double cpu = 0;
};

template<class Work> Part measure(Work work)
{
    const std::clock_t cpuStart = std::clock();
    bench::Stopwatch watch;
    work();
    return { watch.ms(), double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC };
}

struct Figures
{
    Part load, assign, scene, calc, exportPart, encode;
    int elements = 0;
    qint64 bytes = 0;
    bool ok = false;
};

Figures run(int rows)
{
    Figures f;
    const QString table = tablePath(rows);
    if (!QFile::exists(table) && !writeTable(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return f;
    }
    const QString picture = QDir::temp().filePath(QStringLiteral("kestrov_bench_export_%1.png").arg(rows));
    QFile::remove(picture);

    QtKelm w;
    w.resize(958, 616);
    w.show();
    QApplication::processEvents();
    if (rows >= kTinyFrom)
        w.forceCheckBox->setChecked(true);

    f.load = measure([&] { w.loadFile(table); });
    if (!w.dataLoaded || w.rowCount != rows) {
        std::fprintf(stderr, "load failed\n");
        return f;
    }
    // Column c sits at index c + 1 behind "none".
    f.assign = measure([&] {
        choose(w.xComboBox, 1);
        choose(w.yComboBox, 2);
        choose(w.zComboBox, 3);
        choose(w.cComboBox, 4);
        choose(w.sComboBox, 5);
    });
    // One more rebuild and frame on their own, to show what each choice above costs.
    f.scene = measure([&] { w.buildScene(); });
    f.calc = measure([&] { w.drawWidget->calc(); });
    f.elements = w.drawWidget->elementCount;

    ExportWidget& dialog = *w.exportWidget;
    w.exportButton->click();
    dialog.wSpinBox->setValue(kWidth);
    dialog.hSpinBox->setValue(kHeight);
    dialog.fileLabel->setText(picture);
    emit dialog.fileLabel->editingFinished();
    f.exportPart = measure([&] { dialog.okPushButton->click(); });
    f.ok = !dialog.isVisible() && QFile::exists(picture);
    f.bytes = QFileInfo(picture).size();

    // The PNG writer alone, on a picture of the same size and quality.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString encoded = QDir::temp().filePath(QStringLiteral("kestrov_bench_encode.png"));
    const int quality = dialog.qSpinBox->value();
    f.encode = measure([&] { image.save(encoded, nullptr, quality); });
    QFile::remove(encoded);
    return f;
}

void printRow(const char* what, int rows, const Figures& f, double Part::*field)
{
    // The whole job: load, the five choices (each one rebuilds and projects) and the export.
    const double whole = f.load.*field + f.assign.*field + f.exportPart.*field;
    std::printf("%9d %-5s %7.0fms %7.0fms %7.0fms %7.0fms %7.0fms %7.0fms %9.0fms %9d %8lld\n", rows, what,
        f.load.*field, f.assign.*field, f.scene.*field, f.calc.*field, f.exportPart.*field, f.encode.*field,
        whole, f.elements, f.bytes / 1024);
}

// Time since this process was started (as the launcher, which then became this program), from
// the start time the kernel keeps in clock ticks; -1 when unknown.
double msSinceProcessStart()
{
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // Field 22 (starttime) counts from the end of the command name, which may hold spaces.
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return -1;
    unsigned long long start = 0;
    int field = 2;
    for (const char* q = p + 1; *q && field < 22; ++q) {
        if (*q == ' ' && ++field == 22)
            start = std::strtoull(q + 1, nullptr, 10);
    }
    timespec now {};
    if (field != 22 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(start) / ticks) * 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = { 100000, 1000000 };

    // What a user waits for before the first load: the process start, the launcher, Qt and the
    // window. Measured once, with a window of the job's size.
    double startupMs = -1;
    Part window;
    {
        const double beforeWindow = msSinceProcessStart();
        window = measure([&] {
            QtKelm first;
            first.resize(958, 616);
            first.show();
            QApplication::processEvents();
        });
        startupMs = beforeWindow + window.wall;
    }
    std::printf("start-up to the shown window: %.0f ms (clock-tick resolution, %ld ticks per second),"
                " of which the window %.1f ms\n",
        startupMs, sysconf(_SC_CLK_TCK), window.wall);

    std::printf("%9s %-5s %9s %9s %9s %9s %9s %9s %11s %9s %8s\n", "rows", "time", "load", "assign", "scene",
        "calc", "export", "(encode)", "whole job", "elements", "png KiB");
    for (int rows : sizes) {
        const Figures f = run(rows);
        if (!f.ok) {
            std::printf("%9d export failed\n", rows);
            continue;
        }
        printRow("wall", rows, f, &Part::wall);
        printRow("cpu", rows, f, &Part::cpu);
    }
    std::printf("peak memory: %ld MiB\n", bench::peakRssKiB() / 1024);
    return 0;
}
