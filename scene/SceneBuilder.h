#pragma once

// Builds what a plot shows from a table, its column assignment and the rows that pass its range
// filter: the data axes with arrowheads, titles, tick marks and labels, the cube, the legends
// and one data symbol per row; and the fixed coordinate system of the overview plot.

#include <cstddef>
#include <vector>

#include "engine3d/ZOLT3D_II_Creator.h"
#include "scene/ColorMap.h"

class ColumnAssignment;
class PlotScene;
class Table;
struct PlotLegend;

class SceneBuilder
{
public:
    struct Options
    {
        bool coordinates = true; // axes, ticks, labels, cube and legends ("Hide coordinates" off)
        bool tiny = false; // one pixel per symbol ("Tiny data symbols")
        kestrov::ColorMap colorMap = kestrov::ColorMap::Ramp; // the symbols' colours by Color
    };

    // Empties the overview plot's scene and puts the default axes into it.
    void buildDefaultAxes(PlotScene& overview);
    // Adds the axes of the assigned X, Y and Z columns and the cube to the scene.
    void buildAxes(const Table& table, const ColumnAssignment& assignment, PlotScene& scene);
    // Empties the scene and fills it anew: the coordinates (unless hidden), the legends and one
    // symbol per visible row, in row order. A row whose value in an assigned dimension is not a
    // finite number, or whose place is not, is left out of the plot (not out of the table).
    // `visible` holds at least visibleCount ascending rows. Long lists are built on all cores.
    void buildScene(const Table& table, const ColumnAssignment& assignment, const std::vector<int>& visible,
        std::size_t visibleCount, Options options, PlotScene& scene);

    // The legends of the Color and Size columns (none while coordinates are hidden; none for
    // Size with tiny symbols, which are one pixel whatever their size).
    static PlotLegend legend(const Table& table, const ColumnAssignment& assignment, Options options);
    // Whether the symbols take the colours of categories: a text column on Color, on a linear
    // scale (its key replaces the colour bar).
    static bool coloursByCategory(const Table& table, const ColumnAssignment& assignment);

private:
    ZOLT3D_II_Creator m_creator;
};
