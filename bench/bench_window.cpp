// A million rows through the main window, as a user gets them (plot 1000 x 800):
//  - the load, from the file chosen to the first frame painted, next to a bare std::from_chars
//    loop over the same file in the same run (read into memory, values stored by column), and
//    with the file read on a thread of its own against on the window's thread;
//  - the five column choices X, Y, Z, Color, Size (each filters the rows and rebuilds the
//    scene), each alone and with its repaint;
//  - the peak memory of the program with the table loaded and all five columns chosen;
//  - a filled frame and a drag step (move handler + outline paint) with tetrahedra, and the drag
//    step with tiny symbols.
// Medians of several runs where a part is repeated.
//
//   bench_window [rows] [--heaps]   (default 1000000; the table is kept in the temporary folder;
//                                   --heaps: glibc's heap per thread, not the program's one heap)

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "bench/BenchUtil.h"
#include "bench/WindowBench.h"
#include "plot/DrawWidget.h"
#include "window/LoadRunner.h"
#include "window/QtKelm.h"

namespace {

using bench::choose;
using bench::median;
using bench::sendMouse;

constexpr int kColumns = 5;

// Every value of the bytes [p, end) (a line of labels, then a row name and kColumns numbers
// per line) converted with from_chars and stored by column, nothing checked.
std::size_t convertAll(const char* p, const char* end)
{
    std::vector<std::vector<float>> columns(kColumns);
    p = std::find(p, end, '\n') + 1; // labels
    std::size_t rows = 0;
    while (p < end) {
        p = std::find(p, end, '\t'); // row name
        for (int c = 0; c < kColumns; ++c) {
            float value = 0;
            p = std::from_chars(p + 1, end, value).ptr;
            columns[std::size_t(c)].push_back(value);
        }
        ++p; // line end
        ++rows;
    }
    return rows;
}

// The floor of any reader: the file read into memory, then convertAll().
std::size_t bareLoop(const QString& name)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
    if (fd < 0)
        return 0;
    std::vector<char> bytes(std::size_t(::lseek(fd, 0, SEEK_END)));
    ::lseek(fd, 0, SEEK_SET);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    return convertAll(bytes.data(), bytes.data() + got);
}

// A stricter floor: convertAll() over a mapping of the file, which costs no read and no buffer.
std::size_t mappedLoop(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return 0;
    const char* p = reinterpret_cast<const char*>(bytes);
    return convertAll(p, p + file.size());
}

