#pragma once

// The two ways the light colours what the engine draws, as free functions, so that the
// library's elements and the compact data symbols are lit by the very same arithmetic.

#include "Vec3Df.h"
#include "ZOLT3D_II_Light.h"
#include "ZOLT3D_II_Math.h"

#include <cstdint>

// Opaque ARGB from three channels, each truncated toward zero. Channels stay within 0..255 for
// any sane light; the clamp keeps the float-to-int conversion defined and the bytes apart for
// any other.
inline int packShadedColor(float r, float g, float b)
{
    auto channel = [](float v) -> std::uint32_t {
        if (!(v > 0.0f))
            return 0;
        if (v >= 255.0f)
            return 255;
        return std::uint32_t(v);
    };
    return int(0xFF000000u + channel(r) * 65536u + channel(g) * 256u + channel(b));
}

// Points, lines and texts: full colour near the light, then darkening with the cube of the
// distance and no ambient floor. At the light itself (f not a number) the base colour stays.
// The same for an item at distance d from the light.
inline int distanceShadeAt(int color, float d, const ZOLT3D_II_Light& light)
{
    const float f = (1.0f - light.ambient) * light.intensity / (d * d * d);
    float r = float((color >> 16) & 0xFF);
    float g = float((color >> 8) & 0xFF);
    float b = float(color & 0xFF);
    if (f <= 1.0f) {
        r *= f;
        g *= f;
        b *= f;
    }
    return packShadedColor(r, g, b);
}

inline int distanceShade(int color, const Vec3Df& center, const ZOLT3D_II_Light& light)
{
    return distanceShadeAt(color, (center - light.position).length(), light);
}

// Triangles: the ambient share, plus a share that grows as the angle between the light's
// direction and the unit `normal` (which points into the solid) shrinks, then darkening with
// the cube of the distance. A face turned away from the light, or a degenerate one (a normal of
// non-numbers), keeps its ambient share without attenuation. `math` is the table of fastAcos.
inline int surfaceShade(int color, const Vec3Df& center, const Vec3Df& normal, const ZOLT3D_II_Light& light,
    const ZOLT3D_II_Math& math)
{
    Vec3Df toFace = center - light.position;
    const float d = toFace.length();
    toFace = toFace / d;
    const float m = toFace.dot(normal);
    const float a = light.ambient;
    const float baseR = float((color >> 16) & 0xFF);
    const float baseG = float((color >> 8) & 0xFF);
    const float baseB = float(color & 0xFF);
    float r = baseR * a;
    float g = baseG * a;
    float b = baseB * a;
    if (m >= 0.0f) {
        const float theta = math.fastAcos(m);
        const float u = float((1.0 - double(theta) / 1.570796327) * (1.0f - a));
        r = r + baseR * u;
        g = g + baseG * u;
        b = b + baseB * u;
        const float f = light.intensity / (d * d * d);
        if (f <= 1.0f) {
            r *= f;
            g *= f;
            b *= f;
        }
    }
    return packShadedColor(r, g, b);
}
