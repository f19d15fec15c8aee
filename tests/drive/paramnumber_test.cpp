/*
 * Tests the parameter address texts: parsing typed addresses into menu, parameter and bit, and
 * formatting them back. It also covers the letter-menu forms and their conversion to numeric form,
 * slot texts, and the labels of tree rows and channels in each label style, including reading
 * those labels back. Parsing runs from a parameterised table; the other tests use inline case
 * tables whose expected strings define each format.
 */
#include "drive/paramnumber.h"

#include <gtest/gtest.h>

using namespace ParamNumber;

namespace {

// One Parse case: the input text, the three-digit flag, whether parsing should succeed, and the
// expected fields, which are only checked on success.
struct ParseCase
{
    const char* text;
    bool threeDigit;
    bool valid;
    int menu, parameter, bit;
};

class ParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, ValidityAndFields)
{
    const ParseCase& c = GetParam();
    ParamAddress address;
    // Parse returns its success; the address fields are compared only when the case is valid,
    // since the test makes no claim about them after a failure.
    EXPECT_EQ(Parse(QString::fromLatin1(c.text), c.threeDigit, address), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(address.menu, c.menu) << c.text;
        EXPECT_EQ(address.parameter, c.parameter) << c.text;
        EXPECT_EQ(address.bit, c.bit) << c.text;
    }
}

// Parameters above 99 need the three-digit flag ("#05.103" and "#99.100" fail without it). The
// menu must be below 100, and the bit must be between 1 and 32. The leading '#' is optional and
// may be followed by a space. Text after the bit is ignored ("#5.3.7x"), but not after the
// parameter ("#5.3x"). "#5..3" reads as parameter 0, bit 3. A slot text fills menu, parameter and
// bit with slot, menu and parameter. Letter forms like "B05" fail until converted.
INSTANTIATE_TEST_SUITE_P(
    Examples, ParseTest,
    ::testing::Values(ParseCase{"#05.003", true, true, 5, 3, 0}, ParseCase{"#05.103", false, false, 0, 0, 0},
                      ParseCase{"#05.103", true, true, 5, 103, 0}, ParseCase{"05.003", true, true, 5, 3, 0},
                      ParseCase{"5.3", false, true, 5, 3, 0}, ParseCase{"#5.3.7", true, true, 5, 3, 7},
                      ParseCase{"S1.02.003", true, true, 1, 2, 3}, ParseCase{"#5.3.0", true, false, 0, 0, 0},
                      ParseCase{"#5.3.33", true, false, 0, 0, 0}, ParseCase{"#5.3.32", true, true, 5, 3, 32},
                      ParseCase{"#100.1", true, false, 0, 0, 0}, ParseCase{"#5.", true, false, 0, 0, 0},
                      ParseCase{"#5", true, false, 0, 0, 0}, ParseCase{"#.5", true, false, 0, 0, 0},
                      ParseCase{"#5.3x", true, false, 0, 0, 0}, ParseCase{"#5.3.7x", true, true, 5, 3, 7},
                      ParseCase{"#5.3.", true, false, 0, 0, 0}, ParseCase{"#5..3", true, true, 5, 0, 3},
                      ParseCase{"#5.3.7 ", true, true, 5, 3, 7}, ParseCase{"#5..", true, false, 0, 0, 0},
                      ParseCase{"#5.x", true, false, 0, 0, 0}, ParseCase{"# 5.3", true, true, 5, 3, 0},
                      ParseCase{"#99.999", true, true, 99, 999, 0},
                      ParseCase{"#99.100", false, false, 0, 0, 0}, ParseCase{"#-1.3", true, false, 0, 0, 0},
                      ParseCase{"#5.-3", true, false, 0, 0, 0}, ParseCase{"", true, false, 0, 0, 0},
                      ParseCase{"#", true, false, 0, 0, 0},
                      ParseCase{"#99999999999999.1", true, false, 0, 0, 0},
                      ParseCase{"B05", true, false, 0, 0, 0}));

