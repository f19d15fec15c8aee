// The triggers panel's source lists and time boxes, without widgets.
#include "panels/triggerrules.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace TriggerRules;

TEST(TriggerRules, SourceEntriesAreNamedPerSetAndKeptInChannelOrder)
{
    EXPECT_EQ(SourceText(0), "Channel 1");
    EXPECT_EQ(SourceText(7), "Channel 8");
    EXPECT_EQ(SourceText(8), "DigiChannel 1");
    EXPECT_EQ(SourceText(11), "DigiChannel 4");

    struct Case
    {
        QList<int> itemData;
        int channel;
        std::optional<int> place;
    };
    const Case cases[] = {
        {{kNoSource}, 2, 1},                  // first channel after "None Selected"
        {{kNoSource, 2}, 0, 1},               // before a later channel
        {{kNoSource, 0, 2}, 1, 2},            // between two
        {{kNoSource, 0, 2}, 9, 3},            // digital after every analog
        {{kNoSource, 0, 9}, 7, 2},            // analog before digital
        {{kNoSource, 0, 2}, 2, std::nullopt}, // already listed
        {{kNoSource, 0, 2}, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceInsertPlace(c.itemData, c.channel), c.place) << c.channel;
}

TEST(TriggerRules, ChosenEntryStoresItsChannelNumberAndStoredValueFindsItsEntry)
{
    struct Chosen
    {
        int position;
        const char* text;
        std::int32_t value;
    };
    const Chosen chosen[] = {
        {0, "None Selected", 0},  {1, "Channel 1", 1},      {2, "Channel 8", 8},
        {1, "DigiChannel 2", 10}, {3, "DigiChannel 4", 12},
    };
    for (const Chosen& c : chosen)
        EXPECT_EQ(SourceValueOf(c.position, QString::fromLatin1(c.text)), c.value) << c.text;

    const QStringList list = {"None Selected", "Channel 1", "Channel 3", "DigiChannel 2"};
    struct Stored
    {
        std::int32_t value;
        std::optional<int> position;
    };
    const Stored stored[] = {
        {0, 0},
        {-4, 0},
        {1, 1},
        {3, 2},
        {10, 3},
        {2, std::nullopt},  // Channel 2 is not listed
        {9, std::nullopt},  // nor DigiChannel 1
        {13, std::nullopt}, // beyond the digital set
    };
    for (const Stored& s : stored)
        EXPECT_EQ(SourceEntryFor(list, s.value), s.position) << s.value;
}

TEST(TriggerRules, StartTimeTextCountsWholeSecondsOfTheDayFraction)
{
    struct Case
    {
        double fraction;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "00:00:00"},
        {0.5, "12:00:00"},
        {(10 * 3600 + 5 * 60 + 7) / 86400.0, "10:05:07"}, // not a whole binary fraction
        {59.0 / 86400.0, "00:00:59"},
        {(86400 - 1) / 86400.0, "23:59:59"},
        {0.99999 / 86400.0, "00:00:00"}, // truncated, not rounded
        {1.0, "24:00:00"},               // written even though no time of day
        {1.5, "36:00:00"},
        {-0.1, "00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartTimeText(c.fraction), c.text) << c.fraction;
}

TEST(TriggerRules, StoredTimesGoBackToDayFractions)
{
    EXPECT_DOUBLE_EQ(StartTimeFraction(QStringLiteral("12:00:00")), 0.5);
    EXPECT_DOUBLE_EQ(StartTimeFraction(QStringLiteral("10:05:07")), 36307 / 86400.0);
    for (const char* invalid : {"24:00:00", "12:60:00", "12:00", "", ":10:10"})
        EXPECT_EQ(StartTimeFraction(QString::fromLatin1(invalid)), 0.0) << invalid;
    // Every second of the day comes back as its own text.
    for (int s = 0; s < 86400; s += 997) {
        const QString text = QString::asprintf("%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
        EXPECT_EQ(StartTimeText(StartTimeFraction(text)), text);
    }

    EXPECT_EQ(StopDurationSeconds(0.5), 43200u);
    EXPECT_EQ(StopDurationSeconds(90.0 / 86400.0), 90u);
    EXPECT_EQ(StopDurationSeconds(1.5), 129600u); // a duration may pass a day
    EXPECT_EQ(StopDurationSeconds(-1.0), 0u);
    for (std::uint32_t s : {0u, 1u, 59u, 3599u, 86399u, 359999u})
        EXPECT_EQ(StopDurationSeconds(StopDurationFraction(s)), s) << s;
}

TEST(TriggerRules, StopDurationKeepsTheSecondTyped)
{
    // The duration box gives the typed time as a fraction of a day, which is seldom exact in
    // binary: 11 s, 61 s and 170 s used to come back a second short.
    struct Case
    {
        int h, m, s;
    };
    for (const Case c :
         {Case{0, 0, 11}, Case{0, 1, 1}, Case{0, 2, 50}, Case{0, 0, 1}, Case{23, 59, 59}, Case{99, 59, 59}}) {
        const std::uint32_t seconds = std::uint32_t(c.h * 3600 + c.m * 60 + c.s);
        const double typed = (c.h / 24.0) + (c.m / 1440.0) + (c.s / 86400.0);
        EXPECT_EQ(StopDurationSeconds(typed), seconds) << c.h << ":" << c.m << ":" << c.s;
    }
    // Every whole second up to a day survives the trip through a day fraction, however the
    // box builds it.
    int lost = 0;
    for (int s = 0; s < 86400; ++s)
        lost += StopDurationSeconds(s / 86400.0) != std::uint32_t(s) ||
                StopDurationSeconds((s / 3600) / 24.0 + (s % 3600 / 60) / 1440.0 + (s % 60) / 86400.0) !=
                    std::uint32_t(s);
    EXPECT_EQ(lost, 0);
}
