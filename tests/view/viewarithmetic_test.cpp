/*
 * Checks the view's arithmetic with fixed numbers and no widget. It covers scroll bar state from
 * the axis range and the recording's length, where each scroll action lands, and how the height is
 * shared between the digital and analog graphs and their bars. It also checks where the two
 * cursors start, the readouts between them and the hover tip's text.
 */
#include "view/viewarithmetic.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

TEST(ViewArithmetic, ScrollBarsCoverTheRecordingAndTheVisibleRange)
{
    // Each row gives the axis range, elapsed time and time per division, then the extent, page and
    // position expected. In the first row the page is the visible 1000 (30000 - 29000), and the
    // position is the axis minimum, 29000.
    const struct
    {
        double axisMin, axisMax;
        int elapsed, timePerDiv;
        int extent, page, position;
    } cases[] = {
        {29000, 30000, 30000, 100, 30000, 1000, 29000}, // the last second of a 30 s recording
        {0, 1000, 300, 100, 1000, 1000, 0},             // shorter than one screen
        {0, 2000, 300, 100, 2000, 2000, 0},             // zoomed out beyond the recording
        {500, 500, 3000, 100, 3000, 1, 500},            // an empty range has a page of 1
        {-300, -100, 0, 10, 100, 200, -200},            // a negative maximum: minimum - maximum
    };
    for (const auto& c : cases) {
        const ScrollBarState s = ScrollBarsFor(c.axisMin, c.axisMax, c.elapsed, c.timePerDiv);
        // The range goes out with each failure so the failing row can be told apart.
        EXPECT_EQ(s.extent, c.extent) << c.axisMin << ".." << c.axisMax;
        EXPECT_EQ(s.page, c.page) << c.axisMin << ".." << c.axisMax;
        EXPECT_EQ(s.position, c.position) << c.axisMin << ".." << c.axisMax;
    }
}

TEST(ViewArithmetic, ScrollActionsStepAndClampToTheExtent)
{
    ScrollBarState bar;
    bar.extent = 30000;
    bar.page = 1000;
    bar.position = 5000;
    // Line steps move by 10 and page steps by the page of 1000. The thumb's 40000 and Right both
    // stop at 29000, the extent less one page.
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::LineRight), 5010);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::LineLeft), 4990);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::PageRight), 6000);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::PageLeft), 4000);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::Thumb, 12345), 12345);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::Thumb, 40000), 29000);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::Right), 29000);
    // Near the start, a step left of 10 or 1000 stops at 0.
    bar.position = 5;
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::LineLeft), 0);
    EXPECT_EQ(ScrollTarget(bar, ScrollAction::PageLeft), 0);
}

TEST(ViewArithmetic, LayoutPutsTheDigitalGraphOnTopInAThird)
{
    // With 617 high and bars of 17, a third of the 600 left is 200. Less its own bar, that gives
    // the digital graph 183, with its bar at 183. The analog graph runs from 200 down to its bar
    // at 600.
    const ViewLayout both = LayoutFor(617, 17, true, true);
    EXPECT_EQ(both.digitalTop, 0);
    EXPECT_EQ(both.digitalHeight, (617 - 17) / 3 - 17); // 183
    EXPECT_EQ(both.digitalBarTop, 183);
    EXPECT_EQ(both.analogTop, 200);
    EXPECT_EQ(both.analogHeight, 617 - 200 - 17);
    EXPECT_EQ(both.analogBarTop, 600);

    const ViewLayout analog = LayoutFor(617, 17, true, false);
    EXPECT_EQ(analog.analogTop, 0);
    EXPECT_EQ(analog.analogHeight, 600);
    EXPECT_EQ(analog.analogBarTop, 600);
    const ViewLayout digital = LayoutFor(617, 17, false, true);
    EXPECT_EQ(digital.digitalHeight, 600);
    EXPECT_FALSE(digital.analogShown);
}

TEST(ViewArithmetic, CursorsReadoutsAndTooltip)
{
    // Cursors start at 8% and 16% of the time span. Analog ones sit 5% and 10% up the value span
    // (-10 + 20 × 0.05 = -9), and digital ones 25% and 50% (7 × 0.25 = 1.75).
    const auto analog = CursorPlacement(1000, 2000, -10, 10, false);
    EXPECT_EQ(analog[0], QPointF(1080, -9));
    EXPECT_EQ(analog[1], QPointF(1160, -8));
    const auto digital = CursorPlacement(0, 1000, 0, 7, true);
    EXPECT_EQ(digital[0], QPointF(80, 1.75));
    EXPECT_EQ(digital[1], QPointF(160, 3.5));

    // With readouts off, every field stays default. With them on, milliseconds become seconds
    // (1500 gives 1.5), the period is 2.25 - 1.5 and the amplitude is 5.5 - 2.
    EXPECT_EQ(ReadoutsFor({1500, 2}, {2250, 5.5}, false), CursorReadouts{});
    const CursorReadouts r = ReadoutsFor({1500, 2}, {2250, 5.5}, true);
    EXPECT_DOUBLE_EQ(r.x1, 1.5);
    EXPECT_DOUBLE_EQ(r.x2, 2.25);
    EXPECT_DOUBLE_EQ(r.period, 0.75);
    EXPECT_DOUBLE_EQ(r.amplitude, 3.5);

    // The value rounds to two places, and the time in milliseconds shows as seconds to three
    // places: 12345.6 gives 12.346.
    EXPECT_EQ(HoverTooltipText(12345.6, 3.14159), "Value = 3.14\nTime = 12.346 seconds");
}
