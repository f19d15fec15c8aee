#include "capture/tracebreak.h"

#include <gtest/gtest.h>

// Healthy traces never leave a wider gap: hold points come at every plot tick and readings
// every sample period, however slow either is.
TEST(TraceBreak, TracesBreakOnlyBeyondAFewPlotTicksOrSamplePeriods)
{
    const struct
    {
        int plotMs, sampleMs;
        double gap;
    } cases[] = {
        {50, 10, 250},    // the defaults: five plot ticks
        {50, 1000, 5000}, // slow sampling: five sample periods
        {10, 0, 50},      // a sample period of 0 leaves the plot ticks
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceBreakGapMs(c.plotMs, c.sampleMs), c.gap) << c.plotMs << ", " << c.sampleMs;
}
