#include "scene/SymbolStyle.h"

#include <cmath>
#include <cstdint>

#include "table/NormalisedUnits.h"

namespace kestrov {

namespace {

// Symbol size per normalised unit above the minimum.
constexpr float kSizePerUnit = 0.03f;

// A normalised Color or Size value as the symbols use it: within -1000..+1000, and the middle
// for a value that is not a number.
inline float symbolNorm(float v)
{
    if (!(v >= -kNormRange))
        return std::isnan(v) ? 0.0f : -kNormRange;
    return v > kNormRange ? kNormRange : v;
}

} // namespace

int symbolColor(float colorValue)
{
    const float a = (symbolNorm(colorValue) + kNormRange) / (2.0f * kNormRange);
    const float r = 255.0f * (1.0f - a);
    const float g = 255.0f * a;
    const float m = g > r ? 255.0f / g : 255.0f / r;
    const std::uint32_t red = std::uint32_t(int(r * m)) & 0xFFu;
    const std::uint32_t green = std::uint32_t(int(g * m)) & 0xFFu;
    return int(0xFF000000u + red * 65536u + green * 256u);
}

int symbolColor(float colorValue, ColorMap map)
{
    const std::uint32_t* table = colorMapTable(map);
    return table ? int(table[colorMapEntry(colorValue)]) : symbolColor(colorValue);
}

int categoryColor(int category)
{
    static constexpr std::uint32_t kOkabeIto[kCategoryHues]
        = { 0xE69F00u, 0x56B4E9u, 0x009E73u, 0xF0E442u, 0x0072B2u, 0xD55E00u, 0xCC79A7u };
    if (category < 0)
        category = 0;
    const std::uint32_t base = kOkabeIto[category % kCategoryHues];
    const int round = (category / kCategoryHues) % 3; // the hues, lighter ones, darker ones
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t channel = (base >> shift) & 0xFFu;
        if (round == 1)
            channel = (channel + 255u) / 2u;
        else if (round == 2)
            channel = channel / 2u;
        out |= channel << shift;
    }
    return int(0xFF000000u | out);
}

float symbolSize(float sizeValue)
{
    return (symbolNorm(sizeValue) + kNormRange) * kSizePerUnit;
}

} // namespace kestrov
