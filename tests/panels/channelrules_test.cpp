/*
 * Checks the rules behind channel entry without any widgets: how typed parameter text is parsed,
 * which keys the parameter box takes, how a chosen slot parameter is read, how a channel's source
 * and description are shown, what clearing keeps, and when a node address counts as unset. It also
 * checks how the offset and scaling trackers turn a reported knob position into a value. Those
 * trackers keep a base between calls, so they are driven one position at a time. Each call gets
 * the value the call before it returned, either through Follow or by hand.
 */
#include "capture/channelentry.h"
#include "panels/knobtracking.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ChannelEntry;

namespace {

TEST(ChannelEntry, TypedParameterTexts)
{
    using Outcome = Typed::Outcome;
    // Each case gives the typed text and everything InterpretTyped must return for it; letter is
    // the expected letterMenu flag.
    struct Case
    {
        const char* typed;
        Outcome outcome;
        const char* parsed;
        int menu, parameter, bit;
        bool letter;
    };
    // Digits alone split after the first digit, so "503" is menu 5 with parameter 3, and "#1234"
    // is menu 1 with parameter 234. Letter menus count from A as 0, so "AB" is 27 and "AC" is 28,
    // and the parsed text shows that menu as a number. Blank text is Empty rather than Invalid.
    // The other Invalid cases still report the text in its "#" form, upper-cased.
    const Case cases[] = {
        {"503", Outcome::Parameter, "#5.03", 5, 3, 0, false},
        {"  503 ", Outcome::Parameter, "#5.03", 5, 3, 0, false},
        {"#05.003", Outcome::Parameter, "#05.003", 5, 3, 0, false},
        {"5.3.7", Outcome::Parameter, "#5.3.7", 5, 3, 7, false},
        {"12.3", Outcome::Parameter, "#12.3", 12, 3, 0, false},
        {"#1234", Outcome::Parameter, "#1.234", 1, 234, 0, false},
        {"a05", Outcome::Parameter, "#00.05", 0, 5, 0, true},
        {"AB.12", Outcome::Parameter, "#27.12", 27, 12, 0, true},
        {"ab12", Outcome::Parameter, "#27.12", 27, 12, 0, true},
        {"AC.5", Outcome::Parameter, "#28.5", 28, 5, 0, true},
        {"B05.02", Outcome::Parameter, "#01.05.02", 1, 5, 2, true},
        {"", Outcome::Empty, "", 0, 0, 0, false},
        {"   ", Outcome::Empty, "", 0, 0, 0, false},
        // A "#" inside the number: nothing is read at all.
        {"5#3", Outcome::Invalid, "", 0, 0, 0, false},
        {"#5#3", Outcome::Invalid, "", 0, 0, 0, false},
        {"xyz", Outcome::Invalid, "#XYZ", 0, 0, 0, false},
        {"ZZ5", Outcome::Invalid, "#ZZ.5", 0, 0, 0, false},
        {"5", Outcome::Invalid, "#5", 0, 0, 0, false},
        // Out of range: what the parse got is kept for an enabled channel.
        {"5.1000", Outcome::Invalid, "#5.1000", 5, 1000, 0, false},
    };
    for (const Case& c : cases) {
        // Latin-1 is enough here, as every case text is plain ASCII.
        const Typed t = InterpretTyped(QString::fromLatin1(c.typed));
        // The streamed text names the failing case in the test output.
        EXPECT_EQ(t.outcome, c.outcome) << c.typed;
        EXPECT_EQ(t.text, QString::fromLatin1(c.parsed)) << c.typed;
        EXPECT_EQ(t.address.menu, c.menu) << c.typed;
        EXPECT_EQ(t.address.parameter, c.parameter) << c.typed;
        EXPECT_EQ(t.address.bit, c.bit) << c.typed;
        EXPECT_EQ(t.letterMenu, c.letter) << c.typed;
    }
}

TEST(ChannelEntry, ParameterBoxKeys)
{
    // caret is the cursor position the key would be typed at, so the same key can be taken in one
    // place and refused in another.
    struct Case
    {
        QChar c;
        int caret;
        bool allowed;
    };
    // "#" is taken at caret 0 but refused at 1, and a letter is taken at 2 but refused at 3.
    // Signs, a space, "/" and a non-ASCII letter are refused at the places tried.
    const Case cases[] = {
        {u'5', 0, true},  {u'0', 9, true},  {u'.', 7, true},         {u'#', 0, true},  {u'#', 1, false},
        {u'a', 0, true},  {u'B', 2, true},  {u'C', 3, false},        {u'-', 0, false}, {u' ', 1, false},
        {u'+', 2, false}, {u'/', 0, false}, {QChar(0xE9), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterKeyAllowed(c.c, c.caret), c.allowed)
            << QString(c.c).toStdString() << " at " << c.caret;
}

TEST(ChannelEntry, ChosenSlotTextGivesSlotAndDriveForm)
{
    // A slot parameter gives slot 1 and the drive form of the rest, keeping the zero-padding as
    // chosen.
    const Chosen slot = InterpretChosen(QStringLiteral("S1.02.003"));
    EXPECT_TRUE(slot.valid);
    EXPECT_EQ(slot.slot, 1);
    EXPECT_EQ(slot.text, QStringLiteral("#02.003"));
    EXPECT_EQ(slot.address.menu, 2);
    EXPECT_EQ(slot.address.parameter, 3);
    EXPECT_EQ(slot.address.bit, 0);

    // Without an "S" prefix the slot is 0, and a third number is the bit.
    const Chosen drive = InterpretChosen(QStringLiteral("#05.003.07"));
    EXPECT_TRUE(drive.valid);
    EXPECT_EQ(drive.slot, 0);
    EXPECT_EQ(drive.address.bit, 7);

    // A menu with no parameter number is not a valid choice.
    EXPECT_FALSE(InterpretChosen(QStringLiteral("#5")).valid);
}

// Builds settings with only the source fields set; every other field is as a default
// ChannelSettings has it.
ChannelSettings Source(int objectType, int menu, int parameter, int bit = 0, bool letter = false)
{
    ChannelSettings s;
    s.objectType = objectType;
    s.menu = menu;
    s.parameter = parameter;
    s.bitNumber = bit;
    s.alphaMenu = letter;
    return s;
}

TEST(ChannelEntry, ParameterBoxShowsNumberLetterFormOrVariableKind)
{
    struct Case
    {
        ChannelSettings channel;
        const char* text;
        const char* caption;
    };
    // Number form pads the menu to two digits and the parameter to three, and adds a bit as two
    // more. Menu 0 with parameter 0 shows nothing, letter or not. Letter form pads the parameter
    // to two. Object types 2, 3 and 4 show their variable kind under "Variable:", but with no
    // parameter they show an empty box under "Parameter:". Types 0 and 1 both show a parameter.
    const Case cases[] = {
        {Source(1, 5, 3), "#05.003", "Parameter:"},
        {Source(1, 5, 3, 7), "#05.003.07", "Parameter:"},
        {Source(0, 5, 3), "#05.003", "Parameter:"},
        {Source(1, 10, 123), "#10.123", "Parameter:"},
        {Source(1, 0, 0), "", "Parameter:"},
        {Source(1, 0, 0, 0, true), "", "Parameter:"},
        {Source(1, 1, 5, 0, true), "B05", "Parameter:"},
        {Source(1, 27, 5, 2, true), "AB05.02", "Parameter:"},
        {Source(1, 26, 12, 0, true), "AA12", "Parameter:"},
        {Source(1, 30, 1, 0, true), "AC01", "Parameter:"},
        {Source(2, 1, 1), "Double", "Variable:"},
        {Source(3, 1, 1), "Integer", "Variable:"},
        {Source(4, 1, 1), "Single", "Variable:"},
        {Source(2, 0, 0), "", "Parameter:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParameterBoxText(c.channel), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(SourceCaption(c.channel), QString::fromLatin1(c.caption)) << c.text;
    }
}

TEST(ChannelEntry, DescriptionWithUnitsOrVariableName)
{
    struct Case
    {
        int objectType;
        const char* description;
        const char* units;
        int bit, arrayIndex;
        const char* shown;
    };
    // For object type 1 the units follow in brackets, except when the description is empty or, as
    // in the two cases holding ")", already has a bracket. Variable types 2 to 4 drop the units. A
    // nonzero bit is added after a dot and a nonzero array index in square brackets, so bit 3 with
    // index 2 gives "Motor.Temp.3[2]".
    const Case cases[] = {
        {1, "Speed", "rpm", 0, 0, "Speed (rpm)"},
        {1, "Speed (max)", "rpm", 0, 0, "Speed (max)"},
        {1, "Speed )", "rpm", 0, 0, "Speed )"},
        {1, "Speed", "", 0, 0, "Speed"},
        {1, "", "rpm", 0, 0, ""},
        {2, "Motor.Temp", "degC", 3, 2, "Motor.Temp.3[2]"},
        {3, "Count", "", 0, 4, "Count[4]"},
        {4, "Level", "", 1, 0, "Level.1"},
    };
    for (const Case& c : cases) {
        ChannelSettings s = Source(c.objectType, 1, 1, c.bit);
        s.arrayIndex = c.arrayIndex;
        s.paramDesc = QString::fromLatin1(c.description);
        s.paramUnits = QString::fromLatin1(c.units);
        EXPECT_EQ(DescriptionText(s), QString::fromLatin1(c.shown)) << c.shown;
    }
}

TEST(ChannelEntry, ClearKeepsColourAndTheDigitalBand)
{
    // The same clear is run on an analog and a digital channel at index 2.
    for (const ChannelId id : {ChannelId::analog(2), ChannelId::digital(2)}) {
        // The source, names, address, state, offset and scaling are all filled, and the comparison
        // below expects each of them back at its default.
        ChannelSettings s = Source(3, 5, 3, 2, true);
        s.arrayIndex = 4;
        s.paramDesc = QStringLiteral("Speed");
        s.applicationName = QStringLiteral("App");
        s.projectName = QStringLiteral("Proj");
        s.driveName = QStringLiteral("Drive");
        s.nodeAddr = QStringLiteral("(127.0.0.2)");
        s.enabled = true;
        s.offset = 37;
        s.scaling = 2500;
        s.colour = 0x123456;
        ClearSettings(s, id);

        ChannelSettings expected;
        // The digital channel at index 2 gets offset 4 back instead of 0; colour is the only
        // earlier value kept.
        expected.offset = id.isDigital() ? 4 : 0;
        expected.colour = 0x123456;
        EXPECT_EQ(s, expected) << id.text().toStdString();
    }
}

TEST(ChannelEntry, UnsetIpAddressOnlyUnderTcpIp)
{
    const QString placeholder = QStringLiteral("(192.168.1.100)");
    // Under protocol id 4, both "1" and the placeholder itself count as unset, while a real
    // address does not; under id 3, "1" is not unset.
    EXPECT_TRUE(IsUnsetIpAddress(QStringLiteral("1"), placeholder, 4));
    EXPECT_TRUE(IsUnsetIpAddress(placeholder, placeholder, 4));
    EXPECT_FALSE(IsUnsetIpAddress(QStringLiteral("(127.0.0.2)"), placeholder, 4));
    EXPECT_FALSE(IsUnsetIpAddress(QStringLiteral("1"), placeholder, 3));
}

// The offsets (or scalings) after each reported knob position.
template <typename Step> std::vector<int> Follow(const std::vector<int>& positions, int value, Step step)
{
    // Collects the value after each step, feeding each step the value the step before returned.
    std::vector<int> values;
    for (const int position : positions) {
        value = step(position, value);
        values.push_back(value);
    }
    return values;
}

TEST(OffsetKnob, StartsFromTheOffsetTruncatedTowardZero)
{
    struct Case
    {
        int offset, base, last, position;
    };
    // The base is the offset truncated toward zero to a whole hundred, and last is what remains.
    // The knob shows last, plus 100 when last is negative. So 250 gives base 200 and position 50,
    // while -130 gives base -100, last -30 and position 70.
    const Case cases[] = {
        {0, 0, 0, 0},          {95, 0, 95, 95},    {250, 200, 50, 50}, {-30, 0, -30, 70},
        {-130, -100, -30, 70}, {-100, -100, 0, 0}, {100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        OffsetKnobTracking t;
        EXPECT_EQ(t.setOffset(c.offset), c.position) << c.offset;
        EXPECT_EQ(t.base(), c.base) << c.offset;
        EXPECT_EQ(t.last(), c.last) << c.offset;
    }
}

TEST(OffsetKnob, PassingTheEndStopMovesTheBaseOneTurn)
{
    // Up from 95 past the stop to 3: the pass (100 -> 0) keeps the offset and raises the
    // base; the next step goes on from the new base.
    OffsetKnobTracking up;
    // Base 0 with the knob at 95; each step returns base plus position until the pass.
    up.setOffset(95);
    const auto upStep = [&up](int p, int v) { return up.turnTo(p, v); };
    EXPECT_EQ(Follow({96, 97, 98, 99, 100, 0}, 95, upStep), (std::vector<int>{96, 97, 98, 99, 100, 100}));
    EXPECT_EQ(up.base(), 100);
    EXPECT_EQ(Follow({1, 2, 3}, 100, upStep), (std::vector<int>{101, 102, 103}));

    OffsetKnobTracking down;
    down.setOffset(2);
    const auto downStep = [&down](int p, int v) { return down.turnTo(p, v); };
    // Going down, the step from 0 to 100 is the pass: the offset stays 0 and the base drops to
    // -100. The next position, 99, then gives -100 + 99 = -1.
    EXPECT_EQ(Follow({1, 0, 100, 99, 98}, 2, downStep), (std::vector<int>{1, 0, 0, -1, -2}));
    EXPECT_EQ(down.base(), -100);

    // A negative offset starts one turn low on the knob: its first step is read as a pass,
    // which puts the base a turn down, and the offset goes on from there.
    OffsetKnobTracking negative;
    EXPECT_EQ(negative.setOffset(-130), 70);
    const auto negativeStep = [&negative](int p, int v) { return negative.turnTo(p, v); };
    // The pass at 71 keeps -130 and takes the base to -200, so position 72 gives -200 + 72 = -128.
    EXPECT_EQ(Follow({71, 72, 73}, -130, negativeStep), (std::vector<int>{-130, -128, -127}));
}

TEST(ScalingKnob, StartsFromTheScalingAndTheBox)
{
    ScalingKnobTracking t;
    // The base is the scaling cut to a whole hundred, and the knob shows the rest: 1234 gives base
    // 1200 and position 34, while 50 gives base 0 and position 50.
    EXPECT_EQ(t.setScaling(1000), 0);
    EXPECT_EQ(t.base(), 1000);
    EXPECT_EQ(t.setScaling(1234), 34);
    EXPECT_EQ(t.base(), 1200);
    EXPECT_EQ(t.setScaling(50), 50);
    EXPECT_EQ(t.base(), 0);

    // The box's value rounds half up to thousandths, as the box shows three decimals.
    struct Case
    {
        double value;
        int scaling;
    };
    // 0.0005 is the half-way case and comes out as 1.
    for (const Case& c : {Case{1.234, 1234}, Case{2.0, 2000}, Case{0.001, 1}, Case{0.0005, 1}, Case{0.1, 100},
                          Case{-0.05, -49}})
        EXPECT_EQ(ScalingKnobTracking::ScalingOfBoxValue(c.value), c.scaling) << c.value;
}

TEST(ScalingKnob, NeverGoesBelowZero)
{
    // 0.050 turned down: 0.049 .. 0.000, then past the stop the base goes below 0 and
    // nothing more is shown until the knob comes back up past the stop.
    ScalingKnobTracking t;
    t.setScaling(50);
    int scaling = 50;
    // Each step down from 49 to 0 is shown, and the scaling equals the position because the base
    // stays 0.
    for (int p = 49; p >= 0; --p) {
        const ScalingKnobTracking::Turn turn = t.turnTo(p, scaling);
        ASSERT_TRUE(turn.shown) << p;
        ASSERT_EQ(turn.scaling, p);
        scaling = turn.scaling;
    }
    struct Step
    {
        int position;
        int scaling;
        bool shown;
    };
    const Step steps[] = {
        {100, 0, false}, {99, 0, false},  {90, 0, false}, // further down: stays 0
        {95, 0, false},  {100, 0, false},                 // back up within the low turn
        {0, 0, true},    {1, 1, true},    {2, 2, true},   // past the stop again: from 0 on
    };
    for (const Step& s : steps) {
        const ScalingKnobTracking::Turn turn = t.turnTo(s.position, scaling);
        EXPECT_EQ(turn.scaling, s.scaling) << s.position;
        EXPECT_EQ(turn.shown, s.shown) << s.position;
        // After every step here, however far down the knob is, the base stays at or above -100.
        EXPECT_GE(t.base(), -100);
        scaling = turn.scaling;
    }
}

TEST(ScalingKnob, TenTurnsAddExactlyOne)
{
    ScalingKnobTracking t;
    // Starting from 0 with base 0, each full turn through 1..100 ends on 100 more. The pass to 0
    // keeps that value while the base rises by 100.
    t.setScaling(0);
    int scaling = 0;
    for (int turn = 0; turn < 10; ++turn) {
        for (int p = 1; p <= 100; ++p)
            scaling = t.turnTo(p, scaling).scaling;
        scaling = t.turnTo(0, scaling).scaling; // the pass over the stop
        EXPECT_EQ(scaling, 100 * (turn + 1));
    }
    EXPECT_EQ(t.base(), 1000);
    // After ten turns the base is 1000, so the next step gives 1000 + 1 = 1001.
    EXPECT_EQ(t.turnTo(1, scaling).scaling, 1001);
}

} // namespace
