#include "components/graph/decimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

PlotData makeData(qsizetype n, const std::function<double(qsizetype)>& y)
{
    PlotData d(n);
    std::vector<double> xs(n), ys(n);
    for (qsizetype i = 0; i < n; ++i) {
        xs[i] = double(i);
        ys[i] = y(i);
    }
    d.append(xs, ys);
    return d;
}

// Per pixel column (floor of X): the smallest and largest Y the lines pass through.
std::map<int, MinMax> columnExtents(const PlotPolylines& lines)
{
    std::map<int, MinMax> result;
    for (const QPointF& p : lines.points)
        result[int(std::floor(p.x()))].add(p.y());
    return result;
}

} // namespace

TEST(Decimation, KeepsTheExtremesOfEveryColumn)
{
    // A noisy walk with rare spikes, far more points than columns.
    std::mt19937 rng(3);
    std::normal_distribution<double> step(0.0, 1.0);
    double v = 0;
    std::vector<double> ys;
    const PlotData d = makeData(300000, [&](qsizetype i) {
        v += step(rng);
        return (i % 7919 == 0) ? v + 500.0 : v;
    });
    const QRectF clip(10, 0, 700, 100000);
    const AxisMap xm{0, 300000, 10, 710}, ym{-5000, 5000, 50000, 0};
    PlotPolylines lines;
    BuildPlotPolylines(d, xm, ym, clip, Decimation::MinMaxPerColumn, lines);
    EXPECT_LE(lines.points.size(), size_t(4 * 700 + 2));
    ASSERT_EQ(lines.starts.size(), 1u);

    // What the line must cover in each column, from every point.
    std::map<int, MinMax> expected;
    for (qsizetype i = 0; i < d.size(); ++i) {
        const int column = int(std::floor(xm.toPixel(d.x(i))));
        expected[column].add(ym.toPixel(d.y(i)));
    }
    const std::map<int, MinMax> got = columnExtents(lines);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [column, mm] : expected) {
        ASSERT_TRUE(got.count(column)) << column;
        EXPECT_DOUBLE_EQ(got.at(column).min, mm.min) << column;
        EXPECT_DOUBLE_EQ(got.at(column).max, mm.max) << column;
    }
    for (size_t i = 1; i < lines.points.size(); ++i)
        ASSERT_LE(lines.points[i - 1].x(), lines.points[i].x()) << "line runs backwards at " << i;
}

TEST(Decimation, ASingleSampleSpikeInTwoMillionPointsIsDrawn)
{
    const qsizetype n = 2000000, spike = 1234567;
    const PlotData d = makeData(n, [&](qsizetype i) { return i == spike ? 10.0 : 0.0; });
    const AxisMap xm{0, double(n - 1), 0, 1920}, ym{-1, 11, 1080, 0};
    PlotPolylines lines;
    BuildPlotPolylines(d, xm, ym, QRectF(0, 0, 1920, 1080), Decimation::MinMaxPerColumn, lines);
    const int column = int(std::floor(xm.toPixel(double(spike))));
    const std::map<int, MinMax> got = columnExtents(lines);
    ASSERT_TRUE(got.count(column));
    EXPECT_DOUBLE_EQ(got.at(column).min, ym.toPixel(10.0));
    for (const auto& [c, mm] : got) {
        if (c != column) {
            EXPECT_DOUBLE_EQ(mm.min, ym.toPixel(0.0)) << c;
        }
    }
}

TEST(Decimation, AViewOfAFewPointsDrawsThemAllAndRunsOnToTheEdges)
{
    const PlotData d = makeData(1000, [](qsizetype i) { return double(i % 2); });
    // X 100.5 .. 110.5 over 200 px: points 101..110 inside, 100 and 111 outside.
    const AxisMap xm{100.5, 110.5, 0, 200}, ym{0, 1, 100, 0};
    PlotPolylines lines;
    BuildPlotPolylines(d, xm, ym, QRectF(0, 0, 200, 100), Decimation::MinMaxPerColumn, lines);
    ASSERT_EQ(lines.starts.size(), 1u);
    ASSERT_EQ(lines.points.size(), 12u);
    EXPECT_DOUBLE_EQ(lines.points.front().x(), 0.0); // cut at the left edge
    EXPECT_DOUBLE_EQ(lines.points.front().y(), 50.0);
    EXPECT_DOUBLE_EQ(lines.points[1].x(), xm.toPixel(101));
    EXPECT_DOUBLE_EQ(lines.points.back().x(), 200.0);
}

TEST(Decimation, HugeAndMissingValuesAreClippedOrLeftOut)
{
    const double x[] = {0, 1, 2, 3, 4, 5};
    const double y[] = {0, 1e300, 0, NAN, 0, -INFINITY};
    PlotData d(10);
    d.append(x, y);
    const QRectF box(0, 0, 100, 100);
    PlotPolylines lines;
    BuildPlotPolylines(d, AxisMap{0, 5, 0, 100}, AxisMap{-1, 1, 100, 0}, box, Decimation::EveryPoint, lines);
    ASSERT_FALSE(lines.points.empty());
    for (const QPointF& p : lines.points) {
        EXPECT_TRUE(box.contains(p)) << p.x() << "," << p.y();
    }
    // The spike leaves the box and comes back: two lines, the NaN is bridged to x = 4.
    EXPECT_EQ(lines.starts.size(), 2u);
    EXPECT_DOUBLE_EQ(lines.points.back().x(), 80.0);
}

