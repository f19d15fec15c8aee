/*
 * Tests conversion between raw integers scaled by a count of decimal places and their text, in
 * both directions, and reading a typed value that carries its own decimal places.
 */
#include "drive/valuetext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

TEST(ValueText, ScaledValuesBothWays)
{
    struct Format
    {
        std::int32_t raw, decimals;
        const char* text;
    };
    // The text always shows exactly the given number of places; for example, -5 with 2 places
    // gives "-0.05". INT32_MIN formats without overflow, and negative places act as 0.
    const Format formats[] = {{1234, 2, "12.34"},
                              {0, 2, "0.00"},
                              {-5, 2, "-0.05"},
                              {5, 0, "5"},
                              {-1234, 1, "-123.4"},
                              {7, 3, "0.007"},
                              {INT32_MIN, 2, "-21474836.48"},
                              {INT32_MAX, 0, "2147483647"},
                              {12, -1, "12"}};
    for (const Format& f : formats)
        EXPECT_EQ(FormatScaled(f.raw, f.decimals), f.text) << f.raw << " with " << f.decimals;

    struct Parse
    {
        const char* text;
        std::int32_t decimals;
        std::optional<std::int32_t> raw;
    };
    // A value with more places than allowed is accepted only if the extra digits are zeros:
    // "12.340" with 2 gives 1234, but "12.345" fails. Exponents, commas, a bare sign and results
    // outside int32 give nullopt.
    const Parse parses[] = {
        {"12.34", 2, 1234},
        {"12.5", 2, 1250},
        {"-3", 1, -30},
        {"+0.5", 1, 5},
        {".5", 1, 5},
        {"12.340", 2, 1234},
        {"12.345", 2, {}},
        {"1e3", 0, {}},
        {"", 0, {}},
        {"-", 0, {}},
        {"1.2.3", 2, {}},
        {"2147483647", 0, INT32_MAX},
        {"2147483648", 0, {}},
        {"-2147483648", 0, INT32_MIN},
        {"99999999999", 1, {}},
        {"12,5", 1, {}},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(ParseScaled(QString::fromLatin1(p.text), p.decimals), p.raw)
            << p.text << " with " << p.decimals;
    // Trailing zeros count as typed places, so "12.340" gives 3. Text that is not a number gives
    // -1.
    EXPECT_EQ(TypedDecimals("12.340"), 3);
    EXPECT_EQ(TypedDecimals("-7"), 0);
    EXPECT_EQ(TypedDecimals("x"), -1);
}

// A value typed into the write window: its digits with the point (or comma) taken out, and the
// places after it; shown back with those places.
TEST(ValueText, TypedValuesKeepTheirOwnDecimalPlaces)
{
    struct Case
    {
        const char* text;
        std::optional<TypedValue> value;
    };
    // Either a point or a comma is accepted, surrounding spaces are trimmed, and the digit after
    // the separator sets the decimals ("-.5" gives -5 with 1 place). Blank text, stray letters, a
    // second separator and values beyond int32 give nullopt.
    const Case cases[] = {
        {"12.5", TypedValue{125, 1}},   {"-0,25", TypedValue{-25, 2}}, {"7", TypedValue{7, 0}},
        {" 3.00 ", TypedValue{300, 2}}, {"-.5", TypedValue{-5, 1}},    {"", std::nullopt},
        {"   ", std::nullopt},          {"12a", std::nullopt},         {"1.2.3", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TypedValue> read = ReadTypedValue(QString::fromLatin1(c.text));
        ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->value, c.value->value) << c.text;
            EXPECT_EQ(read->decimals, c.value->decimals) << c.text;
        }
    }
    EXPECT_EQ(FormatScaled(105, 2), QStringLiteral("1.05"));
}
