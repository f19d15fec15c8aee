/*
 * Tests the capture run-mode helpers: edge trigger comparisons, time-of-day and duration text, the
 * start target for a timed start, status texts and the window title, and the RunModes
 * start-condition comparison and ini save. Most tests walk a table of inputs and compare each
 * result with the expected value.
 */
#include "capture/runmodes.h"
#include "platform/initext.h"
#include "platform/locale.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <limits>

// With a level of 10, edge 0 fires only when the previous value is strictly below the level and
// the new one reaches it: 9.99 -> 10 fires, but 10 -> 11 does not. Edge 1 mirrors this downwards.
// A NaN on either side never fires, and in the case shown edge 7 behaves like edge 1.
TEST(Triggers, EdgeComparisonsAreStrictOnThePreviousSide)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        int edge;
        double previous, value;
        bool triggers;
    } cases[] = {
        {0, 9.99, 10, true}, {0, 10, 11, false},  {0, 9, 9.5, false}, {0, nan, 11, false},
        {0, 9, nan, false},  {1, 11, 10, true},   {1, 10, 9, false},  {1, 12, 10.5, false},
        {7, 11, 10, true},   {1, 11, nan, false},
    };
    // The third argument, 10, is the trigger level shared by every case.
    for (const auto& c : cases)
        EXPECT_EQ(EdgeTriggers(c.edge, c.previous, 10, c.value), c.triggers)
            << c.edge << " " << c.previous << " -> " << c.value;
}

TEST(RunModesText, TimeOfDayAndDurations)
{
    EXPECT_EQ(ParseTimeOfDay("10:00:05"), QTime(10, 0, 5));
    EXPECT_EQ(ParseTimeOfDay("9:5:1"), QTime(9, 5, 1));
    // Rejects hour 24, minute or second 60, an empty field, only two fields, empty text and a
    // negative hour.
    for (const char* bad : {"24:00:00", "10:60:00", "10:00:60", ":10:00", "10:00", "", "-1:00:00"})
        EXPECT_FALSE(ParseTimeOfDay(bad).has_value()) << bad;
    // 3725 s = 1 h (3600) + 2 min (120) + 5 s.
    EXPECT_EQ(FormatDuration(3725), "01:02:05");
    EXPECT_EQ(ParseDuration("01:02:05"), 3725u);
    // The hours field is not limited to 23: 100 h gives 360000 s.
    EXPECT_EQ(ParseDuration("100:00:00"), 360000u);
}

TEST(RunModesText, StartTimeAlreadyPastArmsUntilTomorrow)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0, 5));
    // 10:00:00 passed five seconds ago, so the target moves to the next day.
    EXPECT_EQ(StartTarget("10:00:00", now), QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    EXPECT_EQ(StartTarget("10:00:05", now), now); // this very second starts
    EXPECT_EQ(StartTarget("11:00:00", now), QDateTime(QDate(2026, 3, 1), QTime(11, 0, 0)));
    // Text that does not parse gives now, so the start is immediate.
    EXPECT_EQ(StartTarget("bad", now), now);
    // Inside the second it names, the target is still today.
    const QDateTime late(QDate(2026, 3, 1), QTime(10, 0, 5, 730));
    // Now is 730 ms into 10:00:05. The target has no milliseconds, so it falls just before now but
    // stays today instead of moving to tomorrow.
    EXPECT_EQ(StartTarget("10:00:05", late), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)));
}

TEST(RunModesText, StatusTextsAndTitle)
{
    RunModes m;
    EXPECT_EQ(StatusText(RunState::Stopped, m, {}, 0), "{Stopped}");
    EXPECT_EQ(StatusText(RunState::Armed, m, {}, 0), "{Armed}");
    m.runMode = RunModes::StartOnTrigger;
    // Stored sources 9..12 are the digital channels, named as the user names them.
    const struct
    {
        std::int32_t source;
        const char* text;
    } sources[] = {{3, "{Armed - triggering from channel 3}"},
                   {8, "{Armed - triggering from channel 8}"},
                   {9, "{Armed - triggering from DigiChannel 1}"},
                   {12, "{Armed - triggering from DigiChannel 4}"}};
    for (const auto& s : sources) {
        // Sources 9 and 12 give DigiChannel 1 and 4, so a digital number is the source minus 8.
        m.startTrigChannel = s.source;
        EXPECT_EQ(StatusText(RunState::Armed, m, {}, 0), QString(s.text)) << s.source;
    }
    m.runMode = RunModes::StartAtTime;
    EXPECT_EQ(StatusText(RunState::Armed, m, QTime(10, 0, 0), 0), "{Armed to start at 10:00:00}");
    // Under the default stop mode the elapsed seconds are not shown.
    EXPECT_EQ(StatusText(RunState::Running, m, {}, 90), "{Running}");
    m.stopMode = RunModes::StopAfterDuration;
    EXPECT_EQ(StatusText(RunState::Running, m, {}, 3725), "{Running for 01:02:05}");
    EXPECT_EQ(StatusText(RunState::Running, m, {}, 0), "{Running}");
    EXPECT_EQ(StatusText(RunState::Paused, m, {}, 0), "{Paused}");

    EXPECT_EQ(TitleWithStatus("Varnesk1", "{Running}"), "Varnesk1 {Running}");
    // A status already in the title after a space is replaced, not appended.
    EXPECT_EQ(TitleWithStatus("Varnesk1 {Armed}", "{Running}"), "Varnesk1 {Running}");
    EXPECT_EQ(TitleWithStatus("{Armed}", "{Stopped}"), "{Armed} {Stopped}"); // a brace at 0 is kept
}

TEST(RunModesSettings, StartConditionsThatReArm)
{
    RunModes a;
    a.runMode = RunModes::StartOnTrigger;
    RunModes b = a;
    b.stopMode = RunModes::StopAfterDuration; // stop settings never re-arm
    EXPECT_FALSE(b.startConditionsDiffer(a));
    b.startValue = 1;
    // In StartOnTrigger the start value is a start condition.
    EXPECT_TRUE(b.startConditionsDiffer(a));
    b = a;
    b.startTime = "11:00:00"; // not a start condition in run mode 1
    EXPECT_FALSE(b.startConditionsDiffer(a));
    a.runMode = b.runMode = RunModes::StartAtTime;
    EXPECT_TRUE(b.startConditionsDiffer(a));

    // Fixes the decimal separator so Start Value is written as 1.500000 whatever the locale.
    OverrideDecimalSeparator(".");
    IniText file;
    RunModes m;
    m.startValue = 1.5;
    m.Save(file);
    // One section with keys in a fixed order, CRLF line ends, doubles with six decimals and a
    // default start time of 00:00:00.
    EXPECT_EQ(file.text(),
              QByteArray("[RunModes Data]\r\nRun Mode=0\r\nStart Edge Type=0\r\nStart Time=00:00:00\r\n"
                         "Start Trig Channel=0\r\nStart Value=1.500000\r\nStop Mode=0\r\n"
                         "Stop Edge Type=0\r\nStop After Time=0\r\nStop Trig Channel=0\r\n"
                         "Stop Value=0.000000\r\nTrigger Mode=0\r\n"));
}
