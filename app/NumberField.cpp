#include "app/NumberField.h"

#include <cfloat>
#include <charconv>
#include <limits>

namespace {

// The Latin-1 characters that QChar::isSpace() accepts, which QString::trimmed() removes.
inline bool isFieldSpace(unsigned char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
}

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

// The common tail of both entry points: p is the first digit or point after the sign.
// Returns where from_chars stopped, or nullptr when the number is out of float range.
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
    if (convertUnsigned(p, end, negative, converted) != end)
        return false;
    value = converted;
    return true;
}

const char* parsePlainFloat(const char* begin, const char* end, float& value) noexcept
{
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    if (p == end || !(isDigit(*p) || *p == '.'))
        return nullptr;
    float converted = 0;
    const char* stop = convertUnsigned(p, end, negative, converted);
    if (stop)
        value = converted;
    return stop;
}
