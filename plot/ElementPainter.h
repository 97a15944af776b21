#pragma once

// The one place that turns a projected, depth-sorted element list into QPainter calls.
// The screen and the picture export both draw through it.

#include <limits>

class QImage;
class QPainter;
class ZOLT3D_II_Element;

struct ElementPaintOptions
{
    int halfWidth = 0; // pixel x of the projection centre (integer half of the width)
    int halfHeight = 0; // pixel y of the projection centre
    float scale = 1.0f; // pixels per projected unit
    bool fill = true; // fill triangles (false while a mouse button is held)
    bool darkenGrey = false; // grey and white elements drawn at a quarter of their brightness
    // Pixel rows that the painter can reach: points, lines and triangles that lie wholly
    // above `clipTop` or below `clipBottom` (with a margin for antialiasing) are skipped
    // before any drawing call. Texts are always drawn; the painter clips them.
    float clipTop = -std::numeric_limits<float>::infinity();
    float clipBottom = std::numeric_limits<float>::infinity();
    // Leave out the elements whose every pixel nearer points, or nearer triangles of a filled
    // frame, cover wholly; the picture is the same. Off only to compare against drawing
    // everything.
    bool skipHidden = true;
};

// Paints elements[0] .. elements[count - 1] in order, farthest first. Returns how many
// elements were handed to the drawing calls (those out of reach or hidden are not).
int paintElements(
    QPainter& painter, ZOLT3D_II_Element* const* elements, int count, const ElementPaintOptions& options);

// The same into a whole image, split into horizontal bands that are painted at the same time
// by up to `threads` threads, each with its own painter and the `antialiased` hint. Every band
// sees every element in order, so the picture is the one a single painter would make. Small
// lists and small images are painted by the calling thread alone. Returns the sum of
// paintElements' counts over the bands.
int paintElementsInBands(QImage& image, ZOLT3D_II_Element* const* elements, int count,
    const ElementPaintOptions& options, bool antialiased, int threads);
