#pragma once

// Number conversion of one text field to the double it writes, without building a QString, and
// with the decimal digits of a plain number kept, so that a column can store it compactly and
// still give back exactly that double.

#include <cstdint>

// The Latin-1 characters that QChar::isSpace() accepts (QString::trimmed() removes them): the
// white space that the number conversion takes, and that reading a field trims from its ends.
inline bool isFieldSpace(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
}

// A number as a field writes it. value is the double nearest to the text (IEEE rounding to
// nearest, ties to even). When `decimal` holds, the text is exactly
// (negative ? -1 : 1) * digits * 10^exponent, with digits free of trailing zeros (0 has exponent
// 0): a plain number of at most 19 significant digits. inf, nan and longer numbers have no such
// form.
struct FieldNumber
{
    double value = 0;
    std::uint64_t digits = 0;
    int exponent = 0;
    bool negative = false;
    bool decimal = false;
};

// Converts the bytes [begin, end) to a number. Accepted: white space around the number (tab,
// line feed, vertical tab, form feed, carriage return, space, 0x85, 0xA0), an optional sign,
// digits with an optional "." and an optional exponent ("e"/"E", sign, digits), the words "inf"
// and "infinity" with an optional sign, and "nan" with an optional sign, all in any letter case
// (nan converts to a value that is not a number; the readers take it as missing).
// Refused: a number beyond the double range (1e400), a number other than zero that rounds to zero
// (1e-400), hex numbers (0x10), "nan(...)", and anything else; a number of any length within the
// range converts to its nearest double. On success stores the number and returns true; on
// failure leaves it untouched and returns false. Never allocates, never throws.
bool parseNumberField(const char* begin, const char* end, FieldNumber& number) noexcept;

// The readers' fast path: converts the plain number -- digits, point, exponent, an optional
// sign, nothing else -- that starts at begin and returns the position after it, where the
// caller checks that the field ends. When the number is the whole field the result is that of
// parseNumberField(). Returns nullptr when no plain number starts at begin or when it lies
// beyond the double range; such a field goes to parseNumberField(), which may still accept it
// (white space, "inf", "nan") or refuse it. Never allocates, never throws.
const char* parsePlainNumber(const char* begin, const char* end, FieldNumber& number) noexcept;
