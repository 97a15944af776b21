#pragma once

// The text of a number as the program shows and saves it: the shortest text that reads back
// as the same double, in fixed or exponent form, whichever is shorter (fixed on a tie):
// 4.3, 123456789, 0.123456789, 1e+06, 1e-04, 1e+39, -0; "nan", "inf" and "-inf" for the values
// that are no finite number.

#include <QString>

// Room for the longest such text, "-2.2250738585072014e-308", and more.
inline constexpr int kNumberTextSize = 32;

// Writes the text of value at out (which has room for kNumberTextSize bytes) and returns the
// position after it. Never allocates, never throws.
char* writeNumberText(char* out, double value) noexcept;

// The same text as a QString.
QString numberText(double value);
