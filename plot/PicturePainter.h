#pragma once

// Pictures (and the reference the screen is compared with) draw a frame through QPainter, with
// its antialiasing, farthest item first.

#include "plot/FramePaintOptions.h"

class QImage;
class QPainter;
class SceneFrame;
class WorkerTeam;

// Draws the frame with the painter, which keeps its render hints, in order, farthest first.
// Returns how many items were handed to the drawing calls (those out of reach or hidden are
// not).
int paintFrameWithPainter(QPainter& painter, const SceneFrame& frame, const FramePaintOptions& options);

// The same into a whole image, split into horizontal bands painted at the same time by the
// team's members, each with its own painter and the `antialiased` hint. Every band sees every
// item in order, so the picture is the one a single painter would make. Returns the sum of the
// bands' counts.
int paintFrameInBands(QImage& image, const SceneFrame& frame, const FramePaintOptions& options,
    bool antialiased, WorkerTeam& team);
