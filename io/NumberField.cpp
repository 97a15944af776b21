#include "io/NumberField.h"

#include <limits>

namespace {

inline bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

inline char lower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

inline bool isWord(const char* p, const char* word) noexcept
{
    return lower(p[0]) == word[0] && lower(p[1]) == word[1] && lower(p[2]) == word[2];
}

} // namespace

bool parseFloatField(const char* begin, const char* end, float& value) noexcept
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
        // Only the two words of Qt's C locale; from_chars would also take "infinity" and "nan(...)".
        if (end - p != 3)
            return false;
        if (isWord(p, "inf")) {
            value
                = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            return true;
        }
        if (p == begin && isWord(p, "nan")) {
            value = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        return false;
    }

    // The sign is handled above, so from_chars sees a digit or "." first and cannot take a
    // second sign, a hex prefix or a word.
    float converted = 0;
    if (numberfield::convertUnsigned(p, end, negative, converted) != end)
        return false;
    value = converted;
    return true;
}
