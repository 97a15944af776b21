// Placeholder until painting lands.
#include "plot/ElementPainter.h"

void paintElements(QPainter&, ZOLT3D_II_Element* const*, int, const ElementPaintOptions&) {}
