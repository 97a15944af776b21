#pragma once

#include "Vec3Df.h"

// The single point light. Full strength reaches as far as `referencePoint` lies from
// `position`; `intensity` is the cube of that distance and is kept current by the setters.
class ZOLT3D_II_Light
{
public:
    ZOLT3D_II_Light();
    virtual ~ZOLT3D_II_Light() = default;

    void setPosition(const Vec3Df& p);
    void setReferencePoint(const Vec3Df& r);
    void setAmbient(float a);
    void updateIntensity();

    const Vec3Df& getPosition() const { return position; }
    const Vec3Df& getReferencePoint() const { return referencePoint; }
    float getIntensity() const { return intensity; }
    float getAmbient() const { return ambient; }

    Vec3Df position;
    Vec3Df referencePoint;
    float intensity;
    float ambient;
};
