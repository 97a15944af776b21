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

// The readers' fast path for a field that starts at begin and ends at the first separator
// (or at end, the end of the line). When the field is a plain number -- no white space, no
// word -- that ends right at separator or end, stores its value as parseFloatField() would
// and returns the position after it. Otherwise returns nullptr and leaves the field to
// parseFloatField(), which may still accept it (white space) or reject it.
const char* parsePlainFloat(const char* begin, const char* end, char separator, float& value) noexcept;
