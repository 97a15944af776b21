#pragma once

#include "PaintKeySort.h"
#include "ZOLT3D_II_Element.h"
#include "ZOLT3D_II_Light.h"
#include "ZOLT3D_II_Object.h"
#include "ZOLT3D_II_Viewer.h"

#include <cstdint>
#include <vector>

// Turns a list of objects into the list of elements to paint, farthest first. Owns the camera
// and the light; keeps nothing else between frames.
class ZOLT3D_II_Engine
{
public:
    ZOLT3D_II_Engine();
    ZOLT3D_II_Engine(const ZOLT3D_II_Engine&) = delete;
    ZOLT3D_II_Engine& operator=(const ZOLT3D_II_Engine&) = delete;
    virtual ~ZOLT3D_II_Engine();

    ZOLT3D_II_Viewer* getViewer() { return viewer; }
    ZOLT3D_II_Light* getLight() { return &light; }

    // Projects every vertex of the `objectCount` objects, then gives every visible element its
    // depth and shaded colour and appends it to `drawn`; `drawnCount` receives their number.
    // Never writes more than `capacity` entries: once `drawn` is full, further visible elements
    // are not appended (vertices are still projected and elements still tested, so every vertex
    // of the frame is current). Null object pointers are skipped. Allocates nothing.
    void calculate(ZOLT3D_II_Object** objects, const int& objectCount, ZOLT3D_II_Element** drawn,
        int& drawnCount, int capacity);

    // Sorts the first `drawnCount` entries of `drawn` by depth, farthest first, in the order of
    // compareDepth (elements of equal depth in any order). Large lists are sorted by a radix sort
    // of the depths with scratch buffers that the engine keeps, so that the depths are read once
    // instead of at every comparison; the buffers grow only when a list is longer than before.
    void sortByDepth(ZOLT3D_II_Element** drawn, const int& drawnCount);

    // Three-way comparison of two `ZOLT3D_II_Element* const*` (qsort style): negative when the
    // first is painted before the second, that is when it is farther away. Equal depths compare
    // equal; a depth that is not a number counts as farther than any number.
    static int compareDepth(const void* a, const void* b);
    // An unsigned key that orders like compareDepth: smaller keys are painted first (non-numbers
    // get 0, then larger depths before smaller ones; both zeros give the same key).
    static std::uint32_t paintKey(float depth);
    // The same order as a strict weak ordering for std::sort.
    static bool paintedBefore(const ZOLT3D_II_Element* a, const ZOLT3D_II_Element* b);

    ZOLT3D_II_Viewer* viewer;
    ZOLT3D_II_Light light;

private:
    // Scratch of sortByDepth: (key, index) pairs, their sort and the unsorted list.
    std::vector<std::uint64_t> sortKeys;
    PaintKeySort sorter;
    std::vector<ZOLT3D_II_Element*> sortCopy;
};
