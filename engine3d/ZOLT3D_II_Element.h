#pragma once

#include "ExtVec3Df.h"
#include "Vec3Df.h"

#include <cstddef>
#include <string>

class ZOLT3D_II_Light;
class ZOLT3D_II_Object;

// The smallest drawable thing. Elements point to vertices owned by their object; the render
// engine asks them every frame whether they are visible, how far they are and how they are lit,
// and the painter draws them by `type`, `shadedColor` and the projected vertices.
class ZOLT3D_II_Element
{
public:
    enum ElementType : int
    {
        Point = 1,
        Line = 2,
        Polygon = 3,
        Text = 4
    };

    ZOLT3D_II_Element() = default;
    ZOLT3D_II_Element(const ZOLT3D_II_Element&) = delete;
    ZOLT3D_II_Element& operator=(const ZOLT3D_II_Element&) = delete;

    virtual void shade(const ZOLT3D_II_Light& light);
    virtual bool isVisible(const Vec3Df& cameraPosition) const;
    virtual void computeDepth(const Vec3Df& cameraPosition);
    // Refreshes the cached geometry after the vertices moved.
    virtual void update();
    virtual std::string getText() const;
    virtual ~ZOLT3D_II_Element() = default;

    int color = 0; // 0xAARRGGBB; only red, green and blue take part in shading
    int shadedColor = 0; // what is painted; always opaque after shading
    ExtVec3Df* vertexA = nullptr;
    ExtVec3Df* vertexB = nullptr;
    ExtVec3Df* vertexC = nullptr;
    ZOLT3D_II_Object* owner = nullptr; // not owned
    int type = 0;
    float depth = 0.0f;
    Vec3Df center;

protected:
    ZOLT3D_II_Element(int type, int color, ExtVec3Df* a, ExtVec3Df* b, ExtVec3Df* c);

    // Shading of points, lines and texts (distanceShade).
    void shadeByDistance(const ZOLT3D_II_Light& light);
};
