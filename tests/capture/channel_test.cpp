#include "capture/channel.h"
#include "platform/initext.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

std::vector<Sample> held(const CChannel& c)
{
    std::vector<Sample> out;
    const TraceBlock all = c.TakeAll(false);
    for (std::size_t i = 0; i < all.count; ++i)
        out.push_back({static_cast<std::int32_t>(all.times()[i]), all.values()[i]});
    return out;
}

} // namespace

TEST(ChannelBuffer, RingWithoutGrowthOverwritesTheOldest)
{
    CChannel c;
    c.Configure(4, 4, 0);
    for (int i = 1; i <= 5; ++i)
        c.Push(i * 10, i);
    EXPECT_EQ(c.capacity(), 4u);
    EXPECT_EQ(c.totalCount(), 5u);
    EXPECT_EQ(c.writeIndex(), 1); // slot 0 was overwritten
    const auto s = held(c);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.front().time, 20); // starts with the second sample pushed
    EXPECT_EQ(s.back().time, 50);
    EXPECT_EQ(c.lastSample().value, 5);
}

TEST(ChannelBuffer, GrowsInStepsToTheMaximumThenWraps)
{
    CChannel c;
    c.Configure(3, 8, 3);
    std::vector<std::uint32_t> capacities;
    for (int i = 1; i <= 10; ++i) {
        c.Push(i, i);
        if (capacities.empty() || capacities.back() != c.capacity())
            capacities.push_back(c.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{3, 6, 8}));
    const auto s = held(c);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.front().time, 3);
    EXPECT_EQ(s.back().time, 10);
    for (std::size_t i = 1; i < s.size(); ++i)
        EXPECT_EQ(s[i].time, s[i - 1].time + 1);
}

TEST(ChannelBuffer, PushAtTimeZeroStartsANewTrace)
{
    CChannel c;
    c.Configure(10, 10, 0);
    c.Push(5, 1);
    c.Push(6, 2);
    c.Push(0, 3);
    const auto s = held(c);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].value, 3);
}

TEST(ChannelBuffer, PushWithoutAnyStoreKeepsNothingAndDoesNotCrash)
{
    CChannel c;
    c.Push(1, 1);
    EXPECT_EQ(c.heldCount(), 0u);
    EXPECT_EQ(c.TakeAll(false).count, 0u);
}

// A block of samples leaves the channel exactly as pushing them one by one: through
// growth, wrapping, a time 0 in the middle and a channel with no store at all.
TEST(ChannelBuffer, PushBlockEqualsPushingEachSample)
{
    struct Case
    {
        std::uint32_t size, maxSize;
        std::int32_t grow;
        std::vector<int> zeroAt;
    };
    const Case cases[] = {
        {100, 100, 0, {}}, {4, 4, 0, {}}, {3, 50, 7, {}}, {10, 30, 5, {17, 18}}, {0, 0, 0, {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        std::vector<Sample> block;
        for (int i = 0; i < 40; ++i) {
            const bool zero = std::find(k.zeroAt.begin(), k.zeroAt.end(), i) != k.zeroAt.end();
            block.push_back({zero ? 0 : 10 * (i + 1), i * 0.5});
        }
        CChannel one, all;
        one.Configure(k.size, k.maxSize, k.grow);
        all.Configure(k.size, k.maxSize, k.grow);
        one.Push(3, -1.0); // not at the start of the store
        all.Push(3, -1.0);
        for (const Sample& s : block)
            one.Push(s.time, s.value);
        all.PushBlock(block.data(), block.size());
        EXPECT_EQ(all.capacity(), one.capacity());
        EXPECT_EQ(all.totalCount(), one.totalCount());
        EXPECT_EQ(all.writeIndex(), one.writeIndex());
        const auto a = held(all), b = held(one);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].time, b[i].time) << i;
            EXPECT_EQ(a[i].value, b[i].value) << i;
        }
    }
}

