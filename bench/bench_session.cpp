// The session of the main window at a million rows (the table of bench_window, plot 1000 x 800):
//  - a column choice, as a user makes it (the yardstick: applying a view must cost no more);
//  - a whole saved view applied (columns, a log scale, a colour map, a filter, turn and zoom),
//    and switching back, as "Open View" over the table shown applies it;
//  - an undo and a redo of a column choice, and of a drag;
//  - a view saved to a file and read back (under 10 ms each), and its JSON alone; the first save
//    of a table also reads the data file once for its checksum, shown apart.
// Medians of several runs; each figure includes the scene built anew and the frame calculated,
// not the repaint.
//
//   bench_session [rows [folder]]   (default 1000000; the table is kept in the temporary folder,
//                                    the view file goes to folder, by default the same; its
//                                    save is mostly the disk's: the file and its folder are
//                                    forced to the disk, as every file the program writes)

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/WindowBench.h"
#include "io/FileIdentity.h"
#include "plot/DrawWidget.h"
#include "plot/ViewFile.h"
#include "scene/ViewJson.h"
#include "window/LoadRunner.h"
#include "window/QtKelm.h"

namespace {

using bench::choose;
using bench::median;
using bench::sendMouse;

constexpr int kRuns = 7;

void drag(DrawWidget& w, int dx)
{
    const QPointF start(w.width() / 2.0, w.height() / 2.0);
    sendMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, start + QPointF(dx, dx / 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, start + QPointF(dx, dx / 2), Qt::LeftButton, Qt::NoButton);
}

} // namespace

int main(int argc, char** argv)
{
    LoadRunner::useOneHeap();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000000;
    const QString table = QDir::temp().filePath(QStringLiteral("kestrov_bench_window_%1.txt").arg(rows));
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return 1;
    }
    const QString viewFile = QDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath())
                                 .filePath(QStringLiteral("kestrov_bench_session.json"));

    QtKelm w;
    w.show();
    w.drawWidget()->setFixedSize(1000, 800);
    QApplication::processEvents();
    w.loadFile(table);
    if (!w.dataLoaded() || w.table().rowCount() != rows) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    std::printf("%d rows x %d columns, plot %d x %d\n\n", rows, w.table().columnCount(),
        w.drawWidget()->width(), w.drawWidget()->height());
    QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    for (int k = 0; k < 5; ++k)
        choose(choosers[k], k + 1);

    // The yardstick: column choices, as in bench_window.
    std::vector<double> choices;
    for (int run = 0; run < 3; ++run) {
        for (int k = 0; k < 5; ++k) {
            bench::Stopwatch sw;
            choose(choosers[k], (k + run + 1) % 5 + 1);
            choices.push_back(sw.ms());
        }
    }
    for (int k = 0; k < 5; ++k)
        choose(choosers[k], k + 1);
    std::printf("a column choice, median of 15:                 %8.1f ms\n", median(choices));

    // Two whole views, applied in turn: each changes columns, scales, colours, filter and camera.
    const PlotView first = w.session().view();
    PlotView second = first;
    std::swap(second.columns[0], second.columns[2]);
    second.log[1] = true;
    second.colorMap = kestrov::ColorMap::Viridis;
    const ColumnStats& s = w.table().stats(3);
    second.filters = { FilterRange { w.session().refOf(3), double(s.min + (s.max - s.min) / 4),
        double(s.max - (s.max - s.min) / 4), QString(), QString() } };
    second.camera.yaw = 40.0;
    second.camera.pitch = -20.0;
    second.camera.zoom = 2500.0f;
    std::vector<double> applied;
    for (int run = 0; run < kRuns; ++run) {
        for (const PlotView* view : { static_cast<const PlotView*>(&second), &first }) {
            bench::Stopwatch sw;
            w.session().apply(*view);
            applied.push_back(sw.ms());
        }
    }
    std::printf("a whole view applied, median of %d:            %8.1f ms\n", 2 * kRuns, median(applied));
    std::printf("  (columns, a log scale, a colour map, a filter, turn and zoom at once)\n");

    // Undo and redo of a column choice, and of a drag.
    std::vector<double> undoChoice, redoChoice, undoDrag, redoDrag;
    for (int run = 0; run < kRuns; ++run) {
        choose(choosers[0], (run % 4) + 2);
        bench::Stopwatch sw;
        w.undoButton->click();
        undoChoice.push_back(sw.ms());
        sw.restart();
        w.redoButton->click();
        redoChoice.push_back(sw.ms());
        drag(*w.drawWidget(), 5 + run);
        sw.restart();
        w.undoButton->click();
        undoDrag.push_back(sw.ms());
        sw.restart();
        w.redoButton->click();
        redoDrag.push_back(sw.ms());
    }
    std::printf("undo of a column choice / redo:                %8.1f / %.1f ms\n", median(undoChoice),
        median(redoChoice));
    std::printf("undo of a drag / redo:                         %8.1f / %.1f ms\n\n", median(undoDrag),
        median(redoDrag));

    // Saving and reading a view file.
    {
        bench::Stopwatch sw;
        const QString crc = fileCrc32(table);
        std::printf("checksum of the data file (%.1f MB), once per table: %.1f ms\n",
            double(QFile(table).size()) / 1e6, sw.ms());
        w.session().setDataChecksum(crc);
    }
    std::vector<double> saves, reads, toJson, fromJson;
    for (int run = 0; run < kRuns; ++run) {
        bench::Stopwatch sw;
        if (!w.saveViewFile(viewFile))
            return 1;
        saves.push_back(sw.ms());
        sw.restart();
        SavedView saved;
        if (!readViewFile(viewFile, saved).ok())
            return 1;
        reads.push_back(sw.ms());
        sw.restart();
        const QByteArray text = viewToJson(w.session().saved(viewFile), false);
        toJson.push_back(sw.ms());
        sw.restart();
        if (!viewFromJson(text, saved).ok())
            return 1;
        fromJson.push_back(sw.ms());
    }
    std::printf("view saved to a file (%lld bytes, written whole): %6.2f ms\n", QFile(viewFile).size(),
        median(saves));
    std::printf("view file read:                                %8.2f ms\n", median(reads));
    std::printf("  of which the JSON written / read:             %6.3f / %.3f ms\n", median(toJson),
        median(fromJson));
    QFile::remove(viewFile);
    return 0;
}
