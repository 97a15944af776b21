#pragma once

#include "ZOLT3D_II_Element.h"

#include <string>

class ZOLT3D_II_Text : public ZOLT3D_II_Element
{
public:
    ZOLT3D_II_Text(ExtVec3Df* v, const std::string& text, int color);
    ~ZOLT3D_II_Text() override = default;

    void shade(const ZOLT3D_II_Light& light) override;
    void computeDepth(const Vec3Df& cameraPosition) override;
    void update() override;
    std::string getText() const override;

    std::string text;
    // The tick mark this text names, if it names one: painters show such a mark only together
    // with its name, and give names their room before other texts.
    const ZOLT3D_II_Element* namedMark = nullptr;
};
