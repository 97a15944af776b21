#include "ZOLT3D_II_Element.h"

#include "ZOLT3D_II_Light.h"

#include <cstdint>

ZOLT3D_II_Element::ZOLT3D_II_Element(int type, int color, ExtVec3Df* a, ExtVec3Df* b, ExtVec3Df* c)
    : color(color)
    , shadedColor(color)
    , vertexA(a)
    , vertexB(b)
    , vertexC(c)
    , type(type)
{ }

void ZOLT3D_II_Element::shade(const ZOLT3D_II_Light&)
{ }

bool ZOLT3D_II_Element::isVisible(const Vec3Df&) const
{
    return true;
}

void ZOLT3D_II_Element::computeDepth(const Vec3Df&)
{ }

void ZOLT3D_II_Element::update()
{ }

std::string ZOLT3D_II_Element::getText() const
{
    return "ZOLT3D_II_Element";
}

int ZOLT3D_II_Element::packColor(float r, float g, float b)
{
    // Channels stay within 0..255 for any sane light; the clamp keeps the float-to-int
    // conversion defined and the bytes apart for any other.
    auto channel = [](float v) -> std::uint32_t {
        if (!(v > 0.0f))
            return 0;
        if (v >= 255.0f)
            return 255;
        return std::uint32_t(v);
    };
    return int(0xFF000000u + channel(r) * 65536u + channel(g) * 256u + channel(b));
}

void ZOLT3D_II_Element::shadeByDistance(const ZOLT3D_II_Light& light)
{
    const float d = (center - light.position).length();
    const float f = (1.0f - light.ambient) * light.intensity / (d * d * d);
    float r = float((color >> 16) & 0xFF);
    float g = float((color >> 8) & 0xFF);
    float b = float(color & 0xFF);
    // Nearer than full strength (f > 1), or at the light itself (f not a number): base colour.
    if (f <= 1.0f) {
        r *= f;
        g *= f;
        b *= f;
    }
    shadedColor = packColor(r, g, b);
}
