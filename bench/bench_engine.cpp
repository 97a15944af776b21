// Frame cost of the render engine on scenes of random tetrahedra, as the plot shows data rows:
// random positions in the +-1000 cube, sizes 0..60, the plot's start camera, light at the eye.
// Prints the build time of each scene and the median time of calculate and sortByDepth.

#include "bench/BenchUtil.h"
#include "engine3d/ZOLT3D_II_Creator.h"
#include "engine3d/ZOLT3D_II_Engine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int capacity = 1000000; // the plot widget's element array
constexpr int frames = 9;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void runScene(int tetrahedra, std::vector<ZOLT3D_II_Element*>& drawn)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    std::uniform_int_distribution<int> color(0, 0xFFFFFF);
    ZOLT3D_II_Creator creator;

    bench::Stopwatch build;
    std::vector<ZOLT3D_II_Object*> objects;
    objects.reserve(std::size_t(tetrahedra));
    for (int i = 0; i < tetrahedra; ++i) {
        const float s = size(random);
        const int c = int(0xFF000000u | unsigned(color(random)));
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        objects.push_back(creator.createTetrahedron(s, c)->translate(x, y, z));
    }
    const double buildMs = build.ms();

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
    const double elements = 4.0 * tetrahedra;
    std::printf(
        "%7d tetrahedra: build %8.1f ms (%.0f ns/object) | drawn %7d | calculate %7.2f ms (%5.1f ns/element)"
        " | sortByDepth %7.2f ms (%5.1f ns/drawn) | frame %7.2f ms | peak RSS %ld MiB\n",
        tetrahedra, buildMs, buildMs * 1e6 / tetrahedra, drawnCount, calc, calc * 1e6 / elements, sort,
        drawnCount ? sort * 1e6 / drawnCount : 0.0, calc + sort, bench::peakRssKiB() / 1024);
    std::fflush(stdout);

    bench::Stopwatch destroy;
    for (ZOLT3D_II_Object* obj : objects)
        delete obj;
    std::printf("%7d tetrahedra: delete %8.1f ms\n", tetrahedra, destroy.ms());
}

} // namespace

int main()
{
    std::vector<ZOLT3D_II_Element*> drawn(capacity);
    std::printf("median of %d frames, capacity %d\n", frames, capacity);
    for (int n : { 10000, 100000, 250000 })
        runScene(n, drawn);
    return 0;
}
