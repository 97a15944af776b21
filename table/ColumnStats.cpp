#include "table/ColumnStats.h"

#include <algorithm>

namespace {
// A constant column is widened by a tenth of its value on either side.
constexpr double kWidening = 0.1;

template<class Values>
void normaliseValues(
    const ColumnStats& stats, const Values& values, std::size_t count, std::vector<float>& out)
{
    out.resize(count);
    float* norm = out.data();
    for (std::size_t r = 0; r < count; ++r)
        norm[r] = stats.normalise(values[r]);
}

} // namespace

void ColumnStats::finish(double hi, double lo) noexcept
{
    if (hi == lo) {
        if (hi == 0) {
            hi = 1;
            lo = -1;
        } else {
            // By the magnitude, so that a negative constant too lies inside its range
            // (lo < value < hi); a positive one gets value - 0.1 * 1.1 value ... 1.1 value.
            hi = std::clamp(hi + kWidening * std::fabs(hi), -DBL_MAX, DBL_MAX);
            lo = std::clamp(lo - kWidening * std::fabs(hi), -DBL_MAX, DBL_MAX);
        }
    }
    max = hi;
    min = lo;
    // Halves first: the sum of two large doubles would overflow.
    center = max * 0.5 + min * 0.5;
    double factor = double(kNormRange) / (max - center);
    if (!(std::fabs(factor) <= DBL_MAX))
        factor = std::copysign(DBL_MAX, factor);
    scale = factor;
}

void ColumnStats::normaliseColumn(const NumberColumn& column, std::vector<float>& out) const
{
    column.visit([&](const auto& values) { normaliseValues(*this, values, column.size(), out); });
}

void ColumnStats::normaliseColumn(const float* values, std::size_t count, std::vector<float>& out) const
{
    normaliseValues(*this, NumberColumn::FloatValues { values }, count, out);
}
