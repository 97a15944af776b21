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
