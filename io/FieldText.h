#pragma once

// The texts of a file (labels, row names, categories, dates) as a user reads them. A table keeps
// each text as the bytes of its field; they are shown as UTF-8, which is what programs write
// today, and a byte that is no part of valid UTF-8 as the Latin-1 character it is, so that a
// file written in Latin-1 shows as it always did.

#include <QString>
#include <string>

QString fieldText(const char* begin, const char* end);
inline QString fieldText(const std::string& bytes)
{
    return fieldText(bytes.data(), bytes.data() + bytes.size());
}

// Whether the bytes [begin, end) are valid UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF): fieldText() then reads every byte as UTF-8.
bool isUtf8(const char* begin, const char* end) noexcept;
