#pragma once

#include "SymbolCloud.h"
#include "ZOLT3D_II_Light.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WorkerTeam;
class ZOLT3D_II_Element;
class ZOLT3D_II_Math;
class ZOLT3D_II_Viewer;

// One frame of a plot: the data symbols of a SymbolCloud projected, their back faces culled, and
// every visible symbol face (or point) ordered far to near together with the library's visible
// elements. Each symbol is projected once; its faces are lit when they are painted, by the
// same arithmetic as the library's polygons (Shading.h), with the light of the frame.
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
    // eye, as the engine projects vertices), keeps the faces whose three corners lie in front
    // of the eye and that turn their outer side to it, and orders them with the `elementCount`
    // elements (whose depths the engine has computed this frame) farthest first. Items of equal
    // depth keep the order symbols, faces, elements. Symbols of size 0 or less show no face.
    // Throws std::bad_alloc when the buffers cannot grow (the frame is then empty).
    void calculate(const SymbolCloud& cloud, const ZOLT3D_II_Viewer& camera, const ZOLT3D_II_Light& light,
        ZOLT3D_II_Element* const* elements, int elementCount, WorkerTeam& team);
    // An empty frame (the buffers keep their storage).
    void clear();

    std::size_t itemCount() const { return order.size(); }
    // Item i of the painting order, farthest first.
    std::uint32_t item(std::size_t i) const { return std::uint32_t(order[i]); }

    static bool isElement(std::uint32_t ref) { return (ref & elementTag) != 0; }
    ZOLT3D_II_Element* element(std::uint32_t ref) const { return elements[ref & ~elementTag]; }

    bool tetrahedra() const { return shape == SymbolCloud::Shape::Tetrahedron; }
    // The symbol of a face or point reference.
    std::size_t symbolOf(std::uint32_t ref) const { return tetrahedra() ? ref >> 2 : ref; }
    int faceOf(std::uint32_t ref) const { return int(ref & 3u); }
    // The projected corners of a face (three) or the point of a point symbol (one), in projected
    // units relative to the centre, y up. Returns how many were written.
    int corners(std::uint32_t ref, Point2* out) const;
    // The projected corner k of symbol i (k < 4 for tetrahedra, 0 for points).
    const Point2& corner(std::size_t i, int k) const
    {
        return projected[i * cornersPerSymbol() + std::size_t(k)];
    }
    // The colour of a face or point under the frame's light, from the symbol's current base colour.
    int shadedColor(std::uint32_t ref) const;

    const SymbolCloud* symbols() const { return cloud; }
    // Symbol faces (or points) in the order, elements not counted.
    std::size_t symbolItems() const { return symbolItemCount; }

private:
    int cornersPerSymbol() const { return tetrahedra() ? 4 : 1; }

    const SymbolCloud* cloud = nullptr;
    SymbolCloud::Shape shape = SymbolCloud::Shape::Tetrahedron;
    ZOLT3D_II_Element* const* elements = nullptr;
    ZOLT3D_II_Light light;
    const ZOLT3D_II_Math* math = nullptr;

    std::vector<Point2> projected; // 4 corners per tetrahedron, 1 per point
    std::vector<std::uint8_t> shownFaces; // per tetrahedron, bit f: face f is drawn
    std::vector<std::uint64_t> order; // paint key << 32 | reference, sorted
    std::vector<std::uint64_t> spare; // the sort's second buffer
    std::vector<std::uint32_t> histograms; // the sort's digit counts, one row per part
    std::size_t symbolItemCount = 0;
};
