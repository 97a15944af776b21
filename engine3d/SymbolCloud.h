#pragma once

#include <cstddef>
#include <vector>

// The data symbols of a plot: one small record per visible row in one flat array, built in one
// pass when the scene is built. Every symbol has the same shape: a tetrahedron (TetrahedronShape
// scaled by half its size) or, for tiny symbols, a single point. Clearing keeps the array's
// storage, so rebuilding a scene of the same size allocates nothing.
class SymbolCloud
{
public:
    enum class Shape
    {
        Tetrahedron,
        Point
    };

    struct Symbol
    {
        float x, y, z; // position in scene units
        float size; // edge of the cube that holds the tetrahedron (points ignore it)
        int color; // base colour, 0xAARRGGBB
        int row; // the table row the symbol stands for
    };

    void clear() { symbols.clear(); }
    void reserve(std::size_t count) { symbols.reserve(count); }
    void add(const Symbol& symbol) { symbols.push_back(symbol); }
    // Room for exactly `count` symbols, to be written in place (by parts on several threads).
    void resize(std::size_t count) { symbols.resize(count); }

    std::size_t size() const { return symbols.size(); }
    bool empty() const { return symbols.empty(); }
    Symbol& operator[](std::size_t i) { return symbols[i]; }
    const Symbol& operator[](std::size_t i) const { return symbols[i]; }
    Symbol* data() { return symbols.data(); }
    const Symbol* data() const { return symbols.data(); }

    Shape shape = Shape::Tetrahedron;

private:
    std::vector<Symbol> symbols;
};
