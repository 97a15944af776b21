// Cost of the 3D library on scenes of random tetrahedra, as the plot shows data rows: random
// positions in the +-1000 cube, sizes 0..60, random colours.
//
// Part 1, building: a first build of a scene, deleting it, then rebuilds after deleting the
// previous scene (what every filter or assignment change does), each with wall time, thread CPU
// time and page faults, and the memory per tetrahedron from peak RSS.
// Part 2, frames: the median time of calculate and sortByDepth with the plot's start camera and
// the light at the eye, on a first build, a rebuild and a rebuild after a scene of points.
//
// Options: --big-free frees a heap block of 100 KiB after each delete, as any larger buffer that
// the program frees would; glibc then merges the freed small blocks and may hand the heap's top
// back to the system. --trim-threshold=BYTES, --top-pad=BYTES and --mmap-threshold=BYTES call
// glibc's mallopt with M_TRIM_THRESHOLD, M_TOP_PAD and M_MMAP_THRESHOLD at start-up, to see
// whether keeping freed heap memory helps. --build-only skips part 2.

#include "bench/BenchUtil.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::median;

constexpr int capacity = 1000000; // the plot widget's element array
constexpr int frames = 9;
constexpr int rebuilds = 3;

// Above glibc's fast-bin consolidation threshold (64 KiB), below its first mmap threshold.
constexpr std::size_t bigFreeBytes = 100 * 1024;
bool bigFree = false;

// Thread CPU time including the kernel's page-fault work; less disturbed than wall time when
// other programs share the machine.
double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long minorFaults()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

struct Row
{
    float x, y, z, size;
    int color;
};

std::vector<Row> randomRows(int count)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    std::uniform_int_distribution<int> color(0, 0xFFFFFF);
    std::vector<Row> rows(static_cast<std::size_t>(count));
    for (Row& r : rows) {
        r.size = size(random);
        r.color = int(0xFF000000u | unsigned(color(random)));
        r.x = coordinate(random);
        r.y = coordinate(random);
        r.z = coordinate(random);
    }
    return rows;
}

// As the scene builder does for every data row: a tetrahedron moved to the row's position,
// carrying the row as user data.
void build(const std::vector<Row>& rows, std::vector<ZOLT3D_II_Object*>& objects)
{
    ZOLT3D_II_Creator creator;
    objects.clear();
    for (const Row& r : rows)
        objects.push_back(creator.createTetrahedron(r.size, r.color)
                              ->translate(r.x, r.y, r.z)
                              ->setUserData(const_cast<Row*>(&r)));
}

void destroy(std::vector<ZOLT3D_II_Object*>& objects)
{
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    objects.clear();
}

void freeBigBlock()
{
    if (!bigFree)
        return;
    auto* p = static_cast<volatile char*>(std::malloc(bigFreeBytes));
    p[0] = 1;
    std::free(const_cast<char*>(p));
}

struct Timing
{
    double wallMs, cpuMs;
    long faults;
};

template<typename F> Timing measure(F&& f)
{
    const long faults = minorFaults();
    const double cpu = cpuMs();
    bench::Stopwatch wall;
    f();
    return { wall.ms(), cpuMs() - cpu, minorFaults() - faults };
}

void printTiming(int n, const char* what, const Timing& t)
{
    std::printf("%8d tetrahedra: %-16s %8.1f ms wall %8.1f ms cpu (%4.0f ns/object) %8ld page faults\n", n,
        what, t.wallMs, t.cpuMs, t.cpuMs * 1e6 / n, t.faults);
}

void runBuilds(int n, long startRssKiB)
{
    const std::vector<Row> rows = randomRows(n);
    std::vector<ZOLT3D_II_Object*> objects;
    objects.reserve(std::size_t(n));

    printTiming(n, "first build", measure([&] { build(rows, objects); }));
    const long peakKiB = bench::peakRssKiB();
    const long rssKiB = bench::currentRssKiB();
    printTiming(n, "delete", measure([&] { destroy(objects); }));
    freeBigBlock();
    // The rows stand in for the loaded table and are not part of the scene; the pointer list is.
    const double sceneBytes = double(peakKiB - startRssKiB) * 1024.0 - double(n) * sizeof(Row);
    std::printf("%8d tetrahedra: RSS after build %ld MiB, after delete %ld MiB, peak %ld MiB;"
                " %.0f bytes per tetrahedron (peak RSS over start, without the rows)\n",
        n, rssKiB / 1024, bench::currentRssKiB() / 1024, peakKiB / 1024, sceneBytes / n);

    for (int i = 1; i <= rebuilds; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "rebuild %d", i);
        printTiming(n, label, measure([&] { build(rows, objects); }));
        std::snprintf(label, sizeof label, "delete %d", i);
        printTiming(n, label, measure([&] { destroy(objects); }));
        freeBigBlock();
    }
    std::fflush(stdout);
}

