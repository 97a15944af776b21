/*
 * Keeps the light's intensity in step with its two positions: both setters store a point and then
 * recompute, while ambient plays no part.
 */
#include "ZOLT3D_II_Light.h"

ZOLT3D_II_Light::ZOLT3D_II_Light()
    : position(1000.0f, 2000.0f, 3000.0f)
    , referencePoint(0.0f, 0.0f, 0.0f)
    , intensity(0.0f)
    , ambient(0.3f)
{
    updateIntensity();
}

void ZOLT3D_II_Light::setPosition(const Vec3Df& p)
{
    position = p;
    updateIntensity();
}

void ZOLT3D_II_Light::setReferencePoint(const Vec3Df& r)
{
    referencePoint = r;
    updateIntensity();
}

void ZOLT3D_II_Light::setAmbient(float a)
{
    ambient = a;
}

void ZOLT3D_II_Light::updateIntensity()
{
    // A distance of 10 gives an intensity of 1000.
    const float d = (position - referencePoint).length();
    intensity = d * d * d;
}
