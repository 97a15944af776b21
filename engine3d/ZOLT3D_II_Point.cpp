/*
 * Stands for one vertex through a cached copy of its position in center; depth and shading read
 * that copy, so update must follow each move of the vertex.
 */
#include "ZOLT3D_II_Point.h"

ZOLT3D_II_Point::ZOLT3D_II_Point(ExtVec3Df* v, int color)
    : ZOLT3D_II_Element(Point, color, v, nullptr, nullptr)
{
    center = Vec3Df(v->x, v->y, v->z);
}

void ZOLT3D_II_Point::shade(const ZOLT3D_II_Light& light)
{
    shadeByDistance(light);
}

void ZOLT3D_II_Point::computeDepth(const Vec3Df& cameraPosition)
{
    depth = (center - cameraPosition).length();
}

void ZOLT3D_II_Point::update()
{
    center = Vec3Df(vertexA->x, vertexA->y, vertexA->z);
}

std::string ZOLT3D_II_Point::getText() const
{
    return "ZOLT3D_II_Point";
}
