/*
 * Checks SampleIndex's analog and digital range figures against Walk, a plain pass over a
 * channel's held samples, on a table of hand-built cases and on random ranges of a wrapped ring.
 * It also checks that ScopeMeasurer follows changed samples and display settings. Fill configures
 * a channel and pushes samples at fixed steps, so with a step of 1 a sample's time equals its push
 * index. A range keeps the samples whose times lie between the two cursors, both ends included, in
 * either order. Analog figures use the transformed value, and digital ones count any nonzero raw
 * value as high.
 */
#include "capture/measurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// The figures by a straight walk over the held samples, as the definitions read.
struct Straight
{
    AnalogMeasurement analog;
    DigitalMeasurement digital;
};

Straight Walk(const CChannel& c, double fromMs, double toMs)
{
    // Cursors may come in either order; comparing against lo and hi makes 400..77 the same range
    // as 77..400.
    const double lo = std::min(fromMs, toMs), hi = std::max(fromMs, toMs);
    Straight out;
    AnalogMeasurement& a = out.analog;
    DigitalMeasurement& d = out.digital;
    long double sum = 0, sumSq = 0;
    std::int64_t highMs = 0, firstTime = 0, lastTime = 0;
    bool previousHigh = false;
    for (std::uint32_t i = 0; i < c.heldCount(); ++i) {
        const Sample& s = c.heldSample(i);
        if (s.time < lo || s.time > hi)
            continue;
        const double v = c.Transform(s.value);
        // Digital state comes from the raw value, so scaling and offset never change edges or high
        // time.
        const bool high = s.value != 0;
        // Strict comparisons keep the earliest time of a repeated extreme, e.g. a constant 7 over
        // 10..250 gives minimumTimeMs 10.
        if (a.count == 0 || v < a.minimum)
            a.minimum = v, a.minimumTimeMs = s.time;
        if (a.count == 0 || v > a.maximum)
            a.maximum = v, a.maximumTimeMs = s.time;
        sum += v;
        sumSq += static_cast<long double>(v) * v;
        if (a.count == 0) {
            firstTime = s.time;
        } else {
            // Edges are counted only between consecutive in-range samples; the first one in range
            // sets the state without making an edge.
            d.rising += !previousHigh && high;
            d.falling += previousHigh && !high;
            // A high sample's time runs until the next sample: in a square wave over 5..44, the
            // highs at 10..19 and 30..39 count 10..20 and 30..40, which is 20 of 39.
            if (previousHigh)
                highMs += s.time - lastTime;
        }
        // When the range spans no time, the share stays at the first sample's state, e.g. one high
        // sample at 3 gives 1.0.
        if (a.count == 0)
            d.highShare = high;
        previousHigh = high;
        lastTime = s.time;
        ++a.count;
    }
    d.count = a.count;
    // An empty range leaves every figure but the counts at its default.
    if (a.count == 0)
        return out;
    a.peakToPeak = a.maximum - a.minimum;
    a.mean = static_cast<double>(sum / a.count);
    a.rms = static_cast<double>(std::sqrt(sumSq / a.count));
    if (lastTime > firstTime)
        d.highShare = double(highMs) / double(lastTime - firstTime);
    return out;
}

void ExpectClose(double expected, double actual, const char* what)
{
    // The tolerance is relative for magnitudes above 1 and absolute 1e-9 below.
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected))) << what;
}

void ExpectSame(const Straight& want, const AnalogMeasurement& a, const DigitalMeasurement& d)
{
    ASSERT_EQ(a.count, want.analog.count);
    ASSERT_EQ(d.count, want.digital.count);
    // With no samples the other figures are not compared.
    if (a.count == 0)
        return;
    // Values picked straight from the samples must match exactly; the sums behind mean, rms and
    // high share are compared within tolerance.
    EXPECT_EQ(a.minimum, want.analog.minimum);
    EXPECT_EQ(a.maximum, want.analog.maximum);
    EXPECT_EQ(a.minimumTimeMs, want.analog.minimumTimeMs);
    EXPECT_EQ(a.maximumTimeMs, want.analog.maximumTimeMs);
    EXPECT_EQ(a.peakToPeak, want.analog.peakToPeak);
    ExpectClose(want.analog.mean, a.mean, "mean");
    ExpectClose(want.analog.rms, a.rms, "rms");
    EXPECT_EQ(d.rising, want.digital.rising);
    EXPECT_EQ(d.falling, want.digital.falling);
    ExpectClose(want.digital.highShare, d.highShare, "high share");
}

