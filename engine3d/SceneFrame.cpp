#include "SceneFrame.h"

#include "PaintKeySort.h"
#include "Projection.h"
#include "Shading.h"
#include "TetrahedronShape.h"
#include "WorkerTeam.h"
#include "ZOLT3D_II_Element.h"
#include "ZOLT3D_II_Engine.h"
#include "ZOLT3D_II_Math.h"
#include "ZOLT3D_II_Viewer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace {

using Point2 = SceneFrame::Point2;

// Symbols in one run of a frame's calculation.
constexpr std::size_t kRunSymbols = 8192;

// The camera as a frame reads it, copied once.
struct Camera
{
    Vec3Df p, r, u, f;
    float zoom;
};

// The same place, size and colour: the same pixels.
inline bool sameSymbol(const SymbolCloud::Symbol& a, const SymbolCloud::Symbol& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.size == b.size && a.color == b.color;
}

} // namespace

void SceneFrame::clear()
{
    cloud = nullptr;
    elements = nullptr;
    elementTotal = 0;
    symbolTotal = 0;
    tetrahedronParts.clear();
    pointParts.clear();
    shown.clear();
    repeats.clear();
    symbolItemCount = 0;
    order.clear();
    ordered = true;
}

void SceneFrame::calculate(const SymbolCloud& symbolCloud, const ZOLT3D_II_Viewer& camera,
    const ZOLT3D_II_Light& frameLight, ZOLT3D_II_Element* const* elementList, int elementCount,
    WorkerTeam& team)
{
    cloud = &symbolCloud;
    shape = symbolCloud.shape;
    elements = elementList;
    elementTotal = std::max(elementCount, 0);
    light = frameLight;
    math = &ZOLT3D_II_Math::instance();
    sortTeam = &team;
    ordered = false;
    const std::size_t n = symbolCloud.size();
    try {
        if (n > maxSymbols)
            throw std::bad_alloc();
        if (tetrahedra()) {
            tetrahedronParts.resize(n);
            shown.resize(n);
        } else {
            pointParts.resize(n);
        }
        repeats.resize(n);
    } catch (...) {
        clear();
        throw;
    }
    symbolTotal = n;

    const Camera eye { camera.position, camera.right, camera.up, camera.forward, camera.zoom };
    const SymbolCloud::Symbol* symbol = symbolCloud.data();
    const int parts = n >= parallelMinimum ? team.members() : 1;
    std::array<std::size_t, WorkerTeam::maxMembers> visible {};
    // The cloud in runs that the team's members take in turn, so that a member whose core is
    // slowed by other work takes fewer. The runs' length does not depend on the team, so a frame
    // comes out the same on any team (a symbol that starts a run is never taken for a repeat).
    const std::size_t runLength = n >= parallelMinimum ? kRunSymbols : std::max<std::size_t>(n, 1);
    const std::size_t runCount = (n + runLength - 1) / runLength;
    std::atomic<std::size_t> nextRun { 0 };
    const auto takeRuns = [&](auto&& body) {
        for (std::size_t r = nextRun++; r < runCount; r = nextRun++)
            body(r * runLength, std::min(n, (r + 1) * runLength));
    };

    if (tetrahedra()) {
        // The shape in the camera's frame: corner offsets along right, up and forward, and the
        // limit of the back-face test, for a half-size of 1.
        Vec3Df cornerInEye[TetrahedronShape::corners];
        for (int k = 0; k < TetrahedronShape::corners; ++k) {
            const Vec3Df& o = TetrahedronShape::corner(k);
            cornerInEye[k] = Vec3Df(o.dot(eye.r), o.dot(eye.u), o.dot(eye.f));
        }
        const float seenBeyond = -TetrahedronShape::centerAlongNormal();

        team.run(parts, [&](int part) {
            std::size_t count = 0;
            takeRuns([&](std::size_t from, std::size_t end) {
                // The faces that show are gathered and given their depths and colours together:
                // each face's are a chain of slow steps (roots, divisions, the angle), and a loop
                // of them without other branches lets the processor work on several faces at once.
                FaceRef pending[kShadeBatch];
                int waiting = 0;
                for (std::size_t i = from; i < end; ++i) {
                    const SymbolCloud::Symbol& s = symbol[i];
                    TetrahedronPart& out = tetrahedronParts[i];
                    repeats[i] = i > from && sameSymbol(s, symbol[i - 1]);
                    if (repeats[i]) {
                        shadeBatch(pending, waiting, eye.p); // the symbol before is copied whole
                        waiting = 0;
                        out = tetrahedronParts[i - 1];
                        shown[i] = shown[i - 1];
                        count += std::size_t(TetrahedronShape::count(shown[i]));
                        continue;
                    }
                    const float dx = s.x - eye.p.x;
                    const float dy = s.y - eye.p.y;
                    const float dz = s.z - eye.p.z;
                    const float ex = dx * eye.r.x + dy * eye.r.y + dz * eye.r.z;
                    const float ey = dx * eye.u.x + dy * eye.u.y + dz * eye.u.z;
                    const float ez = dx * eye.f.x + dy * eye.f.y + dz * eye.f.z;
                    const float h = s.size * 0.5f;
                    unsigned front = 0;
                    for (int k = 0; k < 4; ++k) {
                        const Vec3Df& o = cornerInEye[k];
                        Point2& c = out.corner[k];
                        front |= unsigned(kestrov::project(
                                     ex + h * o.x, ey + h * o.y, ez + h * o.z, eye.zoom, c.x, c.y))
                            << k;
                    }
                    // A face shows when its three corners lie in front of the eye (one behind hides
                    // the whole triangle) and (centroid - eye) . normal > 0, the centroid being
                    // position + h centre.
                    unsigned faces = 0;
                    for (int f = 0; f < TetrahedronShape::faces; ++f) {
                        const int* c = TetrahedronShape::face(f);
                        const unsigned needed = (1u << c[0]) | (1u << c[1]) | (1u << c[2]);
                        const Vec3Df& nf = TetrahedronShape::normal(f);
                        const bool outward = dx * nf.x + dy * nf.y + dz * nf.z > h * seenBeyond;
                        faces |= unsigned(((front & needed) == needed) & outward) << f;
                    }
                    if (!(h > 0.0f && h < std::numeric_limits<float>::infinity()))
                        faces = 0;
                    shown[i] = std::uint8_t(faces);
                    for (int f = 0; f < TetrahedronShape::faces; ++f) {
                        pending[waiting] = { std::uint32_t(i), f };
                        waiting += int((faces >> f) & 1u);
                    }
                    if (waiting > kShadeBatch - TetrahedronShape::faces) {
                        shadeBatch(pending, waiting, eye.p);
                        waiting = 0;
                    }
                    count += std::size_t(TetrahedronShape::count(faces));
                }
                shadeBatch(pending, waiting, eye.p);
            });
            visible[std::size_t(part)] = count;
        });
    } else {
        // Points are always drawn, also behind the eye (mirrored through the centre). With the
        // light at the eye, as it mostly is, a point's distance from the light is its depth.
        const bool lightAtEye
            = light.position.x == eye.p.x && light.position.y == eye.p.y && light.position.z == eye.p.z;
        team.run(parts, [&](int part) {
            std::size_t count = 0;
            takeRuns([&](std::size_t from, std::size_t end) {
                count += end - from;
                for (std::size_t i = from; i < end; ++i) {
                    const SymbolCloud::Symbol& s = symbol[i];
                    PointPart& out = pointParts[i];
                    repeats[i] = i > from && sameSymbol(s, symbol[i - 1]);
                    if (repeats[i]) {
                        out = pointParts[i - 1];
                        continue;
                    }
                    const Vec3Df d(s.x - eye.p.x, s.y - eye.p.y, s.z - eye.p.z);
                    kestrov::project(d.dot(eye.r), d.dot(eye.u), d.dot(eye.f), eye.zoom, out.at.x, out.at.y);
                    out.depth = d.length();
                    out.color = lightAtEye ? distanceShadeAt(s.color, out.depth, light)
                                           : distanceShade(s.color, Vec3Df(s.x, s.y, s.z), light);
                }
            });
            visible[std::size_t(part)] = count;
        });
    }
    symbolItemCount = 0;
    for (int part = 0; part < parts; ++part)
        symbolItemCount += visible[std::size_t(part)];
}

