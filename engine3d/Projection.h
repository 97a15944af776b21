#pragma once

#include <cmath>

namespace kestrov {

// The pinhole projection onto a plane `zoom` in front of the eye, of a point at (x, y, z) along
// the eye's right, up and forward: (px, py) in projected units relative to the centre, y up.
// Returns whether the point lies in front of the eye (a point behind it is mirrored through the
// centre). A point in the plane of the eye (or one of non-numbers) has no screen point: it is
// kept at the centre, finite, and counts as not in front.
inline bool project(float x, float y, float z, float zoom, float& px, float& py)
{
    const float k = zoom / z;
    if (std::isfinite(k)) {
        px = k * x;
        py = k * y;
        return k > 0.0f;
    }
    px = 0.0f;
    py = 0.0f;
    return false;
}

} // namespace kestrov
