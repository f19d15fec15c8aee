/*
 * Converts between drive values held as a raw integer with decimal places and their decimal text.
 * SplitNumber checks the shape of a typed number once, and both TypedDecimals and ParseScaled
 * build on it. ReadTypedValue normalises the text, takes the places the user typed as the value's
 * decimals, and parses with them, so the typed precision is kept.
 */
#include "valuetext.h"

#include <limits>

namespace {

// An empty view counts as all digits, so "5." and ".5" pass here; SplitNumber rejects only a text
// whose two halves are both empty.
bool AllDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

struct Split
{
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

// "-.5" splits into negative, an empty whole and "5"; a lone sign or "." gives nullopt, and a
// second point lands in the fraction and fails the digit check.
std::optional<Split> SplitNumber(const QString& text)
{
    QStringView s(text);
    Split out;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        out.negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    out.whole = dot < 0 ? s : s.left(dot);
    out.fraction = dot < 0 ? QStringView() : s.mid(dot + 1);
    if ((out.whole.isEmpty() && out.fraction.isEmpty()) || !AllDigits(out.whole) || !AllDigits(out.fraction))
        return std::nullopt;
    return out;
}

} // namespace

QString FormatScaled(std::int32_t raw, std::int32_t decimals)
{
    // Widened to 64 bits so negating the lowest 32-bit value cannot overflow.
    const qint64 value = raw;
    QString digits = QString::number(value < 0 ? -value : value);
    if (decimals > 0) {
        // Short digits are zero-padded so one digit stays before the point: raw 5 with 2 places
        // becomes "005", then "0.05".
        if (digits.size() <= decimals)
            digits = QString(decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

int TypedDecimals(const QString& text)
{
    const auto split = SplitNumber(text);
    return split ? static_cast<int>(split->fraction.size()) : -1;
}

std::optional<std::int32_t> ParseScaled(const QString& text, std::int32_t decimals)
{
    const auto split = SplitNumber(text);
    // Places are limited to 0..9; the scaling loop below still checks its own range.
    if (!split || decimals < 0 || decimals > 9)
        return std::nullopt;
    QStringView fraction = split->fraction;
    // Trailing zeros beyond the parameter's places change nothing.
    while (fraction.size() > decimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > decimals)
        return std::nullopt;
    qint64 value = 0;
    const auto add = [&value](QStringView digits) {
        for (QChar c : digits) {
            value = value * 10 + (c.unicode() - '0');
            // The magnitude may reach the unsigned 32-bit limit so that "-2147483648" passes here
            // and fits once negated; "2147483648" is refused by the signed check afterwards.
            if (value > std::numeric_limits<std::uint32_t>::max())
                return false;
        }
        return true;
    };
    if (!add(split->whole) || !add(fraction))
        return std::nullopt;
    // Missing places are filled with zeros: "1.5" with 2 places gives 15, then 150.
    for (qsizetype i = fraction.size(); i < decimals; ++i) {
        value *= 10;
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    if (split->negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<TypedValue> ReadTypedValue(const QString& text)
{
    QString number = text.trimmed();
    // A comma is taken as the point only when no point is present, so "1.000,5" keeps its comma
    // and fails the digit check.
    if (!number.contains(QLatin1Char('.')))
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    // The decimals come from the text itself, so ParseScaled cannot refuse for too many places
    // here, only for size.
    const int decimals = TypedDecimals(number);
    if (decimals < 0)
        return std::nullopt;
    const std::optional<std::int32_t> value = ParseScaled(number, decimals);
    if (!value)
        return std::nullopt;
    return TypedValue{*value, decimals};
}