void SceneFrame::sortItems() const
{
    if (ordered)
        return;
    const std::size_t libraryCount = std::size_t(elementTotal);
    order.resize(symbolItemCount + libraryCount); // at most; repeated symbols leave out theirs
    std::size_t next = 0;
    PaintKeyRange keys;
    const auto take = [&](float depth, std::uint32_t ref) {
        const std::uint64_t entry = paintEntry(ZOLT3D_II_Engine::paintKey(depth), ref);
        keys.add(entry);
        order[next++] = entry;
    };
    for (std::size_t i = 0; i < symbolTotal; ++i) {
        if (repeats[i])
            continue; // adds nothing to the picture
        const unsigned faces = shownFaces(i);
        for (int f = 0; faces >> f; ++f) {
            if (faces & (1u << f))
                take(depth(symbolItem(i, f)), symbolItem(i, f));
        }
    }
    for (std::size_t j = 0; j < libraryCount; ++j)
        take(elements[j]->depth, elementTag | std::uint32_t(j));
    order.resize(next);
    sorter.sort(order, keys, sortTeam);
    ordered = true;
}

std::size_t SceneFrame::itemCount() const
{
    sortItems();
    return order.size();
}

int SceneFrame::corners(std::uint32_t ref, Point2* out) const
{
    if (!tetrahedra()) {
        out[0] = pointParts[ref].at;
        return 1;
    }
    const Point2* c = tetrahedronParts[std::size_t(ref >> 2)].corner;
    const int* face = TetrahedronShape::face(int(ref & 3u));
    out[0] = c[face[0]];
    out[1] = c[face[1]];
    out[2] = c[face[2]];
    return 3;
}

