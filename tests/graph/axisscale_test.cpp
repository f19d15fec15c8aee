#include "components/graph/axisscale.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AxisLabels, FormatsByMultiplierDecimalsAndSeparator)
{
    struct Case
    {
        double value;
        const char* format;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {1500, "*1E-3", ".", "1.5"},
        {29100, "*1E-3", ".", "29.1"}, // 29.100000000000001 in binary
        {0, "*1E-3", ".", "0"},
        {-2000, "*1E-3", ".", "-2"},
        {1500, "*1E-3", ",", "1,5"},
        {0.1 + 0.2, ".########", ".", "0.3"},
        {1.23456789012, ".########", ".", "1.23456789"},
        {2.5, ",########", ",", "2,5"},
        {2.5, ".########", ",", "2,5"},  // the pattern written with "." still takes the caller's separator
        {-1e-12, ".########", ".", "0"}, // no "-0"
        {20, ".########", ".", "20"},
        {1.5, "0.00", ".", "1.50"},
        {1.005, "0.0#", ".", "1.0"},
        {1234.5678, "0", ".", "1235"},
        {1234.5678, "", ".", "1234.5678"},
        {123, "*1E-3 0.000", ".", "0.123"},
    };
    for (const Case& c : cases) {
        const QString sep = QString::fromLatin1(c.separator);
        EXPECT_EQ(FormatAxisLabel(c.value, ParseLabelFormat(QString::fromLatin1(c.format), sep), sep),
                  QString::fromLatin1(c.text))
            << c.value << " " << c.format;
    }
}

TEST(AxisTicks, FollowTheSpacingAndStayReadable)
{
    struct Case
    {
        double lo, hi, spacing;
        int maxTicks;
        double first, step;
        size_t count;
    };
    const Case cases[] = {
        {0, 1000, 100, 20, 0, 100, 11},          // the time axis at the start of a recording
        {29050, 30050, 100, 20, 29100, 100, 10}, // scrolled
        {0, 100000, 100, 20, 0, 10000, 11},      // zoomed out: coarser in the 1-2-5 series
        {0, 50, 100, 20, 0, 50, 2},              // zoomed in: finer so that two show
        {-20, 20, 0, 20, -20, 5, 9},             // automatic
        {20, -20, 0, 20, -20, 5, 9},             // reversed bounds
        {0, 7, 1, 20, 0, 1, 8},                  // the digital graph
    };
    for (const Case& c : cases) {
        const std::vector<double> t = AxisTicks(c.lo, c.hi, c.spacing, c.maxTicks);
        ASSERT_EQ(t.size(), c.count) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(t.front(), c.first);
        EXPECT_DOUBLE_EQ(t[1] - t[0], c.step);
        EXPECT_LE(int(t.size()), c.maxTicks);
    }
    EXPECT_TRUE(AxisTicks(5, 5, 1, 20).empty());
    EXPECT_TRUE(AxisTicks(0, NAN, 1, 20).empty());
}

TEST(Autoscale, PadsTheDataAndRoundsOutToANiceStep)
{
    MinMax data;
    data.add(-3.2);
    data.add(7.9);
    const AxisRange r = AutoscaleRange(data, {0, 1});
    // 5% of 11.1 each side is 0.555; step NiceStep(12.21 / 8) = 2.
    EXPECT_DOUBLE_EQ(r.min, -4);
    EXPECT_DOUBLE_EQ(r.max, 10);

    MinMax flat;
    flat.add(50);
    const AxisRange f = AutoscaleRange(flat, {0, 1});
    EXPECT_LT(f.min, 50);
    EXPECT_GT(f.max, 50);

    EXPECT_DOUBLE_EQ(AutoscaleRange(MinMax{}, {-20, 20}).min, -20);
    EXPECT_DOUBLE_EQ(AutoscaleRange(MinMax{}, {-20, 20}).max, 20);
}
