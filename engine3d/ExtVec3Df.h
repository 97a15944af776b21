#pragma once

#include "Simple2Df.h"
#include "Vec3Df.h"

// A vertex: world coordinates plus what the last projection made of it. Only the render engine
// writes `projected` and `inFront`; moving a vertex resets them until the next frame.
class ExtVec3Df : public Vec3Df
{
public:
    ExtVec3Df() = default;
    ExtVec3Df(float x, float y, float z)
        : Vec3Df(x, y, z)
    { }
    explicit ExtVec3Df(const Vec3Df& v)
        : Vec3Df(v.x, v.y, v.z)
    { }
    ExtVec3Df(const ExtVec3Df&) = default;
    ExtVec3Df& operator=(const ExtVec3Df&) = default;
    ~ExtVec3Df() override = default;

    // Screen coordinates relative to the screen centre, y up, in projected units.
    Simple2Df projected;
    bool inFront = false;
};
