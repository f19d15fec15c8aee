#include "textscanner.h"

#include <charconv>

namespace ScopeFile {

// The line at `p` when it is `<E%d X="%d" Y="%.3f" />` exactly, up to its LF (`end` lies
// past that LF): its time and value, and the result is past the LF. Nothing when the
// line has any other form.
const char* ParseFastLine(const char* p, const char* end, std::int32_t& time, double& value)
{
    if (end - p < 2 || p[0] != '<' || p[1] != 'E')
        return nullptr;
    const char* lineStart = p;
    p += 2;
    auto expect = [&](Bytes text) {
        if (static_cast<std::size_t>(end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0)
            return false;
        p += text.size();
        return true;
    };
    std::uint64_t index = 0;
    const int indexDigits = ReadDigits(p, end, index);
    if (indexDigits == 0 || indexDigits > 10 || !expect(" X=\""))
        return nullptr;
    std::uint64_t digits = 0;
    const int timeDigits = ReadDigits(p, end, digits);
    if (timeDigits == 0 || timeDigits > 10)
        return nullptr;
    if (!expect("\" Y=\"") || !ParsePlainDecimal(p, end, value) || !expect("\" />"))
        return nullptr;
    if (p < end && *p == '\r')
        ++p;
    if (p == end || *p != '\n' || p - lineStart >= kSampleLineLimit)
        return nullptr;
    time = static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
    return p + 1;
}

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
