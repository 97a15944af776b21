// The whole job of a user who plots a large table and saves a picture: load a generated
// table, put its columns on X, Y, Z, Color and Size with the choosers (each choice rebuilds
// and projects the scene), and write a 1024 x 768 PNG through the export dialog's "Ok".
// Runs with 100,000 rows and with 1,000,000 rows and tiny symbols. Prints each part, the
// whole job and the peak memory.
//
// Before that, the same picture of the 100,000-row table as whole processes, side by side:
// Kestrov's export from the command line against matplotlib and gnuplot drawing a 3D scatter
// plot of the same five columns (position, colour, size) into a PNG of the same size. A peer
// that is not installed is skipped, and the output says so.
//
// Then the same view of 10,000 and 100,000 rows as SVG and PDF files: time and file size.
//
// Last, pictures of 10,000,000 rows with one, two and all five dimensions assigned (symbols on a
// line, on a plane, in a cloud): `kestrov --export` as a whole process (and, with --before, an
// earlier build of it, run in turn with this one), the export dialog's "Ok" in the window, and
// the painting alone with faces alike drawn once and each of them drawn, with the faces drawn
// and the pixels in which the two pictures differ.
//
//   bench_export [--compare-only | --vector-only] [rows ...]     (default: 100000 1000000)
//   bench_export --dimensions-only [rows] [--before PROGRAM]     (default: 10000000)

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
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/ProcessRace.h"
#include "bench/WindowBench.h"
#include "dialogs/ExportWidget.h"
#include "engine3d/ProjectedUnits.h"
#include "engine3d/WorkerTeam.h"
#include "plot/DrawWidget.h"
#include "plot/FramePaintOptions.h"
#include "plot/PicturePainter.h"
#include "window/QtKelm.h"

namespace {

using bench::choose;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// From this many rows on, the symbols are drawn tiny (one point each), as a user would choose.
constexpr int kTinyFrom = 1000000;

QString tablePath(int rows)
{
    return QDir::temp().filePath(QStringLiteral("kestrov_bench_export_%1.txt").arg(rows));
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
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, rows)) {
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
    if (!w.dataLoaded() || w.table().rowCount() != rows) {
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
    f.calc = measure([&] { w.drawWidget()->calc(); });
    f.elements = w.drawWidget()->elementCount();

    ExportWidget& dialog = *w.exportWidget();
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

// Vector files of the same view: the table loaded and its five columns chosen as above, then
// an SVG and a PDF through the dialog's "Ok" (format chosen in its format list). Prints the time
// of each export, the file's size and how many faces it holds against the frame's.
constexpr int kVectorRows[] = { 10000, 100000 };

void vectorRun(int rows)
{
    const QString table = tablePath(rows);
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return;
    }
    QtKelm w;
    w.resize(958, 616);
    w.show();
    QApplication::processEvents();
    w.loadFile(table);
    if (!w.dataLoaded()) {
        std::fprintf(stderr, "load failed\n");
        return;
    }
    choose(w.xComboBox, 1);
    choose(w.yComboBox, 2);
    choose(w.zComboBox, 3);
    choose(w.cComboBox, 4);
    choose(w.sComboBox, 5);
    const std::size_t faces = w.drawWidget()->frame().symbolItems();

    ExportWidget& dialog = *w.exportWidget();
    for (const char* format : { "svg", "pdf" }) {
        const QString file = QDir::temp().filePath(
            QStringLiteral("kestrov_bench_export_%1.%2").arg(rows).arg(QLatin1String(format)));
        QFile::remove(file);
        w.exportButton->click();
        const int index = dialog.fComboBox->findText(QLatin1String(format));
        dialog.fComboBox->setCurrentIndex(index);
        emit dialog.fComboBox->activated(index);
        dialog.wSpinBox->setValue(kWidth);
        dialog.hSpinBox->setValue(kHeight);
        dialog.fileLabel->setText(file);
        emit dialog.fileLabel->editingFinished();
        const Part part = measure([&] { dialog.okPushButton->click(); });
        QFile written(file);
        int polygons = -1;
        if (QLatin1String(format) == QLatin1String("svg") && written.open(QIODevice::ReadOnly))
            polygons = int(written.readAll().count("<path"));
        std::printf("%9d %-5s %7.0fms wall %7.0fms cpu %9lld KiB %9zu faces in the frame", rows, format,
            part.wall, part.cpu, QFileInfo(file).size() / 1024, faces);
        if (polygons >= 0)
            std::printf(", %d polygons (paths) in the file", polygons);
        std::printf("\n");
        QFile::remove(file);
    }
}

// Pictures with few dimensions assigned against all five, at this many rows by default; each
// whole process is run this many times (in turn with the earlier build), the median counted.
constexpr int kDimensionRows = 10000000;
constexpr int kDimensionRuns = 3;

// Pixels in which two pictures of one size differ, and the largest difference of a channel.
struct PictureDifference
{
    long pixels = 0;
    int largest = 0;
};

PictureDifference differenceOf(const QImage& a, const QImage& b)
{
    PictureDifference d;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (p[x] == q[x])
                continue;
            ++d.pixels;
            d.largest = std::max({ d.largest, std::abs(qRed(p[x]) - qRed(q[x])),
                std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x])) });
        }
    }
    return d;
}

