#include "components/graph/plotdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Appends the points k = first .. first + count - 1 with X = k and Y = 0.5 k.
void appendRun(PlotData& d, qsizetype first, qsizetype count)
{
    std::vector<double> x(count), y(count);
    for (qsizetype i = 0; i < count; ++i) {
        x[i] = double(first + i);
        y[i] = 0.5 * double(first + i);
    }
    ASSERT_TRUE(d.append(x, y));
}

// The store holds exactly the points newest - n + 1 .. newest, oldest first.
void expectNewest(const PlotData& d, qsizetype newest, qsizetype n)
{
    ASSERT_EQ(d.size(), n);
    for (qsizetype i = 0; i < n; ++i) {
        const double k = double(newest - n + 1 + i);
        ASSERT_EQ(d.x(i), k) << "index " << i;
        ASSERT_EQ(d.y(i), 0.5 * k) << "index " << i;
    }
}

} // namespace

TEST(PlotData, ScrollOutKeepsExactlyTheNewestPointsInOrder)
{
    struct Case
    {
        qsizetype capacity;
        qsizetype blockSize;
        qsizetype total;
    };
    // Plot ticks of 50 across many storage blocks; one append larger than the capacity;
    // a capacity of one; appends that end exactly on storage block edges.
    const Case cases[] = {{10000, 50, 60000},
                          {10000, 25000, 25000},
                          {1, 7, 100},
                          {PlotData::BlockSize, PlotData::BlockSize, 5 * PlotData::BlockSize},
                          {3 * PlotData::BlockSize + 5, 1000, 20000},
                          {100000, 7000, 250000}}; // a long chart, whose memory comes in large chunks
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " block " << c.blockSize);
        PlotData d(c.capacity);
        for (qsizetype k = 0; k < c.total; k += c.blockSize)
            appendRun(d, k, std::min(c.blockSize, c.total - k));
        expectNewest(d, c.total - 1, std::min(c.capacity, c.total));
    }
}

TEST(PlotData, LoweringTheChartLengthDropsTheOldestAndRaisingItKeepsWhatIsHeld)
{
    PlotData d(10000);
    appendRun(d, 0, 10000);
    d.setCapacity(25000);
    expectNewest(d, 9999, 10000);
    appendRun(d, 10000, 15000);
    expectNewest(d, 24999, 25000);
    d.setCapacity(3000);
    expectNewest(d, 24999, 3000);
    appendRun(d, 25000, 10);
    expectNewest(d, 25009, 3000);
    d.setCapacity(0);
    appendRun(d, 25010, 10);
    EXPECT_TRUE(d.isEmpty());
}

TEST(PlotData, RejectsMismatchedBlocksAndSkipsPointsWithoutAFiniteTime)
{
    PlotData d(100);
    const double x3[] = {1, 2, 3}, y2[] = {1, 2};
    EXPECT_FALSE(d.append(x3, y2));
    EXPECT_TRUE(d.isEmpty());

    const double x[] = {1, NAN, 3, INFINITY}, y[] = {10, 20, 30, 40};
    EXPECT_TRUE(d.append(x, y));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.y(0), 10);
    EXPECT_EQ(d.y(1), 30);
    EXPECT_TRUE(d.isMonotonic());
}

TEST(PlotData, PyramidRangesMatchAScanAfterScrollOut)
{
    // A short chart and a long one (its memory comes in large chunks); in both the oldest
    // point ends up mid-group and mid-block, and NaN gaps are mixed in.
    for (const qsizetype capacity : {qsizetype(3 * PlotData::BlockSize + 123), qsizetype(100003)}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity);
        std::mt19937 rng(42);
        std::normal_distribution<double> value(0.0, 100.0);
        PlotData d(capacity);
        std::vector<double> all;
        while (qsizetype(all.size()) < capacity * 5 / 2) {
            std::vector<double> x(97), y(97);
            for (size_t i = 0; i < x.size(); ++i) {
                x[i] = double(all.size());
                y[i] = (all.size() % 1000 == 17) ? NAN : value(rng);
                all.push_back(y[i]);
            }
            d.append(x, y);
        }
        const qsizetype n = d.size();
        ASSERT_EQ(n, capacity);
        const qsizetype offset = qsizetype(all.size()) - n;
        std::uniform_int_distribution<qsizetype> index(0, n);
        const int queries = capacity > 50000 ? 200 : 2000;
        for (int k = 0; k < queries; ++k) {
            qsizetype a = index(rng), b = index(rng);
            if (a > b)
                std::swap(a, b);
            MinMax expected;
            for (qsizetype i = a; i < b; ++i)
                expected.add(all[offset + i]);
            const MinMax got = d.yRange(a, b);
            ASSERT_EQ(got.isEmpty(), expected.isEmpty()) << a << ".." << b;
            if (!expected.isEmpty()) {
                ASSERT_EQ(got.min, expected.min) << a << ".." << b;
                ASSERT_EQ(got.max, expected.max) << a << ".." << b;
            }
        }
        const MinMax whole = d.yRange(0, n);
        MinMax expected;
        for (qsizetype i = offset; i < qsizetype(all.size()); ++i)
            expected.add(all[i]);
        EXPECT_EQ(whole.min, expected.min);
        EXPECT_EQ(whole.max, expected.max);
    }
}

