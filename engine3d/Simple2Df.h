#pragma once

// A 2D point of floats; the projected screen position of a vertex.
class Simple2Df
{
public:
    Simple2Df() = default;
    Simple2Df(float x, float y)
        : x(x)
        , y(y)
    { }
    Simple2Df(const Simple2Df&) = default;
    Simple2Df& operator=(const Simple2Df&) = default;
    virtual ~Simple2Df() = default;

    float x = 0.0f;
    float y = 0.0f;
};
