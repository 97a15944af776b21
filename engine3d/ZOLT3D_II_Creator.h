#pragma once

#include "Vec3Df.h"
#include "ZOLT3D_II_Math.h"
#include "ZOLT3D_II_Object.h"

#include <string>

// Factory of ready-made objects. Every call returns a new object that the caller owns, built
// around the world origin unless positions are given; solids are wound so that their outer
// faces are seen.
class ZOLT3D_II_Creator
{
public:
    ZOLT3D_II_Creator() = default;
    virtual ~ZOLT3D_II_Creator() = default;

    ZOLT3D_II_Object* createPoint(const Vec3Df& position, int color);
    ZOLT3D_II_Object* createLine(const Vec3Df& from, const Vec3Df& to, int color);
    // A line cut into round(1 / segmentFraction) equal pieces, at least one (also when from
    // equals to or the fraction is not positive) and at most maxSegments.
    ZOLT3D_II_Object* createSegmentedLine(
        const Vec3Df& from, const Vec3Df& to, float segmentFraction, int color);
    ZOLT3D_II_Object* createPyramid(float width, float height, int color);
    ZOLT3D_II_Object* createTetrahedron(float size, int color);
    // Bit for bit what createTetrahedron(size, color) followed by translate(offset) gives, for
    // half the work: the corners are placed once and the faces computed once.
    ZOLT3D_II_Object* createTetrahedron(float size, int color, const Vec3Df& offset);
    ZOLT3D_II_Object* createText(const Vec3Df& position, const std::string& text, int color);
    // A tick mark from `from` to `to` and the text at `from` that names it, one object: its line,
    // then its text, whose namedMark is the line.
    ZOLT3D_II_Object* createNamedTick(
        const Vec3Df& from, const Vec3Df& to, const std::string& name, int color);
    // A surface through `count` grid points given as parallel arrays, x varying fastest: nx is
    // the length of the first run of equal values in zs, nz = count / nx.
    ZOLT3D_II_Object* createGridSurface(
        const float* xs, const float* ys, const float* zs, const int* colors, int count);

    static constexpr int maxSegments = 1000000;

    ZOLT3D_II_Math math;
};
