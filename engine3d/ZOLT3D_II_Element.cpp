/*
 * Gives elements their neutral defaults: visible from everywhere, with shade, computeDepth and
 * update doing nothing, so a subclass overrides only what it needs.
 */
#include "ZOLT3D_II_Element.h"

#include "Shading.h"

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

void ZOLT3D_II_Element::shadeByDistance(const ZOLT3D_II_Light& light)
{
    // Reads the cached center, so update must have run since the vertices last moved.
    shadedColor = distanceShade(color, center, light);
}
