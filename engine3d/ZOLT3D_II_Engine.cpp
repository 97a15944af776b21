#include "ZOLT3D_II_Engine.h"

#include "Projection.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Below this many entries a comparison sort beats setting up the radix passes.
constexpr int radixSortMinimum = 256;

} // namespace

std::uint32_t ZOLT3D_II_Engine::paintKey(float depth)
{
    if (depth != depth)
        return 0;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(depth == 0.0f ? 0.0f : depth);
    // The usual float-to-unsigned mapping that keeps the order of the numbers...
    const std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    // ...turned round, farthest first. Only a non-number could map to 0.
    return ~ascending;
}

ZOLT3D_II_Engine::ZOLT3D_II_Engine()
    : viewer(new ZOLT3D_II_Viewer)
{ }

ZOLT3D_II_Engine::~ZOLT3D_II_Engine()
{
    delete viewer;
}

namespace {

// The camera as calculate reads it, copied once per frame.
struct Eye
{
    Vec3Df p, r, u, f;
    float zoom;
};

// Projects the vertices of objects[begin .. end) and hands every visible element, depth and
// shade set, to `take` in list order.
template<class Take>
void projectObjects(ZOLT3D_II_Object* const* objects, int begin, int end, const Eye& eye,
    const ZOLT3D_II_Light& light, Take take)
{
    const Vec3Df p = eye.p, r = eye.r, u = eye.u, f = eye.f;
    const float z = eye.zoom;
    for (int o = begin; o < end; ++o) {
        ZOLT3D_II_Object* obj = objects[o];
        if (!obj)
            continue;
        // All vertices of the object first, so that the polygons' visibility tests below see
        // this frame's flags. A vertex behind the eye is mirrored through the centre; one in the
        // plane of the eye (or not a number) is not in front, which hides every polygon on it.
        for (ExtVec3Df* v : obj->vertices) {
            const float dx = v->x - p.x;
            const float dy = v->y - p.y;
            const float dz = v->z - p.z;
            v->inFront = kestrov::project(dx * r.x + dy * r.y + dz * r.z, dx * u.x + dy * u.y + dz * u.z,
                dx * f.x + dy * f.y + dz * f.z, z, v->projected.x, v->projected.y);
        }
        for (ZOLT3D_II_Element* e : obj->elements) {
            if (!e->isVisible(p))
                continue;
            e->computeDepth(p);
            e->shade(light);
            take(e);
        }
    }
}

} // namespace

void ZOLT3D_II_Engine::calculate(ZOLT3D_II_Object** objects, const int& objectCount,
    ZOLT3D_II_Element** drawn, int& drawnCount, int capacity)
{
    const Eye eye { viewer->position, viewer->right, viewer->up, viewer->forward, viewer->zoom };
    int count = 0;
    projectObjects(objects, 0, std::max(objectCount, 0), eye, light, [&](ZOLT3D_II_Element* e) {
        if (count < capacity)
            drawn[count++] = e;
    });
    drawnCount = count;
}

bool ZOLT3D_II_Engine::paintedBefore(const ZOLT3D_II_Element* a, const ZOLT3D_II_Element* b)
{
    const float da = a->depth;
    const float db = b->depth;
    if (std::isnan(da))
        return !std::isnan(db);
    return !std::isnan(db) && da > db;
}

int ZOLT3D_II_Engine::compareDepth(const void* a, const void* b)
{
    const ZOLT3D_II_Element* ea = *static_cast<ZOLT3D_II_Element* const*>(a);
    const ZOLT3D_II_Element* eb = *static_cast<ZOLT3D_II_Element* const*>(b);
    if (paintedBefore(ea, eb))
        return -1;
    if (paintedBefore(eb, ea))
        return 1;
    return 0;
}

void ZOLT3D_II_Engine::sortByDepth(ZOLT3D_II_Element** drawn, const int& drawnCount)
{
    const int n = drawnCount;
    if (n < 2)
        return;
    if (n < radixSortMinimum) {
        std::sort(drawn, drawn + n, paintedBefore);
        return;
    }

    const std::size_t count = std::size_t(n);
    // Entries of (key, index in the unsorted list), sorted by their keys.
    sortKeys.resize(count);
    if (sortCopy.size() < count)
        sortCopy.resize(count);
    PaintKeyRange keys;
    std::uint64_t* entries = sortKeys.data();
    ZOLT3D_II_Element** copy = sortCopy.data();
    for (std::size_t i = 0; i < count; ++i) {
        ZOLT3D_II_Element* e = drawn[i];
        entries[i] = paintEntry(paintKey(e->depth), std::uint32_t(i));
        keys.add(entries[i]);
        copy[i] = e;
    }
    sorter.sort(sortKeys, keys);
    const std::uint64_t* sorted = sortKeys.data();
    for (std::size_t i = 0; i < count; ++i)
        drawn[i] = copy[sorted[i] & 0xFFFFFFFFu];
}
