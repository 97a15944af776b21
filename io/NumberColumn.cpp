/*
 * Grows a column of numbers and re-encodes it when a new value does not fit. Values enter through
 * append() in the header, which hands what it cannot place to appendNumber(), or through
 * appendValue() when there are no digits to go by. Both try the storage in use, then call moveTo()
 * and go on with the storage it leaves. The flags m_floatExact and m_decimalFit, updated as values
 * enter, tell whether Float or Decimal could hold what is already there, so a move needs no scan
 * to decide.
 */
#include "io/NumberColumn.h"

#include <algorithm>
#include <cstring>

namespace {

double powerOfTen(int exponent)
{
    double p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10; // exact up to 10^22
    return p;
}

// The bytes are compared because == takes 0 and -0 for equal; nans match whatever their payload.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The Decimal code of a value that has no digits of its own (a category's number, whole
// seconds, nan, inf): whole numbers of up to 24 bits; false for others.
bool decimalCodeOf(double value, std::uint32_t& code)
{
    constexpr std::uint32_t kSpecial = NumberColumn::kDecimalSpecial << 24;
    if (std::isnan(value)) {
        code = kSpecial;
        return true;
    }
    if (std::isinf(value)) {
        code = kSpecial | (value > 0 ? 1u : 2u);
        return true;
    }
    const double magnitude = std::fabs(value);
    // The digits field has 24 bits: 16777215 passes, 16777216 does not. Fractions are refused
    // since their decimal digits are not known here.
    if (magnitude > double(NumberColumn::kMostDecimalDigits) || magnitude != std::floor(magnitude))
        return false;
    // The power field is 22, which means 10^0, so 5 becomes digits 5 with power field 22. The sign
    // is taken from the sign bit, so -0 keeps it.
    code = (std::signbit(value) ? 1u << 31 : 0u) | (std::uint32_t(NumberColumn::kMostDecimals) << 24)
        | std::uint32_t(magnitude);
    return true;
}

// The Decimal code of a Scaled mantissa of `decimals` places (a whole number of 10^-decimals).
std::uint32_t decimalCodeOfScaled(std::int32_t m, int decimals)
{
    if (m < -NumberColumn::kMostMantissa || m > NumberColumn::kMostMantissa) {
        const std::uint32_t special = m == NumberColumn::kInfCode ? 1u
            : m == NumberColumn::kMinusInfCode                    ? 2u
                                                                  : 0u;
        return (NumberColumn::kDecimalSpecial << 24) | special;
    }
    FieldNumber number;
    number.negative = m < 0;
    number.digits = std::uint64_t(m < 0 ? -std::int64_t(m) : m);
    number.exponent = -decimals;
    number.decimal = true;
    // Trailing zeros must go, or the digits could spill into the power bits. With 8 decimals, 1.5
    // is held as 150000000, more than 24 bits; it becomes 15 with exponent -1, power field 21.
    while (number.digits != 0 && number.digits % 10 == 0) {
        number.digits /= 10;
        ++number.exponent;
    }
    if (number.digits == 0)
        number.exponent = 0;
    const std::uint32_t power = std::uint32_t(number.exponent + NumberColumn::kMostDecimals);
    return (number.negative ? 1u << 31 : 0u) | (power << 24) | std::uint32_t(number.digits);
}

} // namespace

std::size_t NumberColumn::bytes() const noexcept
{
    return m_scaled.capacity() * sizeof(std::int32_t) + m_decimal.capacity() * sizeof(std::uint32_t)
        + m_floats.capacity() * sizeof(float) + m_doubles.capacity() * sizeof(double);
}

std::size_t NumberColumn::capacity() const noexcept
{
    switch (m_storage) {
    case Storage::Scaled:
        return m_scaled.capacity();
    case Storage::Decimal:
        return m_decimal.capacity();
    case Storage::Float:
        return m_floats.capacity();
    case Storage::Double:
        break;
    }
    return m_doubles.capacity();
}

void NumberColumn::reserve(std::size_t count)
{
    // Remembered so that moveTo() gives the next storage the same room.
    m_reserved = std::max(m_reserved, count);
    switch (m_storage) {
    case Storage::Scaled:
        m_scaled.reserve(count);
        break;
    case Storage::Decimal:
        m_decimal.reserve(count);
        break;
    case Storage::Float:
        m_floats.reserve(count);
        break;
    case Storage::Double:
        m_doubles.reserve(count);
        break;
    }
}

void NumberColumn::shrinkToFit()
{
    m_scaled.shrink_to_fit();
    m_decimal.shrink_to_fit();
    m_floats.shrink_to_fit();
    m_doubles.shrink_to_fit();
    m_reserved = 0;
}

bool NumberColumn::addDecimals(int decimals)
{
    if (decimals > kMostDecimals)
        return false;
    // At 0 the column holds only zeros and codes for nan and infinities, which read the same in
    // any unit.
    if (m_mostMagnitude != 0) {
        // Every mantissa is multiplied by 10^(decimals - m_decimals); it must stay in range.
        std::uint64_t factor = 1;
        for (int d = m_decimals; d < decimals; ++d) {
            factor *= 10;
            // Tested before any mantissa changes, so a refusal leaves the column as it was. With
            // 41234 as the largest mantissa at 4 decimals, going to 8 multiplies by 10000 and
            // fits; going to 9 would pass kMostMantissa.
            if (factor > std::uint64_t(kMostMantissa) / m_mostMagnitude)
                return false;
        }
        const auto f = std::int32_t(factor);
        for (std::int32_t& m : m_scaled) {
            // The codes for nan and infinities are not mantissas and must stay as they are.
            if (m >= -kMostMantissa && m <= kMostMantissa)
                m *= f;
        }
        m_mostMagnitude *= std::uint32_t(factor);
    }
    m_decimals = decimals;
    m_divisor = powerOfTen(decimals);
    return true;
}