// Median wall time of `kestrov --export` of each set of dimensions, for this build and for the
// earlier one (empty: none), runs taking turns so that a busy moment falls on both alike.
struct DimensionSet
{
    const char* name;
    int count; // the first `count` of x, y, z, color, size
};

void dimensionProcesses(const QString& table, const std::vector<DimensionSet>& sets,
    const std::string& before, std::vector<double>& afterMs, std::vector<double>& beforeMs)
{
    static const char* const options[] = { "--x", "--y", "--z", "--color", "--size" };
    static const char* const columns[] = { "x", "y", "z", "color", "size" };
    const auto local = [](const QString& name) { return std::string(QFile::encodeName(name).constData()); };
    const QString picture = QDir::temp().filePath(QStringLiteral("kestrov_bench_dimensions_process.png"));
    std::vector<std::vector<double>> after(sets.size()), earlier(sets.size());
    for (int run = 0; run < kDimensionRuns; ++run) {
        for (std::size_t k = 0; k < sets.size(); ++k) {
            for (const std::string& program : { std::string(KESTROV_EXECUTABLE), before }) {
                if (program.empty())
                    continue;
                std::vector<std::string> argv = { program, "--export", local(picture) };
                for (int d = 0; d < sets[k].count; ++d)
                    argv.insert(argv.end(), { options[d], columns[d] });
                argv.push_back(local(table));
                const bench::ChildRun c = bench::runChild(argv);
                (program == before ? earlier : after)[k].push_back(c.ok ? c.wallMs : -1.0);
            }
        }
    }
    QFile::remove(picture);
    for (std::size_t k = 0; k < sets.size(); ++k) {
        afterMs.push_back(bench::median(after[k]));
        beforeMs.push_back(earlier[k].empty() ? -1.0 : bench::median(earlier[k]));
    }
}

void dimensionRun(int rows, const std::string& before)
{
    const QString table = tablePath(rows);
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return;
    }
    const std::vector<DimensionSet> sets
        = { { "x (a line)", 1 }, { "x, y (a plane)", 2 }, { "all five (a cloud)", 5 } };
    // Whole processes first, while this one is small.
    std::vector<double> processMs, beforeMs;
    dimensionProcesses(table, sets, before, processMs, beforeMs);

    std::printf("%d x %d PNG of %d rows by the dimensions assigned (tetrahedra); process: kestrov --export, "
                "median of %d runs%s:\n",
        kWidth, kHeight, rows, kDimensionRuns, before.empty() ? "" : ", before: the earlier build given");
    std::printf("  %-19s %10s %10s %9s %10s %10s %10s %10s %9s %8s\n", "dimensions", "before", "process",
        "dialog", "paint all", "paint once", "faces all", "faces once", "diff px", "largest");

    QtKelm w;
    w.resize(958, 616);
    w.show();
    QApplication::processEvents();
    w.loadFile(table);
    if (!w.dataLoaded()) {
        std::fprintf(stderr, "load failed\n");
        return;
    }
    QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    ExportWidget& dialog = *w.exportWidget();
    const QString picture = QDir::temp().filePath(QStringLiteral("kestrov_bench_dimensions.png"));
    for (std::size_t k = 0; k < sets.size(); ++k) {
        for (int d = 0; d < 5; ++d)
            choose(choosers[d], d < sets[k].count ? d + 1 : 0);
        QFile::remove(picture);
        w.exportButton->click();
        dialog.wSpinBox->setValue(kWidth);
        dialog.hSpinBox->setValue(kHeight);
        dialog.fileLabel->setText(picture);
        emit dialog.fileLabel->editingFinished();
        const Part exported = measure([&] { dialog.okPushButton->click(); });
        const bool ok = QFile::exists(picture);

        // The painting alone, as the export paints: each face alike drawn, and drawn once.
        FramePaintOptions paint;
        paint.halfWidth = kWidth / 2;
        paint.halfHeight = kHeight / 2;
        paint.scale = float(std::min(kWidth, kHeight)) / kestrov::kProjectedSpan;
        QImage images[2];
        Part parts[2];
        int faces[2] = {};
        for (int once = 0; once < 2; ++once) {
            paint.mergeAlike = once == 1;
            images[once] = QImage(kWidth, kHeight, QImage::Format_RGB32);
            images[once].fill(Qt::black);
            parts[once] = measure([&] {
                faces[once] = paintFrameInBands(
                    images[once], w.drawWidget()->frame(), paint, true, WorkerTeam::shared());
            });
        }
        const PictureDifference d = differenceOf(images[0], images[1]);
        std::printf("  %-19s %8.0fms %8.0fms %7.0fms %8.0fms %8.0fms %10d %10d %9ld %8d%s\n", sets[k].name,
            beforeMs[k], processMs[k], exported.wall, parts[0].wall, parts[1].wall, faces[0], faces[1],
            d.pixels, d.largest, ok ? "" : "  (export failed)");
    }
    dialog.hide();
    QFile::remove(picture);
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

