#pragma once

// The colour maps of the symbols' Color dimension: the red-yellow-green ramp that the plot has
// always used, and four maps of 256 colours each (their tables are written by
// scripts/make_colormaps.py into ColorMapTables.cpp).

#include <cstdint>
#include <string_view>

namespace kestrov {

enum class ColorMap
{
    Ramp, // red through yellow to green, computed
    Viridis, // perceptually even, readable in grey
    Cividis, // the same, and alike for the common colour-vision deficiencies
    Grey, // dark to light grey, for print
    Diverging, // blue through white to red, white at the column's centre
};

inline constexpr int kColorMapCount = 5;
inline constexpr int kColorMapEntries = 256;

// The map's name on the command line and in the window's chooser: "ramp", "viridis",
// "cividis", "grey", "diverging".
const char* colorMapName(ColorMap map);
// The map of that name (any letter case; "gray" is "grey"); false when there is none.
bool colorMapByName(std::string_view name, ColorMap& map);

// The entry of a table for a normalised value (-1000..+1000, clamped; a non-number takes the
// middle): -1000 is entry 0, +1000 the last, 0 entry 128.
int colorMapEntry(float normalised);

// The table of a map other than Ramp (which has none): opaque ARGB colours from the low end up.
const std::uint32_t* colorMapTable(ColorMap map);

namespace colormaps {
extern const std::uint32_t viridis[kColorMapEntries];
extern const std::uint32_t cividis[kColorMapEntries];
extern const std::uint32_t grey[kColorMapEntries];
extern const std::uint32_t diverging[kColorMapEntries];
} // namespace colormaps

} // namespace kestrov
