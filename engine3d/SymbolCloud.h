#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The data symbols of a plot: one small record per symbol in one flat array, built in one pass
// when the scene is built. Every symbol has the same shape: a tetrahedron (TetrahedronShape scaled
// by half its size) or, for tiny symbols, a single point.
//
// A symbol stands for one table row or for a run of rows that come one after the other in the
// scene's row order and sit at the same place with the same size and colour (all rows of a table
// whose columns are not yet chosen, for instance): a run adds nothing to the picture beyond its
// first symbol, so it is drawn once. The rows of every symbol are kept in one flat array beside
// the symbols, in the same order. Clearing keeps both arrays' storage, so rebuilding a scene of
// the same size allocates nothing.
class SymbolCloud
{
    // Leaves the records that resize() makes room for unwritten, as the scene writes them in
    // place afterwards: a scene of millions of rows that form one run touches the memory of one
    // symbol, not of one per row. (Records of plain numbers; the allocation gives them life.)
    template<class T> struct Unwritten : std::allocator<T>
    {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        template<class U> struct rebind
        {
            using other = Unwritten<U>;
        };
        Unwritten() = default;
        template<class U> Unwritten(const Unwritten<U>&) noexcept { }
        template<class U> void construct(U*) noexcept { }
        template<class U, class... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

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
        int row; // the table row the symbol stands for; of a run, its last row (drawn on top)
        int first = 0; // where the symbol's rows begin in rows()
    };

    void clear()
    {
        symbols.clear();
        runRows.clear();
    }
    void reserve(std::size_t count)
    {
        symbols.reserve(count);
        runRows.reserve(count);
    }
    // A symbol of one row.
    void add(const Symbol& symbol)
    {
        symbols.push_back(symbol);
        symbols.back().first = int(runRows.size());
        runRows.push_back(symbol.row);
    }
    // Room for exactly `count` symbols and `rowCount` rows, to be written in place (by parts on
    // several threads).
    void resize(std::size_t count, std::size_t rowCount)
    {
        symbols.resize(count);
        runRows.resize(rowCount);
    }

    std::size_t size() const { return symbols.size(); }
    bool empty() const { return symbols.empty(); }
    Symbol& operator[](std::size_t i) { return symbols[i]; }
    const Symbol& operator[](std::size_t i) const { return symbols[i]; }
    Symbol* data() { return symbols.data(); }
    const Symbol* data() const { return symbols.data(); }

    // The rows of all symbols, symbol by symbol.
    std::vector<int>& rows() { return runRows; }
    const std::vector<int>& rows() const { return runRows; }
    // The rows symbol i stands for: [begin, end).
    const int* rowsBegin(std::size_t i) const { return runRows.data() + symbols[i].first; }
    const int* rowsEnd(std::size_t i) const
    {
        return i + 1 < symbols.size() ? runRows.data() + symbols[i + 1].first
                                      : runRows.data() + runRows.size();
    }

    Shape shape = Shape::Tetrahedron;

private:
    std::vector<Symbol, Unwritten<Symbol>> symbols;
    std::vector<int> runRows;
};
