/*
 * Builds PlotRing views over a shared sample memory laid out as a recorder leaves it, plus a
 * PlotData holding the same points appended, and checks that both give identical answers. make
 * fills the memory, records each written time and mapped value, and hands the ring a Source naming
 * the memory, its capacity, start slot, count and the mul/add map. The parameterised test calls
 * buildAll first, then keepNewest to match the copy's trimmed capacity, and compares reads,
 * ordered runs, Y ranges, bound searches, the X range and decimated polylines. The last test
 * checks building many rings together and the version numbers that tell their drawings apart.
 */
#include "components/graph/decimate.h"
#include "components/graph/plotring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// A ring as a recorder leaves it: `count` readings written from slot `start` on, wrapping.
struct RingCase
{
    const char* name;
    qsizetype capacity;
    qsizetype start;
    qsizetype count;
    long double mul;
    long double add;
    qsizetype stepBackAt; // a reading whose time goes back, or -1
    qsizetype keep;       // keepNewest, or -1
};

struct Made
{
    std::shared_ptr<std::vector<RingSample>> memory;
    std::unique_ptr<PlotRing> ring;
    PlotData copy; // the same points appended, shown through the same map
};

Made make(const RingCase& c)
{
    Made m;
    // Slots never written keep a time of -7 and a value of 1e300, so a ring that read outside its
    // count would show up as a mismatch.
    m.memory = std::make_shared<std::vector<RingSample>>(c.capacity, RingSample{-7, 1e300}); // junk outside
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 50.0);
    std::vector<double> xs, ys;
    std::int32_t t = 1000;
    for (qsizetype i = 0; i < c.count; ++i) {
        // Times rise by 2 when i is a multiple of 3 and by 1 otherwise, so the first readings are
        // 1002, 1003, 1004, 1006; at stepBackAt the time drops by 5000 instead, which starts a new
        // ordered run.
        t = i == c.stepBackAt ? t - 5000 : t + 1 + std::int32_t(i % 3 == 0); // uneven steps
        double v = noise(rng);
        if (i % 997 == 5)
            v = NAN;
        if (i == c.count / 3)
            v = 1e6; // one spike
        (*m.memory)[(c.start + i) % c.capacity] = RingSample{t, v};
        xs.push_back(t);
        // The copy's value is mapped in long double, multiplied first and then offset, and only
        // then rounded to double; the ring's reads are compared against this exactly.
        ys.push_back(double(static_cast<long double>(v) * c.mul + c.add));
    }
    m.ring = std::make_unique<PlotRing>(
        PlotRing::Source{m.memory, m.memory->data(), c.capacity, c.start, c.count, c.mul, c.add});
    // Capacity is set to count before appending so nothing scrolls out; a later keep trims the
    // copy to its newest points, as keepNewest does to the ring.
    m.copy.setCapacity(c.count);
    m.copy.append(xs, ys);
    if (c.keep >= 0) {
        m.copy.setCapacity(c.keep);
    }
    return m;
}

// In the part-filled case the 5000 readings fill slots 8990..8999 and then wrap to 0..4989 of a
// 9000-slot ring.
const RingCase kCases[] = {
    {"in order, no wrap", 50000, 0, 50000, 1.0L, 0.0L, -1, -1},
    {"wrapped mid-group", 70001, 40003, 70001, 1.0L, 0.0L, -1, -1},
    {"part filled, wrapped", 9000, 8990, 5000, 0.25L, 3.0L, -1, -1},
    {"negative factor", 30000, 17, 29990, -1.5L, -20.0L, -1, -1},
    {"zero factor", 4000, 100, 3000, 0.0L, 7.0L, -1, -1},
    {"a restart in the middle", 60000, 59000, 60000, 1.0L, 0.0L, 31000, -1},
    {"newest kept after the step back", 60000, 59000, 60000, 1.0L, 0.0L, 1000, 40000},
    {"a few points", 20, 15, 11, 2.0L, 0.0L, -1, 5},
};

class RingVsAppended : public testing::TestWithParam<RingCase>
{
};

} // namespace

