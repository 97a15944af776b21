/*
 * A two-vertex element that keeps the base isVisible, so it passes the engine's visibility test
 * from every camera position.
 */
#pragma once

#include "ZOLT3D_II_Element.h"

class ZOLT3D_II_Line : public ZOLT3D_II_Element
{
public:
    ZOLT3D_II_Line(ExtVec3Df* a, ExtVec3Df* b, int color);
    ~ZOLT3D_II_Line() override = default;

    void shade(const ZOLT3D_II_Light& light) override;
    void computeDepth(const Vec3Df& cameraPosition) override;
    void update() override;
    std::string getText() const override;
};
