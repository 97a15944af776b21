// Log scales and colour maps at a million rows through the main window (plot 1000 x 800):
//  - a column choice, as the yardstick;
//  - switching each dimension's log scale on and off, and each colour map;
//  - a filled frame and calc() with linear scales and the red-yellow-green ramp, with every
//    dimension on a log scale, and with a table colour map.
// Medians of several runs.
//
//   bench_scales [rows]      (default 1000000; the table is kept in the temporary folder)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/WindowBench.h"
#include "plot/DrawWidget.h"
#include "window/QtKelm.h"

namespace {

using bench::choose;
using bench::median;

// Length of the choosers, logs and names arrays in main(), which are walked in parallel by index,
// so all three must keep the same order of dimensions.
constexpr int kColumns = 5;
constexpr int kRuns = 5;

// Median of a filled frame's repaint and of calc() alone.
void frames(DrawWidget& plot, double& paintMs, double& calcMs)
{
    // Each run adds one sample to both lists, so the two medians come from the same alternating
    // sequence of repaint and calc.
    std::vector<double> paints, calcs;
    for (int run = 0; run < kRuns; ++run) {
        bench::Stopwatch sw;
        // repaint() paints before it returns, whereas update() would only queue the painting and
        // the stopwatch would miss it.
        plot.repaint();
        paints.push_back(sw.ms());
        sw.restart();
        plot.calc();
        calcs.push_back(sw.ms());
    }
    paintMs = median(paints);
    calcMs = median(calcs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, so such an argument ends up as 2 rows, not as
    // the default.
    const int rows = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000000;
    const QString table = QDir::temp().filePath(QStringLiteral("kestrov_bench_window_%1.txt").arg(rows));
    // A table left by an earlier run is reused by its name alone; the row count checked after the
    // load rejects one of another length.
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return 1;
    }

    QtKelm w;
    w.show();
    // The size is fixed before the load so that every frame below covers the same number of
    // pixels.
    w.drawWidget()->setFixedSize(1000, 800);
    QApplication::processEvents();
    w.loadFile(table);
    if (!w.dataLoaded() || w.table().rowCount() != rows) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    QCheckBox* logs[] = { w.xLogCheckBox, w.yLogCheckBox, w.zLogCheckBox, w.cLogCheckBox, w.sLogCheckBox };
    const char* names[] = { "X", "Y", "Z", "Color", "Size" };
    // Entry 0 is skipped: k = 0 puts entry 1 on X, and k = 4 puts entry 5 on Size.
    for (int k = 0; k < kColumns; ++k)
        choose(choosers[k], k + 1);
    w.drawWidget()->repaint();
    std::printf("%d rows x %d columns, plot %d x %d, tetrahedra\n\n", rows, kColumns, w.drawWidget()->width(),
        w.drawWidget()->height());

    std::vector<double> choices;
    for (int run = 0; run < kRuns; ++run) {
        bench::Stopwatch sw;
        // X starts at entry 1 and the runs pick 2, 1, 2, 1, 2, so each one is a real change of
        // column.
        choose(choosers[0], (run % 2 == 0 ? 2 : 1));
        choices.push_back(sw.ms());
    }
    // The last run leaves X on entry 2; this restores the assignment that the later timings start
    // from.
    choose(choosers[0], 1);
    std::printf("a column choice (X), the yardstick:      %8.1f ms\n", median(choices));

    for (int k = 0; k < kColumns; ++k) {
        std::vector<double> on, off;
        for (int run = 0; run < kRuns; ++run) {
            bench::Stopwatch sw;
            // setChecked() calls directly connected slots before it returns, so their work falls
            // inside the measured time. Switching off again lets each run, and the next dimension,
            // start from linear scales.
            logs[k]->setChecked(true);
            on.push_back(sw.ms());
            sw.restart();
            logs[k]->setChecked(false);
            off.push_back(sw.ms());
        }
        std::printf("log scale of %-5s on %8.1f ms, off %8.1f ms\n", names[k], median(on), median(off));
    }
    // Entry 0 is the ramp that every map is switched from and back to, so the loop starts at 1.
    for (int map = 1; map < w.mapComboBox->count(); ++map) {
        std::vector<double> to, back;
        for (int run = 0; run < kRuns; ++run) {
            bench::Stopwatch sw;
            choose(w.mapComboBox, map);
            to.push_back(sw.ms());
            sw.restart();
            choose(w.mapComboBox, 0);
            back.push_back(sw.ms());
        }
        std::printf("colour map %-15s %8.1f ms, back to the ramp %8.1f ms\n",
            qPrintable(w.mapComboBox->itemText(map)), median(to), median(back));
    }
    std::printf("\n");

    double paintMs = 0, calcMs = 0;
    frames(*w.drawWidget(), paintMs, calcMs);
    std::printf("frame, linear scales and the ramp:   filled %8.1f ms, calc %8.1f ms (%zu faces shown)\n",
        paintMs, calcMs, w.drawWidget()->frame().symbolItems());
    // The switching stays outside the timing, and the scales stay on until the count of rows left
    // out has been read.
    for (QCheckBox* log : logs)
        log->setChecked(true);
    frames(*w.drawWidget(), paintMs, calcMs);
    std::printf(
        "frame, every dimension on log scale:  filled %8.1f ms, calc %8.1f ms (%zu faces shown; %d rows "
        "left out)\n",
        paintMs, calcMs, w.drawWidget()->frame().symbolItems(), w.assignment().rowsLeftOut());
    // Back to linear scales first, so that the last frame differs from the first one only in its
    // colour map.
    for (QCheckBox* log : logs)
        log->setChecked(false);
    // The line printed below names this entry in fixed text, so the two must change together.
    choose(w.mapComboBox, 1);
    frames(*w.drawWidget(), paintMs, calcMs);
    std::printf("frame, linear scales and viridis:    filled %8.1f ms, calc %8.1f ms (%zu faces shown)\n",
        paintMs, calcMs, w.drawWidget()->frame().symbolItems());
    return 0;
}
