#include "ZOLT3D_II_Viewer.h"

#include "ZOLT3D_II_Math.h"

#include <cmath>

namespace {

// Unit vector of v into `out`, or false (and `out` untouched) when v has no usable direction:
// zero, too small or too large for its length to be represented, or not a number.
bool normalizeInto(const Vec3Df& v, Vec3Df& out)
{
    const Vec3Df n = v.normalized();
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
        return false;
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return false;
    out = n;
    return true;
}

} // namespace

ZOLT3D_II_Viewer::ZOLT3D_II_Viewer()
    : position(200.0f, 300.0f, 400.0f)
    , center(0.0f, 0.0f, 0.0f)
{
    makeUpright();
    zoom = 1000.0f;
}

ZOLT3D_II_Viewer::ZOLT3D_II_Viewer(const Vec3Df& position, const Vec3Df& center, float zoom)
    : position(position)
    , center(center)
{
    makeUpright();
    this->zoom = zoom;
}

void ZOLT3D_II_Viewer::setPosition(const Vec3Df& p)
{
    position = p;
    makeUpright();
}

void ZOLT3D_II_Viewer::setCenter(const Vec3Df& c)
{
    center = c;
    makeUpright();
}

Vec3Df& ZOLT3D_II_Viewer::computeToCenter()
{
    toCenter = center - position;
    return toCenter;
}

Vec3Df& ZOLT3D_II_Viewer::computeFromCenter()
{
    fromCenter = position - center;
    return fromCenter;
}

void ZOLT3D_II_Viewer::makeUpright()
{
    Vec3Df v = position - center;
    Vec3Df dir;
    if (!normalizeInto(v, dir)) {
        // Eye on the centre: there is no direction to look in, so keep looking the old way.
        v = Vec3Df(-forward.x, -forward.y, -forward.z);
    }

    // Horizontal and perpendicular to v. Straight above or below the centre every horizontal
    // vector is, so keep the old right's heading; failing that, use +x.
    Vec3Df newRight;
    if (!normalizeInto(Vec3Df(v.z, 0.0f, -v.x), newRight)) {
        if (!normalizeInto(Vec3Df(right.x, 0.0f, right.z), newRight))
            newRight = Vec3Df(1.0f, 0.0f, 0.0f);
    }
    Vec3Df newUp;
    if (!normalizeInto(newRight.cross(v), newUp)) // v x right
        return; // unreachable for a finite v; keep the old frame rather than non-numbers
    Vec3Df newForward;
    if (!normalizeInto(computeToCenter(), newForward))
        newForward = Vec3Df(-v.x, -v.y, -v.z).normalized();
    right = newRight;
    up = newUp;
    forward = newForward;
}

void ZOLT3D_II_Viewer::rotateVector(Vec3Df& v, float angle, const Vec3Df& unitAxis) const
{
    v = ZOLT3D_II_Math::instance().rotate(v, angle, unitAxis);
}

void ZOLT3D_II_Viewer::pitch(float angle)
{
    Vec3Df d = computeFromCenter();
    Vec3Df newUp;
    rotateVector(d, angle, right);
    // With the eye on the centre there is no orbit: leave the camera as it is.
    if (!normalizeInto(right.cross(d), newUp)) // d x right
        return;
    position = d + center;
    up = newUp;
    normalizeInto(computeToCenter(), forward);
}

void ZOLT3D_II_Viewer::yaw(float angle)
{
    Vec3Df d = computeFromCenter();
    Vec3Df newRight;
    rotateVector(d, angle, up);
    if (!normalizeInto(d.cross(up), newRight)) // up x d
        return;
    position = d + center;
    right = newRight;
    normalizeInto(computeToCenter(), forward);
}

void ZOLT3D_II_Viewer::roll(float angle)
{
    rotateVector(up, angle, forward);
    right = up.cross(forward).normalized(); // forward x up
}

void ZOLT3D_II_Viewer::copyViewFrom(const ZOLT3D_II_Viewer& other)
{
    toCenter = other.toCenter;
    fromCenter = other.fromCenter;
    position = other.position;
    center = other.center;
    up = other.up;
    right = other.right;
    forward = other.forward;
}
