#pragma once

#include "PaintKeySort.h"
#include "SymbolCloud.h"
#include "ZOLT3D_II_Light.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WorkerTeam;
class ZOLT3D_II_Element;
class ZOLT3D_II_Math;
class ZOLT3D_II_Viewer;

// One frame of a plot: the data symbols of a SymbolCloud projected, their back faces culled,
// and each visible face (or point) given its depth (the distance from the eye to its centroid)
// and its colour under the light, by the same arithmetic as the library's polygons
// (Shading.h). What drawing needs of a symbol (corners, colours and depths of its faces) is kept
// together, in the cloud's order, so that a painter reads it front to back in one sweep.
//
// The frame does not sort: a painter that keeps each pixel's nearest depth draws exactly the
// picture of painting every item farthest first. Painters that cannot (QPainter) ask for the
// order, which is sorted when first asked for and kept until the next calculate.
//
// Items are 32-bit references: elementTag plus an index into the element list given to
// calculate, or a symbol face (symbol * 4 + face) of a tetrahedron cloud, or a symbol of a
// point cloud. The buffers are kept from frame to frame, so a frame of the same size
// allocates nothing.
class SceneFrame
{
public:
    static constexpr std::uint32_t elementTag = 0x80000000u;
    // Beyond this many symbols the references would not fit (and the frame not into memory).
    static constexpr std::size_t maxSymbols = std::size_t(1) << 29;
    // Clouds of at least this many symbols are calculated by all members of the worker team.
    static constexpr std::size_t parallelMinimum = 20000;

    struct Point2
    {
        float x, y;
    };

    // Projects the cloud with the camera (pinhole projection onto a plane `zoom` in front of the
    // eye, as the engine projects vertices) and keeps the faces whose three corners lie in front
    // of the eye and that turn their outer side to it; symbols of size 0 or less (or not a
    // number) show no face. Points are always kept. The `elementCount` elements (whose depths
    // and colours the engine computed this frame) are kept with them. Throws std::bad_alloc when
    // the buffers cannot grow (the frame is then empty).
    void calculate(const SymbolCloud& cloud, const ZOLT3D_II_Viewer& camera, const ZOLT3D_II_Light& light,
        ZOLT3D_II_Element* const* elements, int elementCount, WorkerTeam& team);
    // An empty frame (the buffers keep their storage).
    void clear();

    // The symbols of the frame, in the cloud's order.
    std::size_t symbolCount() const { return symbolTotal; }
    bool tetrahedra() const { return shape == SymbolCloud::Shape::Tetrahedron; }
    // Bit f set: face f of tetrahedron i shows. A point always shows.
    unsigned shownFaces(std::size_t i) const { return tetrahedra() ? shown[i] : 1u; }
    // The reference of face f of symbol i (f = 0 for points).
    std::uint32_t symbolItem(std::size_t i, int f) const
    {
        return tetrahedra() ? std::uint32_t(i * 4 + std::size_t(f)) : std::uint32_t(i);
    }
    // Visible symbol faces (or points).
    std::size_t symbolItems() const { return symbolItemCount; }
    // Whether symbol i is the very symbol before it again (place, size and colour), and so adds
    // nothing to the picture. All rows sit at the origin after a load, for instance.
    bool repeatsPrevious(std::size_t i) const { return repeats[i] != 0; }

    int elementCount() const { return elementTotal; }
    ZOLT3D_II_Element* element(int index) const { return elements[index]; }
    static bool isElement(std::uint32_t ref) { return (ref & elementTag) != 0; }
    ZOLT3D_II_Element* element(std::uint32_t ref) const { return elements[ref & ~elementTag]; }

    // The symbol of a face or point reference.
    std::size_t symbolOf(std::uint32_t ref) const { return tetrahedra() ? ref >> 2 : ref; }
    int faceOf(std::uint32_t ref) const { return int(ref & 3u); }
    // The projected corners of a face (three) or the point of a point symbol (one), in projected
    // units relative to the centre, y up. Returns how many were written.
    int corners(std::uint32_t ref, Point2* out) const;
    // The projected corner k of symbol i (k < 4 for tetrahedra, 0 for points).
    const Point2& corner(std::size_t i, int k) const
    {
        return tetrahedra() ? tetrahedronParts[i].corner[k] : pointParts[i].at;
    }
    // The colour of a face or point under the frame's light.
    int shadedColor(std::uint32_t ref) const
    {
        return tetrahedra() ? tetrahedronParts[ref >> 2].color[ref & 3u] : pointParts[ref].color;
    }
    // The distance of a face's centroid (or a point) from the eye.
    float depth(std::uint32_t ref) const
    {
        return tetrahedra() ? tetrahedronParts[ref >> 2].depth[ref & 3u] : pointParts[ref].depth;
    }
    // Asks the processor for what drawing symbol i needs, ahead of its use: painters that visit
    // the symbols out of order (a band's few among many) then do not wait for each in turn.
    void prefetch(std::size_t i) const
    {
        if (tetrahedra())
            __builtin_prefetch(&tetrahedronParts[i]);
        else
            __builtin_prefetch(&pointParts[i]);
    }
    // Lights symbol i's faces (or point) again, after its base colour changed.
    void reshade(std::size_t i);

    // Every item of the frame that adds to the picture (visible symbol faces or points of
    // symbols that do not repeat the one before, and elements) in painting order,
    // farthest first; items of equal depth keep the order symbols, faces, elements. Sorted on
    // the first call after calculate (by the team given then); not safe to call for the first
    // time from several threads at once.
    std::size_t itemCount() const;
    std::uint32_t item(std::size_t i) const { return std::uint32_t(order[i]); }
    void sortItems() const;

    const SymbolCloud* symbols() const { return cloud; }

private:
    // What drawing needs of one symbol: projected corners, and colours and depths of the faces
    // that show. One cache line for a tetrahedron, aligned to it, so that one read brings all.
    struct alignas(64) TetrahedronPart
    {
        Point2 corner[4];
        int color[4];
        float depth[4];
    };
    struct PointPart
    {
        Point2 at;
        int color;
        float depth;
    };
    struct FaceRef
    {
        std::uint32_t symbol;
        int face;
    };
    static constexpr int kShadeBatch = 64;
    // Face f of the symbol under the frame's light.
    int faceColour(const SymbolCloud::Symbol& s, int f) const;
    void shadeFaces(std::size_t i, unsigned faces);
    // Depths and colours of the faces.
    void shadeBatch(const FaceRef* faces, int count, const Vec3Df& eye);

    const SymbolCloud* cloud = nullptr;
    SymbolCloud::Shape shape = SymbolCloud::Shape::Tetrahedron;
    ZOLT3D_II_Element* const* elements = nullptr;
    int elementTotal = 0;
    std::size_t symbolTotal = 0;
    ZOLT3D_II_Light light;
    const ZOLT3D_II_Math* math = nullptr;
    WorkerTeam* sortTeam = nullptr;

    std::vector<TetrahedronPart> tetrahedronParts;
    std::vector<PointPart> pointParts;
    std::vector<std::uint8_t> shown; // per tetrahedron, bit f: face f shows
    std::vector<std::uint8_t> repeats; // per symbol: 1 when it repeats the symbol before
    std::size_t symbolItemCount = 0;

    // The painting order, made when first asked for.
    mutable bool ordered = false;
    mutable std::vector<std::uint64_t> order; // paint key << 32 | reference
    mutable PaintKeySort sorter;
};
