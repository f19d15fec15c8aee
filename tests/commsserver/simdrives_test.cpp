/*
 * Tests the simulated drives and the transport over them. The static functions valueAt, variableAt
 * and valueOf give a deterministic value from node, menu, parameter and time in milliseconds,
 * noise included. A SimDrives instance takes its time from a clock and lays written values and
 * absent nodes over those functions. SimTransport parses a node address and fills each
 * ObjectRecord with its own status. A ManualClock fixes the time, so expected values come from the
 * same static functions at that time.
 */
#include "components/commsserver/sim/simdrives.h"
#include "components/commsserver/sim/simtransport.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Object type defaults to 1; the transport test also uses types 2 and 3.
ObjectRecord parameter(int menu, int par, int type = 1)
{
    ObjectRecord r;
    r.objectType = type;
    r.menu = menu;
    r.parameter = par;
    return r;
}

} // namespace

TEST(SimDrives, ValuesFollowTheTableAndDifferByNode)
{
    // Output frequency: a 50 Hz sine with 2 decimals, the node shifting its phase.
    const auto f = SimDrives::valueAt(1, 5, 1, 1234.0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->decimals, 2);
    // Amplitude 5000 raw at 2 decimals, period 4000 ms, phase 0.5 rad for node 1. At t = 1234 the
    // angle is about 2.438 rad, and 5000·sin of it rounds to about 3233, i.e. 32.33.
    EXPECT_EQ(f->raw, std::lround(5000.0 * std::sin(2.0 * M_PI * 1234.0 / 4000.0 + 0.5)));
    EXPECT_NE(SimDrives::valueAt(2, 5, 1, 1234.0)->raw, f->raw);
    // The same inputs always give the same value, noise included.
    EXPECT_EQ(SimDrives::valueAt(1, 5, 3, 777.0)->raw, SimDrives::valueAt(1, 5, 3, 777.0)->raw);
    // A menu/parameter pair outside the table gives an empty optional, not a value.
    EXPECT_FALSE(SimDrives::valueAt(1, 99, 1, 0.0));
}

TEST(SimDrives, ValuesMoveWithTimeAndStayInRange)
{
    std::set<std::int32_t> speeds;
    // Samples every 250 ms over 8000 ms, 32 points. Speed must stay within ±14800 raw, and power
    // within 750 plus 20 of noise. More than 20 distinct speeds shows the value really moves.
    for (double t = 0; t < 8000; t += 250) {
        const auto speed = SimDrives::valueAt(1, 3, 2, t);
        EXPECT_LE(std::abs(speed->raw), 14800);
        speeds.insert(speed->raw);
        const auto power = SimDrives::valueAt(1, 5, 3, t);
        EXPECT_LE(std::abs(power->raw), 750 + 20);
    }
    EXPECT_GT(speeds.size(), 20u);
}

TEST(SimDrives, StatusWordBitsToggleAtTheirOwnRates)
{
    // Bit k toggles every (k + 1) * 100 ms: count the changes of bits 0 and 3 over 2.4 s.
    int changes0 = 0;
    int changes3 = 0;
    std::int32_t last = SimDrives::valueAt(1, 10, 40, 0.0)->raw;
    // Bit 0 toggles every 100 ms, giving 24 changes in 2400 ms; bit 3 every 400 ms, giving 6.
    for (double t = 1; t <= 2400; t += 1) {
        const std::int32_t word = SimDrives::valueAt(1, 10, 40, t)->raw;
        changes0 += ((word ^ last) & 1) != 0;
        changes3 += ((word ^ last) & 8) != 0;
        last = word;
    }
    EXPECT_EQ(changes0, 24);
    EXPECT_EQ(changes3, 6);
}

TEST(SimDrives, ReadsWritesAndAbsentNodes)
{
    ManualClock clock(500.0);
    SimDrives drives(clock);
    SimDrives::Value v;
    ASSERT_EQ(drives.read(4, 5, 1, v), 0);
    EXPECT_EQ(v.raw, SimDrives::valueAt(4, 5, 1, 500.0)->raw);

    // An unknown parameter is -151 for both read and write. Nodes 0 and 248 are -172, so only
    // 1..247 answer.
    EXPECT_EQ(drives.read(4, 5, 99, v), -151);
    EXPECT_EQ(drives.write(4, 5, 99, 1), -151);
    EXPECT_EQ(drives.read(0, 5, 1, v), -172);
    EXPECT_EQ(drives.read(248, 5, 1, v), -172);

    // A written value holds while time moves; other nodes keep their own.
    ASSERT_EQ(drives.write(4, 1, 21, 123), 0);
    // Ten seconds later the written 123 still reads back on node 4, while node 5 keeps its
    // unwritten 50.
    clock.advanceMs(10000);
    ASSERT_EQ(drives.read(4, 1, 21, v), 0);
    EXPECT_EQ(v.raw, 123);
    ASSERT_EQ(drives.read(5, 1, 21, v), 0);
    EXPECT_EQ(v.raw, 50);

    // An absent node fails reads and writes with -172 until it is marked present again.
    drives.setNodeAbsent(4, true);
    EXPECT_EQ(drives.read(4, 5, 1, v), -172);
    EXPECT_EQ(drives.write(4, 1, 21, 1), -172);
    drives.setNodeAbsent(4, false);
    EXPECT_EQ(drives.read(4, 5, 1, v), 0);
}