TEST(PlotData, SearchesFindTimesAcrossBlocksAndRepeats)
{
    PlotData d(100000);
    std::vector<double> x, y;
    // Each time twice, so lower and upper bounds differ.
    for (int k = 0; k < 20000; ++k) {
        x.push_back(10.0 * (k / 2));
        y.push_back(k);
    }
    d.append(x, y);
    struct Case
    {
        double value;
        qsizetype lower, upper;
    };
    const Case cases[] = {{-5, 0, 0},
                          {0, 0, 2},
                          {5, 2, 2},
                          {40960, 8192, 8194},
                          {40955, 8192, 8192},
                          {99990, 19998, 20000},
                          {100000, 20000, 20000}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.lowerBound(c.value), c.lower) << c.value;
        EXPECT_EQ(d.upperBound(c.value), c.upper) << c.value;
        // A forward walk's search gives the same answer from any start before it and any guess.
        for (const qsizetype from : {qsizetype(0), c.lower / 2, c.lower}) {
            for (const qsizetype guess :
                 {qsizetype(0), from, c.lower - 1, c.lower, c.lower + 1, c.lower + 5000})
                EXPECT_EQ(d.lowerBoundFrom(c.value, from, guess, d.size()), c.lower)
                    << c.value << " " << from << " " << guess;
        }
    }
}

TEST(PlotData, OrderIsKeptPerRunAndComesBackWhenTheStepBackScrollsOut)
{
    PlotData d(100);
    appendRun(d, 0, 60);
    appendRun(d, 30, 60); // back from 59 to 30
    // Held: X 20..59, then 30..89.
    ASSERT_FALSE(d.isMonotonic());
    const std::vector<PlotData::IndexRange> runs = d.orderedRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].begin, 0);
    EXPECT_EQ(runs[0].end, 40);
    EXPECT_EQ(runs[1].end, 100);
    EXPECT_EQ(d.lowerBound(45, runs[0].begin, runs[0].end), 25);
    EXPECT_EQ(d.lowerBound(45, runs[1].begin, runs[1].end), 55);
    EXPECT_EQ(d.upperBound(45, runs[1].begin, runs[1].end), 56);
    EXPECT_EQ(d.lowerBoundFrom(80, 41, 41, runs[1].end), 90);
    EXPECT_EQ(d.xRange().min, 20);
    EXPECT_EQ(d.xRange().max, 89);

    // Once the step back scrolls out the points are in order again.
    appendRun(d, 90, 30);
    EXPECT_FALSE(d.isMonotonic());
    appendRun(d, 120, 20);
    EXPECT_TRUE(d.isMonotonic());
    EXPECT_EQ(d.orderedRuns().size(), 1u);
    EXPECT_EQ(d.lowerBound(100), 60);

    // Shrinking the chart length scrolls it out too; so does a clear.
    appendRun(d, 0, 10);
    EXPECT_FALSE(d.isMonotonic());
    d.setCapacity(10);
    EXPECT_TRUE(d.isMonotonic());
    appendRun(d, 0, 5);
    d.clear();
    appendRun(d, 0, 5);
    EXPECT_TRUE(d.isMonotonic());
}

TEST(PlotData, TimesFarFromZeroKeepWholeMilliseconds)
{
    // About 12 days into a recording, one sample a millisecond.
    PlotData d(10000);
    std::vector<double> x, y;
    for (int k = 0; k < 10000; ++k) {
        x.push_back(1.0e9 + k);
        y.push_back(k);
    }
    d.append(x, y);
    for (qsizetype i = 0; i < d.size(); i += 997)
        EXPECT_EQ(d.x(i), 1.0e9 + double(i));
    EXPECT_EQ(d.xRange().max, 1.0e9 + 9999);
}
