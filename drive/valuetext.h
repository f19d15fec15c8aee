#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A drive value travels as a raw integer with its decimal places: 1234 with 2 is 12.34.

// The raw value with its decimal places applied, exactly: 1234, 2 -> "12.34"; -5, 2 -> "-0.05".
QString FormatScaled(std::int32_t raw, std::int32_t decimals);

// A typed decimal value ("12.34", "-5", "+0.5") as the raw value for `decimals` places.
// Nothing when the text is not a plain decimal number, has more significant decimal
// places than `decimals`, or does not fit 32 bits.
std::optional<std::int32_t> ParseScaled(const QString& text, std::int32_t decimals);

// The decimal places the text was typed with ("12.340" -> 3), or -1 when it is not a number.
int TypedDecimals(const QString& text);

// A value typed with the decimal places it is to be written with: "12.5" is 125 with 1, and
// a comma stands for the point ("-0,25" is -25 with 2). Nothing for an empty text, one that
// is no plain decimal number, or one that does not fit 32 bits.
struct TypedValue
{
    std::int32_t value = 0;
    std::int32_t decimals = 0;
};
std::optional<TypedValue> ReadTypedValue(const QString& text);
