#pragma once

#include <cmath>
#include <cstddef>
#include <string>

// A 3D vector of single-precision floats. Every coordinate of the 3D library is a float and every
// operation rounds to float, so results match bit for bit wherever they are computed.
class Vec3Df
{
public:
    Vec3Df() = default;
    Vec3Df(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z)
    { }
    Vec3Df(const Vec3Df&) = default;
    Vec3Df& operator=(const Vec3Df&) = default;
    virtual ~Vec3Df() = default;

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }

    Vec3Df operator+(const Vec3Df& b) const { return Vec3Df(x + b.x, y + b.y, z + b.z); }
    Vec3Df operator-(const Vec3Df& b) const { return Vec3Df(x - b.x, y - b.y, z - b.z); }
    Vec3Df operator*(float s) const { return Vec3Df(s * x, s * y, s * z); }
    Vec3Df operator/(float s) const { return Vec3Df(x / s, y / s, z / s); }
    // Component-wise product and quotient.
    Vec3Df mul(const Vec3Df& b) const { return Vec3Df(x * b.x, y * b.y, z * b.z); }
    Vec3Df div(const Vec3Df& b) const { return Vec3Df(x / b.x, y / b.y, z / b.z); }

    float dot(const Vec3Df& b) const { return x * b.x + y * b.y + z * b.z; }
    float length() const { return std::sqrt(dot(*this)); }
    // No guard for the zero vector: it yields non-numbers, which callers rely on to hide
    // degenerate polygons.
    Vec3Df normalized() const { return *this / length(); }
    // Note the operand order: a.cross(b) is b x a in the usual notation.
    Vec3Df cross(const Vec3Df& b) const
    {
        return Vec3Df(z * b.y - y * b.z, x * b.z - z * b.x, y * b.x - x * b.y);
    }

    // "(x, y, z)" with each number as a text stream writes a double by default.
    std::string toString() const;

    bool operator==(const Vec3Df& b) const { return x == b.x && y == b.y && z == b.z; }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vec3Df operator*(float s, const Vec3Df& v)
{
    return v * s;
}