// A large capacity takes memory only as samples come; once filled the ring wraps at the
// capacity as if the whole store had been there from the start, pushed one by one or in
// a block.
TEST(ChannelBuffer, TheStoreGrowsWithTheSamplesAndTheRingWrapsAtItsCapacity)
{
    std::vector<Sample> samples;
    for (int i = 1; i <= 25'000; ++i)
        samples.push_back({i, i * 0.25});
    for (const bool inBlocks : {false, true}) {
        SCOPED_TRACE(inBlocks);
        CChannel c;
        c.Configure(10'000, 10'000, 0);
        EXPECT_EQ(c.storeSize(), 0u);
        auto push = [&](std::size_t from, std::size_t to) {
            if (inBlocks)
                c.PushBlock(samples.data() + from, to - from);
            else
                for (std::size_t i = from; i < to; ++i)
                    c.Push(samples[i].time, samples[i].value);
        };
        push(0, 5000);
        EXPECT_GE(c.storeSize(), 5000u);
        EXPECT_LT(c.storeSize(), 10'000u);
        push(5000, samples.size());
        EXPECT_EQ(c.storeSize(), 10'000u);
        EXPECT_EQ(c.capacity(), 10'000u);
        const auto s = held(c);
        ASSERT_EQ(s.size(), 10'000u);
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i].time != int(15'001 + i) || s[i].value != (15'001 + i) * 0.25)
                FAIL() << "slot " << i << ": " << s[i].time;
        EXPECT_EQ(c.lastSample().time, 25'000);
    }
}

// The samples as a reader holding them sees them, oldest first.
std::vector<Sample> shared(const CChannel::HeldSamples& h)
{
    std::vector<Sample> out;
    for (std::uint32_t i = 0; i < h.count; ++i)
        out.push_back(h.ring[(h.start + i) % h.capacity]);
    return out;
}

TEST(ChannelBuffer, SharedSamplesStayAsTheyWereWhateverTheChannelDoesNext)
{
    // Each way the channel can be written after it handed its samples out: the reader keeps
    // exactly what it got, and the channel goes on as if nobody held them.
    struct Step
    {
        const char* name;
        void (*write)(CChannel&);
        std::vector<std::int32_t> timesAfter; // the channel's own, oldest first
    };
    const Step steps[] = {
        {"push into the ring", [](CChannel& c) { c.Push(70, 7); }, {40, 50, 60, 70}},
        {"push a block",
         [](CChannel& c) {
             const Sample s[] = {{70, 7}, {80, 8}};
             c.PushBlock(s, 2);
         },
         {50, 60, 70, 80}},
        {"hold to a later time", [](CChannel& c) { c.HoldTo(90); }, {40, 50, 60, 90}},
        {"a new trace at time 0", [](CChannel& c) { c.Push(0, 1); }, {0}},
        {"reset", [](CChannel& c) { c.Reset(); }, {}},
        {"resize", [](CChannel& c) { c.Resize(8); }, {}},
        {"reserve, then push",
         [](CChannel& c) {
             c.Reserve(4);
             c.Push(70, 7);
         },
         {40, 50, 60, 70}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        CChannel c;
        c.Configure(4, 4, 0);
        for (int i = 1; i <= 6; ++i)
            c.Push(i * 10, i);
        CChannel::HeldSamples h = c.ShareHeld();
        const std::vector<Sample> before = shared(h);
        ASSERT_EQ(before.size(), 4u);
        EXPECT_EQ(before.front().time, 30);
        step.write(c);
        const std::vector<Sample> after = shared(h);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].time, before[i].time);
            EXPECT_EQ(after[i].value, before[i].value);
        }
        std::vector<std::int32_t> times;
        for (const Sample& s : held(c))
            times.push_back(s.time);
        EXPECT_EQ(times, step.timesAfter);
        h = {}; // the reader lets go: the memory goes with it, under ASan a use after would show
    }
}

TEST(ChannelBuffer, AStoreNoLongerHeldIsWrittenInPlace)
{
    CChannel c;
    c.Configure(1000, 1000, 0);
    for (int i = 1; i <= 10; ++i)
        c.Push(i, i);
    const Sample* const first = c.ShareHeld().ring; // let go at once
    c.Push(11, 11);
    EXPECT_EQ(c.ShareHeld().ring, first); // no copy was made
    EXPECT_EQ(c.lastSample().time, 11);
}

TEST(ChannelBuffer, HoldToExtendsOnlyToLaterTimes)
{
    CChannel c;
    c.Configure(10, 10, 0);
    c.offset = 4;
    c.HoldTo(7); // empty channel: nothing was read, so there is nothing to hold
    EXPECT_EQ(c.totalCount(), 0u);
    c.Push(10, 2.5);
    c.HoldTo(10); // same time: nothing added
    EXPECT_EQ(c.totalCount(), 1u);
    c.HoldTo(25);
    EXPECT_EQ(c.totalCount(), 2u);
    EXPECT_EQ(held(c).back().time, 25);
    EXPECT_EQ(held(c).back().value, 2.5);
}

TEST(ChannelBuffer, TakeNewHandsOutEachSampleOnceWithAHoldPoint)
{
    CChannel c;
    c.Configure(10, 10, 0);
    c.offset = 3;
    c.scaling = 2000;

    // Empty channel: nothing to draw, stored hold point or not; the offset is no reading.
    EXPECT_EQ(c.TakeNew(50, true, false).count, 0u);
    EXPECT_EQ(c.TakeNew(50, true, true).count, 0u);
    EXPECT_EQ(c.totalCount(), 0u);

    c.Push(1, 1);
    c.Push(2, 2);
    TraceBlock b = c.TakeNew(60, true, false);
    ASSERT_EQ(b.count, 3u);
    EXPECT_EQ(std::vector<double>(b.data.begin(), b.data.end()), (std::vector<double>{1, 2, 60, 5, 7, 7}));
    EXPECT_EQ(c.totalCount(), 2u); // the hold point is not stored

    b = c.TakeNew(70, false, false); // nothing new: last stored value, unscaled
    ASSERT_EQ(b.count, 1u);
    EXPECT_EQ(b.values()[0], 2);

    b = c.TakeNew(80, false, true); // stored hold point is the only new sample
    ASSERT_EQ(b.count, 1u);
    EXPECT_EQ(b.times()[0], 80);
    EXPECT_EQ(c.totalCount(), 3u);
    EXPECT_EQ(c.TakeNew(80, false, true).count, 0u);

    // Not holding (the channel's reads are failing): only what arrived, nothing stored.
    c.Push(85, 9);
    b = c.TakeNew(100, false, true, false);
    ASSERT_EQ(b.count, 1u);
    EXPECT_EQ(b.times()[0], 85);
    EXPECT_EQ(c.TakeNew(120, false, false, false).count, 0u);
    EXPECT_EQ(c.totalCount(), 4u);
}

TEST(ChannelBuffer, TakeNewFollowsTheRingAcrossTheWrap)
{
    CChannel c;
    c.Configure(4, 4, 0);
    c.Push(1, 1);
    c.Push(2, 2);
    c.Push(3, 3);
    c.TakeNew(3, false, true);
    c.Push(4, 4);
    c.Push(5, 5); // wraps into slot 0
    const TraceBlock b = c.TakeNew(5, false, true);
    ASSERT_EQ(b.count, 2u);
    EXPECT_EQ(b.times()[0], 4);
    EXPECT_EQ(b.times()[1], 5);
}

TEST(ChannelBuffer, ResampleInterpolatesWithIntegerSteps)
{
    CChannel c;
    EXPECT_EQ(c.Resample(10, 5), (std::vector<double>{0, 0, 0})); // no samples: zeros
    c.Configure(10, 10, 0);
    c.Push(0, 0.5);
    c.Push(10, 10.5);
    c.Push(20, 7.0);
    // Difference truncated to an integer and scaled by a rounded multiply-divide.
    // t=3: 0.5 + round(10*3/10) = 3.5; t=15: 10.5 + round(-3*5/10) = 10.5 - 2 = 8.5 (halves away from zero)
    const auto v = c.Resample(25, 3);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0], 0.5);
    EXPECT_EQ(v[1], 3.5);
    EXPECT_EQ(v[5], 10.5 - 2); // t=15
    EXPECT_EQ(v[8], 7.0);      // t=24, past the last sample
    EXPECT_TRUE(c.Resample(10, 0).empty());
}