void Fill(CChannel& c, std::uint32_t capacity, int count, int stepMs, const std::function<double(int)>& value)
{
    c.Configure(capacity, capacity, 0);
    for (int k = 0; k < count; ++k)
        c.Push(k * stepMs, value(k));
}

struct Case
{
    const char* name;
    std::uint32_t capacity;
    int count;
    std::function<double(int)> value;
    // Copied onto the channel's offset and scaling before the figures are taken.
    std::int32_t offset, scaling;
    double fromMs, toMs;
    // What the figures must be besides matching the walk (checked where set).
    std::function<void(const AnalogMeasurement&, const DigitalMeasurement&)> check;
};

} // namespace

TEST(Measurements, TableOfRangesMatchesTheStraightWalk)
{
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {"sine over whole periods", 4000, 4000, [&](int k) { return 5 * std::sin(2 * pi * k / 200); }, 0,
         1000, 0, 3999,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) {
             // 4000 samples of a 200-sample period make 20 whole periods, so the mean is 0 and the
             // rms is 5 over root 2.
             EXPECT_NEAR(a.rms, 5 / std::sqrt(2.0), 1e-9);
             EXPECT_NEAR(a.mean, 0, 1e-9);
             EXPECT_NEAR(a.maximum, 5, 1e-9);
             // The sine peaks a quarter period in, at k = 50.
             EXPECT_EQ(a.maximumTimeMs, 50);
         }},
        {"step", 1000, 1000, [](int k) { return k < 600 ? 0.0 : 2.0; }, 0, 1000, 500, 699,
         [](const AnalogMeasurement& a, const DigitalMeasurement& d) {
             // The range 500..699 holds 100 zeros and 100 twos, which gives a mean of 1 and one
             // rising edge at 600.
             EXPECT_EQ(a.count, 200u);
             EXPECT_DOUBLE_EQ(a.mean, 1.0);
             EXPECT_DOUBLE_EQ(a.peakToPeak, 2.0);
             EXPECT_EQ(a.maximumTimeMs, 600);
             EXPECT_EQ(d.rising, 1u);
             EXPECT_EQ(d.falling, 0u);
         }},
        {"constant", 300, 300, [](int) { return 7.0; }, 0, 1000, 10, 250,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) {
             EXPECT_EQ(a.peakToPeak, 0);
             EXPECT_DOUBLE_EQ(a.rms, 7.0);
             EXPECT_EQ(a.minimumTimeMs, 10);
         }},
        {"negative scaling and an offset", 500, 500, [](int k) { return (k * 37) % 101 - 50.0; }, 1200, -2500,
         0, 499,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) {
             // The raw maximum 50 shows as the minimum.
             EXPECT_DOUBLE_EQ(a.minimum, 50 * -2.5 + 1200);
             // Per this case, the figures use raw times scaling/1000 plus offset, so a scaling of
             // -2500 flips the order.
             EXPECT_DOUBLE_EQ(a.maximum, -50 * -2.5 + 1200);
         }},
        {"one sample", 500, 500, [](int k) { return k * 0.5; }, 3, 1000, 123, 123,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) {
             EXPECT_EQ(a.count, 1u);
             // Only the sample at 123 is in range: 61.5 plus the offset 3 is 64.5.
             EXPECT_DOUBLE_EQ(a.rms, 64.5);
         }},
        {"between two samples", 500, 100, [](int k) { return k; }, 0, 1000, 21.2, 21.8,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) { EXPECT_EQ(a.count, 0u); }},
        {"beyond both ends", 500, 500, [](int k) { return k % 7; }, 0, 1000, -1e6, 1e6,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) { EXPECT_EQ(a.count, 500u); }},
        {"swapped cursors", 500, 500, [](int k) { return k % 13; }, 0, 1000, 400, 77,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) { EXPECT_EQ(a.count, 324u); }},
        {"a wrapped ring", 300, 1000, [](int k) { return std::cos(k * 0.01) * k; }, 0, 1000, 650, 950,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) { EXPECT_EQ(a.count, 251u); }},
        {"a wrapped ring from its oldest sample", 300, 1000, [](int k) { return k; }, 0, 1000, 0, 710,
         [](const AnalogMeasurement& a, const DigitalMeasurement&) {
             // The ring holds the last 300 of 1000 pushes, times 700..999, so 0..710 keeps
             // 700..710.
             EXPECT_EQ(a.count, 11u);
             EXPECT_EQ(a.minimumTimeMs, 700);
         }},
        {"a digital square wave", 1000, 1000, [](int k) { return (k / 10) % 2; }, 0, 1000, 5, 44,
         [](const AnalogMeasurement&, const DigitalMeasurement& d) {
             EXPECT_EQ(d.rising, 2u);  // at 10 and 30
             EXPECT_EQ(d.falling, 2u); // at 20 and 40
             // High 10..20 and 30..40 of 5..44.
             EXPECT_NEAR(d.highShare, 20.0 / 39.0, 1e-12);
         }},
        {"a digital range of one high sample", 100, 100, [](int k) { return k % 2; }, 0, 1000, 3, 3,
         [](const AnalogMeasurement&, const DigitalMeasurement& d) { EXPECT_EQ(d.highShare, 1.0); }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CChannel c;
        // With a step of 1, times equal indices, so the cursors in the table are sample indices.
        Fill(c, t.capacity, t.count, 1, t.value);
        c.offset = t.offset;
        c.scaling = t.scaling;
        SampleIndex index(c.ShareHeld());
        // The transform goes in as a factor and a term, so one index serves any display scaling.
        const AnalogMeasurement a = index.Analog(t.fromMs, t.toMs, c.TransformFactor(), c.TransformTerm());
        const DigitalMeasurement d = index.Digital(t.fromMs, t.toMs);
        ExpectSame(Walk(c, t.fromMs, t.toMs), a, d);
        t.check(a, d);
    }
}

