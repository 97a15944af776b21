#pragma once

#include "Vec3Df.h"

// Arc-cosine table and rotation about an axis. Shading looks angles up in the table instead of
// calling acos for every polygon of every frame.
class ZOLT3D_II_Math
{
public:
    static constexpr int tableSize = 2001; // acos at every thousandth from -1 to +1

    ZOLT3D_II_Math();
    virtual ~ZOLT3D_II_Math() = default;

    // acos(c) looked up at c truncated toward zero to a thousandth. Arguments outside -1..1 are
    // clamped to the ends of the table; a non-number yields a non-number. Never reads outside
    // the table.
    float fastAcos(float c) const;

    // v turned by `angle` (right-hand rule) about the axis through the origin with direction
    // `unitAxis`, which must already have unit length.
    Vec3Df rotate(const Vec3Df& v, float angle, const Vec3Df& unitAxis) const;

    // The library-wide instance used by object rotation and polygon shading.
    static const ZOLT3D_II_Math& instance();

    float acosTable[tableSize];
    float halfPi;
    float pi;
    float twoPi;
};
