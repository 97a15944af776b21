#pragma once

// The one place that turns a projected, depth-sorted element list into QPainter calls.
// The screen and the picture export both draw through it.

class QPainter;
class ZOLT3D_II_Element;

struct ElementPaintOptions
{
    int halfWidth = 0; // pixel x of the projection centre (integer half of the width)
    int halfHeight = 0; // pixel y of the projection centre
    float scale = 1.0f; // pixels per projected unit
    bool fill = true; // fill triangles (false while a mouse button is held)
    bool darkenGrey = false; // grey and white elements drawn at a quarter of their brightness
};

// Paints elements[0] .. elements[count - 1] in order, farthest first.
void paintElements(
    QPainter& painter, ZOLT3D_II_Element* const* elements, int count, const ElementPaintOptions& options);
