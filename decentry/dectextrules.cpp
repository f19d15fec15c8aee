/*
 * Parses, formats, validates and steps the box's fixed-point values as plain functions of their
 * inputs, using 64-bit arithmetic wherever an int32 could overflow.
 */
#include "dectextrules.h"

#include <algorithm>
#include <limits>

namespace Velquist {

std::optional<qint32> ParseText(const QString& text, int decimalPlaces, const QString& separator,
                                const QLocale& locale)
{
    QString digits = text;
    qsizetype after = 0;
    // With "." and 2 places, "12.3" reads as "123", padded to "1230", and "1.239" as "123", the
    // extra digit cut; with no separator, "5" becomes "500".
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at >= 0) {
        const QString tail = text.mid(at + separator.size());
        after = tail.size();
        digits = text.left(at) + tail.left(decimalPlaces);
    }
    if (after < decimalPlaces)
        digits += QString(decimalPlaces - after, QLatin1Char('0'));
    bool ok = false;
    const int value = locale.toInt(digits, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString FormatValue(qint32 value, int decimalPlaces, const QString& separator)
{
    qint64 divisor = 1;
    for (int i = 0; i < decimalPlaces; ++i)
        divisor *= 10;
    // Negated in 64 bits, so even the most negative int32 has a magnitude; -5 with 2 places gives
    // "-0.05".
    const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / divisor);
    if (decimalPlaces > 0)
        out += separator + QStringLiteral("%1").arg(magnitude % divisor, decimalPlaces, 10, QLatin1Char('0'));
    return out;
}

bool IsValidText(const QString& text, int decimalPlaces, const QString& separator, const QLocale& locale,
                 qint32 minValue, qint32 maxValue)
{
    bool numeric = false;
    // The whole text must first read as a number, so text such as "-" fails before the digit
    // rules.
    locale.toDouble(text, &numeric);
    if (!numeric)
        return false;
    const std::optional<qint32> value = ParseText(text, decimalPlaces, separator, locale);
    return value && *value >= minValue && *value <= maxValue;
}

bool IsAcceptedCharacter(QChar c, const QString& separator)
{
    static const QString accepted = QStringLiteral("01234567890.,+-$\u00A3\b\t");
    return accepted.contains(c) || separator.contains(c);
}

qint32 SpinStep(qint32 value, qint32 step, SpinDirection direction, qint32 minValue, qint32 maxValue)
{
    // Summed in 64 bits, so value plus step cannot wrap before the limit holds it.
    qint64 next = 0;
    if (direction == SpinDirection::Up)
        next = std::min<qint64>(qint64(value) + step, maxValue);
    else
        next = std::max<qint64>(qint64(value) - step, minValue);
    return qint32(
        std::clamp<qint64>(next, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace Velquist
