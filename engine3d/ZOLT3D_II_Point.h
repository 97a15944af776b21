/*
 * A one-vertex element without its own isVisible, so the base's answer of true holds for any
 * camera position.
 */
#pragma once

#include "ZOLT3D_II_Element.h"

class ZOLT3D_II_Point : public ZOLT3D_II_Element
{
public:
    ZOLT3D_II_Point(ExtVec3Df* v, int color);
    ~ZOLT3D_II_Point() override = default;

    void shade(const ZOLT3D_II_Light& light) override;
    void computeDepth(const Vec3Df& cameraPosition) override;
    void update() override;
    std::string getText() const override;
};
