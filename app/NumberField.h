#pragma once

// Number conversion of one text field, byte for byte as QString::toFloat() converts the
// same Latin-1 text under the C locale, without building a QString.

// Converts the Latin-1 bytes [begin, end) to a float. Accepted: white space around the
// number (tab, line feed, vertical tab, form feed, carriage return, space, 0x85, 0xA0),
// an optional sign, digits with an optional "." and an optional exponent ("e"/"E", sign,
// digits), or the words "inf" (with optional sign) and "nan" (without sign) in any letter
// case. The text is parsed as a double and then narrowed, so a value above FLT_MAX or a
// non-zero value that narrows to 0 fails, as it does for QString::toFloat().
// On success stores the value and returns true; on failure leaves value untouched and
// returns false. Never allocates, never throws.
bool parseFloatField(const char* begin, const char* end, float& value) noexcept;

// The readers' fast path: converts the plain number -- digits, point, exponent, an optional
// sign, nothing else -- that starts at begin and returns the position after it, where the
// caller checks that the field ends. When the number is the whole field the result is that
// of parseFloatField(). Returns nullptr when no plain number starts at begin or when it is
// out of float range; such a field goes to parseFloatField(), which may still accept it
// (white space, "inf", "nan") or reject it.
const char* parsePlainFloat(const char* begin, const char* end, float& value) noexcept;
