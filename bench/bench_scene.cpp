// Cost of building the main plot's scene from a loaded table: a generated table of random
// rows with X, Y, Z, Color and Size assigned, put into a real main window (offscreen).
// Prints the time of buildScene() with tetrahedra and with tiny symbols, split into clearing
// the old scene, creating the new objects and the plot's frame calculation, the time of the
// row filter and the record filling, and the peak memory per row.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "app/QtKelm.h"
#include "bench/BenchUtil.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "plot/DrawWidget.h"

namespace {

constexpr int kRepeats = 5;

// Thread CPU time: the machine may be shared, and wall time then counts other programs too.
class CpuStopwatch
{
public:
    CpuStopwatch() { restart(); }
    void restart() { m_start = now(); }
    double ms() const { return now() - m_start; }

private:
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    double m_start = 0;
};
const char* const kColumns[] = { "X", "Y", "Z", "Color", "Size" };

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Fills the window's table as the delimited-text reader does, then prepares it and assigns
// the five columns in order.
void loadGenerated(QtKelm& w, int rows)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> value(-50.0f, 150.0f);
    w.resetData();
    w.colCount = 5;
    w.rowCount = rows;
    w.data.assign(5, std::vector<float>(size_t(rows)));
    for (auto& column : w.data)
        for (float& v : column)
            v = value(random);
    w.rowNames.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        w.rowNames.push_back(std::to_string(r + 1));
    for (const char* name : kColumns) {
        w.colNames.emplace_back(name);
        for (QComboBox* chooser :
            { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox, w.rComboBox })
            chooser->addItem(QString::fromLatin1(name));
    }
    // Tiny symbols while the table is prepared, so that the scenes built on the way are cheap.
    w.forceCheckBox->setChecked(true);
    w.prepareData();
    QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    for (int j = 0; j < 5; ++j)
        choosers[j]->setCurrentIndex(j + 1);
    w.updateAssignment(0);
}

struct SceneTimes
{
    double wall = 0; // buildScene() as a whole, wall time
    double build = 0; // buildScene() as a whole, CPU time
    double clear = 0; // deleting the previous scene
    double calc = 0; // the plot's frame calculation that ends the build
};

SceneTimes timeScene(QtKelm& w, bool tiny)
{
    {
        const QSignalBlocker quiet(w.forceCheckBox);
        w.forceCheckBox->setChecked(tiny);
    }
    w.buildScene(); // the same scene is in place before every timed build
    std::vector<double> wall, build, clear, calc;
    for (int k = 0; k < kRepeats; ++k) {
        bench::Stopwatch sw;
        CpuStopwatch cpu;
        w.buildScene();
        wall.push_back(sw.ms());
        build.push_back(cpu.ms());
        cpu.restart();
        w.drawWidget->calc();
        calc.push_back(cpu.ms());
        cpu.restart();
        w.drawWidget->clearObjects();
        clear.push_back(cpu.ms());
        w.buildScene();
    }
    return { median(wall), median(build), median(clear), median(calc) };
}

void report(const char* what, int rows, const SceneTimes& t)
{
    std::printf(
        "  buildScene, %-10s %7d rows: %7.1f ms wall, %7.1f ms CPU = clear %.1f + objects %.1f + calc %.1f\n",
        what, rows, t.wall, t.build, t.clear, t.build - t.clear - t.calc, t.calc);
}

// The factory alone: what creating, placing and deleting one symbol per row costs.
void timeSymbols(QtKelm& w, int rows)
{
    std::vector<ZOLT3D_II_Object*> objects(size_t(rows), nullptr);
    CpuStopwatch cpu;
    for (auto& obj : objects)
        obj = w.creator.createTetrahedron(30.0f, int(0xFFFFFF00u));
    const double create = cpu.ms();
    cpu.restart();
    for (auto* obj : objects)
        obj->translate(1.0f, 2.0f, 3.0f);
    const double move = cpu.ms();
    cpu.restart();
    for (auto* obj : objects)
        delete obj;
    const double remove = cpu.ms();
    std::printf("  tetrahedra alone: create %.1f ms, translate %.1f ms, delete %.1f ms (CPU)\n", create, move,
        remove);
}

// The row test over every row: a range on the last column that no row meets, so that every
// column is tested and the scene left to build is empty.
double timeRowTest(QtKelm& w)
{
    const float low = w.normMin[4];
    const float high = w.normMax[4];
    w.normMin[4] = w.normMax[4] = 2000.0f;
    w.filterRows(); // clears the symbols once
    std::vector<double> times;
    for (int k = 0; k < kRepeats; ++k) {
        CpuStopwatch cpu;
        w.filterRows();
        times.push_back(cpu.ms());
    }
    w.normMin[4] = low;
    w.normMax[4] = high;
    w.filterRows();
    return median(times);
}

void runTable(int rows, bool measureMemory)
{
    QtKelm w;
    const long rssBefore = bench::currentRssKiB();
    loadGenerated(w, rows);
    std::printf("%d rows, %d visible\n", rows, w.visibleCount);

    std::vector<double> fill;
    for (int k = 0; k < kRepeats; ++k) {
        CpuStopwatch cpu;
        w.fillTupels();
        fill.push_back(cpu.ms());
    }
    std::printf("  fillTupels %.1f ms, filterRows with nothing to show %.1f ms (CPU)\n", median(fill),
        timeRowTest(w));

    report("tiny", rows, timeScene(w, true));
    report("tetrahedra", rows, timeScene(w, false));

    if (measureMemory) {
        const long peak = bench::peakRssKiB();
        std::printf("  memory: %ld KiB before the table, peak %ld KiB with tetrahedra: %.0f bytes per row\n",
            rssBefore, peak, double(peak - rssBefore) * 1024.0 / rows);
    }
    w.drawWidget->clearObjects();
    timeSymbols(w, rows);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The 1,000,000-row table first, so that the peak it reaches is its own.
    runTable(1000000, true);
    runTable(100000, false);
    return 0;
}
