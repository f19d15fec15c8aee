#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The number rules of the decimal entry box as plain functions of their inputs, so
// they can be tested without a widget.
namespace Velquist {

// The digits after `separator` cut (not rounded) to `decimalPlaces` and padded with
// zeros, the separator dropped, read as a 32-bit integer in `locale`; nothing when the
// result cannot be read.
std::optional<qint32> ParseText(const QString& text, int decimalPlaces, const QString& separator,
                                const QLocale& locale);

// `value` / 10^decimalPlaces with exactly that many decimals, a leading zero and no
// digit grouping.
QString FormatValue(qint32 value, int decimalPlaces, const QString& separator);

// Numeric in `locale`, and ParseText of it within minValue..maxValue.
bool IsValidText(const QString& text, int decimalPlaces, const QString& separator, const QLocale& locale,
                 qint32 minValue, qint32 maxValue);

// Whether the key filter lets a typed character through: backspace, tab, the digits,
// ".,+-$£" and the characters of the locale's separator.
bool IsAcceptedCharacter(QChar c, const QString& separator);

// One step of a spin button: up adds `step` and is held at maxValue, down subtracts it
// and is held at minValue; the result saturates rather than overflowing.
enum class SpinDirection
{
    Down = -1,
    Up = 1
};
qint32 SpinStep(qint32 value, qint32 step, SpinDirection direction, qint32 minValue, qint32 maxValue);

} // namespace Velquist