void buildPoints(const std::vector<Row>& rows, std::vector<ZOLT3D_II_Object*>& objects)
{
    ZOLT3D_II_Creator creator;
    objects.clear();
    for (const Row& r : rows)
        objects.push_back(creator.createPoint(Vec3Df(r.x, r.y, r.z), r.color));
}

void measureFrames(
    const char* scene, std::vector<ZOLT3D_II_Object*>& objects, std::vector<ZOLT3D_II_Element*>& drawn)
{
    ZOLT3D_II_Engine engine;
    ZOLT3D_II_Viewer* viewer = engine.getViewer();
    viewer->setPosition(Vec3Df(4000, 3500, 5000));
    viewer->setZoom(2000);

    std::vector<double> calcMs, sortMs;
    int drawnCount = 0;
    const int objectCount = int(objects.size());
    for (int f = 0; f < frames + 1; ++f) {
        viewer->yaw(0.01f); // as one step of a mouse drag
        engine.getLight()->setPosition(viewer->getPosition());
        bench::Stopwatch sw;
        engine.calculate(objects.data(), objectCount, drawn.data(), drawnCount, capacity);
        const double c = sw.ms();
        sw.restart();
        engine.sortByDepth(drawn.data(), drawnCount);
        const double s = sw.ms();
        if (f > 0) { // the first frame warms the caches
            calcMs.push_back(c);
            sortMs.push_back(s);
        }
    }
    const double calc = median(calcMs), sort = median(sortMs);
    const double elements = 4.0 * objectCount;
    std::printf("%8d tetrahedra, %-12s drawn %7d | calculate %7.2f ms (%5.1f ns/element)"
                " | sortByDepth %7.2f ms (%5.1f ns/drawn) | frame %7.2f ms\n",
        objectCount, scene, drawnCount, calc, calc * 1e6 / elements, sort,
        drawnCount ? sort * 1e6 / drawnCount : 0.0, calc + sort);
    std::fflush(stdout);
}

// The frame cost depends on how the objects lie in memory, which depends on the scenes before:
// a first build, a rebuild after deleting it, and a rebuild after a scene of points in between.
void runFrames(int tetrahedra, std::vector<ZOLT3D_II_Element*>& drawn)
{
    const std::vector<Row> rows = randomRows(tetrahedra);
    std::vector<ZOLT3D_II_Object*> objects;
    objects.reserve(rows.size());
    build(rows, objects);
    measureFrames("first build:", objects, drawn);
    destroy(objects);
    build(rows, objects);
    measureFrames("rebuilt:", objects, drawn);
    destroy(objects);
    buildPoints(rows, objects);
    destroy(objects);
    build(rows, objects);
    measureFrames("after points:", objects, drawn);
    destroy(objects);
}

} // namespace

int main(int argc, char** argv)
{
    bool frameRuns = true;
    for (int i = 1; i < argc; ++i) {
        static const struct
        {
            const char* prefix;
            int param;
            const char* name;
        } mallocOptions[] = { { "--trim-threshold=", M_TRIM_THRESHOLD, "M_TRIM_THRESHOLD" },
            { "--top-pad=", M_TOP_PAD, "M_TOP_PAD" },
            { "--mmap-threshold=", M_MMAP_THRESHOLD, "M_MMAP_THRESHOLD" } };
        bool isMallocOption = false;
        for (const auto& o : mallocOptions) {
            const std::size_t length = std::strlen(o.prefix);
            if (std::strncmp(argv[i], o.prefix, length) == 0) {
                const int value = std::atoi(argv[i] + length);
                std::printf("mallopt(%s, %d) returned %d\n", o.name, value, mallopt(o.param, value));
                isMallocOption = true;
            }
        }
        if (isMallocOption)
            continue;
        if (std::strcmp(argv[i], "--big-free") == 0) {
            bigFree = true;
        } else if (std::strcmp(argv[i], "--build-only") == 0) {
            frameRuns = false;
        } else {
            std::fprintf(stderr,
                "usage: %s [--big-free] [--build-only] [--trim-threshold=BYTES] [--top-pad=BYTES]"
                " [--mmap-threshold=BYTES]\n",
                argv[0]);
            return 2;
        }
    }
    std::vector<ZOLT3D_II_Element*> drawn(capacity);
    const long startRssKiB = bench::currentRssKiB();
    std::printf(
        "building: first build, delete, %d rebuilds, each after deleting the previous scene\n", rebuilds);
    for (int n : { 100000, 1000000 })
        runBuilds(n, startRssKiB);
    if (!frameRuns)
        return 0;
    std::printf("frames: median of %d frames, capacity %d\n", frames, capacity);
    for (int n : { 10000, 100000, 250000 })
        runFrames(n, drawn);
    return 0;
}
