/*
 * Converts between the number box's text and its value under a NumTextForm, with no widget
 * involved. NumTextAllowed dispatches to a character-by-character check for numbers or for
 * hh:mm:ss times. NumTextInsert reuses that check to filter inserted characters one at a time.
 * NumTextValue applies it again before parsing, then enforces what the typing rules leave open:
 * three time parts, the 59 and maxHours limits, and no fraction in a whole-number form.
 * NumTextRound and NumTextShow share RoundTo for numbers.
 */
#include "numtext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWholeNumberTypedDecimals = 9;

// Returns 1 for 0 and for any negative n, because the loop only runs for n of 10 or more.
int DigitCount(int n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

bool NumberAllowed(const QString& text, const NumTextForm& form)
{
    // A whole-number box still lets a fraction be typed, so that the entry is refused whole
    // when taken rather than read as another number ("12.7" is not 127).
    const int decimals = form.decimals > 0 ? form.decimals : kWholeNumberTypedDecimals;
    bool separatorSeen = false;
    int fractionDigits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits count, so digits of other scripts are refused.
        if (c.isDigit() && c.unicode() < 128) {
            if (separatorSeen && ++fractionDigits > decimals)
                return false;
        } else if (c == QLatin1Char('-')) {
            // A minus is allowed only at index 0 and only when the form allows negatives.
            if (i != 0 || !form.negativeAllowed)
                return false;
        } else if (c == form.separator) {
            if (separatorSeen)
                return false;
            separatorSeen = true;
        } else {
            return false;
        }
    }
    return true;
}

bool TimeAllowed(const QString& text, const NumTextForm& form)
{
    // The hour part may be as long as maxHours has digits, but never shorter than two: maxHours 99
    // or 5 allows 2 digits, 120 allows 3.
    const int hourDigits = std::max(2, DigitCount(std::max(0, form.maxHours)));
    int part = 0;
    int partDigits = 0;
    for (const QChar c : text) {
        // A third ':' is refused. Parts may be empty while typing, and a part's length is checked,
        // not its value, so "99:99" still stands.
        if (c == QLatin1Char(':')) {
            if (++part > 2)
                return false;
            partDigits = 0;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (++partDigits > (part == 0 ? hourDigits : 2))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

double RoundTo(double value, int decimals)
{
    // Example: 1.25 with 1 decimal scales to 12.5, rounds away from zero to 13 and gives 1.3.
    // Likewise, -0.04 gives -0.0, which the return turns into 0.0.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0"
}

} // namespace

bool NumTextAllowed(const QString& text, const NumTextForm& form)
{
    return form.kind == NumTextForm::Kind::Time ? TimeAllowed(text, form) : NumberAllowed(text, form);
}

QString NumTextInsert(const QString& before, const QString& inserted, const QString& after,
                      const NumTextForm& form)
{
    QString kept;
    for (QChar c : inserted) {
        // Either decimal mark typed is the box's own: a number box has no group separators,
        // so "3,5" can only mean 3.5.
        if (form.kind == NumTextForm::Kind::Number && (c == QLatin1Char('.') || c == QLatin1Char(',')))
            c = form.separator;
        // Each character is judged in its place between before, the characters already kept and
        // after; a refused one is skipped without stopping the rest.
        if (NumTextAllowed(before + kept + c + after, form))
            kept += c;
    }
    return before + kept + after;
}

std::optional<double> NumTextValue(const QString& text, const NumTextForm& form)
{
    if (!NumTextAllowed(text, form))
        return std::nullopt;
    if (form.kind == NumTextForm::Kind::Time) {
        // Empty parts fail toInt and are refused, as in "1::5".
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() != 3)
            return std::nullopt;
        int hms[3] = {};
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            hms[i] = parts[i].toInt(&ok);
            if (!ok)
                return std::nullopt;
        }
        if (hms[0] > form.maxHours || hms[1] > 59 || hms[2] > 59)
            return std::nullopt;
        // Example: 01:30:00 is 5400 seconds, which is 0.0625 of a day.
        return (hms[0] * 3600 + hms[1] * 60 + hms[2]) / kSecondsPerDay;
    }
    // "-", ".", "-." hold no digit.
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    QString plain = text;
    plain.replace(form.separator, QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // A whole-number box takes no fraction.
    if (form.decimals <= 0 && value != std::trunc(value))
        return std::nullopt;
    return RoundTo(value, form.decimals);
}

double NumTextRound(double value, const NumTextForm& form)
{
    if (form.kind == NumTextForm::Kind::Time)
        return std::round(value * kSecondsPerDay) / kSecondsPerDay;
    return RoundTo(value, form.decimals);
}

QString NumTextShow(double value, const NumTextForm& form)
{
    if (!std::isfinite(value))
        return QString();
    if (form.kind == NumTextForm::Kind::Time) {
        // Negative times show as 00:00:00, and hours do not wrap at 24: 1.5 days shows as
        // 36:00:00.
        const long long total = std::max(0LL, std::llround(value * kSecondsPerDay));
        return QStringLiteral("%1:%2:%3")
            .arg(total / 3600, 2, 10, QLatin1Char('0'))
            .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(total % 60, 2, 10, QLatin1Char('0'));
    }
    // Formats with '.' and then swaps in the separator: 3.5 with 2 decimals and ',' gives "3,50".
    QString text = QString::number(RoundTo(value, form.decimals), 'f', form.decimals);
    text.replace(QLatin1Char('.'), form.separator);
    return text;
}
