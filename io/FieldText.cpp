/*
 * Turns raw bytes into a QString, reading them as UTF-8 where valid and as Latin-1 elsewhere. Pure
 * ASCII and wholly valid text are converted in one Qt call; only mixed text is decoded piece by
 * piece. The validity check and the mixed decoding share one sequence decoder, so they agree on
 * what is valid.
 */
#include "io/FieldText.h"

namespace {

// The length of the valid UTF-8 sequence at p (2 to 4) and its code point, or 0 when the bytes
// at p are not one.
int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& code) noexcept
{
    const unsigned char lead = p[0];
    int length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // Tested before the later bytes are read, so a sequence cut by the end never reads past it.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode fail here: E0 80 AF decodes to 0x2F,
    // below the 0x800 three bytes must reach.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool isUtf8(const char* begin, const char* end) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    while (p < stop) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t code = 0;
        const int length = utf8Sequence(p, stop, code);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QString fieldText(const char* begin, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    // Plain ASCII, by far the most common text, needs no look at sequences.
    const auto* ascii = p;
    while (ascii < stop && *ascii < 0x80)
        ++ascii;
    if (ascii == stop)
        return QString::fromLatin1(begin, qsizetype(end - begin));
    if (isUtf8(begin, end))
        return QString::fromUtf8(begin, qsizetype(end - begin));
    QString text;
    text.reserve(qsizetype(end - begin));
    while (p < stop) {
        char32_t code = *p;
        int length = 1;
        if (*p >= 0x80) {
            length = utf8Sequence(p, stop, code);
            if (length == 0) {
                // The failed call may have left partial bits in code, so it is set again: a lone
                // E9 gives U+00E9.
                code = *p; // Latin-1
                length = 1;
            }
        }
        // A code point above 0xFFFF is appended as two UTF-16 units.
        text.append(QChar::fromUcs4(code));
        p += length;
    }
    return text;
}
