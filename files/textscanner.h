#pragma once

#include "decimaltext.h"
#include "scopefile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

// The scope file's text scanner: lines found a block at a time, element lines in the
// writer's own form parsed a word at a time, and the numbers of the other lines. The word
// at a time parses and the line feeds stay inline here, so the loops that call them keep
// them inlined.
namespace ScopeFile {

using Bytes = std::string_view;

// atoi: blanks, an optional sign, the leading digits; 0 when there are none. Saturates
// instead of overflowing.
inline std::int64_t ParseInteger(Bytes text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < std::numeric_limits<std::int64_t>::max() / 16)
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Bit i set where b[i] is `c`, for the 64 bytes at b.
inline std::uint64_t ByteMask64(const char* b, char c)
{
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi8(c);
    const auto part = [&](int at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        return std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, k))));
    };
    return part(0) | part(16) << 16 | part(32) << 32 | part(48) << 48;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t(b[i] == c) << i;
    return mask;
#endif
}

template <typename T> T LoadBytes(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
inline std::uint16_t Load16(const char* p)
{
    return LoadBytes<std::uint16_t>(p);
}
inline std::uint32_t Load32(const char* p)
{
    return LoadBytes<std::uint32_t>(p);
}
inline std::uint64_t Load64(const char* p)
{
    return LoadBytes<std::uint64_t>(p);
}

// The line at `p` when it is `<E%d X="%d" Y="%.3f" />` exactly, up to its LF (`end` lies
// past that LF): its time and value, and the result is past the LF. Nothing when the
// line has any other form.
const char* ParseFastLine(const char* p, const char* end, std::int32_t& time, double& value);

// The line [p, lf) when it is an element line `<E%d X="%d" Y="%.3f" />` with up to eight
// digits for the index and the time and up to five before the point. Its fields stay
// digit bytes, for `WideTime` and `WideValue` to turn into numbers later, a batch at a
// time. False for any other line. 64 bytes from `p` must be readable. Each field's
// length is where its digits stop, found a word at a time.
inline bool ParseWideLine(const char* p, const char* lf, std::uint64_t& timeBytes, std::uint64_t& valueBytes)
{
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    if (Load16(p) != Load16("<E"))
        return false;
    // The digits of a field run to its first stop; no stop in the word means eight
    // digits when the next byte is not one, and a stop in the first byte means none.
    std::uint64_t d = Load64(p + 2) - kZeros;
    std::uint64_t stops = NonDigitBytes(d);
    if ((stops & 0x80) != 0 || (stops == 0 && p[10] != ' '))
        return false;
    const char* q = p + 2 + (stops == 0 ? 8 : __builtin_ctzll(stops) >> 3);
    if (Load32(q) != Load32(" X=\""))
        return false;
    q += 4;
    d = Load64(q) - kZeros;
    stops = NonDigitBytes(d);
    if ((stops & 0x80) != 0 || (stops == 0 && q[8] != '"'))
        return false;
    const int timeDigits = stops == 0 ? 8 : __builtin_ctzll(stops) >> 3;
    const std::uint64_t timeDigitBytes = d << (64 - 8 * timeDigits);
    q += timeDigits;
    if ((Load64(q) & 0xFFFFFFFFFFULL) != (Load64("\" Y=\"\0\0\0") & 0xFFFFFFFFFFULL))
        return false;
    q += 5;
    const bool negative = *q == '-';
    q += negative;
    d = Load64(q) - kZeros;
    stops = NonDigitBytes(d);
    const int intDigits = __builtin_ctzll(stops | (std::uint64_t(1) << 63)) >> 3;
    if (intDigits == 0 || intDigits > 5)
        return false;
    // The point, three digits and `" />` make one word.
    const std::uint64_t tail = Load64(q + intDigits);
    const std::uint64_t fraction = tail - 0x30303000ULL;
    const auto point = static_cast<char>(tail);
    if ((tail >> 32) != Load32("\" />") || ((fraction | (fraction + 0x76767600ULL)) & 0x80808000ULL) != 0 ||
        (point != '.' && point != ','))
        return false;
    const char* e = q + intDigits + 8;
    if (e + (*e == '\r') != lf)
        return false;
    // Up to five integer digits then the three decimals: the digits of the thousandths.
    const std::uint64_t integerPart = (d << (64 - 8 * intDigits)) >> 24;
    const std::uint64_t decimals = (fraction & 0xFFFFFF00ULL) << 32;
    timeBytes = timeDigitBytes;
    valueBytes = (integerPart | decimals) << 1 | negative; // the top bit is free
    return true;
}

inline std::int32_t WideTime(std::uint64_t timeBytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(CombineDigits8(timeBytes)));
}

