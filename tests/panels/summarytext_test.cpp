// The summary lines, the summary lists' layout and the cursor groups' columns.
#include "panels/summarytext.h"

#include "capture/channelsettings.h"

#include <gtest/gtest.h>

using namespace PanelText;

TEST(SummaryText, LinesNameTheChannelItsParameterAndUnits)
{
    // Each case pairs a channel and its settings with the exact summary line expected.
    struct Case
    {
        ChannelId id;
        ChannelSettings channel;
        const char* line;
    };
    // Builds parameter settings; letters sets alphaMenu, which switches the menu number to
    // letters.
    const auto parameter = [](int menu, int parameter, const char* desc, const char* units,
                              bool letters = false) {
        ChannelSettings c;
        c.menu = menu;
        c.parameter = parameter;
        c.paramDesc = QString::fromUtf8(desc);
        c.paramUnits = QString::fromUtf8(units);
        c.alphaMenu = letters;
        return c;
    };
    // Builds settings of the given object type, with no menu or parameter.
    const auto variable = [](int type, const char* name, const char* units) {
        ChannelSettings c;
        c.objectType = type;
        c.paramDesc = QString::fromUtf8(name);
        c.paramUnits = QString::fromUtf8(units);
        return c;
    };
    const Case cases[] = {
        {ChannelId::analog(2), ChannelSettings{}, "Ch3: Not configured"},
        {ChannelId::digital(1), ChannelSettings{}, "DigiCh2: Not configured"},
        {ChannelId::analog(0), parameter(5, 3, "Motor speed", ""), "Ch1: #05.003, Motor speed"},
        {ChannelId::analog(0), parameter(5, 3, "Motor speed", "  "), "Ch1: #05.003, Motor speed"},
        {ChannelId::analog(7), parameter(5, 3, "Motor speed", "rpm"), "Ch8: #05.003 (rpm), Motor speed"},
        {ChannelId::analog(1), parameter(27, 12, "Torque", "%", true), "Ch2: AB12 (%), Torque"},
        {ChannelId::analog(1), parameter(0, 5, "Ramp", "", true), "Ch2: A05, Ramp"},
        {ChannelId::digital(3), parameter(10, 40, "Drive healthy", ""), "DigiCh4: #10.040, Drive healthy"},
        {ChannelId::analog(3), variable(2, "Tension", ""), "Ch4: Tension"},
        // No description: no dangling comma.
        {ChannelId::analog(0), parameter(5, 1, "", ""), "Ch1: #05.001"},
        {ChannelId::analog(0), parameter(5, 1, "", "Hz"), "Ch1: #05.001 (Hz)"},
        {ChannelId::digital(0), variable(3, "Counter", ""), "DigiCh1: Counter, Counter"},
        {ChannelId::analog(4), variable(4, "", "m/s"), "Ch5: Not configured"},
    };
    // Compares as std::string so a failure prints both lines in full.
    for (const Case& k : cases)
        EXPECT_EQ(SummaryLine(k.id, k.channel).toStdString(), k.line);

    ChannelSettings withBit = parameter(10, 40, "Healthy", "");
    // A bit number adds a third two-digit field: #10.040.03.
    withBit.bitNumber = 3;
    EXPECT_EQ(SummaryLine(ChannelId::digital(0), withBit).toStdString(), "DigiCh1: #10.040.03, Healthy");
}

TEST(SummaryText, AHiddenPaneGivesItsListsRoomToTheOther)
{
    // A height of 90 splits into 30 for digital on top and 60 for analog, the same third and two
    // thirds the panel test shows.
    const QSize client(200, 90);
    const SummaryRects both = SummaryLayout(client, false, false);
    EXPECT_EQ(both.digital, QRect(0, 0, 200, 30));
    EXPECT_EQ(both.analog, QRect(0, 30, 200, 60));
    // Hiding both panes lays the lists out as if neither were hidden.
    EXPECT_EQ(SummaryLayout(client, true, true).analog, both.analog);

    const SummaryRects analogOnly = SummaryLayout(client, false, true);
    EXPECT_EQ(analogOnly.analog, QRect(QPoint(0, 0), client));
    // The hidden list gets zero height rather than being left out.
    EXPECT_EQ(analogOnly.digital.height(), 0);
    const SummaryRects digitalOnly = SummaryLayout(client, true, false);
    EXPECT_EQ(digitalOnly.digital, QRect(QPoint(0, 0), client));
    EXPECT_EQ(digitalOnly.analog.height(), 0);
}

TEST(SummaryText, CursorGroupsTakeOneToFourColumns)
{
    // Columns are the width divided by group width plus 10, kept within 1 to 4: 320/160 = 2,
    // 480/160 = 3, 319 still gives 1, and 5000 is capped at 4.
    EXPECT_EQ(CursorColumns(100, 150), 1);
    EXPECT_EQ(CursorColumns(319, 150), 1);
    EXPECT_EQ(CursorColumns(320, 150), 2);
    EXPECT_EQ(CursorColumns(480, 150), 3);
    EXPECT_EQ(CursorColumns(5000, 150), 4);

    const QRect digital(5, 5, 150, 100);
    const std::array<QSize, 3> sizes{QSize(150, 90), QSize(150, 90), QSize(150, 60)};
    using Places = std::array<QPoint, 3>;
    // One column stacks the groups below the digital group with 5 px gaps: 5+100+5 = 110, then
    // 110+90+5 = 205, then 205+90+5 = 300.
    EXPECT_EQ(CursorGroupPlaces(1, digital, sizes), (Places{QPoint(5, 110), QPoint(5, 205), QPoint(5, 300)}));
    // Two columns: cursor 1 goes beside the digital group at 5+150+5 = 160, and the other two go
    // on the next row at y 110.
    EXPECT_EQ(CursorGroupPlaces(2, digital, sizes),
              (Places{QPoint(160, 5), QPoint(5, 110), QPoint(160, 110)}));
    // Three columns: both cursors beside the digital group, the measurements below it.
    EXPECT_EQ(CursorGroupPlaces(3, digital, sizes), (Places{QPoint(160, 5), QPoint(315, 5), QPoint(5, 110)}));
    // Four columns put all three beside the digital group in one row, 155 px apart.
    EXPECT_EQ(CursorGroupPlaces(4, digital, sizes), (Places{QPoint(160, 5), QPoint(315, 5), QPoint(470, 5)}));
}
