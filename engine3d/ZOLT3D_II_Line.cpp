/*
 * Treats a segment as its midpoint: shading and depth both read the cached center, which update
 * recomputes after the ends move.
 */
#include "ZOLT3D_II_Line.h"

ZOLT3D_II_Line::ZOLT3D_II_Line(ExtVec3Df* a, ExtVec3Df* b, int color)
    : ZOLT3D_II_Element(Line, color, a, b, nullptr)
{
    center = (*a + *b) / 2.0f;
}

void ZOLT3D_II_Line::shade(const ZOLT3D_II_Light& light)
{
    shadeByDistance(light);
}

void ZOLT3D_II_Line::computeDepth(const Vec3Df& cameraPosition)
{
    depth = (center - cameraPosition).length();
}

void ZOLT3D_II_Line::update()
{
    // Ends at x = 2 and x = 6 give x = 4.
    center = (*vertexA + *vertexB) / 2.0f;
}

std::string ZOLT3D_II_Line::getText() const
{
    return "ZOLT3D_II_Line";
}
