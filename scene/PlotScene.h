#pragma once

// What a plot shows: the library's objects (axes, arrowheads, ticks, labels, the cube), the
// compact cloud of data symbols, and the legends that explain the symbols' colour and size.
// The scene owns its objects. Clearing keeps the cloud's storage for the next scene.

#include <vector>

#include "engine3d/SymbolCloud.h"
#include "engine3d/ZOLT3D_II_Object.h"
#include "scene/PlotLegend.h"

class PlotScene
{
public:
    PlotScene() = default;
    ~PlotScene();
    PlotScene(const PlotScene&) = delete;
    PlotScene& operator=(const PlotScene&) = delete;

    // Takes ownership of the object.
    void addObject(ZOLT3D_II_Object* object);
    // Deletes the objects and empties the cloud; the legend stays.
    void clear();

    std::vector<ZOLT3D_II_Object*>& objects() { return m_objects; }
    const std::vector<ZOLT3D_II_Object*>& objects() const { return m_objects; }
    SymbolCloud& symbols() { return m_symbols; }
    const SymbolCloud& symbols() const { return m_symbols; }
    PlotLegend& legend() { return m_legend; }
    const PlotLegend& legend() const { return m_legend; }

private:
    std::vector<ZOLT3D_II_Object*> m_objects;
    SymbolCloud m_symbols;
    PlotLegend m_legend;
};
