#pragma once

// Projected units and pixels: how a projected point becomes a pixel of a plot or picture.

namespace kestrov {

// Projected units across the smaller side of a plot or picture: its scale is that side in
// pixels divided by this.
inline constexpr float kProjectedSpan = 1000.0f;

// Far beyond any widget or picture, yet small enough that sums of a few such values stay within
// int. Points projected from next to the eye's plane can land at any distance, and a float
// outside int's range has no defined conversion.
inline constexpr int kPixelLimit = 1 << 28;

// Truncation toward zero, as the drawing calls that take integers need it, bounded to
// +-kPixelLimit; a non-number gives -kPixelLimit.
inline int truncateBounded(double v)
{
    if (v >= double(kPixelLimit))
        return kPixelLimit;
    if (v > -double(kPixelLimit))
        return int(v);
    return -kPixelLimit;
}

} // namespace kestrov
