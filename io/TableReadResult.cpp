/*
 * Makes decimal names with std::to_chars, which uses no locale and writes no terminator, hence the
 * names' ends taken from ptr.
 */
#include "io/TableReadResult.h"

#include <charconv>

std::string numberName(size_t n)
{
    // A 64-bit number has at most 20 digits, so it fits.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, written.ptr);
}

std::string TableReadResult::rowName(size_t r) const
{
    return r < rowNames.size() ? rowNames[r] : numberName(r + 1);
}

void fillNumberNames(std::vector<std::string>& names, size_t count)
{
    names.reserve(names.size() + count);
    char buffer[24];
    for (size_t i = 1; i <= count; ++i) {
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, i);
        names.emplace_back(buffer, written.ptr);
    }
}
