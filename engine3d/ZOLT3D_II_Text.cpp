/*
 * Places a string at one vertex, whose position is copied to center for depth and shading and
 * copied again by update.
 */
#include "ZOLT3D_II_Text.h"

ZOLT3D_II_Text::ZOLT3D_II_Text(ExtVec3Df* v, const std::string& text, int color)
    : ZOLT3D_II_Element(Text, color, v, nullptr, nullptr)
    , text(text)
{
    center = Vec3Df(v->x, v->y, v->z);
}

void ZOLT3D_II_Text::shade(const ZOLT3D_II_Light& light)
{
    shadeByDistance(light);
}

void ZOLT3D_II_Text::computeDepth(const Vec3Df& cameraPosition)
{
    depth = (center - cameraPosition).length();
}

void ZOLT3D_II_Text::update()
{
    center = Vec3Df(vertexA->x, vertexA->y, vertexA->z);
}

std::string ZOLT3D_II_Text::getText() const
{
    // Yields the stored string, where points, lines and polygons return their class name.
    return text;
}
