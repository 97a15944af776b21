#pragma once

// Number conversion of one text field, byte for byte as QString::toFloat() converts the
// same Latin-1 text under the C locale, without building a QString.

#include <cfloat>
#include <charconv>

// The Latin-1 characters that QChar::isSpace() accepts (QString::trimmed() removes them): the
// white space that the number conversion takes, and that reading a field trims from its ends.
inline bool isFieldSpace(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
}

// Converts the Latin-1 bytes [begin, end) to a float. Accepted: white space around the
// number (tab, line feed, vertical tab, form feed, carriage return, space, 0x85, 0xA0),
// an optional sign, digits with an optional "." and an optional exponent ("e"/"E", sign,
// digits), or the words "inf" (with optional sign) and "nan" (without sign) in any letter
// case. The text is parsed as a double and then narrowed, so a value above FLT_MAX or a
// non-zero value that narrows to 0 fails, as it does for QString::toFloat().
// On success stores the value and returns true; on failure leaves value untouched and
// returns false. Never allocates, never throws.
bool parseFloatField(const char* begin, const char* end, float& value) noexcept;

namespace numberfield {

// The common tail of both conversions: p is the first digit or point after the sign.
// Parses a double and narrows it as QString::toFloat() does; returns where the number
// stopped, or nullptr when there is none or it is out of float range.
inline const char* convertUnsigned(const char* p, const char* end, bool negative, float& value) noexcept
{
    double d = 0;
    const auto [stop, error] = std::from_chars(p, end, d, std::chars_format::general);
    if (error != std::errc())
        return nullptr;
    if (d > double(FLT_MAX))
        return nullptr;
    const float f = float(d);
    if (f == 0.0f && d != 0.0)
        return nullptr; // underflow: Qt refuses a non-zero number that becomes 0
    value = negative ? -f : f;
    return stop;
}

} // namespace numberfield

// The readers' fast path: converts the plain number -- digits, point, exponent, an optional
// sign, nothing else -- that starts at begin and returns the position after it, where the
// caller checks that the field ends. When the number is the whole field the result is that
// of parseFloatField(). Returns nullptr when no plain number starts at begin or when it is
// out of float range; such a field goes to parseFloatField(), which may still accept it
// (white space, "inf", "nan") or reject it. Inline: it runs once per value of a table.
inline const char* parsePlainFloat(const char* begin, const char* end, float& value) noexcept
{
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return nullptr;
    return numberfield::convertUnsigned(p, end, negative, value);
}
