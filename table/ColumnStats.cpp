#include "table/ColumnStats.h"

#include <algorithm>
#include <cfloat>

namespace {
// A constant column is widened by a tenth of its value on either side.
constexpr double kWidening = 0.1;
} // namespace

ColumnStats ColumnStats::compute(const float* values, size_t count) noexcept
{
    ColumnStats stats;
    size_t first = 0;
    while (first < count && !std::isfinite(values[first]))
        ++first;

    float max = 0;
    float min = 0;
    if (first < count) {
        max = min = values[first];
        size_t maxRow = first;
        size_t minRow = first;
        // Strict comparisons: of equal extremes the first row wins. Only +inf can pass the
        // first test and only -inf the second without being finite; nan passes neither.
        for (size_t r = first + 1; r < count; ++r) {
            const float v = values[r];
            if (v > max && v <= FLT_MAX) {
                max = v;
                maxRow = r;
            }
            if (v < min && v >= -FLT_MAX) {
                min = v;
                minRow = r;
            }
        }
        stats.maxRow = int(maxRow);
        stats.minRow = int(minRow);
    }

    double hi = max;
    double lo = min;
    if (max == min) {
        if (max == 0) {
            hi = 1;
            lo = -1;
        } else {
            // By the magnitude, so that a negative constant too lies inside its range
            // (lo < value < hi); a positive one gets value - 0.1 * 1.1 value ... 1.1 value.
            hi = std::clamp(hi + kWidening * std::fabs(hi), -double(FLT_MAX), double(FLT_MAX));
            lo = std::clamp(lo - kWidening * std::fabs(hi), -double(FLT_MAX), double(FLT_MAX));
        }
    }
    stats.max = float(hi);
    stats.min = float(lo);

    // In double: the sum of two large floats would overflow a float.
    const double center = (double(stats.max) + double(stats.min)) * 0.5;
    double scale = double(kNormRange) / (double(stats.max) - center);
    if (!(std::fabs(scale) <= double(FLT_MAX)))
        scale = std::copysign(double(FLT_MAX), scale);
    stats.center = float(center);
    stats.scale = float(scale);
    return stats;
}

void ColumnStats::normaliseColumn(const float* values, size_t count, std::vector<float>& out) const
{
    out.resize(count);
    float* norm = out.data();
    for (size_t r = 0; r < count; ++r)
        norm[r] = normalise(values[r]);
}
