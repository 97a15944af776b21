/*
 * Maps colour maps to names and back, and normalised values to table entries. The enum's value
 * indexes the names, so both must keep one order. colorMapEntry() gives an index for the table
 * that colorMapTable() returns.
 */
#include "scene/ColorMap.h"

#include <cctype>
#include <cmath>

#include "table/NormalisedUnits.h"

namespace kestrov {

namespace {

constexpr const char* kNames[kColorMapCount] = { "ramp", "viridis", "cividis", "grey", "diverging" };

bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const char* colorMapName(ColorMap map)
{
    const int k = int(map);
    return k >= 0 && k < kColorMapCount ? kNames[k] : kNames[0];
}

// Leaves map untouched when no name matches, so a caller's default survives.
bool colorMapByName(std::string_view name, ColorMap& map)
{
    for (int k = 0; k < kColorMapCount; ++k) {
        if (sameLetters(name, kNames[k])) {
            map = ColorMap(k);
            return true;
        }
    }
    if (sameLetters(name, "gray")) {
        map = ColorMap::Grey;
        return true;
    }
    return false;
}

int colorMapEntry(float normalised)
{
    // Comes before the clamp because fmax() drops a NaN and returns -kNormRange, which would give
    // entry 0.
    if (std::isnan(normalised))
        normalised = 0.0f;
    const float v = std::fmin(std::fmax(normalised, -kNormRange), kNormRange);
    constexpr float kEntriesPerUnit = float(kColorMapEntries - 1) / (2.0f * kNormRange);
    // Adding a half before truncating rounds to the nearest entry: 0 gives 127.5 + 0.5, entry 128,
    // and +1000 gives 255.5, entry 255.
    return int((v + kNormRange) * kEntriesPerUnit + 0.5f);
}

const std::uint32_t* colorMapTable(ColorMap map)
{
    switch (map) {
    case ColorMap::Viridis:
        return colormaps::viridis;
    case ColorMap::Cividis:
        return colormaps::cividis;
    case ColorMap::Grey:
        return colormaps::grey;
    case ColorMap::Diverging:
        return colormaps::diverging;
    case ColorMap::Ramp:
        break;
    }
    // Ramp has no table, so callers must check for null.
    return nullptr;
}

} // namespace kestrov
