#include "ZOLT3D_II_Math.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr int tableHalf = 1000; // table entries per unit of the argument
} // namespace

ZOLT3D_II_Math::ZOLT3D_II_Math()
    : halfPi(float(std::numbers::pi / 2.0))
    , pi(float(std::numbers::pi))
    , twoPi(float(2.0 * std::numbers::pi))
{
    for (int k = 0; k < tableSize; ++k)
        acosTable[k] = float(std::acos(double(k - tableHalf) / double(tableHalf)));
}

float ZOLT3D_II_Math::fastAcos(float c) const
{
    const float scaled = c * float(tableHalf);
    // Clamp on the float side: converting an out-of-range float to int is undefined.
    int k;
    if (scaled >= float(tableHalf))
        k = tableHalf;
    else if (scaled <= -float(tableHalf))
        k = -tableHalf;
    else if (scaled == scaled)
        k = int(scaled); // truncation toward zero, as the table is meant to be read
    else
        return std::numeric_limits<float>::quiet_NaN();
    return acosTable[k + tableHalf];
}

Vec3Df ZOLT3D_II_Math::rotate(const Vec3Df& v, float angle, const Vec3Df& u) const
{
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    const float t = 1.0f - c;
    // Rodrigues' rotation matrix, row by row.
    const float x
        = (c + t * u.x * u.x) * v.x + (t * u.x * u.y - s * u.z) * v.y + (t * u.x * u.z + s * u.y) * v.z;
    const float y
        = (t * u.x * u.y + s * u.z) * v.x + (c + t * u.y * u.y) * v.y + (t * u.y * u.z - s * u.x) * v.z;
    const float z
        = (t * u.x * u.z - s * u.y) * v.x + (t * u.y * u.z + s * u.x) * v.y + (c + t * u.z * u.z) * v.z;
    return Vec3Df(x, y, z);
}

const ZOLT3D_II_Math& ZOLT3D_II_Math::instance()
{
    static const ZOLT3D_II_Math shared;
    return shared;
}
