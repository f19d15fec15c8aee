// The box's number rules and its spin timing, as plain functions on a fake clock.
#include "dectextrules.h"
#include "spinrepeat.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Velquist;

namespace {

const QLocale c(QLocale::C);
const QLocale german(QLocale::German);
constexpr qint32 kMin = std::numeric_limits<qint32>::min();
constexpr qint32 kMax = std::numeric_limits<qint32>::max();

} // namespace

TEST(DecTextRules, ParseTextCutsPadsAndReadsInTheLocale)
{
    struct Case
    {
        const char* text;
        int places;
        const char* separator;
        const QLocale& locale;
        std::optional<qint32> value;
    };
    const Case cases[] = {
        {"12.345", 2, ".", c, 1234}, // extra digits cut, not rounded
        {"12.349", 2, ".", c, 1234},
        {"12", 2, ".", c, 1200},
        {"12.3", 2, ".", c, 1230},
        {"12.", 2, ".", c, 1200},
        {"-0.05", 2, ".", c, -5},
        {"-.5", 2, ".", c, -50},
        {"12.7", 0, ".", c, 12},
        {"7", 6, ".", c, 7000000},
        {"12,34", 2, ",", german, 1234},
        {"21474836.47", 2, ".", c, kMax},
        {"-21474836.48", 2, ".", c, kMin},
        {"21474836.48", 2, ".", c, std::nullopt}, // beyond 32 bits: unreadable, not wrapped
        {"abc", 2, ".", c, std::nullopt},
        {"$12", 2, ".", c, std::nullopt},
        {"", 2, ".", c, 0}, // only padding: the validity check, not this, refuses it
    };
    for (const Case& k : cases)
        EXPECT_EQ(ParseText(QString::fromUtf8(k.text), k.places, QString::fromLatin1(k.separator), k.locale),
                  k.value)
            << k.text << " with " << k.places << " places";
}

TEST(DecTextRules, FormatValueHasExactlyTheDecimalPlaces)
{
    struct Case
    {
        qint32 value;
        int places;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, ".", "0.00"},
        {1234, 2, ".", "12.34"},
        {-5, 2, ".", "-0.05"},
        {7, 0, ".", "7"},
        {-7, 0, ".", "-7"},
        {1234, 2, ",", "12,34"},
        {1234567, 6, ".", "1.234567"},
        {kMin, 2, ".", "-21474836.48"},
        {kMax, 3, ".", "2147483.647"},
        {123456789, 2, ".", "1234567.89"}, // no digit grouping
    };
    for (const Case& k : cases)
        EXPECT_EQ(FormatValue(k.value, k.places, QString::fromLatin1(k.separator)),
                  QString::fromLatin1(k.text));
}

TEST(DecTextRules, ValidTextIsNumericAndWithinTheLimits)
{
    EXPECT_TRUE(IsValidText(QStringLiteral("60.00"), 2, QStringLiteral("."), c, 0, 6000));
    EXPECT_FALSE(IsValidText(QStringLiteral("60.01"), 2, QStringLiteral("."), c, 0, 6000));
    EXPECT_FALSE(IsValidText(QStringLiteral("-0.01"), 2, QStringLiteral("."), c, 0, 6000));
    EXPECT_FALSE(IsValidText(QStringLiteral("-"), 2, QStringLiteral("."), c, kMin, kMax));
    EXPECT_FALSE(IsValidText(QStringLiteral("1.2.3"), 2, QStringLiteral("."), c, kMin, kMax));
    EXPECT_TRUE(IsValidText(QStringLiteral("1,5"), 2, QStringLiteral(","), german, kMin, kMax));
}

TEST(DecTextRules, KeyFilterLetsThroughDigitsSignsSeparatorsAndCurrency)
{
    for (const QChar ch : QStringLiteral("0123456789.,+-$\u00A3\b\t"))
        EXPECT_TRUE(IsAcceptedCharacter(ch, QStringLiteral("."))) << int(ch.unicode());
    for (const QChar ch : QStringLiteral("aZe \u20AC:"))
        EXPECT_FALSE(IsAcceptedCharacter(ch, QStringLiteral("."))) << int(ch.unicode());
    // A locale whose separator is none of the usual ones can still type it.
    EXPECT_TRUE(IsAcceptedCharacter(QChar(0x066B), QString(QChar(0x066B))));
}

TEST(DecTextRules, SpinStepHoldsItsLimitAndNeverOverflows)
{
    EXPECT_EQ(SpinStep(5, 1, SpinDirection::Down, 5, 100), 5);
    EXPECT_EQ(SpinStep(6, 5, SpinDirection::Down, 5, 100), 5);
    EXPECT_EQ(SpinStep(99, 5, SpinDirection::Up, 5, 100), 100);
    EXPECT_EQ(SpinStep(50, 5, SpinDirection::Up, 5, 100), 55);
    EXPECT_EQ(SpinStep(kMin + 1, 10, SpinDirection::Down, kMin, kMax), kMin);
    EXPECT_EQ(SpinStep(kMax - 1, 10, SpinDirection::Up, kMin, kMax), kMax);
    // A negative step on the down button is held by nothing but 32 bits.
    EXPECT_EQ(SpinStep(kMax - 1, -10, SpinDirection::Down, kMin, kMax), kMax);
}

TEST(DecTextRules, SpinStepsFallDueAfterTheDelayThenAtTheSpeed)
{
    const int delay = 200;
    const int speed = 100;
    SpinRepeat spin;
    ASSERT_TRUE(spin.press(1000));
    EXPECT_FALSE(spin.press(1050)); // a second press while one spin runs starts nothing
    EXPECT_EQ(spin.nextStepAt(delay, speed), 1200);
    spin.stepped(1203);
    EXPECT_EQ(spin.nextStepAt(delay, speed), 1303); // counted from the step, as a wait after it
    spin.stepped(1310);
    EXPECT_EQ(spin.nextStepAt(delay, speed), 1410);
    EXPECT_FALSE(spin.release()); // it has stepped: the release owes nothing
    EXPECT_FALSE(spin.running());

    // A short click steps once, on release.
    ASSERT_TRUE(spin.press(2000));
    EXPECT_EQ(spin.nextStepAt(delay, speed), 2200);
    EXPECT_TRUE(spin.release());
    EXPECT_FALSE(spin.release());
}
