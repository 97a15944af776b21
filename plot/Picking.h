#pragma once

// Finding data symbols on the screen: the one under the pointer (for the hover) and the rows of
// those inside a rectangle (for the area selection). Both compare in whole projected units, y up,
// relative to the plot's centre, as the pointer is mapped.

#include <vector>

class SceneFrame;
class SymbolCloud;

// The symbol whose face (or point) is nearest of those whose hit box holds (mx, my), or -1. A
// face's box is centred on its corners' mean and reaches their mean distance from it plus 2
// units; a point's reaches kPointHitHalfSize units. Of equal depths the later symbol wins, as it
// is drawn on top.
int symbolAt(const SceneFrame& frame, int mx, int my);

// Hit box of a point symbol, projected units either side.
inline constexpr int kPointHitHalfSize = 5;

// The rows of the symbols with a face (or point) whose centre lies strictly inside the rectangle
// x1 < x < x2, y1 < y < y2 (all rows of a symbol that stands for several): each row once,
// ascending.
std::vector<int> rowsInside(
    const SceneFrame& frame, const SymbolCloud& cloud, int x1, int x2, int y1, int y2);
