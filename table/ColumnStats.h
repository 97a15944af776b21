#pragma once

// Statistics and normalisation of one table column. Every column is mapped linearly onto
// -1000..+1000 (normalised units): the symbols' place, colour and size, the filter's sliders and
// the scene's cube all work in these units. The statistics are doubles, as the values are; the
// normalised values, which only place symbols, are floats.

#include "table/NormalisedUnits.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

#include "io/NumberColumn.h"

class ColumnStats
{
public:
    static constexpr float kNormRange = kestrov::kNormRange;

    double max = 0; // widened when the column is constant
    double min = 0;
    double center = 0;
    double scale = 0;
    int maxRow = -1; // first row holding the maximum, -1 when the column has no finite value
    int minRow = -1; // first row holding the minimum
    bool hasInfinity = false; // some value is inf or -inf

    // Maximum and minimum over the finite values (a converted "inf" or "nan" takes no part),
    // the first row of each extreme, the centre and the factor that maps max to +1000.
    // A constant column c is widened by its magnitude to max = c + 0.1|c| and
    // min = c - 0.1|max|, which keeps c inside the range for either sign; a column of zeros,
    // or one without any finite value, spans -1..1. The results are always finite: bounds are
    // kept within the double range and a factor too large for a double (a range near the
    // smallest doubles) is held at DBL_MAX.
    // values[r] gives row r as a double (NumberColumn's readers, or a float array's).
    template<class Values> static ColumnStats compute(const Values& values, std::size_t count) noexcept
    {
        ColumnStats stats;
        std::size_t first = 0;
        while (first < count && !std::isfinite(values[first])) {
            stats.hasInfinity = stats.hasInfinity || std::isinf(values[first]);
            ++first;
        }
        double max = 0;
        double min = 0;
        if (first < count) {
            max = min = values[first];
            std::size_t maxRow = first;
            std::size_t minRow = first;
            // Strict comparisons: of equal extremes the first row wins. Only +inf can pass the
            // first test and only -inf the second without being finite; nan passes neither.
            for (std::size_t r = first + 1; r < count; ++r) {
                const double v = values[r];
                if (v > max) {
                    if (v <= DBL_MAX) {
                        max = v;
                        maxRow = r;
                    } else {
                        stats.hasInfinity = true;
                    }
                }
                if (v < min) {
                    if (v >= -DBL_MAX) {
                        min = v;
                        minRow = r;
                    } else {
                        stats.hasInfinity = true;
                    }
                }
            }
            stats.maxRow = int(maxRow);
            stats.minRow = int(minRow);
        }
        stats.finish(max, min);
        return stats;
    }
    static ColumnStats compute(const NumberColumn& column) noexcept
    {
        return column.visit([&](const auto& values) { return compute(values, column.size()); });
    }
    static ColumnStats compute(const float* values, std::size_t count) noexcept
    {
        return compute(NumberColumn::FloatValues { values }, count);
    }

    // The normalised value of value in a column with these extremes, centre and factor:
    // scale * (value - center) as a float, the one formula for the column's own values and
    // for the sliders' positions. The minimum gives exactly -1000 and the maximum exactly +1000
    // (the minimum wins when both are equal), and anything between them stays within
    // -1000..+1000. Monotonic in value. +-inf lie beyond every value and go to the end of their
    // side; nan stays nan (it has no place on the scale).
    static float normalise(double value, double min, double max, double center, double scale) noexcept
    {
        if (value == min)
            return -kNormRange;
        if (value == max)
            return kNormRange;
        const double norm = scale * (value - center);
        if (norm >= double(kNormRange))
            return kNormRange;
        if (norm <= -double(kNormRange))
            return -kNormRange;
        return float(norm); // also nan
    }

    float normalise(double value) const noexcept { return normalise(value, min, max, center, scale); }

    // Fills out with the normalised column, one value per row.
    void normaliseColumn(const NumberColumn& column, std::vector<float>& out) const;
    void normaliseColumn(const float* values, std::size_t count, std::vector<float>& out) const;

private:
    // Widens a constant range and sets the centre and the factor.
    void finish(double max, double min) noexcept;
};