void SceneFrame::shadeBatch(const FaceRef* faces, int count, const Vec3Df& eye)
{
    const SymbolCloud::Symbol* symbol = cloud->data();
    for (int k = 0; k < count; ++k) {
        const SymbolCloud::Symbol& s = symbol[faces[k].symbol];
        TetrahedronPart& out = tetrahedronParts[faces[k].symbol];
        const int f = faces[k].face;
        const float h = s.size * 0.5f;
        const Vec3Df& c = TetrahedronShape::faceCenter(f);
        const float dx = s.x - eye.x;
        const float dy = s.y - eye.y;
        const float dz = s.z - eye.z;
        out.depth[f] = Vec3Df(dx + h * c.x, dy + h * c.y, dz + h * c.z).length();
        out.color[f] = faceColour(s, f);
    }
}

int SceneFrame::faceColour(const SymbolCloud::Symbol& s, int f) const
{
    const float h = s.size * 0.5f;
    const Vec3Df& c = TetrahedronShape::faceCenter(f);
    const Vec3Df center(s.x + h * c.x, s.y + h * c.y, s.z + h * c.z);
    return surfaceShade(s.color, center, TetrahedronShape::normal(f), light, *math);
}

void SceneFrame::shadeFaces(std::size_t i, unsigned faces)
{
    const SymbolCloud::Symbol& s = (*cloud)[i];
    for (int f = 0; f < TetrahedronShape::faces; ++f) {
        if (faces & (1u << f))
            tetrahedronParts[i].color[f] = faceColour(s, f);
    }
}

void SceneFrame::reshade(std::size_t i)
{
    if (!cloud || i >= symbolTotal || i >= cloud->size())
        return;
    if (repeats[i]) {
        repeats[i] = 0; // it has a colour of its own now, and is drawn over the ones before it
        ordered = false; // so the order needs its items
    }
    if (tetrahedra()) {
        shadeFaces(i, shown[i]);
    } else {
        const SymbolCloud::Symbol& s = (*cloud)[i];
        pointParts[i].color = distanceShade(s.color, Vec3Df(s.x, s.y, s.z), light);
    }
}
