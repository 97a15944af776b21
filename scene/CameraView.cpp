#include "scene/CameraView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine3d/ZOLT3D_II_Math.h"
#include "engine3d/ZOLT3D_II_Viewer.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFullTurn = 360.0;
// The eye's distance is kept in hundredths of a scene unit (a millionth of the start view's), so
// that reading a placed camera back gives its distance again whatever the rounding of the eye's
// place.
constexpr double kDistanceStepsPerUnit = 100.0;
constexpr double kHalfTurn = 180.0;

const Vec3Df kStartEye(kestrov::kStartEyeX, kestrov::kStartEyeY, kestrov::kStartEyeZ);

float radians(double degrees)
{
    return float(degrees * kPi / kHalfTurn);
}

double degrees(double radians)
{
    return radians * kHalfTurn / kPi;
}

// The start view's direction from the centre: its heading (about the vertical, from +z towards
// +x) and its elevation.
double startHeading()
{
    return std::atan2(double(kStartEye.x), double(kStartEye.z));
}

double startElevation()
{
    return std::asin(double(kStartEye.y) / double(kStartEye.length()));
}

} // namespace

namespace kestrov {

float startDistance()
{
    return kStartEye.length();
}

double roundedTurn(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    double d = std::fmod(degrees, kFullTurn);
    if (d > kHalfTurn)
        d -= kFullTurn;
    else if (d <= -kHalfTurn)
        d += kFullTurn;
    // Whole steps divided by a whole number: the double nearest to those few decimals, which
    // prints as them.
    d = std::round(d * CameraView::kTurnStepsPerDegree) / CameraView::kTurnStepsPerDegree;
    if (d <= -kHalfTurn)
        d = kHalfTurn;
    return d == 0.0 ? 0.0 : d; // no -0
}

void placeCamera(const CameraView& view, ZOLT3D_II_Viewer& camera)
{
    const Vec3Df centre(view.centre[0], view.centre[1], view.centre[2]);
    const float k = view.distance / startDistance();
    Vec3Df eye = k == 1.0f ? kStartEye : kStartEye * k;
    // Turning by nothing leaves every float as it is.
    if (view.yaw != 0.0)
        eye = ZOLT3D_II_Math::instance().rotate(eye, radians(view.yaw), Vec3Df(0.0f, 1.0f, 0.0f));
    // The frame of a new camera, which makeUpright() keeps the heading of straight above the
    // centre.
    camera.up = Vec3Df(0.0f, 1.0f, 0.0f);
    camera.right = Vec3Df(1.0f, 0.0f, 0.0f);
    camera.forward = Vec3Df(0.0f, 0.0f, -1.0f);
    camera.center = centre;
    camera.position = centre + eye;
    camera.makeUpright();
    if (view.pitch != 0.0)
        camera.pitch(radians(view.pitch));
    if (view.roll != 0.0)
        camera.roll(radians(view.roll));
    camera.setZoom(view.zoom);
}

CameraView cameraViewOf(const ZOLT3D_II_Viewer& camera)
{
    CameraView view;
    view.zoom = camera.getZoom();
    view.centre = { camera.center.x, camera.center.y, camera.center.z };
    const Vec3Df eye = camera.position - camera.center;
    const float distance = eye.length();
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return view; // the eye on the centre has no direction to keep: the start turn
    const float rounded = float(std::round(double(distance) * kDistanceStepsPerUnit) / kDistanceStepsPerUnit);
    view.distance
        = std::fabs(rounded - startDistance()) * kDistanceStepsPerUnit <= 1.0 ? startDistance() : rounded;
    const double elevation = std::asin(std::clamp(double(eye.y) / double(distance), -1.0, 1.0));
    const double heading = std::atan2(double(eye.x), double(eye.z));

    // The roll of the camera against the camera that the turn alone places.
    const auto withRoll = [&](double yaw, double pitch) {
        CameraView turned = view;
        turned.yaw = roundedTurn(degrees(yaw));
        turned.pitch = roundedTurn(degrees(pitch));
        ZOLT3D_II_Viewer upright;
        placeCamera(turned, upright);
        const Vec3Df& up = camera.getUp();
        turned.roll
            = roundedTurn(degrees(std::atan2(double(up.dot(upright.right)), double(up.dot(upright.up)))));
        return turned;
    };
    // Pitched up to the elevation; or turned the other way round and pitched over the top (or
    // under the bottom), which leaves the picture upside down.
    const CameraView straight = withRoll(heading - startHeading(), startElevation() - elevation);
    const double over = elevation >= 0.0 ? kPi - elevation : -kPi - elevation;
    const CameraView overTop = withRoll(heading + kPi - startHeading(), startElevation() - over);
    return std::fabs(overTop.roll) < std::fabs(straight.roll) ? overTop : straight;
}

} // namespace kestrov
