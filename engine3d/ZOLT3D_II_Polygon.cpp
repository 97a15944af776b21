#include "ZOLT3D_II_Polygon.h"

#include "ZOLT3D_II_Light.h"
#include "ZOLT3D_II_Math.h"

ZOLT3D_II_Polygon::ZOLT3D_II_Polygon(ExtVec3Df* a, ExtVec3Df* b, ExtVec3Df* c, int color)
    : ZOLT3D_II_Element(Polygon, color, a, b, c)
{
    update();
}

void ZOLT3D_II_Polygon::shade(const ZOLT3D_II_Light& light)
{
    Vec3Df toPolygon = center - light.position;
    const float d = toPolygon.length();
    toPolygon = toPolygon / d;
    const float m = toPolygon.dot(normal);
    const float a = light.ambient;
    const float baseR = float((color >> 16) & 0xFF);
    const float baseG = float((color >> 8) & 0xFF);
    const float baseB = float(color & 0xFF);
    float r = baseR * a;
    float g = baseG * a;
    float b = baseB * a;
    // The normal points into the solid, so m >= 0 means the outer side faces the light. A face
    // turned away (or a degenerate one) keeps its ambient share without distance attenuation.
    if (m >= 0.0f) {
        const float theta = ZOLT3D_II_Math::instance().fastAcos(m);
        const float u = float((1.0 - double(theta) / 1.570796327) * (1.0f - a));
        r = r + baseR * u;
        g = g + baseG * u;
        b = b + baseB * u;
        const float f = light.intensity / (d * d * d);
        if (f <= 1.0f) {
            r *= f;
            g *= f;
            b *= f;
        }
    }
    shadedColor = packColor(r, g, b);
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