void NumberColumn::appendNumber(const FieldNumber& number)
{
    // The move comes first so that the test below then finds Decimal storage and adds the number
    // there.
    if (m_storage == Storage::Scaled && m_decimalFit && fitsDecimal(number))
        moveTo(Storage::Decimal);
    if (m_storage == Storage::Decimal && fitsDecimal(number)) {
        m_decimal.push_back(decimalCode(number));
        m_floatExact = m_floatExact && isFloat(number.value);
        return;
    }
    appendValue(number.value);
}

void NumberColumn::appendValue(double value)
{
    if (m_storage == Storage::Scaled) {
        // Nan and infinities leave both flags alone, as every storage can hold them.
        if (std::isnan(value)) {
            m_scaled.push_back(kNanCode);
            return;
        }
        if (std::isinf(value)) {
            m_scaled.push_back(value > 0 ? kInfCode : kMinusInfCode);
            return;
        }
        // A value that is a whole number of the column's unit (a category's number, whole
        // seconds) stays in it; -0 is none.
        const double units = value * m_divisor;
        if (!(value == 0 && std::signbit(value)) && std::fabs(units) <= double(kMostMantissa)) {
            const auto m = std::int32_t(std::nearbyint(units));
            // This is the division that reading does, so a mantissa is stored only if it gives
            // back the same double. In a column of whole numbers, 0.5 rounds to 0, fails here and
            // makes the column move.
            if (double(m) / m_divisor == value) {
                m_scaled.push_back(m);
                m_mostMagnitude = std::max(m_mostMagnitude, std::uint32_t(m < 0 ? -std::int64_t(m) : m));
                m_floatExact = m_floatExact && isFloat(value);
                std::uint32_t code = 0;
                // Only whole numbers pass here: 4.5 added by value to a column with one decimal
                // stays Scaled as 45, but rules out Decimal for later moves.
                m_decimalFit = m_decimalFit && decimalCodeOf(value, code);
                return;
            }
        }
        std::uint32_t code = 0;
        if (m_decimalFit && decimalCodeOf(value, code))
            moveTo(Storage::Decimal);
        else
            moveTo(m_floatExact && isFloat(value) ? Storage::Float : Storage::Double);
    }
    if (m_storage == Storage::Decimal) {
        std::uint32_t code = 0;
        if (decimalCodeOf(value, code)) {
            m_decimal.push_back(code);
            m_floatExact = m_floatExact && isFloat(value);
            return;
        }
        // Float is taken only when the earlier values are floats too; otherwise the move would
        // round them.
        moveTo(m_floatExact && isFloat(value) ? Storage::Float : Storage::Double);
    }
    if (m_storage == Storage::Float) {
        if (isFloat(value)) {
            m_floats.push_back(float(value));
            return;
        }
        moveTo(Storage::Double);
    }
    m_doubles.push_back(value);
}

void NumberColumn::moveTo(Storage storage)
{
    const std::size_t count = size();
    // At least one more than the count, for the value that caused the move.
    const std::size_t room = std::max({ m_reserved, count + 1, capacity() });
    const auto fill = [&](auto& into, auto convert) {
        into.reserve(room);
        // Reads through the old storage, so m_storage, m_decimals and m_divisor must not change
        // until the copy is done.
        visit([&](const auto& values) {
            for (std::size_t r = 0; r < count; ++r)
                into.push_back(convert(values[r], r));
        });
    };
    switch (storage) {
    case Storage::Scaled:
        return; // no column moves back
    case Storage::Decimal: {
        GrowingArray<std::uint32_t> codes;
        codes.reserve(room);
        for (const std::int32_t m : m_scaled)
            codes.push_back(decimalCodeOfScaled(m, m_decimals));
        m_decimal.swap(codes);
        break;
    }
    case Storage::Float:
        fill(m_floats, [](double v, std::size_t) { return float(v); });
        break;
    case Storage::Double:
        fill(m_doubles, [](double v, std::size_t) { return v; });
        break;
    }
    // The old array is freed only after the new one is filled: if memory runs out before, the
    // column still holds its values in the old storage.
    if (m_storage == Storage::Scaled)
        GrowingArray<std::int32_t>().swap(m_scaled);
    else if (m_storage == Storage::Decimal)
        GrowingArray<std::uint32_t>().swap(m_decimal);
    else if (m_storage == Storage::Float)
        GrowingArray<float>().swap(m_floats);
    m_storage = storage;
    // The unit belongs to Scaled storage alone. The two flags are kept, because a Decimal column
    // still needs m_floatExact for its next move.
    m_decimals = 0;
    m_divisor = 1;
    m_mostMagnitude = 0;
}

bool NumberColumn::operator==(const NumberColumn& other) const noexcept
{
    // Must come first: the loop reads both columns up to this one's size.
    if (size() != other.size())
        return false;
    for (std::size_t r = 0; r < size(); ++r) {
        if (!sameBits(value(r), other.value(r)))
            return false;
    }
    return true;
}