TEST(Channel, ParameterLabelsAndMatching)
{
    const struct
    {
        int menu, parameter, bit;
        const char* label;
    } cases[] = {{5, 3, 0, "#05.003"}, {5, 3, 7, "#05.003.07"},  {72, 0, 0, "#72.000"},
                 {5, 0, 0, ""},        {79, 0, 2, "#79.000.02"}, {80, 0, 0, ""}};
    for (const auto& t : cases) {
        CChannel c;
        c.menu = t.menu;
        c.parameter = t.parameter;
        c.bitNumber = t.bit;
        EXPECT_EQ(c.ParameterLabel(), t.label) << t.menu << "." << t.parameter;
    }

    CChannel c;
    c.menu = 5;
    c.parameter = 3;
    c.nodeAddr = "2";
    EXPECT_TRUE(c.Matches("2", 5, 3, 0, 0));
    EXPECT_TRUE(c.Matches("", 5, 3, 0, 0)); // an empty node ignores NodeAddr
    EXPECT_FALSE(c.Matches("02", 5, 3, 0, 0));
    EXPECT_FALSE(c.Matches("2", 5, 3, 0, 1));
    EXPECT_FALSE(c.Matches("2", 5, 3, 1, 0));
}

TEST(Channel, TransformUsesThousandthsAndOffset)
{
    CChannel c;
    c.scaling = 2000;
    c.offset = 5;
    EXPECT_EQ(c.Transform(3), 11);
    c.scaling = 1;
    EXPECT_DOUBLE_EQ(c.Transform(1000), 6);
}

