#pragma once

#include "Vec3Df.h"

// The camera: an eye that looks at a centre, with an orthonormal frame (right, up, forward)
// where right x up = -forward, and a zoom factor. Pitch and yaw orbit the eye around the centre.
class ZOLT3D_II_Viewer
{
public:
    ZOLT3D_II_Viewer();
    ZOLT3D_II_Viewer(const Vec3Df& position, const Vec3Df& center, float zoom);
    virtual ~ZOLT3D_II_Viewer() = default;

    void setPosition(const Vec3Df& p);
    void setCenter(const Vec3Df& c);
    void setZoom(float z) { zoom = z; }
    float getZoom() const { return zoom; }

    Vec3Df& getPosition() { return position; }
    Vec3Df& getCenter() { return center; }
    Vec3Df& getUp() { return up; }
    Vec3Df& getRight() { return right; }
    Vec3Df& getForward() { return forward; }
    const Vec3Df& getPosition() const { return position; }
    const Vec3Df& getCenter() const { return center; }
    const Vec3Df& getUp() const { return up; }
    const Vec3Df& getRight() const { return right; }
    const Vec3Df& getForward() const { return forward; }

    Vec3Df& computeToCenter();
    Vec3Df& computeFromCenter();

    // Rebuilds the frame with a horizontal `right`. With the eye straight above or below the
    // centre the horizontal part of the previous `right` is kept (or +x if it has none); with the
    // eye on the centre the previous viewing direction is kept. The frame never gets non-numbers.
    void makeUpright();
    void rotateVector(Vec3Df& v, float angle, const Vec3Df& unitAxis) const;

    // Orbit about `right` through the centre; a positive angle moves the eye along -up.
    void pitch(float angle);
    // Orbit about `up` through the centre; a positive angle moves the eye along +right.
    void yaw(float angle);
    // Turn about the viewing direction; a positive angle tilts up toward right.
    void roll(float angle);

    // Takes position, centre and frame from `other`, keeping this camera's zoom.
    void copyViewFrom(const ZOLT3D_II_Viewer& other);

    Vec3Df toCenter;
    Vec3Df fromCenter;
    Vec3Df position;
    Vec3Df center;
    Vec3Df up { 0.0f, 1.0f, 0.0f };
    Vec3Df right { 1.0f, 0.0f, 0.0f };
    Vec3Df forward { 0.0f, 0.0f, -1.0f };
    float zoom = 1000.0f;
};
