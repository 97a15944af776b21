#include "io/NumberField.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

// The digits of a plain number that a 64-bit integer always holds.
constexpr int kMostDigits = 19;
// An exponent beyond this puts any number of digits outside the double range, or rounds it to
// zero; reading stops counting there, so that an endless exponent cannot overflow.
constexpr int kExponentLimit = 100000;
// Below this, the digits are an exact double, and so are the powers of ten up to 10^22: one
// multiplication or division then rounds once, to the double nearest to the text (Clinger's
// fast path).
constexpr std::uint64_t kExactDigits = std::uint64_t(1) << 53;
constexpr int kExactPower = 22;
constexpr double kPowers[kExactPower + 1] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

inline bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

inline char lower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Whether [p, end) spells word (lower case) in any letter case.
bool spells(const char* p, const char* end, const char* word) noexcept
{
    for (; *word; ++word, ++p) {
        if (p == end || lower(*p) != *word)
            return false;
    }
    return p == end;
}

} // namespace

const char* parsePlainNumber(const char* begin, const char* end, FieldNumber& number) noexcept
{
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* first = p; // the first digit or point, where the standard conversion starts
    std::uint64_t digits = 0;
    int taken = 0; // significant digits in `digits`
    int exponent = 0;
    bool dropped = false; // a digit other than 0 beyond the 19 taken
    bool any = false;
    for (; p < end && isDigit(*p); ++p) {
        any = true;
        const int d = *p - '0';
        if (digits == 0 && d == 0)
            continue; // a leading zero
        if (taken < kMostDigits) {
            digits = digits * 10 + std::uint64_t(d);
            ++taken;
        } else {
            ++exponent;
            dropped = dropped || d != 0;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p) {
            any = true;
            const int d = *p - '0';
            if (taken < kMostDigits) {
                if (digits != 0 || d != 0) {
                    digits = digits * 10 + std::uint64_t(d);
                    ++taken;
                }
                --exponent;
            } else {
                dropped = dropped || d != 0;
            }
        }
    }
    if (!any)
        return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        int sign = 1;
        if (q < end && (*q == '+' || *q == '-')) {
            sign = *q == '-' ? -1 : 1;
            ++q;
        }
        if (q < end && isDigit(*q)) {
            int e = 0;
            for (; q < end && isDigit(*q); ++q) {
                if (e < kExponentLimit)
                    e = e * 10 + (*q - '0');
            }
            exponent += sign * e;
            p = q;
        }
        // An "e" without digits after it is no exponent: the number ends before it.
    }
    const char* stop = p;

    FieldNumber n;
    n.negative = negative;
    if (digits == 0) {
        n.value = negative ? -0.0 : 0.0;
        n.decimal = true;
        number = n;
        return stop;
    }
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    double value = 0;
    if (!dropped && digits <= kExactDigits && exponent >= -kExactPower && exponent <= kExactPower) {
        value = exponent >= 0 ? double(digits) * kPowers[exponent] : double(digits) / kPowers[-exponent];
    } else {
        // The sign is handled above, so from_chars sees a digit or "." first and cannot take a
        // second sign, a hex prefix or a word. Out of range (an overflow, or a number that rounds
        // to zero) it reports an error.
        const auto [converted, error] = std::from_chars(first, stop, value, std::chars_format::general);
        if (error != std::errc() || converted != stop)
            return nullptr;
        if (value == 0 || value == std::numeric_limits<double>::infinity())
            return nullptr;
    }
    n.value = negative ? -value : value;
    n.digits = digits;
    n.exponent = exponent;
    n.decimal = !dropped;
    number = n;
    return stop;
}

bool parseNumberField(const char* begin, const char* end, FieldNumber& number) noexcept
{
    while (begin < end && isFieldSpace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && isFieldSpace(static_cast<unsigned char>(end[-1])))
        --end;
    if (begin == end)
        return false;

    const char* p = begin;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (p == end)
        return false;
    if (!isDigit(*p) && *p != '.') {
        FieldNumber word;
        word.negative = negative;
        if (spells(p, end, "inf") || spells(p, end, "infinity")) {
            word.value = negative ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
        } else if (spells(p, end, "nan")) {
            word.value = std::numeric_limits<double>::quiet_NaN();
        } else {
            return false;
        }
        number = word;
        return true;
    }
    FieldNumber converted;
    if (parsePlainNumber(begin, end, converted) != end)
        return false;
    number = converted;
    return true;
}
