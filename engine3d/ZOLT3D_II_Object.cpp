/*
 * Owns the vertices and elements of one object and moves them together. translate and rotate
 * change the shared vertices in place, drop their projections, move origin along and finally have
 * each element refresh its cached geometry. The projections stay reset until the engine next
 * projects the vertices.
 */
#include "ZOLT3D_II_Object.h"

#include "ZOLT3D_II_Math.h"

#include <algorithm>
#include <cmath>

ZOLT3D_II_Object::~ZOLT3D_II_Object()
{
    // A scene is deleted object by object, and the parts of each lie apart in memory: ask for
    // all of them at once, so that their cache misses overlap instead of following each other.
    for (ZOLT3D_II_Element* e : elements)
        __builtin_prefetch(e, 1, 3);
    for (ExtVec3Df* v : vertices)
        __builtin_prefetch(v, 1, 3);
    // Elements hold raw pointers to the vertices, so they go first and none outlives its vertices.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        delete *it;
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it)
        delete *it;
}

void ZOLT3D_II_Object::reserve(int vertexCount, int elementCount)
{
    // A negative count converted to size_t would become huge and make reserve throw, hence the
    // clamp to 0.
    vertices.reserve(std::size_t(std::max(vertexCount, 0)));
    elements.reserve(std::size_t(std::max(elementCount, 0)));
}

void ZOLT3D_II_Object::addVertex(ExtVec3Df* v)
{
    vertices.push_back(v);
}

void ZOLT3D_II_Object::addElement(ZOLT3D_II_Element* e)
{
    elements.push_back(e);
}

ExtVec3Df** ZOLT3D_II_Object::getVertices(int& count)
{
    count = int(vertices.size());
    // The pointer holds only until a later addVertex reallocates the list.
    return vertices.data();
}

ZOLT3D_II_Element** ZOLT3D_II_Object::getElements(int& count)
{
    count = int(elements.size());
    return elements.data();
}

ZOLT3D_II_Object* ZOLT3D_II_Object::translate(float dx, float dy, float dz)
{
    const Vec3Df delta(dx, dy, dz);
    for (ExtVec3Df* v : vertices) {
        v->x += dx;
        v->y += dy;
        v->z += dz;
        v->projected = Simple2Df();
        // Polygons on this vertex count as hidden until the next projection sets the flag again.
        v->inFront = false;
    }
    origin = origin + delta;
    updateElements();
    return this;
}

ZOLT3D_II_Object* ZOLT3D_II_Object::rotate(const Vec3Df& pivot, float angle, const Vec3Df& axis)
{
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z))
        return this; // no direction to turn about
    Vec3Df u = axis.normalized();
    if (!std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.z)) {
        // Zero, or a length that under- or overflows although the axis has a direction.
        const float largest = std::max({ std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z) });
        if (largest == 0.0f)
            return this;
        // Scaling by the largest component keeps the squares in range: (0, 3e30, 4e30) becomes (0,
        // 0.75, 1), of length 1.25.
        u = (axis / largest).normalized();
    }
    const ZOLT3D_II_Math& math = ZOLT3D_II_Math::instance();
    // Taken before origin changes below, so vertices and origin turn about the same point.
    const Vec3Df p = origin + pivot;
    for (ExtVec3Df* v : vertices) {
        const Vec3Df turned = math.rotate(*v - p, angle, u) + p;
        v->x = turned.x;
        v->y = turned.y;
        v->z = turned.z;
        v->projected = Simple2Df();
        v->inFront = false;
    }
    origin = math.rotate(origin - p, angle, u) + p;
    updateElements();
    return this;
}

ZOLT3D_II_Object* ZOLT3D_II_Object::setUserData(void* p)
{
    userData = p;
    return this;
}

int ZOLT3D_II_Object::getColor() const
{
    return elements.empty() ? 0 : elements.front()->color;
}

void ZOLT3D_II_Object::setColor(int color)
{
    // Only the base colour changes; shadedColor follows at the next shade.
    for (ZOLT3D_II_Element* e : elements)
        e->color = color;
}

void ZOLT3D_II_Object::updateElements()
{
    for (ZOLT3D_II_Element* e : elements)
        e->update();
}