inline double WideValue(std::uint64_t valueBytes)
{
    // Thousandths divided by 1000: the double nearest the text, as strtod gives it.
    const double magnitude = static_cast<double>(CombineDigits8(valueBytes >> 1)) / 1000.0;
    return (valueBytes & 1) != 0 ? -magnitude : magnitude;
}

// A real number as the file writes it, with "." or "," as the decimal point: a file
// written under another locale reads back the same values.
double ParseReal(const char* begin, const char* end);

#if defined(__x86_64__) && defined(__GNUC__)
#define VARNESK_TWO_BUILDS [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define VARNESK_TWO_BUILDS
#endif

// The line feeds of [begin, end) in order, found 64 bytes at a time. Finding where each
// line ends before parsing it leaves the parse of one line independent of the last.
class LineFeeds
{
public:
    LineFeeds(const char* begin, const char* end) : m_block(begin), m_end(end) { m_mask = scan(); }
    const char* next()
    {
        while (m_mask == 0) {
            m_block += 64;
            if (m_block >= m_end)
                return nullptr;
            // The parse between two blocks keeps the processor from running ahead to the
            // next misses by itself.
            __builtin_prefetch(m_block + 1024);
            m_mask = scan();
        }
        const char* lf = m_block + __builtin_ctzll(m_mask);
        m_mask &= m_mask - 1;
        return lf;
    }

private:
    std::uint64_t scan() const
    {
        if (m_end - m_block >= 64)
            return ByteMask64(m_block, '\n');
        std::uint64_t mask = 0;
        for (int i = 0; i < m_end - m_block; ++i)
            mask |= std::uint64_t(m_block[i] == '\n') << i;
        return mask;
    }

    const char* m_block;
    const char* m_end;
    std::uint64_t m_mask;
};

// Cuts a byte stream into lines at LF, CR LF read as LF, each kept up to the settings
// line limit, and hands them to the reader; element lines in the writer's form take a
// fused path. A line cut by the end of a piece waits in a carry for the next piece.
template <typename Reader> class LineSplitter
{
public:
    explicit LineSplitter(Reader& reader) : m_reader(reader) {}

    // Built twice on x86-64, and the second build picked when the processor has AVX2 and
    // BMI2: the element-line parse then takes fewer instructions.
    VARNESK_TWO_BUILDS void feed(const char* p, const char* end)
    {
        if (!m_carry.empty() || m_overflow) {
            p = carry(p, end);
            if (p == end)
                return;
        }
        LineFeeds feeds(p, end);
        while (const char* lf = feeds.next()) {
            if (!(end - p >= 64 && m_reader.wideLine(p, lf)) && !m_reader.fastLine(p, lf + 1))
                deliver(Bytes(p, static_cast<std::size_t>(lf - p)));
            p = lf + 1;
        }
        if (p < end)
            carry(p, end);
    }

    void finish()
    {
        if (!m_carry.empty() || m_overflow)
            flushCarry();
    }

private:
    // Adds to the carried line up to the next LF; past that LF, or `end` when there is none.
    const char* carry(const char* p, const char* end)
    {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        // One character beyond the limit is kept so that a CR before the LF can be told apart.
        const std::size_t room =
            kSettingsLineLimit + 1 > m_carry.size() ? kSettingsLineLimit + 1 - m_carry.size() : 0;
        const std::size_t take = std::min<std::size_t>(room, static_cast<std::size_t>(stop - p));
        m_carry.append(p, take);
        if (take < static_cast<std::size_t>(stop - p))
            m_overflow = true;
        if (!lf)
            return end;
        flushCarry();
        return lf + 1;
    }
    void deliver(Bytes text)
    {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        m_reader.line(text);
    }
    void flushCarry()
    {
        if (m_overflow) {
            m_carry.resize(kSettingsLineLimit);
            m_reader.line(m_carry);
        } else {
            deliver(m_carry);
        }
        m_carry.clear();
        m_overflow = false;
    }

    Reader& m_reader;
    std::string m_carry;
    bool m_overflow = false;
};

} // namespace ScopeFile
