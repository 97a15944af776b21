#pragma once

// A column of numbers held compactly and exactly: every value gives back the double that its
// field wrote. A column stays in 32 bits per value while its values allow it -- as whole numbers
// of one decimal unit for the whole column (4.1234 as 41234 units of 0.0001, a nine-digit ID as
// itself), as decimals of up to seven or eight digits with a power of ten each (12.34567 and
// 0.001234567 in one column, as %.7g writes them), or as floats when every value is exactly a
// float -- and takes 64 bits per value otherwise. Writing chooses the storage as the values come,
// moving on to the next one when a value does not fit: a column of a million seven-digit
// decimals costs four bytes a value.
//
// Loops over many values read them through visit(), which hands its function a reader of the
// column's own storage, so that the loop has no branch on the storage per value; value() reads
// one value of any storage.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "io/GrowingArray.h"
#include "io/NumberField.h"

class NumberColumn
{
public:
    enum class Storage : unsigned char
    {
        Scaled, // 32-bit whole numbers of 10^-decimals()
        Decimal, // 32 bits: a sign, a power of ten from -22 to 22 and 24 bits of digits
        Float, // 32-bit floats
        Double, // 64-bit doubles
    };

    // Scaled storage: a value is mantissa / 10^decimals for a mantissa within +-kMostMantissa; the
    // three codes beyond stand for nan and the infinities.
    static constexpr std::int32_t kMostMantissa = INT32_MAX - 2;
    static constexpr std::int32_t kNanCode = INT32_MIN;
    static constexpr std::int32_t kMinusInfCode = INT32_MIN + 1;
    static constexpr std::int32_t kInfCode = INT32_MAX;
    // 10^22 is the largest power of ten that a double holds exactly: dividing a mantissa by it
    // rounds once, to the double nearest to the decimal, as reading the decimal does.
    static constexpr int kMostDecimals = 22;
    // Decimal storage: bit 31 the sign, bits 24 to 30 the power of ten plus 22, bits 0 to 23 the
    // digits; a power field of kDecimalSpecial holds nan (digits 0), inf (1) and -inf (2).
    static constexpr std::uint32_t kMostDecimalDigits = (1u << 24) - 1;
    static constexpr std::uint32_t kDecimalSpecial = 127;
    static constexpr double kDecimalMultiplier[2 * kMostDecimals + 1]
        = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6,
              1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    static constexpr double kDecimalDivisor[2 * kMostDecimals + 1]
        = { 1e22, 1e21, 1e20, 1e19, 1e18, 1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8, 1e7, 1e6,
              1e5, 1e4, 1e3, 1e2, 1e1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

    // Readers of one storage, for visit().
    struct ScaledValues
    {
        const std::int32_t* mantissas;
        double divisor;
        double operator[](std::size_t row) const noexcept
        {
            const std::int32_t m = mantissas[row];
            if (m >= -kMostMantissa && m <= kMostMantissa)
                return double(m) / divisor;
            return special(m);
        }
    };
    struct DecimalValues
    {
        const std::uint32_t* codes;
        double operator[](std::size_t row) const noexcept
        {
            const std::uint32_t code = codes[row];
            const std::uint32_t power = (code >> 24) & 0x7F;
            if (power > 2 * kMostDecimals)
                return decimalSpecial(code);
            // One of the two factors is 1: the value is rounded once, as reading it rounds.
            const double v
                = double(code & kMostDecimalDigits) * kDecimalMultiplier[power] / kDecimalDivisor[power];
            return (code >> 31) != 0 ? -v : v;
        }
    };
    struct FloatValues
    {
        const float* values;
        double operator[](std::size_t row) const noexcept { return values[row]; }
    };
    struct DoubleValues
    {
        const double* values;
        double operator[](std::size_t row) const noexcept { return values[row]; }
    };

    std::size_t size() const noexcept
    {
        switch (m_storage) {
        case Storage::Scaled:
            return m_scaled.size();
        case Storage::Decimal:
            return m_decimal.size();
        case Storage::Float:
            return m_floats.size();
        case Storage::Double:
            break;
        }
        return m_doubles.size();
    }
    bool empty() const noexcept { return size() == 0; }
    Storage storage() const noexcept { return m_storage; }
    // The decimal places of Scaled storage.
    int decimals() const noexcept { return m_decimals; }
    // The bytes that the values take, room held for more included.
    std::size_t bytes() const noexcept;

    // Calls f with the reader of the column's storage (ScaledValues, DecimalValues, FloatValues or
    // DoubleValues), whose operator[](row) gives a value as a double, and returns what f returns.
    template<class F> decltype(auto) visit(F&& f) const
    {
        switch (m_storage) {
        case Storage::Scaled:
            return f(ScaledValues { m_scaled.data(), m_divisor });
        case Storage::Decimal:
            return f(DecimalValues { m_decimal.data() });
        case Storage::Float:
            return f(FloatValues { m_floats.data() });
        case Storage::Double:
            break;
        }
        return f(DoubleValues { m_doubles.data() });
    }

    double value(std::size_t row) const noexcept
    {
        switch (m_storage) {
        case Storage::Scaled:
            return ScaledValues { m_scaled.data(), m_divisor }[row];
        case Storage::Decimal:
            return DecimalValues { m_decimal.data() }[row];
        case Storage::Float:
            return m_floats[row];
        case Storage::Double:
            break;
        }
        return m_doubles[row];
    }
    double operator[](std::size_t row) const noexcept { return value(row); }

    // Room for this many values in the storage at hand (and in the one the column moves to).
    // Throws std::bad_alloc when memory runs out, as every function that adds values does.
    void reserve(std::size_t count);
    std::size_t capacity() const noexcept;
    // A number as its field wrote it: kept in the column's unit when its digits allow.
    void append(const FieldNumber& number)
    {
        if (number.decimal) {
            if (m_storage == Storage::Scaled) {
                if (appendScaled(number))
                    return;
            } else if (m_storage == Storage::Decimal && fitsDecimal(number)) {
                m_decimal.push_back(decimalCode(number));
                m_floatExact = m_floatExact && isFloat(number.value);
                return;
            }
        }
        appendNumber(number);
    }
    // A value without its digits (a date's seconds, a category's number, inf, nan).
    void appendValue(double value);
    void appendMissing() { appendValue(std::numeric_limits<double>::quiet_NaN()); }
    // Gives back the room beyond the values held.
    void shrinkToFit();

    // The same values, bit for bit (a nan equals a nan); the storage may differ.
    bool operator==(const NumberColumn& other) const noexcept;
    bool operator!=(const NumberColumn& other) const noexcept { return !(*this == other); }

    static double decimalSpecial(std::uint32_t code) noexcept
    {
        switch (code & kMostDecimalDigits) {
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -std::numeric_limits<double>::infinity();
        default:
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    static double special(std::int32_t code) noexcept
    {
        if (code == kInfCode)
            return std::numeric_limits<double>::infinity();
        if (code == kMinusInfCode)
            return -std::numeric_limits<double>::infinity();
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Whether value is exactly a float (a nan counts as one).
    static bool isFloat(double value) noexcept
    {
        if (std::isnan(value) || std::isinf(value))
            return true;
        return std::fabs(value) <= double(std::numeric_limits<float>::max()) && double(float(value)) == value;
    }

private:
    static bool fitsDecimal(const FieldNumber& number) noexcept
    {
        return number.decimal && number.digits <= kMostDecimalDigits && number.exponent >= -kMostDecimals
            && number.exponent <= kMostDecimals;
    }
    static std::uint32_t decimalCode(const FieldNumber& number) noexcept
    {
        const std::uint32_t power = number.digits == 0 ? std::uint32_t(kMostDecimals)
                                                       : std::uint32_t(number.exponent + kMostDecimals);
        return (number.negative ? 1u << 31 : 0u) | (power << 24) | std::uint32_t(number.digits);
    }
    bool appendScaled(const FieldNumber& number)
    {
        static constexpr std::uint32_t kPowers[]
            = { 1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u };
        int shift = number.exponent + m_decimals;
        if (shift < 0) {
            if (number.digits == 0)
                shift = 0;
            else if (!addDecimals(-number.exponent))
                return false;
            else
                shift = 0;
        }
        if (number.digits == 0) {
            if (number.negative)
                return false; // -0 is no whole number of units
            m_scaled.push_back(0);
            return true;
        }
        if (shift > 9 || number.digits > std::uint64_t(kMostMantissa) / kPowers[shift])
            return false;
        const std::uint64_t magnitude = number.digits * kPowers[shift];
        m_scaled.push_back(number.negative ? -std::int32_t(magnitude) : std::int32_t(magnitude));
        if (magnitude > m_mostMagnitude)
            m_mostMagnitude = std::uint32_t(magnitude);
        m_floatExact = m_floatExact && isFloat(number.value);
        m_decimalFit = m_decimalFit && fitsDecimal(number);
        return true;
    }
    // A number that the storage at hand does not hold: the column moves on to one that holds it.
    void appendNumber(const FieldNumber& number);
    // Makes the unit 10^-decimals, when every mantissa held stays within range.
    bool addDecimals(int decimals);
    // Moves the values to the storage given: from Scaled to any other, from Decimal to Float or
    // Double, from Float to Double.
    void moveTo(Storage storage);

    Storage m_storage = Storage::Scaled;
    int m_decimals = 0;
    double m_divisor = 1;
    std::uint32_t m_mostMagnitude = 0; // the largest magnitude of a mantissa held
    bool m_floatExact = true; // every value held is a float
    bool m_decimalFit = true; // every value held fits Decimal storage
    std::size_t m_reserved = 0;
    GrowingArray<std::int32_t> m_scaled;
    GrowingArray<std::uint32_t> m_decimal;
    GrowingArray<float> m_floats;
    GrowingArray<double> m_doubles;
};
