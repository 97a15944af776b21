#include "ZOLT3D_II_Polygon.h"

#include "Shading.h"

ZOLT3D_II_Polygon::ZOLT3D_II_Polygon(ExtVec3Df* a, ExtVec3Df* b, ExtVec3Df* c, int color)
    : ZOLT3D_II_Element(Polygon, color, a, b, c)
{
    update();
}

void ZOLT3D_II_Polygon::shade(const ZOLT3D_II_Light& light)
{
    shadedColor = surfaceShade(color, center, normal, light, ZOLT3D_II_Math::instance());
}

bool ZOLT3D_II_Polygon::isVisible(const Vec3Df& cameraPosition) const
{
    // No clipping: one vertex behind the eye hides the whole triangle.
    if (!vertexA->inFront || !vertexB->inFront || !vertexC->inFront)
        return false;
    return (center - cameraPosition).dot(normal) > 0.0f;
}

void ZOLT3D_II_Polygon::computeDepth(const Vec3Df& cameraPosition)
{
    depth = (center - cameraPosition).length();
}

void ZOLT3D_II_Polygon::update()
{
    center = (*vertexA + *vertexB + *vertexC) / 3.0f;
    // (B - A) x (C - B) in the usual notation.
    normal = (*vertexC - *vertexB).cross(*vertexB - *vertexA).normalized();
}

std::string ZOLT3D_II_Polygon::getText() const
{
    return "ZOLT3D_II_Polygon";
}
