#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// "%.3f" of a value into [p, end) with "." as the point, byte for byte as printf writes it.
// Recorded values are mostly decimals with up to three places; for those the digits come
// from the integer of thousandths, which is exact when that integer divided back gives the
// value itself (the value is then the double nearest to it, far closer than 0.0005).
inline char* FormatFixed3(char* p, char* end, double value)
{
    if (std::fabs(value) < 1e12) {
        const double scaled = value * 1000.0;
        const auto thousandths = static_cast<std::int64_t>(std::llround(scaled));
        if (static_cast<double>(thousandths) / 1000.0 == value &&
            !(thousandths == 0 && std::signbit(value))) {
            std::uint64_t magnitude = thousandths < 0 ? static_cast<std::uint64_t>(-thousandths)
                                                      : static_cast<std::uint64_t>(thousandths);
            if (thousandths < 0)
                *p++ = '-';
            char digits[24];
            int n = 0;
            do {
                digits[n++] = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0 || n < 4);
            for (int i = n - 1; i >= 3; --i)
                *p++ = digits[i];
            *p++ = '.';
            *p++ = digits[2];
            *p++ = digits[1];
            *p++ = digits[0];
            return p;
        }
    }
    return std::to_chars(p, end, value, std::chars_format::fixed, 3).ptr;
}

// Eight digit values (0 to 9) in the bytes of `d`, the most significant in the lowest
// byte, as one number: pairs, then quads, then the halves, one multiply each.
[[gnu::always_inline]] inline std::uint64_t CombineDigits8(std::uint64_t d)
{
    d = (d * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FFULL;
    d = (d * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFFULL;
    return (d * (10000 * (1ULL << 32) + 1)) >> 32;
}

// Whether each byte of `word` is a digit, after `d = word - "00000000"`: a byte that is not
// has its top bit set in the result, as long as no byte below it is one.
[[gnu::always_inline]] inline std::uint64_t NonDigitBytes(std::uint64_t d)
{
    return (d | (d + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
}

// Reads the run of decimal digits at `p` (at most 19) into `value`; the number of digits.
// Eight at a time when the buffer has room for a full word.
inline int ReadDigits(const char*& p, const char* end, std::uint64_t& value)
{
    int count = 0;
    while (end - p >= 8 && count <= 11) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t d = word - 0x3030303030303030ULL;
        // A byte that is not a digit has its top bit set here; borrows only run to later bytes.
        const std::uint64_t nonDigit = NonDigitBytes(d);
        const int n = nonDigit ? __builtin_ctzll(nonDigit) / 8 : 8;
        if (n == 0)
            return count;
        // The n digits to the top bytes, zeros (leading digits 0) below, then combine pairs.
        const std::uint64_t v = CombineDigits8(n == 8 ? d : d << (8 * (8 - n)));
        static constexpr std::uint64_t kScale[] = {1,      10,      100,      1000,     10000,
                                                   100000, 1000000, 10000000, 100000000};
        value = value * kScale[n] + v;
        count += n;
        p += n;
        if (n < 8)
            return count;
    }
    while (p < end && *p >= '0' && *p <= '9' && count < 19) {
        value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');
        ++count;
    }
    return count;
}

// The inverse for the plain forms a writer leaves: an optional "-", digits, and an
// optional "." or "," with more digits, up to 15 digits in all. The value is the
// mantissa divided by a power of ten, which the division rounds exactly as strtod
// would. False (and nothing read) for any other form.
inline bool ParsePlainDecimal(const char*& p, const char* end, double& value)
{
    static constexpr double kPowers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative)
        ++q;
    std::uint64_t mantissa = 0;
    int digits = ReadDigits(q, end, mantissa);
    if (digits == 0 || digits > 15)
        return false;
    int fraction = 0;
    if (q < end && (*q == '.' || *q == ',')) {
        ++q;
        fraction = ReadDigits(q, end, mantissa);
        digits += fraction;
    }
    if (digits > 15 || (q < end && *q >= '0' && *q <= '9'))
        return false;
    const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}