// Median of `steps` drag steps of one pixel: the move handler (turn + calc) and the paint.
void dragSteps(DrawWidget& w, int steps, double& moveMs, double& paintMs)
{
    const QPointF start(w.width() / 2.0, w.height() / 2.0);
    sendMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    std::vector<double> moves, paints;
    for (int step = 1; step <= steps; ++step) {
        bench::Stopwatch sw;
        sendMouse(w, QEvent::MouseMove, start - QPointF(step, 0), Qt::NoButton, Qt::LeftButton);
        moves.push_back(sw.ms());
        sw.restart();
        w.repaint();
        paints.push_back(sw.ms());
    }
    sendMouse(w, QEvent::MouseButtonRelease, start - QPointF(steps, 0), Qt::LeftButton, Qt::NoButton);
    moveMs = median(moves);
    paintMs = median(paints);
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does, unless --heaps asks for glibc's default of a heap per thread.
    const bool heaps = argc > 1 && std::strcmp(argv[argc - 1], "--heaps") == 0;
    if (heaps)
        --argc;
    else
        LoadRunner::useOneHeap();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000000;
    const QString table = QDir::temp().filePath(QStringLiteral("kestrov_bench_window_%1.txt").arg(rows));
    if (!QFile::exists(table) && !bench::writeFiveColumnTable(table, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table));
        return 1;
    }

    QtKelm w;
    w.show();
    w.drawWidget()->setFixedSize(1000, 800);
    QApplication::processEvents();
    std::printf("%d rows x %d columns (%.1f MB), plot %d x %d\n\n", rows, kColumns,
        double(QFile(table).size()) / 1e6, w.drawWidget()->width(), w.drawWidget()->height());

    // One load and the five choices, each alone and with its repaint, as a user does them; the
    // peak memory then is the program's with the table loaded and all five columns chosen.
    QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    const char* names[] = { "X", "Y", "Z", "Color", "Size" };
    {
        bench::Stopwatch sw;
        w.loadFile(table);
        w.drawWidget()->repaint();
        std::printf("first load, file chosen to first frame painted: %8.1f ms\n", sw.ms());
    }
    if (!w.dataLoaded() || w.table().rowCount() != rows) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    for (int k = 0; k < kColumns; ++k) {
        bench::Stopwatch sw;
        choose(choosers[k], k + 1);
        const double choice = sw.ms();
        sw.restart();
        w.drawWidget()->repaint();
        std::printf("choice of %-5s  %8.1f ms   + repaint %8.1f ms\n", names[k], choice, sw.ms());
    }
    std::printf(
        "peak memory with the table loaded and five columns chosen: %ld MB\n\n", bench::peakRssKiB() / 1024);

    // The same choices again, now that every buffer has its size.
    std::vector<double> again;
    for (int run = 0; run < 3; ++run) {
        for (int k = 0; k < kColumns; ++k) {
            bench::Stopwatch sw;
            choose(choosers[k], (k + run + 1) % kColumns + 1);
            again.push_back(sw.ms());
        }
    }
    std::printf("a column choice, median of 15 more: %8.1f ms\n\n", median(again));

    // Load through the window against the bare loop, alternately, each several times.
    std::vector<double> loads, bares, mapped;
    for (int run = 0; run < 3; ++run) {
        bench::Stopwatch sw;
        const std::size_t bareRows = bareLoop(table);
        bares.push_back(sw.ms());
        sw.restart();
        const std::size_t mappedRows = mappedLoop(table);
        mapped.push_back(sw.ms());
        sw.restart();
        w.loadFile(table);
        w.drawWidget()->repaint();
        loads.push_back(sw.ms());
        if (!w.dataLoaded() || w.table().rowCount() != rows || bareRows != std::size_t(rows)
            || mappedRows != std::size_t(rows)) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
    }
    std::printf("load through the window, file chosen to first frame painted: %8.1f ms\n", median(loads));
    std::printf("bare from_chars loop over the same file:                     %8.1f ms   ratio %.2f\n",
        median(bares), median(loads) / median(bares));
    std::printf("the same loop over a mapping of the file (no read):          %8.1f ms   ratio %.2f\n\n",
        median(mapped), median(loads) / median(mapped));
    // The file read on a thread of its own while the window's events go on (as the window loads)
    // against the read on the window's thread (as the headless export loads), alternately.
    std::vector<double> threaded, direct;
    for (int run = 0; run < 3; ++run) {
        for (const bool shown : { true, false }) {
            w.setLoadProgressShown(shown);
            bench::Stopwatch sw;
            w.loadFile(table);
            w.drawWidget()->repaint();
            (shown ? threaded : direct).push_back(sw.ms());
            if (!w.dataLoaded() || w.table().rowCount() != rows) {
                std::fprintf(stderr, "load failed\n");
                return 1;
            }
        }
    }
    w.setLoadProgressShown(true);
    std::printf("load on a reading thread, file chosen to first frame painted: %8.1f ms\n", median(threaded));
    std::printf("load on the window's thread, the same:                        %8.1f ms   cost of the thread "
                "%+.1f ms\n\n",
        median(direct), median(threaded) - median(direct));
    for (int k = 0; k < kColumns; ++k)
        choose(choosers[k], k + 1);

    // Frames with tetrahedra, then with tiny symbols.
    std::vector<double> filled;
    for (int run = 0; run < 5; ++run) {
        bench::Stopwatch sw;
        w.drawWidget()->repaint();
        filled.push_back(sw.ms());
    }
    std::vector<double> calcs;
    for (int run = 0; run < 5; ++run) {
        bench::Stopwatch sw;
        w.drawWidget()->calc();
        calcs.push_back(sw.ms());
    }
    double moveMs = 0, paintMs = 0;
    dragSteps(*w.drawWidget(), 7, moveMs, paintMs);
    std::printf(
        "tetrahedra: %zu faces shown; calc %.1f ms; filled frame %.1f ms; drag step %.1f + %.1f = %.1f ms\n",
        w.drawWidget()->frame().symbolItems(), median(calcs), median(filled), moveMs, paintMs,
        moveMs + paintMs);
    w.forceCheckBox->setChecked(true);
    w.drawWidget()->repaint();
    dragSteps(*w.drawWidget(), 7, moveMs, paintMs);
    std::printf("tiny symbols: drag step %.1f + %.1f = %.1f ms\n", moveMs, paintMs, moveMs + paintMs);
    std::printf("peak memory of the run: %ld MB\n", bench::peakRssKiB() / 1024);
    return 0;
}