TEST(ChannelSettings, SaveWritesEveryKeyInOrderAndLoadReadsItBack)
{
    CChannel c;
    c.colour = 0x0000FF;
    c.enabled = true;
    c.menu = 5;
    c.parameter = 3;
    c.nodeAddr = "(127.0.0.2)";
    c.paramDesc = "Output power";
    c.paramUnits = "kW";
    c.offset = -10;
    c.scaling = 1500;
    IniText file;
    c.SaveSettings(ChannelId::analog(0), file);
    EXPECT_EQ(file.text(),
              QByteArray("[Channel 1 Settings]\r\nColour=255\r\nEnabled=1\r\nMenu=5\r\nParameter=3\r\n"
                         "NodeAddr=(127.0.0.2)\r\nParamDesc=Output power\r\nParamUnits=kW\r\n"
                         "AlphaMenu=0\r\nOffset=-10\r\nScaling=1500\r\nObjectType=1\r\n"
                         "ArrayIndex=0\r\nBitNumber=0\r\nApplicationName=\r\nProjectName=\r\n"
                         "DriveName=\r\n"));
    CChannel back;
    ASSERT_TRUE(back.LoadSettings(ChannelId::analog(0), file));
    EXPECT_EQ(back.colour, 0x0000FFu);
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.nodeAddr, "(127.0.0.2)");
    EXPECT_EQ(back.paramDesc, "Output power");
    EXPECT_EQ(back.offset, -10);
    EXPECT_EQ(back.scaling, 1500);
}

TEST(ChannelSettings, DigitalChannelsAreForcedIntoTheirBandAndFilesWithoutChannelOneAreRefused)
{
    IniText file = IniText::fromText("[Channel 1 Settings]\r\nEnabled=1\r\n"
                                     "[DigiChannel 3 Settings]\r\nOffset=100\r\nScaling=500\r\nEnabled=7\r\n"
                                     "ParamDesc=" +
                                     QByteArray(300, 'x') + "\r\n");
    CChannel d;
    d.colour = 0x123456;
    ASSERT_TRUE(d.LoadSettings(ChannelId::digital(2), file));
    EXPECT_EQ(d.offset, 4);
    EXPECT_EQ(d.scaling, 1000);
    EXPECT_TRUE(d.enabled);         // any non-zero
    EXPECT_EQ(d.colour, 0x123456u); // missing key keeps the current colour
    EXPECT_EQ(d.paramDesc.size(), CChannel::kStringLimit);

    CChannel e;
    e.menu = 9;
    EXPECT_FALSE(
        e.LoadSettings(ChannelId::digital(0), IniText::fromText("[DigiChannel 1 Settings]\r\nMenu=3\r\n")));
    EXPECT_EQ(e.menu, 9);
}

TEST(Channel, PaletteAndCopy)
{
    CChannel c;
    EXPECT_EQ(c.colour, 0x00FFFFu);
    c.SetDefaultColour(7);
    EXPECT_EQ(c.colour, 0x008080u);
    c.SetDefaultColour(8); // unchanged
    EXPECT_EQ(c.colour, 0x008080u);

    CChannel src;
    src.Configure(50, 50, 0);
    src.Push(1, 1);
    src.menu = 4;
    src.enabled = true;
    src.colour = 1;
    CChannel dst;
    dst.CopyFrom(src);
    EXPECT_EQ(dst.capacity(), 50u);
    EXPECT_EQ(dst.menu, 4);
    EXPECT_TRUE(dst.enabled);
    EXPECT_EQ(dst.heldCount(), 0u); // samples are not copied
    EXPECT_NE(dst.colour, 1u);      // nor is the colour
}
