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
        // Any integer passes the check below only if it is the right one, so a plain
        // truncation after adding a half is rounding enough (and needs no libm call).
        const auto thousandths = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
        if (static_cast<double>(thousandths) / 1000.0 == value &&
            !(thousandths == 0 && std::signbit(value))) {
            static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                             "25262728293031323334353637383940414243444546474849"
                                             "50515253545556575859606162636465666768697071727374"
                                             "75767778798081828384858687888990919293949596979899";
            static constexpr std::uint64_t kPowers[] = {1,         10,         100,         1000,
                                                        10000,     100000,     1000000,     10000000,
                                                        100000000, 1000000000, 10000000000, 100000000000};
            std::uint64_t magnitude = thousandths < 0 ? static_cast<std::uint64_t>(-thousandths)
                                                      : static_cast<std::uint64_t>(thousandths);
            if (thousandths < 0)
                *p++ = '-';
            const auto places = static_cast<unsigned>(magnitude % 1000);
            std::uint64_t whole = magnitude / 1000;
            int digits = 1;
            while (digits < 12 && whole >= kPowers[digits])
                ++digits;
            // Written in place from the right: the text is read back at once by whoever
            // copies the line, and a copy out of a scratch buffer would wait on these stores.
            char* q = p + digits;
            while (whole >= 100) {
                q -= 2;
                std::memcpy(q, kPairs + 2 * (whole % 100), 2);
                whole /= 100;
            }
            if (whole >= 10)
                std::memcpy(q - 2, kPairs + 2 * whole, 2);
            else
                q[-1] = static_cast<char>('0' + whole);
            p += digits;
            *p++ = '.';
            *p++ = static_cast<char>('0' + places / 100);
            std::memcpy(p, kPairs + 2 * (places % 100), 2);
            return p + 2;
        }
    }
    return std::to_chars(p, end, value, std::chars_format::fixed, 3).ptr;
}

// Puts `point` in place of the "." of the number in [number, end), moving what follows;
// the new end. Room for the longer text is the caller's.
inline char* ReplacePoint(char* number, char* end, const char* point, std::size_t pointSize)
{
    auto* dot = static_cast<char*>(std::memchr(number, '.', static_cast<std::size_t>(end - number)));
    if (!dot)
        return end;
    std::memmove(dot + pointSize, dot + 1, static_cast<std::size_t>(end - dot - 1));
    std::memcpy(dot, point, pointSize);
    return end + pointSize - 1;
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
