/*
 * Tests the axis helpers as plain functions, with no widget involved. ParseLabelFormat turns a
 * format string and a decimal separator into a LabelFormat, which FormatAxisLabel then applies
 * together with that same separator. AxisTicks places ticks from a range, a requested spacing and
 * a tick limit. LimitZoom widens a span until FormatAxisLabel gives adjacent AxisTicks output
 * different text, and AutoscaleRange pads a MinMax extent and rounds it out to a nice step.
 */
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
    // Worked cases: "*1E-3" scales by a thousandth, so 1500 gives 1.5. ".########" allows up to
    // eight decimals and drops trailing zeros, so 0.30000000000000004 gives 0.3. "0.00" fixes two
    // decimals. "0.0#" makes the second decimal optional, and 1.005 is stored just below 1.005, so
    // it rounds to 1.00 and shows as 1.0. An empty format shows the value as it is.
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
        // The same separator goes to both the parser and the formatter, so a pattern written with
        // "." is read as the decimal point whatever separator the caller displays.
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
    // With spacing 0 the step is chosen automatically. Otherwise it starts from the spacing and
    // moves along the 1-2-5 series. For example, 0..100000 at 100 would give 1001 ticks, 5000
    // would give 21, and only 10000 fits under 20, giving 11 ticks.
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
        // Every case also checks the tick limit, not only the count.
        EXPECT_LE(int(t.size()), c.maxTicks);
    }
    // A zero-width range, or a NaN bound, gives no ticks at all.
    EXPECT_TRUE(AxisTicks(5, 5, 1, 20).empty());
    EXPECT_TRUE(AxisTicks(0, NAN, 1, 20).empty());
}

TEST(AxisTicks, EndForAnyRangeWithFewDistinctTicks)
{
    struct Case
    {
        double lo, hi, spacing;
    };
    // Each of these cases must only return a finite, strictly increasing list within the limit.
    // The exact ticks are left open.
    const Case cases[] = {
        {10, 10 + 2e-15, 0}, // a deep zoom on a trace near 10: multiples near 1e16 of the step
        {10, std::nextafter(10.0, 20.0), 0},
        {1e16, 1e16 + 4, 0},
        {-1e308, 1e308, 0}, // the span itself overflows
        {-1e308, 1e308, 1e-300},
        {0, 1e-320, 0}, // denormal
        {0, 1e300, 1e-320},
        {1e300, 1.0000001e300, 1},
        {0, INFINITY, 0},
        {-INFINITY, INFINITY, 0},
        {NAN, 1, 0},
        {0, 10, NAN},
        {0, 10, INFINITY},
    };
    for (const Case& c : cases) {
        // Two is the smallest limit tried, and it leaves room for only one interval.
        for (const int maxTicks : {2, 10, 40}) {
            const std::vector<double> t = AxisTicks(c.lo, c.hi, c.spacing, maxTicks);
            EXPECT_LE(int(t.size()), maxTicks) << c.lo << ".." << c.hi << " by " << c.spacing;
            for (size_t i = 0; i < t.size(); ++i) {
                EXPECT_TRUE(std::isfinite(t[i]));
                if (i > 0) {
                    // Strict increase rules out neighbouring multiples of a tiny step rounding to
                    // the same double.
                    EXPECT_GT(t[i], t[i - 1]) << c.lo << ".." << c.hi;
                }
            }
        }
    }
}

TEST(AxisZoom, ASpanIsWidenedAboutItsCentreUntilTheLabelsCanTellTicksApart)
{
    const LabelFormat eight = ParseLabelFormat(QStringLiteral(".########"), QStringLiteral("."));
    struct Case
    {
        double lo, hi;
        LabelFormat format;
    };
    const Case cases[] = {
        {10, 10 + 2e-15, eight},
        {10, 10, eight},
        {-1e-20, 1e-20, eight},
        {1e12, 1e12 + 1e-3, eight},                                         // below double rounding
        {5000, 5000 + 1e-9, ParseLabelFormat(QStringLiteral("*1E-3"), {})}, // ms shown as s
        {3, 3.0001, ParseLabelFormat(QStringLiteral("0.00"), {})},
    };
    for (const Case& c : cases) {
        // LimitZoom keeps the centre to within a millionth of the resulting span, then the widened
        // range is checked with automatic ticks.
        const AxisRange r = LimitZoom(c.lo, c.hi, c.format);
        EXPECT_NEAR((r.min + r.max) / 2, (c.lo + c.hi) / 2, (r.max - r.min) * 1e-6) << c.lo;
        const std::vector<double> ticks = AxisTicks(r.min, r.max, 0, 10);
        ASSERT_GE(ticks.size(), 2u) << c.lo << ".." << c.hi;
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NE(FormatAxisLabel(ticks[i], c.format, "."), FormatAxisLabel(ticks[i - 1], c.format, "."))
                << c.lo << ": " << ticks[i];
    }
    // A span wide enough is kept as it is.
    const AxisRange kept = LimitZoom(9.5, 10.5, eight);
    EXPECT_EQ(kept.min, 9.5);
    EXPECT_EQ(kept.max, 10.5);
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

    // A single value has zero span, yet it still gets a range on both sides of it.
    MinMax flat;
    flat.add(50);
    const AxisRange f = AutoscaleRange(flat, {0, 1});
    EXPECT_LT(f.min, 50);
    EXPECT_GT(f.max, 50);

    // An empty MinMax takes the fallback range unchanged.
    EXPECT_DOUBLE_EQ(AutoscaleRange(MinMax{}, {-20, 20}).min, -20);
    EXPECT_DOUBLE_EQ(AutoscaleRange(MinMax{}, {-20, 20}).max, 20);
}
