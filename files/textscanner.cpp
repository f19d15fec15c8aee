#include "textscanner.h"

#include <charconv>

namespace ScopeFile {

double ParseReal(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    char text[400];
    std::size_t n = 0;
    for (const char* p = begin; p < end && n < sizeof text; ++p)
        text[n++] = *p == ',' ? '.' : *p;
    double value = 0.0;
    std::from_chars(text, text + n, value);
    return value;
}

} // namespace ScopeFile
