#pragma once

// What the legends of a plot explain: the column behind the symbols' colour and the one behind
// their size, each with the values at the low end, the middle and the high end of its ramp
// (which spans the column's whole range, whatever the filter; on a log scale the range of its
// positive values, with the geometric middle) and the marks of its scale, chosen as an axis's
// are.

#include <QString>
#include <cstdint>
#include <vector>

#include "scene/ColorMap.h"

struct PlotLegend
{
    // A mark of a ramp: where it lies, in normalised units (-1000 at the low end, +1000 at the
    // high end), and what it reads.
    struct Mark
    {
        float place;
        QString label;
    };

    struct Ramp
    {
        bool shown = false;
        QString title; // the column's name
        double low = 0.0; // value at -1000 normalised units: red, or the smallest symbol
        double centre = 0.0; // value at 0: yellow, or the middle symbol
        double high = 0.0; // value at +1000: green, or the largest symbol
        bool log = false; // the values are spread by their logarithm
        kestrov::ColorMap map = kestrov::ColorMap::Ramp; // the colour bar's colours
        std::vector<Mark> marks; // ascending
    };
    // The marks asked for on the colour bar and among the size legend's reference symbols.
    static constexpr int kColourMarks = 5;
    static constexpr int kSizeMarks = 3;

    // A text column on Color: its key in place of the colour bar, one swatch per category
    // (at most kKeyEntries of them), and how many more categories the key leaves out.
    struct Swatch
    {
        QString name;
        std::uint32_t colour; // opaque ARGB
    };
    static constexpr int kKeyEntries = 20;

    Ramp colour;
    std::vector<Swatch> key;
    int moreCategories = 0;
    Ramp size;

    bool empty() const { return !colour.shown && !size.shown; }
};