TEST_P(RingVsAppended, ReadsSearchesRangesAndLinesMatchTheSamePointsAppended)
{
    const RingCase& c = GetParam();
    Made m = make(c);
    ASSERT_TRUE(PlotRing::buildAll(std::vector<PlotRing*>{m.ring.get()}));
    // Trimming happens after building, so the ring must keep answering correctly once its oldest
    // built points are dropped.
    if (c.keep >= 0)
        m.ring->keepNewest(c.keep);
    const PlotRing& r = *m.ring;
    const PlotData& d = m.copy;
    ASSERT_EQ(r.size(), d.size());
    for (qsizetype i = 0; i < r.size(); ++i) {
        ASSERT_EQ(r.x(i), d.x(i)) << i;
        if (std::isnan(d.y(i)))
            ASSERT_TRUE(std::isnan(r.y(i))) << i;
        else
            ASSERT_EQ(r.y(i), d.y(i)) << i;
    }
    const auto runs = r.orderedRuns(), expectedRuns = d.orderedRuns();
    ASSERT_EQ(runs.size(), expectedRuns.size());
    for (size_t k = 0; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].begin, expectedRuns[k].begin);
        EXPECT_EQ(runs[k].end, expectedRuns[k].end);
    }

    std::mt19937 rng(11);
    std::uniform_int_distribution<qsizetype> index(0, r.size());
    for (int k = 0; k < 3000; ++k) {
        qsizetype a = index(rng), b = index(rng);
        if (a > b)
            std::swap(a, b);
        const MinMax got = r.yRange(a, b), expected = d.yRange(a, b);
        ASSERT_EQ(got.isEmpty(), expected.isEmpty()) << a << ".." << b;
        if (!expected.isEmpty()) {
            ASSERT_EQ(got.min, expected.min) << a << ".." << b;
            ASSERT_EQ(got.max, expected.max) << a << ".." << b;
        }
    }
    for (const auto& run : expectedRuns) {
        for (int k = 0; k < 200; ++k) {
            // Probes span from 100 before the run's first time to 3899 after it; odd k adds 0.5,
            // which never equals a stored time because every time is whole.
            const double x = r.x(run.begin) + double(rng() % 4000) - 100.0 + 0.5 * double(k % 2);
            ASSERT_EQ(r.lowerBound(x, run.begin, run.end), d.lowerBound(x, run.begin, run.end)) << x;
            ASSERT_EQ(r.upperBound(x, run.begin, run.end), d.upperBound(x, run.begin, run.end)) << x;
        }
    }
    EXPECT_EQ(r.xRange().min, d.xRange().min);
    EXPECT_EQ(r.xRange().max, d.xRange().max);

    // The lines drawn: the whole of it, and a zoom in, the same vertex for vertex.
    const QRectF clip(10, 5, 800, 400);
    const MinMax xs = d.xRange();
    for (const double zoom : {1.0, 0.01}) {
        const AxisMap xm{xs.min, xs.min + (xs.max - xs.min) * zoom, clip.left(), clip.right()};
        // The bottom edge maps to -300 and the top to 300, so pixel rows shrink as values rise.
        const AxisMap ym{-300, 300, clip.bottom(), clip.top()};
        PlotPolylines fromRing, fromData;
        BuildPlotPolylines(r, xm, ym, clip, Decimation::MinMaxPerColumn, fromRing);
        BuildPlotPolylines(d, xm, ym, clip, Decimation::MinMaxPerColumn, fromData);
        ASSERT_EQ(fromRing.starts, fromData.starts) << "zoom " << zoom;
        ASSERT_EQ(fromRing.points, fromData.points) << "zoom " << zoom;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RingVsAppended, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RingCase>& info) {
                             std::string name = info.param.name;
                             // Case names hold spaces and commas, which become underscores so each
                             // is a valid test name.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(PlotRing, BuildAllBuildsEveryRingOnceAndAnUnbuiltOneDrawsNothing)
{
    std::vector<Made> made;
    std::vector<PlotRing*> rings;
    for (int k = 0; k < 12; ++k) {
        // Each ring starts 1000 slots further on, holds one reading fewer and adds k to its
        // values, so no two rings have the same range.
        made.push_back(make({"", 100000, k * 1000, 100000 - k, 1.0L, double(k), -1, -1}));
        rings.push_back(made.back().ring.get());
    }
    // Before buildAll this ring's yRange is expected to be empty.
    EXPECT_EQ(made[3].ring->yRange(0, 1000).isEmpty(), true); // not built yet
    ASSERT_TRUE(PlotRing::buildAll(rings));
    for (const Made& m : made) {
        ASSERT_TRUE(m.ring->isBuilt());
        const MinMax got = m.ring->yRange(0, m.ring->size()), expected = m.copy.yRange(0, m.copy.size());
        EXPECT_EQ(got.min, expected.min);
        EXPECT_EQ(got.max, expected.max);
    }
    // Each ring's drawings are told apart from every other's and from appended points'.
    EXPECT_NE(made[0].ring->version(), made[1].ring->version());
    EXPECT_NE(made[0].ring->version(), made[0].copy.version());
    const quint64 before = made[0].ring->version();
    // Trimming with keepNewest is expected to give the ring a new version.
    made[0].ring->keepNewest(10);
    EXPECT_NE(made[0].ring->version(), before);
}
