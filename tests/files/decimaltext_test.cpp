// The fast "%.3f" writer and plain decimal reader agree with printf and strtod.
#include "files/decimaltext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// The writer gets the buffer's end as its limit, and its result marks where the text taken into
// the string stops. 400 chars covers the widest value listed: -1e300 prints as a sign, 301 whole
// digits, a point and three decimals, 306 chars.
std::string Fast(double v)
{
    char buffer[400];
    return std::string(buffer, FormatFixed3(buffer, buffer + sizeof buffer, v));
}

std::string Printf(double v)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

} // namespace

TEST(DecimalText, FormatsAsPrintfDoes)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {
        0.0,     -0.0,         0.0005,  0.0015, 2.675,     -2.675,
        1e-9,    -1e-9,        0.1,     1234.5, -2500.125, 1e11,
        1e12,    1e12 + 1,     1e15,    1e300,  -1e300,    999.9995,
        65336.0, 4294967294.0, 1.0 / 3, inf,    -inf,      std::numeric_limits<double>::quiet_NaN()};
    // Every count of whole digits, each side of its power of ten.
    for (double power = 1; power <= 1e12; power *= 10)
        for (double v : {power - 0.001, power, power + 0.001})
            values.insert(values.end(), {v, -v});
    // Fixed seeds make every run test the same values. A whole number of thousandths divided by
    // 1000, e.g. 1234567 to 1234.567, lands on the nearest double just above or below the written
    // value, so the third decimal's rounding is tried both ways.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> thousandths(-2'000'000'000'000LL, 2'000'000'000'000LL);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(static_cast<double>(thousandths(random)) / 1000.0);
        values.push_back(real(random));
    }
    for (double v : values)
        ASSERT_EQ(Fast(v), Printf(v)) << v;
}

TEST(DecimalText, ParsesPlainDecimalsAsStrtodDoes)
{
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> mantissa(-999'999'999'999'999LL, 999'999'999'999'999LL);
    std::uniform_int_distribution<int> places(0, 6);
    for (int i = 0; i < 20000; ++i) {
        std::string text = std::to_string(mantissa(random));
        const int p = places(random);
        // The point goes in only when more digits remain than places, so no text starts with a
        // point: "-42" with three places stays "-42", and "123456" with two becomes "1234.56".
        const std::size_t digitsStart = text[0] == '-' ? 1 : 0;
        if (p > 0 && text.size() - digitsStart > static_cast<std::size_t>(p))
            text.insert(text.size() - p, ".");
        const char* begin = text.c_str();
        double value = 0;
        ASSERT_TRUE(ParsePlainDecimal(begin, text.c_str() + text.size(), value)) << text;
        EXPECT_EQ(begin, text.c_str() + text.size());
        ASSERT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
    }
    // Refused input leaves the pointer where it was; the last case has 16 digits, one more than
    // any accepted text has.
    for (const char* refused : {"", "-", ".5", "x1", "1234567890123456"}) {
        const char* p = refused;
        double v = 0;
        EXPECT_FALSE(ParsePlainDecimal(p, refused + std::strlen(refused), v)) << refused;
        EXPECT_EQ(p, refused);
    }
}
