#pragma once

// Statistics and normalisation of one table column. Every column is mapped linearly onto
// -1000..+1000 (normalised units): the range filter, the symbols' colour and size and the
// scene's cube all work in these units.

#include "app/Constants.h"

#include <cmath>
#include <cstddef>
#include <vector>

class ColumnStats
{
public:
    static constexpr float kNormRange = kestrov::kNormRange;

    float max = 0; // widened when the column is constant
    float min = 0;
    float center = 0;
    float scale = 0;
    int maxRow = -1; // first row holding the maximum, -1 when the column has no finite value
    int minRow = -1; // first row holding the minimum

    // Maximum and minimum over the finite values (a converted "inf" or "nan" takes no part),
    // the first row of each extreme, the centre and the factor that maps max to +1000.
    // A constant column c is widened to max = 1.1c and min = c - 0.1 * 1.1c (in double);
    // a column of zeros, or one without any finite value, spans -1..1. The results are
    // always finite: bounds are kept within the float range and a factor too large for a
    // float (a range near the smallest floats) is held at FLT_MAX.
    static ColumnStats compute(const float* values, size_t count) noexcept;

    // scale * (value - center) in float, as the range filter computes its bounds. Values
    // that are not finite stay on the plot's scale: +-inf map to +-1000, nan to 0.
    float normalise(float value) const noexcept
    {
        const float norm = scale * (value - center);
        if (std::isfinite(norm))
            return norm;
        return std::isnan(norm) ? 0.0f : std::copysign(kNormRange, norm);
    }

    // Fills out with the normalised column, then sets the maximum row to exactly +1000 and
    // after it the minimum row to exactly -1000 (so a row that is both ends at -1000).
    // Each value is written once: the vector is not zero-filled first.
    void normaliseColumn(const float* values, size_t count, std::vector<float>& out) const;
};
