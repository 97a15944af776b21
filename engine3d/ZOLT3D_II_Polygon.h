#pragma once

#include "ZOLT3D_II_Element.h"

// A triangle. Its normal points away from the side that is seen: the triangle is drawn when its
// vertices run clockwise on the screen.
class ZOLT3D_II_Polygon : public ZOLT3D_II_Element
{
public:
    ZOLT3D_II_Polygon(ExtVec3Df* a, ExtVec3Df* b, ExtVec3Df* c, int color);
    ~ZOLT3D_II_Polygon() override = default;

    void shade(const ZOLT3D_II_Light& light) override;
    bool isVisible(const Vec3Df& cameraPosition) const override;
    void computeDepth(const Vec3Df& cameraPosition) override;
    void update() override;
    std::string getText() const override;

    Vec3Df normal; // unit normal; non-numbers for a degenerate triangle, which is then never drawn
};
