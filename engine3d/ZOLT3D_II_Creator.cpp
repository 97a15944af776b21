#include "ZOLT3D_II_Creator.h"

#include "ZOLT3D_II_Line.h"
#include "ZOLT3D_II_Point.h"
#include "ZOLT3D_II_Polygon.h"
#include "ZOLT3D_II_Text.h"

#include <cmath>

ZOLT3D_II_Object* ZOLT3D_II_Creator::createPoint(const Vec3Df& position, int color)
{
    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(1, 1);
    auto* v = new ExtVec3Df(position);
    obj->addVertex(v);
    auto* p = new ZOLT3D_II_Point(v, color);
    p->owner = obj;
    obj->addElement(p);
    return obj;
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createLine(const Vec3Df& from, const Vec3Df& to, int color)
{
    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(2, 1);
    auto* a = new ExtVec3Df(from);
    auto* b = new ExtVec3Df(to);
    obj->addVertex(a);
    obj->addVertex(b);
    obj->addElement(new ZOLT3D_II_Line(a, b, color));
    return obj;
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createSegmentedLine(
    const Vec3Df& from, const Vec3Df& to, float segmentFraction, int color)
{
    const float length = (from - to).length();
    float pieces = std::round(length / (length * segmentFraction));
    if (length == 0.0f)
        pieces = std::round(1.0f / segmentFraction); // from == to: 0 / 0, take the intended count
    // At least one piece (also for a fraction that is zero, negative or larger than 2) and a
    // bounded number of them.
    if (!(pieces >= 1.0f) || !std::isfinite(pieces))
        pieces = 1.0f;
    if (pieces > float(maxSegments))
        pieces = float(maxSegments);
    const int n = int(pieces);
    const float nf = float(n);
    const Vec3Df step((to.x - from.x) / nf, (to.y - from.y) / nf, (to.z - from.z) / nf);

    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(n + 1, n);
    Vec3Df p = from;
    for (int i = 0; i < n; ++i) {
        obj->addVertex(new ExtVec3Df(p));
        p = p + step;
    }
    // The far end is `to` itself, so that rounding in the sums does not shorten the line.
    obj->addVertex(new ExtVec3Df(to));
    for (int i = 0; i < n; ++i)
        obj->addElement(
            new ZOLT3D_II_Line(obj->vertices[std::size_t(i)], obj->vertices[std::size_t(i) + 1], color));
    return obj;
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createPyramid(float width, float height, int color)
{
    const float s = width / 2.0f;
    const float h = height / 2.0f;
    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(5, 6);
    auto* t = new ExtVec3Df(0.0f, h, 0.0f);
    auto* b1 = new ExtVec3Df(-s, -h, s);
    auto* b2 = new ExtVec3Df(s, -h, s);
    auto* b3 = new ExtVec3Df(s, -h, -s);
    auto* b4 = new ExtVec3Df(-s, -h, -s);
    for (ExtVec3Df* v : { t, b1, b2, b3, b4 })
        obj->addVertex(v);
    // Normals point into the solid, so the outer faces are the ones seen.
    obj->addElement(new ZOLT3D_II_Polygon(b1, b2, b3, color));
    obj->addElement(new ZOLT3D_II_Polygon(b1, b3, b4, color));
    obj->addElement(new ZOLT3D_II_Polygon(t, b2, b1, color));
    obj->addElement(new ZOLT3D_II_Polygon(t, b3, b2, color));
    obj->addElement(new ZOLT3D_II_Polygon(t, b4, b3, color));
    obj->addElement(new ZOLT3D_II_Polygon(t, b1, b4, color));
    return obj;
}

namespace {

// The tetrahedron of createTetrahedron, its corners moved by `offset` when one is given.
ZOLT3D_II_Object* tetrahedron(float size, int color, const Vec3Df* offset)
{
    const float s = size / 2.0f;
    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(4, 4);
    // Four alternate corners of the cube of edge `size` around the origin, each moved as
    // translate moves a vertex (one float addition per coordinate).
    const auto corner = [offset](float x, float y, float z) {
        return offset ? new ExtVec3Df(x + offset->x, y + offset->y, z + offset->z) : new ExtVec3Df(x, y, z);
    };
    auto* t1 = corner(s, -s, s);
    auto* t2 = corner(-s, s, s);
    auto* t3 = corner(s, s, -s);
    auto* t4 = corner(-s, -s, -s);
    obj->addVertex(t1);
    obj->addVertex(t2);
    obj->addVertex(t3);
    obj->addVertex(t4);
    if (offset)
        obj->origin = obj->origin + *offset;
    // The faces compute their centres and normals from the final corners.
    ZOLT3D_II_Element* faces[4] = {
        new ZOLT3D_II_Polygon(t1, t2, t3, color),
        new ZOLT3D_II_Polygon(t3, t2, t4, color),
        new ZOLT3D_II_Polygon(t2, t1, t4, color),
        new ZOLT3D_II_Polygon(t1, t3, t4, color),
    };
    for (ZOLT3D_II_Element* f : faces) {
        f->owner = obj;
        obj->addElement(f);
    }
    return obj;
}

} // namespace

ZOLT3D_II_Object* ZOLT3D_II_Creator::createTetrahedron(float size, int color)
{
    return tetrahedron(size, color, nullptr);
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createTetrahedron(float size, int color, const Vec3Df& offset)
{
    return tetrahedron(size, color, &offset);
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createText(const Vec3Df& position, const std::string& text, int color)
{
    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(1, 1);
    auto* v = new ExtVec3Df(position);
    obj->addVertex(v);
    obj->addElement(new ZOLT3D_II_Text(v, text, color));
    return obj;
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createNamedTick(
    const Vec3Df& from, const Vec3Df& to, const std::string& name, int color)
{
    auto* obj = new ZOLT3D_II_Object;
    obj->reserve(2, 2);
    auto* a = new ExtVec3Df(from);
    auto* b = new ExtVec3Df(to);
    obj->addVertex(a);
    obj->addVertex(b);
    auto* mark = new ZOLT3D_II_Line(a, b, color);
    obj->addElement(mark);
    auto* text = new ZOLT3D_II_Text(a, name, color);
    text->namedMark = mark;
    obj->addElement(text);
    return obj;
}

ZOLT3D_II_Object* ZOLT3D_II_Creator::createGridSurface(
    const float* xs, const float* ys, const float* zs, const int* colors, int count)
{
    auto* obj = new ZOLT3D_II_Object;
    if (count <= 0)
        return obj;
    // Points of one grid row share their z; x varies fastest.
    int nx = 1;
    while (nx < count && zs[nx] == zs[0])
        ++nx;
    const int nz = count / nx;
    const int cells = (nx - 1) * (nz - 1);
    obj->reserve(nx * nz, 2 * cells);
    // Vertices go in with i outer and j inner; point (i, j) is entry i + nx * j of the arrays.
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            const int k = i + nx * j;
            obj->addVertex(new ExtVec3Df(xs[k], ys[k], zs[k]));
        }
    }
    auto at = [&](int i, int j) { return obj->vertices[std::size_t(i * nz + j)]; };
    for (int i = 0; i + 1 < nx; ++i) {
        for (int j = 0; j + 1 < nz; ++j) {
            const int color = colors[i + nx * j];
            obj->addElement(new ZOLT3D_II_Polygon(at(i, j), at(i + 1, j), at(i, j + 1), color));
            obj->addElement(new ZOLT3D_II_Polygon(at(i + 1, j + 1), at(i, j + 1), at(i + 1, j), color));
        }
    }
    return obj;
}
