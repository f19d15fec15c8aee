#pragma once

#include <QChar>
#include <QString>

#include <optional>

// The texts of the number box, without a widget: what may be typed, how a text reads as a
// value and how a value is shown. Qt Core only.
struct NumTextForm
{
    enum class Kind
    {
        Number,
        // hh:mm:ss, the value a fraction of a day.
        Time
    };
    Kind kind = Kind::Number;
    int decimals = 0;
    bool negativeAllowed = false;
    QChar separator = QLatin1Char('.');
    // The largest hour a time may have (a duration may pass 23).
    int maxHours = 99;
};

// Whether a text may stand in the box while typing: a number's digits, a leading "-"
// when negatives are allowed and one separator followed by no more than `decimals`
// digits (a whole-number box lets a fraction stand, to refuse it when taken); a time's digits and up to two
// ":" with parts no longer than they can be.
bool NumTextAllowed(const QString& text, const NumTextForm& form);

// The text after `inserted` is put between `before` and `after` (both already allowed),
// keeping each inserted character only when the text stays allowed; what was refused
// is dropped, so pasted text is filtered by the typing rules. A "." or "," typed into a
// number is the form's separator.
QString NumTextInsert(const QString& before, const QString& inserted, const QString& after,
                      const NumTextForm& form);

// The value of a text, rounded to the form's decimals (a time to whole seconds), or
// nothing when the text cannot be read: an empty text or a lone "-", a fraction in a
// whole-number form, a time without
// three parts or with minutes or seconds over 59 or hours over maxHours.
std::optional<double> NumTextValue(const QString& text, const NumTextForm& form);

// A value as the box shows it: fixed decimals with the form's separator, or hh:mm:ss
// rounded to the second.
QString NumTextShow(double value, const NumTextForm& form);

// A value rounded as the box keeps it.
double NumTextRound(double value, const NumTextForm& form);

inline constexpr double kSecondsPerDay = 86400.0;
