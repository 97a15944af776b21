#include "io/TableReadResult.h"

#include <charconv>

void fillNumberNames(std::vector<std::string>& names, size_t count)
{
    names.reserve(names.size() + count);
    char buffer[24];
    for (size_t i = 1; i <= count; ++i) {
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, i);
        names.emplace_back(buffer, written.ptr);
    }
}
