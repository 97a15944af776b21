#include "io/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

char* writeNumberText(char* out, double value) noexcept
{
    // to_chars would write "-nan" for a nan with its sign bit set; a missing value has no sign.
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    return std::to_chars(out, out + kNumberTextSize, value).ptr;
}

QString numberText(double value)
{
    char text[kNumberTextSize];
    const char* end = writeNumberText(text, value);
    return QString::fromLatin1(text, qsizetype(end - text));
}