// Padding gives the menu two digits, and the parameter three digits with the three-digit flag or
// two without it. A bit is always two digits when padded and is left out when 0. Unpadded forms
// print bare numbers. A menu and parameter of 0 are still printed ("#00.000").
TEST(Format, EveryColumnOfTheTable)
{
    struct Case
    {
        ParamAddress address;
        bool padded, withHash, threeDigit;
        const char* expected;
    };
    const Case cases[] = {
        {{5, 3, 0}, true, true, true, "#05.003"},    {{5, 3, 7}, true, true, true, "#05.003.07"},
        {{5, 3, 0}, false, false, false, "5.3"},     {{5, 3, 7}, false, false, false, "5.3.7"},
        {{5, 3, 0}, true, false, true, "05.003"},    {{5, 3, 7}, true, false, true, "05.003.07"},
        {{5, 3, 0}, false, true, true, "#5.3"},      {{5, 3, 7}, false, true, true, "#5.3.7"},
        {{5, 3, 0}, true, true, false, "#05.03"},    {{5, 3, 7}, true, false, false, "05.03.07"},
        {{12, 123, 0}, true, true, true, "#12.123"}, {{0, 0, 0}, true, true, true, "#00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.address, c.padded, c.withHash, c.threeDigit), QString::fromLatin1(c.expected));
}

TEST(LetterMenus, MappingAndDisplay)
{
    // Letter menus count from A as 0 through Z as 25, then AA as 26. Lowercase and combinations
    // outside the mapping give -1.
    EXPECT_EQ(LetterMenuNumber(u"A"), 0);
    EXPECT_EQ(LetterMenuNumber(u"P"), 15);
    EXPECT_EQ(LetterMenuNumber(u"Z"), 25);
    EXPECT_EQ(LetterMenuNumber(u"AA"), 26);
    EXPECT_EQ(LetterMenuNumber(u"AB"), 27);
    EXPECT_EQ(LetterMenuNumber(u"AC"), 28);
    EXPECT_EQ(LetterMenuNumber(u"ZZ"), -1);
    EXPECT_EQ(LetterMenuNumber(u"a"), -1);

    // LetterDisplay writes the letters and a two-digit parameter, adds ".bb" for a non-zero bit,
    // and gives an empty string for menu 0, parameter 0.
    EXPECT_EQ(LetterDisplay({1, 5, 0}), QStringLiteral("B05"));
    EXPECT_EQ(LetterDisplay({27, 5, 2}), QStringLiteral("AB05.02"));
    EXPECT_EQ(LetterDisplay({26, 12, 0}), QStringLiteral("AA12"));
    EXPECT_EQ(LetterDisplay({31, 1, 0}), QStringLiteral("AC01"));
    EXPECT_EQ(LetterDisplay({0, 0, 0}), QString());
}

TEST(LetterMenus, TypedFormsAreConvertedBeforeParsing)
{
    struct Case
    {
        const char* typed;
        const char* converted;
        bool letter;
    };
    // A letter form, with or without '#', becomes "#MM." plus the parameter digits as typed, with
    // any bit kept. For example, "AB123" becomes "#27.123" and "AA7.3" becomes "#26.7.3". Any
    // other text is returned unchanged with letter false, including slot texts, "ZZ" and lowercase
    // letters.
    const Case cases[] = {
        {"B05", "#01.05", true},
        {"#B05", "#01.05", true},
        {"AB123", "#27.123", true},
        {"AA7.3", "#26.7.3", true},
        {"P05", "#15.05", true},
        {"#05.003", "#05.003", false},
        {"5.3", "5.3", false},
        {"S1.02.003", "S1.02.003", false},
        {"ZZ12", "ZZ12", false},
        {"b05", "b05", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const Converted result = ConvertLetterForm(QString::fromLatin1(c.typed));
        EXPECT_EQ(result.text, QString::fromLatin1(c.converted)) << c.typed;
        EXPECT_EQ(result.letter, c.letter) << c.typed;
    }
    ParamAddress address;
    // The converted letter form goes through the ordinary numeric parser, giving menu 1, parameter
    // 5.
    ASSERT_TRUE(Parse(ConvertLetterForm(QStringLiteral("B05")).text, true, address));
    EXPECT_EQ(address.menu, 1);
    EXPECT_EQ(address.parameter, 5);
}

TEST(LetterMenus, ListTokensAreWrittenBackPadded)
{
    struct Case
    {
        const char* token;
        const char* converted;
        bool letter;
    };
    // Unlike ConvertLetterForm, a letter token is written with a three-digit parameter ("B05"
    // becomes "#01.005"). Non-letter tokens only gain a missing '#' ("5.3" becomes "#5.3", "Bx"
    // becomes "#Bx"), and slot texts stay as they are.
    const Case cases[] = {
        {"B05", "#01.005", true}, {"#B05", "#01.005", true},     {"AB05.02", "#27.005.02", true},
        {"5.3", "#5.3", false},   {"#05.003", "#05.003", false}, {"S1.02.003", "S1.02.003", false},
        {"Bx", "#Bx", false},
    };
    for (const Case& c : cases) {
        const Converted result = ConvertListToken(QString::fromLatin1(c.token));
        EXPECT_EQ(result.text, QString::fromLatin1(c.converted)) << c.token;
        EXPECT_EQ(result.letter, c.letter) << c.token;
    }
}

TEST(SlotTexts, SplitIntoSlotAndHashForm)
{
    int slot = -1;
    QString rest;
    // The slot is one digit after 'S', and the rest is returned in hash form ("S1.02.003" gives
    // slot 1 and "#02.003").
    ASSERT_TRUE(SplitSlot(u"S1.02.003", slot, rest));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(rest, QStringLiteral("#02.003"));
    // Two-digit slots and plain hash texts are not split.
    EXPECT_FALSE(SplitSlot(u"S12.02.003", slot, rest));
    EXPECT_FALSE(SplitSlot(u"#05.003", slot, rest));
    EXPECT_FALSE(IsSlotText(u"Speed"));
}

TEST(TreeLabels, EveryStyle)
{
    const QString speed = QStringLiteral("Speed");
    struct Case
    {
        QString actual;
        const char* expected;
    };
    // Current style gives "#MM.PPP - text". Legacy gives a two-digit parameter unless it is above
    // 99. Letter style uses the given letters, but falls back to the Current form when none are
    // given. Option labels in Letter style take the letters of their menu (15 gives "P"). Slot
    // labels use two-digit parameters in both Legacy and Letter style. Channel labels widen the
    // parameter past three digits when needed, as error labels do past two.
    const Case cases[] = {
        {ParameterLabel(LabelStyle::Current, 1, {}, 5, speed), "#01.005 - Speed"},
        {ParameterLabel(LabelStyle::Current, 1, {}, 123, speed), "#01.123 - Speed"},
        {ParameterLabel(LabelStyle::Legacy, 1, {}, 5, speed), "#01.05 - Speed"},
        {ParameterLabel(LabelStyle::Legacy, 1, {}, 123, speed), "#01.123 - Speed"},
        {ParameterLabel(LabelStyle::Legacy, 12, {}, 5, speed), "#12.05 - Speed"},
        {ParameterLabel(LabelStyle::Legacy, 12, {}, 34, speed), "#12.34 - Speed"},
        {ParameterLabel(LabelStyle::Letter, 1, QStringLiteral("B"), 5, speed), "B05 - Speed"},
        {ParameterLabel(LabelStyle::Letter, 27, QStringLiteral("AB"), 123, speed), "AB123 - Speed"},
        {ParameterLabel(LabelStyle::Letter, 3, {}, 5, speed), "#03.005 - Speed"},
        {OptionParameterLabel(LabelStyle::Letter, 15, 5, speed), "P05 - Speed"},
        {OptionParameterLabel(LabelStyle::Current, 15, 5, speed), "#15.005 - Speed"},
        {SlotParameterLabel(LabelStyle::Current, 1, 2, 3, speed), "S1.02.003 - Speed"},
        {SlotParameterLabel(LabelStyle::Current, 1, 2, 123, speed), "S1.02.123 - Speed"},
        {SlotParameterLabel(LabelStyle::Legacy, 2, 12, 3, speed), "S2.12.03 - Speed"},
        {SlotParameterLabel(LabelStyle::Letter, 2, 3, 45, speed), "S2.03.45 - Speed"},
        {MenuLabel(5, speed), "menu 05 - Speed"},
        {MenuLabel(QStringLiteral("AB"), speed), "menu AB - Speed"},
        {SlotMenuHeading(4, speed), "Slot menu: 4 Speed"},
        {OptionAddressText(15, 7), "#15.007"},
        {SlotAddressText(1, 2, 3), "S1.02.003"},
        {ShortAddress(5, 3), "V05.003"},
        {ShortAddress(0, 0), "V00.000"},
        {ChannelLabel(5, 3, 0), "#05.003"},
        {ChannelLabel(10, 40, 3), "#10.040.03"},
        {ChannelLabel(75, 1234, 0), "#75.1234"},
        {ErrorLabel(5, 1), "#05.01"},
        {ErrorLabel(45, 99), "#45.99"},
        {ErrorLabel(5, 123), "#05.123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(TreeLabels, StyleOfEachRow)
{
    // Rows 0 to 21 use Current, 22 and 23 Letter, 28 Current and 29 to 39 Legacy; rows 24 to 27
    // are not checked.
    EXPECT_EQ(StyleForRow(0), LabelStyle::Current);
    EXPECT_EQ(StyleForRow(21), LabelStyle::Current);
    EXPECT_EQ(StyleForRow(22), LabelStyle::Letter);
    EXPECT_EQ(StyleForRow(23), LabelStyle::Letter);
    EXPECT_EQ(StyleForRow(28), LabelStyle::Current);
    EXPECT_EQ(StyleForRow(29), LabelStyle::Legacy);
    EXPECT_EQ(StyleForRow(39), LabelStyle::Legacy);
}

TEST(TreeLabels, ReadBack)
{
    struct Case
    {
        LabelStyle style;
        const char* label;
        bool parameter;
        const char* text;
        const char* description;
        int unitsIndex;
        const char* address;
    };
    // The label splits at the first " - ", so "Ramp - fast" stays whole as the description.
    // unitsIndex is the parameter number. addressText is normalised to a three-digit parameter:
    // Legacy "#01.05" gives "#01.005", "S2.12.03" gives "S2.12.003", and letter forms become
    // numeric ("B05" gives "#01.005").
    const Case cases[] = {
        {LabelStyle::Current, "#05.003 - Speed", true, "#05.003", "Speed", 3, "#05.003"},
        {LabelStyle::Current, "#01.123 - Ramp - fast", true, "#01.123", "Ramp - fast", 123, "#01.123"},
        {LabelStyle::Current, "S1.02.003 - Gain", true, "S1.02.003", "Gain", 3, "S1.02.003"},
        {LabelStyle::Legacy, "#01.05 - Speed", true, "#01.05", "Speed", 5, "#01.005"},
        {LabelStyle::Legacy, "#01.123 - Speed", true, "#01.123", "Speed", 123, "#01.123"},
        {LabelStyle::Legacy, "S2.12.03 - Gain", true, "S2.12.03", "Gain", 3, "S2.12.003"},
        {LabelStyle::Letter, "B05 - Speed", true, "B05", "Speed", 5, "#01.005"},
        {LabelStyle::Letter, "AB123 - Speed", true, "AB123", "Speed", 123, "#27.123"},
        {LabelStyle::Current, "Parameters", false, "", "", -1, ""},
        {LabelStyle::Current, "menu 05 - Motor", false, "", "", -1, ""},
        {LabelStyle::Current, "Slot menu: 1 Setup - extra", false, "", "", -1, ""},
        {LabelStyle::Current, "VX-Resolver", false, "", "", -1, ""},
        {LabelStyle::Current, "Child", false, "", "", -1, ""},
    };
    for (const Case& c : cases) {
        const LabelReading r = ReadLabel(c.style, QString::fromLatin1(c.label));
        EXPECT_EQ(r.isParameter, c.parameter) << c.label;
        // For rows that are not parameters, such as headings, menu labels and option names, only
        // isParameter is checked.
        if (!c.parameter)
            continue;
        EXPECT_EQ(r.parameterText, QString::fromLatin1(c.text)) << c.label;
        EXPECT_EQ(r.description, QString::fromLatin1(c.description)) << c.label;
        EXPECT_EQ(r.unitsIndex, c.unitsIndex) << c.label;
        EXPECT_EQ(r.addressText, QString::fromLatin1(c.address)) << c.label;
    }
}

TEST(TreeLabels, MenuNumberOfAnItemBeingOpened)
{
    struct Case
    {
        const char* text;
        int menu;
    };
    // The menu number comes from a "menu XX - " label, written either in digits or in letters. Any
    // other text gives -1.
    const Case cases[] = {
        {"menu 05 - Motor", 5},  {"menu 15 - Slot 15 setup", 15},
        {"menu 00 - Basic", 0},  {"menu P - Slot", 15},
        {"menu A - Basic", 0},   {"menu AA - Hidden", 26},
        {"menu AB - Extra", 27}, {"menu AC - More", 28},
        {"VX-Resolver", -1},     {"KM-Serial - x", -1},
        {"Ethernet", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuNumberOfItem(QString::fromLatin1(c.text)), c.menu) << c.text;

    // Menu 15 gives 15 in both its digit and letter forms, while menu AB gives -1.
    EXPECT_EQ(MenuNumberAboveOption(QStringLiteral("menu 15 - Slot 15 setup")), 15);
    EXPECT_EQ(MenuNumberAboveOption(QStringLiteral("menu P - Slot")), 15);
    EXPECT_EQ(MenuNumberAboveOption(QStringLiteral("menu AB - Extra")), -1);
}

} // namespace
