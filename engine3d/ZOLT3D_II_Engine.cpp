#include "ZOLT3D_II_Engine.h"

#include <algorithm>
#include <cmath>

ZOLT3D_II_Engine::ZOLT3D_II_Engine()
    : viewer(new ZOLT3D_II_Viewer)
{ }

ZOLT3D_II_Engine::~ZOLT3D_II_Engine()
{
    delete viewer;
}

void ZOLT3D_II_Engine::calculate(ZOLT3D_II_Object** objects, const int& objectCount,
    ZOLT3D_II_Element** drawn, int& drawnCount, int capacity)
{
    const Vec3Df p = viewer->position;
    const Vec3Df r = viewer->right;
    const Vec3Df u = viewer->up;
    const Vec3Df f = viewer->forward;
    const float z = viewer->zoom;
    const ZOLT3D_II_Light& lightRef = light;

    int count = 0;
    for (int o = 0; o < objectCount; ++o) {
        ZOLT3D_II_Object* obj = objects[o];
        if (!obj)
            continue;
        // Pinhole projection onto a plane `zoom` in front of the eye. All vertices of the object
        // first, so that the polygons' visibility tests below see this frame's flags.
        for (ExtVec3Df* v : obj->vertices) {
            const float dx = v->x - p.x;
            const float dy = v->y - p.y;
            const float dz = v->z - p.z;
            const float k = z / (dx * f.x + dy * f.y + dz * f.z);
            if (std::isfinite(k)) {
                v->inFront = k > 0.0f; // behind the eye: mirrored through the centre
                v->projected.x = k * (dx * r.x + dy * r.y + dz * r.z);
                v->projected.y = k * (dx * u.x + dy * u.y + dz * u.z);
            } else {
                // In the plane of the eye (or not a number): no screen point exists. Mark it not
                // in front, which hides every polygon on it, and keep the point finite.
                v->inFront = false;
                v->projected.x = 0.0f;
                v->projected.y = 0.0f;
            }
        }
        for (ZOLT3D_II_Element* e : obj->elements) {
            if (!e->isVisible(p))
                continue;
            e->computeDepth(p);
            e->shade(lightRef);
            if (count < capacity)
                drawn[count++] = e;
        }
    }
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
    if (drawnCount > 1)
        std::sort(drawn, drawn + drawnCount, paintedBefore);
}
