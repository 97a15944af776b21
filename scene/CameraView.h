#pragma once

// The camera of a view (CameraView, PlotView.h) placed on the 3D library's camera, and read back
// from it. One function places it for the window and for a picture made without one, so that the
// same view gives the same camera, float for float.

#include "scene/PlotView.h"

class ZOLT3D_II_Viewer;

namespace kestrov {

// Puts the camera where the view says: the start view's eye, at the view's distance from its
// centre, turned by the yaw about the vertical through the centre and levelled, then by the pitch
// about its (horizontal) right vector and by the roll about its line of sight; and the zoom. The
// start view itself (no turn, the start distance, centre at the origin) is placed exactly as a new
// camera starts.
void placeCamera(const CameraView& view, ZOLT3D_II_Viewer& camera);

// The view of a camera, so that placeCamera() gives that camera back, but for the turn's rounding
// to a thousandth of a degree (a few millionths of a radian). Of the two turns that lead to a camera
// (straight there, or over the top with the picture upside down), the one with the smaller roll.
// Reading back a placed view gives that view again.
CameraView cameraViewOf(const ZOLT3D_II_Viewer& camera);

// An angle in degrees as a view keeps it: rounded to a thousandth, within (-180, 180];
// 0 for a value that is not a finite number.
double roundedTurn(double degrees);

} // namespace kestrov