TEST(Measurements, RandomRangesOfRandomDataMatchTheStraightWalk)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> level(-1e4, 1e4);
    std::uniform_int_distribution<int> bit(0, 1);
    CChannel analog, digital;
    analog.Configure(5000, 5000, 0);
    digital.Configure(5000, 5000, 0);
    // A ring that has wrapped, with uneven sample spacing and a level far from zero.
    for (int k = 0, t = 0; k < 7777; ++k, t += 1 + k % 5) {
        analog.Push(t, 250000 + level(random));
        digital.Push(t, bit(random));
    }
    // This offset brings the level of about 250000 back near zero, testing the sums for
    // cancellation.
    analog.offset = -250000;
    analog.scaling = 1370;
    SampleIndex a(analog.ShareHeld()), d(digital.ShareHeld());
    const double first = analog.heldSample(0).time, last = analog.lastSample().time;
    // Cursors may fall up to 100 ms outside the held times.
    std::uniform_real_distribution<double> at(first - 100, last + 100);
    for (int n = 0; n < 300; ++n) {
        // Every tenth range is from + 0, 1 or 2, so very narrow and zero-width ranges get tested.
        const double from = at(random), to = n % 10 == 0 ? from + n % 3 : at(random);
        SCOPED_TRACE(testing::Message() << from << " .. " << to);
        const Straight wantA = Walk(analog, from, to), wantD = Walk(digital, from, to);
        ExpectSame({wantA.analog, wantD.digital},
                   a.Analog(from, to, analog.TransformFactor(), analog.TransformTerm()), d.Digital(from, to));
    }
}

TEST(Measurements, ScopeMeasurerRebuildsOnceTheSamplesChange)
{
    ScopeMeasurer measurer;
    CChannel c;
    // Values 0..49 at times 0..490.
    Fill(c, 100, 50, 10, [](int k) { return k; });
    const ChannelId id = ChannelId::analog(2);
    EXPECT_EQ(measurer.Analog(id, c, 0, 1000).maximum, 49);
    // A new recording of the same length with other values.
    Fill(c, 100, 50, 10, [](int k) { return -k; });
    // Same length, new values: the maximum drops to 0, which only comes from the new samples.
    EXPECT_EQ(measurer.Analog(id, c, 0, 1000).maximum, 0);
    // One more sample at 500 raises the maximum to 99.
    c.Push(500, 99);
    EXPECT_EQ(measurer.Analog(id, c, 0, 1000).maximum, 99);
    // The display transform applies without a rebuild.
    c.scaling = 2000;
    // A scaling of 2000 doubles 99 to 198.
    EXPECT_EQ(measurer.Analog(id, c, 0, 1000).maximum, 198);
    c.Reset();
    // After Reset nothing is held, so the count falls to 0.
    EXPECT_EQ(measurer.Analog(id, c, 0, 1000).count, 0u);
}