// Rows of the table that the programs race on, and the runs of each; the runs take turns, so
// that a busy moment of the machine falls on all of them alike.
constexpr int kRaceRows = 100000;
constexpr int kRaceRuns = 5;

// The same job for matplotlib: read the table, scatter the five columns in 3D, save the PNG.
const char* const kMatplotlibScript = R"(import sys
import matplotlib
matplotlib.use("Agg")
import numpy as np
import matplotlib.pyplot as plt
table, out, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
d = np.loadtxt(table, skiprows=1, usecols=(1, 2, 3, 4, 5))
size = d[:, 4]
fig = plt.figure(figsize=(width / 100, height / 100), dpi=100)
ax = fig.add_subplot(projection="3d")
ax.scatter(d[:, 0], d[:, 1], d[:, 2], c=d[:, 3], cmap="RdYlGn", s=1 + 99 * (size - size.min()) / np.ptp(size))
fig.savefig(out, dpi=100)
)";

// And for gnuplot; the terminal is the third argument. The size column runs from 0 to 10.
const char* const kGnuplotScript = R"(eval sprintf("set terminal %s size %s,%s", ARG3, ARG4, ARG5)
set output ARG2
set palette defined (0 "red", 0.5 "yellow", 1 "green")
unset key
splot ARG1 every ::1 using 2:3:4:(0.2 + $6 / 5):5 with points pointtype 7 pointsize variable linecolor palette
)";

struct Racer
{
    Racer(std::string racerName, std::string install, QString pictureName)
        : name(std::move(racerName))
        , missing(std::move(install))
        , picture(std::move(pictureName))
    { }

    std::string name;
    std::string version; // empty: not installed
    std::string missing; // what to install when it is not
    std::vector<std::string> argv;
    QString picture;
    std::vector<double> wall, cpu;
    long peakKiB = 0;
    bool failed = false;
};

std::string pythonWithMatplotlib()
{
    // The Debian package goes with the system's interpreter, which a python3 earlier in PATH
    // may hide.
    for (const char* python : { "python3", "/usr/bin/python3" }) {
        const std::string version = bench::firstLineOf(
            std::string(python) + " -c 'import numpy, matplotlib; print(matplotlib.__version__)'");
        if (!version.empty())
            return std::string(python) + " " + version;
    }
    return std::string();
}