TEST(SimTransport, NodeAddressesAndRecordFields)
{
    ManualClock clock(100.0);
    SimTransport transport(std::make_shared<SimDrives>(clock));
    struct Case
    {
        const char* address;
        std::int32_t expected;
    };
    // Whitespace around a node number is accepted. Numbers outside 1..247 and bracketed IP
    // addresses give -172, while text that is not a number, or is empty, gives -173.
    for (const Case& c :
         {Case{"1", 0}, Case{" 247 ", 0}, Case{"0", -172}, Case{"248", -172}, Case{"(10.1.2.3)", -172},
          Case{"(127.0.0.1)", -172}, Case{"abc", -173}, Case{"", -173}}) {
        ObjectRecord r = parameter(5, 1);
        // Preset to 99 so the test sees that read overwrites the status.
        std::int32_t status = 99;
        transport.read(QString::fromLatin1(c.address), std::span(&r, 1), std::span(&status, 1));
        EXPECT_EQ(status, c.expected) << c.address;
    }

    // One call reads a mix: a parameter, an unknown one, and program variables.
    ObjectRecord records[] = {parameter(5, 1), parameter(9, 99), parameter(0, 0, 3), parameter(0, 0, 2)};
    records[2].arrayIndex = 4;
    records[3].arrayIndex = 1;
    std::int32_t status[4] = {};
    transport.read(QStringLiteral("2"), records, status);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(records[0].rawValue, SimDrives::valueAt(2, 5, 1, 100.0)->raw);
    EXPECT_EQ(records[0].decimals, 2);
    EXPECT_EQ(status[1], -151);
    EXPECT_EQ(status[2], 0);
    EXPECT_EQ(records[2].rawValue, std::lround(SimDrives::variableAt(2, 3, 4, 100.0)));
    EXPECT_EQ(status[3], 0);
    EXPECT_DOUBLE_EQ(records[3].floatValue, SimDrives::variableAt(2, 2, 1, 100.0));
}

TEST(SimTransport, WritesKeepTheRealValueWhateverTheDecimals)
{
    ManualClock clock;
    SimTransport transport(std::make_shared<SimDrives>(clock));
    ObjectRecord w = parameter(1, 22); // one decimal place on the drive
    w.rawValue = 1234;
    // The drive keeps the real value: 1234 at 2 decimals is 12.34, stored at 1 decimal as 12.3. It
    // reads back as raw 123, decimals 1.
    w.decimals = 2; // 12.34 -> 12.3
    ASSERT_EQ(transport.write(QStringLiteral("1"), w), 0);
    ObjectRecord r = parameter(1, 22);
    std::int32_t status = -1;
    transport.read(QStringLiteral("1"), std::span(&r, 1), std::span(&status, 1));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(r.rawValue, 123);
    EXPECT_EQ(r.decimals, 1);
    // Writes reject an IP address with -172, as reads do.
    EXPECT_EQ(transport.write(QStringLiteral("(1.2.3.4)"), w), -172);
}

TEST(SimDrives, ParameterTableCanBeReplaced)
{
    ManualClock clock(300.0);
    SimDrives drives(clock);
    const SimDrives::Parameter row{18, 11, 3, SimDrives::Shape::Sine, 2.0, 1.0, 900.0};
    // Replacing the table drops the built-in rows, so parameter 5.1 now gives -151.
    drives.setParameterTable({row});
    SimDrives::Value v;
    EXPECT_EQ(drives.read(2, 5, 1, v), -151);
    ASSERT_EQ(drives.read(2, 18, 11, v), 0);
    EXPECT_EQ(v.raw, SimDrives::valueOf(row, 2, 300.0).raw);
    EXPECT_EQ(v.decimals, 3);
    // With 3 decimals, 1.23456 scales to 1234.56 and rounds to raw 1235.
    ASSERT_EQ(drives.writeScaled(2, 18, 11, 1.23456), 0);
    ASSERT_EQ(drives.read(2, 18, 11, v), 0);
    EXPECT_EQ(v.raw, 1235);
}