TEST(Decimation, AfterTimesGoBackEachOrderedRunIsStillDecimated)
{
    // A recording, then a restart whose times go back to its middle: two ordered runs.
    std::vector<double> xs, ys;
    for (int i = 0; i < 200000; ++i) {
        xs.push_back(i);
        ys.push_back(std::sin(i * 0.001) * 100);
    }
    for (int i = 100000; i < 200000; ++i) {
        xs.push_back(i);
        ys.push_back(std::cos(i * 0.003) * 50 + (i % 9973 == 0 ? 300 : 0));
    }
    PlotData d(qsizetype(xs.size()));
    d.append(xs, ys);
    const AxisMap xm{0, 200000, 10, 710}, ym{-400, 400, 800, 0};
    const QRectF clip(10, 0, 700, 800);
    PlotPolylines lines, every;
    BuildPlotPolylines(d, xm, ym, clip, Decimation::MinMaxPerColumn, lines);
    BuildPlotPolylines(d, xm, ym, clip, Decimation::EveryPoint, every);
    EXPECT_LE(lines.points.size(), size_t(2 * (4 * 700 + 2)));
    // The same column extents as drawing every point, the join back included.
    const std::map<int, MinMax> got = columnExtents(lines), want = columnExtents(every);
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [column, mm] : want) {
        ASSERT_TRUE(got.count(column)) << column;
        EXPECT_DOUBLE_EQ(got.at(column).min, mm.min) << column;
        EXPECT_DOUBLE_EQ(got.at(column).max, mm.max) << column;
    }
    EXPECT_EQ(lines.points.front(), every.points.front());
    EXPECT_EQ(lines.points.back(), every.points.back());
}

TEST(Decimation, TimesOutOfOrderAreDrawnInTheirOrder)
{
    const double x[] = {0, 3, 1, 2}, y[] = {0, 1, 2, 3};
    PlotData d(10);
    d.append(x, y);
    ASSERT_FALSE(d.isMonotonic());
    PlotPolylines lines;
    BuildPlotPolylines(d, AxisMap{0, 3, 0, 30}, AxisMap{0, 3, 30, 0}, QRectF(0, 0, 30, 30),
                       Decimation::MinMaxPerColumn, lines);
    ASSERT_EQ(lines.points.size(), 4u);
    EXPECT_DOUBLE_EQ(lines.points[1].x(), 30.0);
    EXPECT_DOUBLE_EQ(lines.points[2].x(), 10.0);
}

TEST(TraceBreaks, OnlyAGapWiderThanTheLimitBreaksTheLine)
{
    const struct
    {
        double x0, x1, gap;
        bool breaks;
    } cases[] = {
        {0, 10, 15, false}, // a healthy step
        {0, 15, 15, false}, // exactly the limit still joins
        {0, 16, 15, true},  // beyond it the trace was not read
        {0, 1e9, 0, false}, // no limit: every point is joined, as before
        {10, 0, 15, false}, // a restart's step back is no gap
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTraceBreak(c.x0, c.x1, c.gap), c.breaks) << c.x0 << ".." << c.x1 << " over " << c.gap;
}

// The same points drawn every one and decimated: a gap wider than the limit ends one
// polyline and starts the next; a lone reading between two gaps is a line of its own.
TEST(TraceBreaks, PolylinesBreakAtGapsWhetherEveryPointIsDrawnOrNot)
{
    const struct
    {
        std::vector<double> x;
        double gap;
        std::vector<double> lineStarts; // X of each polyline's first point
    } cases[] = {
        {{0, 10, 20, 30, 40}, 15, {0}},
        {{0, 10, 20, 300, 310}, 15, {0, 300}},
        {{0, 10, 500, 1000, 1010}, 15, {0, 500, 1000}},
        {{0, 10, 20, 300, 310}, 0, {0}},
    };
    const QRectF box(0, 0, 1010, 100);
    for (const auto& c : cases) {
        PlotData d(10);
        d.append(c.x, std::vector<double>(c.x.size(), 1.0));
        PlotPolylines lines;
        BuildPlotPolylines(d, AxisMap{0, 1010, 0, 1010}, AxisMap{0, 2, 100, 0}, box, Decimation::EveryPoint,
                           lines, c.gap);
        ASSERT_EQ(lines.starts.size(), c.lineStarts.size()) << c.gap;
        for (std::size_t k = 0; k < c.lineStarts.size(); ++k)
            EXPECT_DOUBLE_EQ(lines.points[lines.starts[k]].x(), c.lineStarts[k]) << k;
    }

    // Millions of points over 500 columns, read every ms but for 10 s in the middle.
    std::vector<double> xs, ys;
    for (int t = 0; t < 1'100'000; ++t) {
        if (t >= 500'000 && t < 510'000)
            continue;
        xs.push_back(t);
        ys.push_back(t % 7);
    }
    PlotData d(qsizetype(xs.size()));
    d.append(xs, ys);
    const AxisMap xm{0, 1'100'000, 0, 500}, ym{0, 7, 100, 0};
    for (const Decimation mode : {Decimation::MinMaxPerColumn, Decimation::EveryPoint}) {
        PlotPolylines lines;
        BuildPlotPolylines(d, xm, ym, QRectF(0, 0, 500, 100), mode, lines, 250);
        ASSERT_EQ(lines.starts.size(), 2u);
        EXPECT_LE(lines.points[lines.starts[1] - 1].x(), xm.toPixel(499'999));
        EXPECT_GE(lines.points[lines.starts[1]].x(), xm.toPixel(510'000));
        if (mode == Decimation::MinMaxPerColumn)
            EXPECT_LE(lines.points.size(), std::size_t(4 * 500 + 4));
    }
}