void race()
{
    const QString table = tablePath(kRaceRows);
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, kRaceRows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return;
    }
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    const auto local = [](const QString& name) { return std::string(QFile::encodeName(name).constData()); };
    QFile matplotlibScript(path("scatter.py"));
    QFile gnuplotScript(path("scatter.gp"));
    if (!dir.isValid() || !matplotlibScript.open(QIODevice::WriteOnly)
        || !gnuplotScript.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the peers' scripts\n");
        return;
    }
    matplotlibScript.write(kMatplotlibScript);
    gnuplotScript.write(kGnuplotScript);
    matplotlibScript.close();
    gnuplotScript.close();
    const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);

    std::vector<Racer> racers;
    Racer kestrov("kestrov --export", "", path("kestrov.png"));
    kestrov.version = "this build";
    kestrov.argv = { KESTROV_EXECUTABLE, "--export", local(kestrov.picture), "--size-px", w + "x" + h, "--x",
        "x", "--y", "y", "--z", "z", "--color", "color", "--size", "size", local(table) };
    racers.push_back(kestrov);

    Racer matplotlib("matplotlib (Agg)", "Debian package python3-matplotlib", path("matplotlib.png"));
    const std::string python = pythonWithMatplotlib();
    if (!python.empty()) {
        matplotlib.version = python.substr(python.find(' ') + 1);
        matplotlib.argv = { python.substr(0, python.find(' ')), local(path("scatter.py")), local(table),
            local(matplotlib.picture), w, h };
    }
    racers.push_back(matplotlib);

    const std::string gnuplot = bench::firstLineOf("gnuplot --version");
    // pngcairo draws antialiased, as Kestrov's export does; png (libgd) does not.
    for (const char* terminal : { "pngcairo", "png" }) {
        Racer r(std::string("gnuplot (") + terminal + ")", "Debian package gnuplot-nox",
            path(terminal) + QStringLiteral(".png"));
        if (!gnuplot.empty()
            && !bench::firstLineOf(
                std::string("gnuplot -e 'set terminal ") + terminal + "; set print \"-\"; print 1'")
                    .empty()) {
            r.version = gnuplot;
            r.argv = { "gnuplot", "-c", local(path("scatter.gp")), local(table), local(r.picture), terminal,
                w, h };
        }
        racers.push_back(r);
    }

    // One run each first, not counted: fonts, caches and the table in memory, for all alike.
    for (int run = 0; run <= kRaceRuns; ++run) {
        for (Racer& r : racers) {
            if (r.version.empty() || r.failed)
                continue;
            QFile::remove(r.picture);
            const bench::ChildRun c = bench::runChild(r.argv);
            const QImage picture(r.picture);
            if (!c.ok || picture.size() != QSize(kWidth, kHeight)) {
                r.failed = true;
                continue;
            }
            if (run == 0)
                continue;
            r.wall.push_back(c.wallMs);
            r.cpu.push_back(c.cpuMs);
            r.peakKiB = std::max(r.peakKiB, c.peakKiB);
        }
    }

    std::printf("The same %d x %d PNG of the %d-row table, whole processes, %d runs each (median, best):\n",
        kWidth, kHeight, kRaceRows, kRaceRuns);
    std::printf("  %-20s %9s %9s %9s %9s %8s  %s\n", "program", "wall", "best", "cpu", "peak MiB",
        "x kestrov", "version");
    const double kestrovWall = racers[0].wall.empty() ? 0 : bench::median(racers[0].wall);
    for (const Racer& r : racers) {
        if (r.version.empty()) {
            std::printf("  %-20s skipped: not installed (%s)\n", r.name.c_str(), r.missing.c_str());
            continue;
        }
        if (r.failed || r.wall.empty()) {
            std::printf("  %-20s failed: no %d x %d picture\n", r.name.c_str(), kWidth, kHeight);
            continue;
        }
        const double wall = bench::median(r.wall);
        std::printf("  %-20s %7.0fms %7.0fms %7.0fms %9ld %8.1fx  %s\n", r.name.c_str(), wall,
            *std::min_element(r.wall.begin(), r.wall.end()), bench::median(r.cpu), r.peakKiB / 1024,
            kestrovWall > 0 ? wall / kestrovWall : 0.0, r.version.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<int> sizes;
    bool compareOnly = false;
    bool vectorOnly = false;
    bool dimensionsOnly = false;
    std::string before;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compare-only") == 0)
            compareOnly = true;
        else if (std::strcmp(argv[i], "--vector-only") == 0)
            vectorOnly = true;
        else if (std::strcmp(argv[i], "--dimensions-only") == 0)
            dimensionsOnly = true;
        else if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc)
            before = argv[++i];
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (dimensionsOnly) {
        dimensionRun(sizes.empty() ? kDimensionRows : sizes.front(), before);
        return 0;
    }
    if (sizes.empty())
        sizes = { 100000, 1000000 };

    const auto vectorFiles = [] {
        std::printf("%d x %d SVG and PDF through the export dialog:\n", kWidth, kHeight);
        for (int rows : kVectorRows)
            vectorRun(rows);
    };
    if (vectorOnly) {
        vectorFiles();
        return 0;
    }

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

    // Before the large tables, while this process is small: each child starts as a copy of it.
    race();
    if (compareOnly)
        return 0;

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
    vectorFiles();
    std::printf("peak memory: %ld MiB\n", bench::peakRssKiB() / 1024);
    dimensionRun(kDimensionRows, before);
    return 0;
}
