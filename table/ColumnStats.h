#pragma once

// Statistics and normalisation of one table column. Every column is mapped linearly onto
// -1000..+1000 (normalised units): the range filter, the symbols' colour and size and the
// scene's cube all work in these units.

#include "table/NormalisedUnits.h"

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
    // A constant column c is widened by its magnitude to max = c + 0.1|c| and
    // min = c - 0.1|max| (in double), which keeps c inside the range for either sign;
    // a column of zeros, or one without any finite value, spans -1..1. The results are
    // always finite: bounds are kept within the float range and a factor too large for a
    // float (a range near the smallest floats) is held at FLT_MAX.
    static ColumnStats compute(const float* values, size_t count) noexcept;

    // The normalised value of value in a column with these extremes, centre and factor:
    // scale * (value - center) in float, the one formula for the column's own values and
    // for the bounds of the range filter, so that a bound equal to a value admits it.
    // The minimum gives exactly -1000 and the maximum exactly +1000 (the minimum wins when
    // both are equal), and anything between them stays within -1000..+1000: the centre and
    // the factor are rounded to floats, which alone could put a repeated extreme a hair
    // beyond its end and have the filter drop it. Monotonic in value. +-inf lie beyond every
    // value and go to the end of their side; nan stays nan (it has no place on the scale).
    static float normalise(float value, float min, float max, float center, float scale) noexcept
    {
        if (value == min)
            return -kNormRange;
        if (value == max)
            return kNormRange;
        const float norm = scale * (value - center);
        if (norm >= kNormRange)
            return kNormRange;
        if (norm <= -kNormRange)
            return -kNormRange;
        return norm; // also nan
    }

    float normalise(float value) const noexcept { return normalise(value, min, max, center, scale); }

    // Fills out with the normalised column, one value per row.
    void normaliseColumn(const float* values, size_t count, std::vector<float>& out) const;
};
