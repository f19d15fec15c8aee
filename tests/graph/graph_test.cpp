/*
 * Drives a shown CGraph with synthetic QTest mouse input and checks the axis ranges, plot contents
 * and signals that result. The fixture gives the widget a fixed size and fixed ranges, so
 * valueToPosition turns axis values into the pixel positions the events are sent to. The checks
 * read values back through positionToValue, the axes and QSignalSpy. Positions are rounded to
 * whole pixels, so most comparisons allow about a pixel's worth of axis units. The tests cover
 * lookup by name and index, chart length trimming, a ring shown in place, X and Y autoscale, zoom,
 * pan, cursor dragging and the pointer-event signals in each track mode.
 */
#include "components/graph/axisscale.h"
#include "components/graph/graph.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A shown graph, 600 x 400, X 0..1000 and Y 0..10 by hand, one plot with a ramp.
class GraphTest : public testing::Test
{
protected:
    // The ranges are set before showing, and waiting for exposure makes plotArea and
    // valueToPosition reflect the laid-out widget before any event is sent.
    void SetUp() override
    {
        graph.resize(600, 400);
        graph.xAxis().setMinMax(0, 1000);
        graph.yAxis().setMinMax(0, 10);
        graph.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    }

    void append(int plot, const std::vector<double>& x, const std::vector<double>& y)
    {
        // Appending must succeed for the test's data to be there at all.
        ASSERT_TRUE(graph.plot(plot)->chartAppend(x, y));
    }

    // QPointF::toPoint rounds, so an event can land up to half a pixel from the exact value.
    QPoint at(double x, double y) const { return graph.valueToPosition(x, y).toPoint(); }

    // Sends a press, then a number of moves equal to steps, the last landing exactly on to, then a
    // release. With steps 1 and equal points this is a click.
    void drag(QPoint from, QPoint to, int steps = 4)
    {
        QTest::mousePress(&graph, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(&graph, from + (to - from) * i / steps);
        QTest::mouseRelease(&graph, Qt::LeftButton, Qt::NoModifier, to);
    }

    CGraph graph;
};

// Within about a pixel's worth of axis units.
void expectNear(double got, double want, double unitsPerPixel)
{
    // The limit is one and a half pixels, to cover the rounding in at() plus the widget's own
    // placement.
    EXPECT_NEAR(got, want, 1.5 * unitsPerPixel);
}

} // namespace

TEST_F(GraphTest, ObjectsAreReachedByTheirNamesAndIndexes)
{
    // Plots and captions are numbered from 1, so with eight of each, indexes 0 and 9 give null.
    // There is one Y axis, named YAxis-1.
    graph.setPlotCount(8);
    graph.setCaptionCount(8);
    EXPECT_EQ(graph.axis("XAxis"), &graph.xAxis());
    EXPECT_EQ(graph.axis("YAxis-1"), &graph.yAxis());
    EXPECT_EQ(graph.axis("YAxis-2"), nullptr);
    EXPECT_EQ(graph.plot(1)->index(), 1);
    EXPECT_EQ(graph.plot(8)->index(), 8);
    EXPECT_EQ(graph.plot(0), nullptr);
    EXPECT_EQ(graph.plot(9), nullptr);
    EXPECT_EQ(graph.cursor("Cursor-2"), graph.cursor(2));
    EXPECT_EQ(graph.cursor("Cursor-3"), nullptr);
    EXPECT_EQ(graph.caption(8)->index(), 8);
    EXPECT_EQ(graph.caption(9), nullptr);
}

TEST_F(GraphTest, ChartLengthAppliesToEveryPlotIncludingLaterOnes)
{
    graph.setPlotCount(2);
    // Appending 150 points to a length of 100 keeps the newest, so the first remaining X is 50.
    graph.setChartLength(100);
    std::vector<double> x(150), y(150);
    for (int i = 0; i < 150; ++i)
        x[i] = y[i] = i;
    append(1, x, y);
    EXPECT_EQ(graph.plot(1)->pointCount(), 100);
    EXPECT_EQ(graph.plot(1)->data().x(0), 50);

    // A plot added after the length was set gets the same limit.
    graph.setPlotCount(3);
    append(3, x, y);
    EXPECT_EQ(graph.plot(3)->pointCount(), 100);

    // A stop raises the length to the longest channel and re-appends everything.
    graph.setChartLength(25000);
    // Raising the length does not bring back points already dropped.
    EXPECT_EQ(graph.plot(1)->pointCount(), 100);
    graph.clearData();
    EXPECT_EQ(graph.plot(1)->pointCount(), 0);
    EXPECT_EQ(graph.plot(3)->pointCount(), 0);

    const double block[] = {1, 2, 3, 10, 20, 30}; // 2 x 3: X row then Y row
    // The flat block must hold an even count, split into an X row and a Y row. Three values are
    // refused.
    ASSERT_TRUE(graph.plot(2)->chartAppend(block));
    ASSERT_EQ(graph.plot(2)->pointCount(), 3);
    EXPECT_EQ(graph.plot(2)->data().x(2), 3);
    EXPECT_EQ(graph.plot(2)->data().y(2), 30);
    const double odd[] = {1, 2, 3};
    EXPECT_FALSE(graph.plot(2)->chartAppend(odd));
}

TEST_F(GraphTest, ARingShownInPlaceKeepsTheChartLengthAndTakesAppendsAfterItsPoints)
{
    graph.setPlotCount(1);
    graph.setChartLength(8);
    // Each sample pairs a time i with the raw value 10 i.
    auto memory = std::make_shared<std::vector<RingSample>>();
    for (int i = 0; i < 10; ++i)
        memory->push_back({i, 10.0 * i});
    // Oldest at slot 6: times 6..9, then 0..5 after the wrap.
    auto ring = std::make_unique<PlotRing>(PlotRing::Source{memory, memory->data(), 10, 6, 10, 0.5L, 1.0L});
    // The ring must be built before chartShow accepts it. A copy of the unbuilt ring is refused.
    EXPECT_FALSE(graph.plot(1)->chartShow(std::make_unique<PlotRing>(*ring))); // not built: refused
    ring->build();
    ASSERT_TRUE(graph.plot(1)->chartShow(std::move(ring)));
    ASSERT_EQ(graph.plot(1)->pointCount(), 8); // the newest 8 of 10
    // In ring order the times run 6..9 then 0..5. Keeping the newest 8 drops 6 and 7, so the
    // oldest shown is 8.
    EXPECT_EQ(graph.plot(1)->x(0), 8);
    EXPECT_EQ(graph.plot(1)->y(0), 41); // 80 x 0.5 + 1

    const double next[] = {6, 7, 100, 200};
    // The appended times 6 and 7 make 10 points, and trimming to 8 drops 8 and 9. This leaves 0..5
    // from the ring, scaled as 10 i times 0.5 plus 1, followed by the two new points.
    ASSERT_TRUE(graph.plot(1)->chartAppend(next));
    EXPECT_EQ(graph.plot(1)->ring(), nullptr); // taken in, then appended to
    ASSERT_EQ(graph.plot(1)->pointCount(), 8);
    const double expectedX[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const double expectedY[] = {1, 6, 11, 16, 21, 26, 100, 200};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(graph.plot(1)->x(i), expectedX[i]) << i;
        EXPECT_EQ(graph.plot(1)->y(i), expectedY[i]) << i;
    }
}

TEST_F(GraphTest, YAutoscaleFollowsTheDataInTheVisibleTimeRange)
{
    // Y autoscale only follows visible plots and only the points within the current X range.
    graph.setPlotCount(2);
    append(1, {0, 100, 200, 300}, {1, 2, 3, 400}); // 400 is outside X 0..250
    append(2, {0, 100, 200}, {-3, 0, 1});
    graph.plot(2)->setVisible(false);
    graph.xAxis().setMinMax(0, 250);
    graph.yAxis().setAutoScale(true);
    EXPECT_LE(graph.yAxis().minimum(), 1);
    EXPECT_GT(graph.yAxis().minimum(), 0); // the hidden plot's -3 is not followed
    EXPECT_GE(graph.yAxis().maximum(), 3);
    EXPECT_LT(graph.yAxis().maximum(), 4);

    // The range follows new data and a scrolled X range.
    append(1, {240}, {-7});
    EXPECT_LE(graph.yAxis().minimum(), -7);
    // Scrolling X to take in the point at 300 brings its 400 into the fit.
    graph.xAxis().setMinMax(250, 400);
    EXPECT_GE(graph.yAxis().maximum(), 400);

    // Setting the range by hand takes the axis out of autoscale.
    graph.yAxis().setMinMax(-1, 1);
    EXPECT_FALSE(graph.yAxis().autoScale());
    // While manual, new data leaves the range alone.
    append(1, {310}, {1000});
    EXPECT_EQ(graph.yAxis().maximum(), 1);
    // Autoscale-now fits once and stays manual.
    graph.yAxis().autoScaleNow();
    EXPECT_GE(graph.yAxis().maximum(), 1000);
    EXPECT_FALSE(graph.yAxis().autoScale());
}

TEST_F(GraphTest, XAutoscaleTakesTheWholeExtentOfTheData)
{
    // X autoscale uses the exact extent, with no padding, unlike Y.
    append(1, {500, 600, 2500}, {1, 2, 3});
    graph.xAxis().setAutoScale(true);
    EXPECT_EQ(graph.xAxis().minimum(), 500);
    EXPECT_EQ(graph.xAxis().maximum(), 2500);
    append(1, {4000}, {1});
    EXPECT_EQ(graph.xAxis().maximum(), 4000);
}

TEST_F(GraphTest, ZoomRectangleSetsBothRangesToTheDraggedBox)
{
    // Autoscale is switched on first so the test can show that the zoom switches it off.
    graph.yAxis().setAutoScale(true);
    graph.setTrackMode(CGraph::TrackMode::ZoomRect);
    const QRectF area = graph.plotArea();
    const double xPerPx = 1000 / area.width(), yPerPx = 10 / area.height();
    // The box runs from the top left to the bottom right in value terms, and the zoom takes both
    // ranges from it.
    drag(at(200, 8), at(600, 2));
    expectNear(graph.xAxis().minimum(), 200, xPerPx);
    expectNear(graph.xAxis().maximum(), 600, xPerPx);
    expectNear(graph.yAxis().minimum(), 2, yPerPx);
    expectNear(graph.yAxis().maximum(), 8, yPerPx);
    EXPECT_FALSE(graph.yAxis().autoScale());

    // A click, or a drag along one direction only, leaves the other range alone.
    graph.xAxis().setMinMax(0, 1000);
    graph.yAxis().setMinMax(0, 10);
    // A one-step drag between equal points is a click, and it changes neither range.
    drag(at(300, 5), at(300, 5), 1);
    EXPECT_EQ(graph.xAxis().minimum(), 0);
    EXPECT_EQ(graph.yAxis().maximum(), 10);
    // A purely horizontal drag sets X from the box and keeps Y.
    drag(at(100, 5), at(500, 5));
    expectNear(graph.xAxis().maximum(), 500, xPerPx);
    EXPECT_EQ(graph.yAxis().minimum(), 0);
    EXPECT_EQ(graph.yAxis().maximum(), 10);
}

TEST_F(GraphTest, DeepZoomStepsStopAtASpanTheAxisCanLabel)
{
    // The data lies within a few millionths of 10, so repeated zooms on the middle stay on the
    // trace.
    append(1, {0, 500, 1000}, {10.000001, 9.999999, 10.000002});
    graph.yAxis().setLabelFormat(QStringLiteral(".########"));
    graph.yAxis().setMinMax(9, 11);
    graph.setTrackMode(CGraph::TrackMode::ZoomRect);
    // Twelve such steps would shrink the span far below what eight decimals can label, so the span
    // has to stop shrinking at some step.
    for (int step = 0; step < 12; ++step) {
        // A box 4 pixels high about the middle: each step zooms Y by the plot height over 4.
        const QPointF middle = graph.plotArea().center();
        drag((middle + QPointF(-150, -2)).toPoint(), (middle + QPointF(150, 2)).toPoint());
        const double lo = graph.yAxis().minimum(), hi = graph.yAxis().maximum();
        ASSERT_LT(lo, hi) << "step " << step;
        EXPECT_NEAR((lo + hi) / 2, 10, 1e-2); // the box is placed to whole pixels
        // This is the same distinct-label check as LimitZoom's test, here made through the axis's
        // own labelText.
        const std::vector<double> ticks = AxisTicks(lo, hi, 0, 10);
        ASSERT_GE(ticks.size(), 2u) << "step " << step;
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NE(graph.yAxis().labelText(ticks[i]).toStdString(),
                      graph.yAxis().labelText(ticks[i - 1]).toStdString());
        // Painting lays out the ticks of the range the zoom left.
        EXPECT_FALSE(graph.grab().isNull());
    }
}

TEST_F(GraphTest, PanKeepsThePointUnderThePointer)
{
    // In Pan mode, dragging left and down moves the ranges the other way, so the value first
    // pressed stays under the pointer.
    graph.setTrackMode(CGraph::TrackMode::Pan);
    const QRectF area = graph.plotArea();
    const double xPerPx = 1000 / area.width(), yPerPx = 10 / area.height();
    const QPoint from = at(500, 5);
    const QPoint to = from + QPoint(-100, 40); // left and down
    drag(from, to);
    // The pixel offset is a whole number, taken from the difference of two integer points, so the
    // shift in units matches to 1e-9.
    const double dx = 100 * xPerPx, dy = 40 * yPerPx;
    EXPECT_NEAR(graph.xAxis().minimum(), dx, 1e-9);
    EXPECT_NEAR(graph.xAxis().maximum(), 1000 + dx, 1e-9);
    EXPECT_NEAR(graph.yAxis().minimum(), dy, 1e-9);
    EXPECT_NEAR(graph.yAxis().maximum(), 10 + dy, 1e-9);
    const QPointF under = graph.positionToValue(to);
    expectNear(under.x(), 500, xPerPx);
    expectNear(under.y(), 5, yPerPx);
}

TEST_F(GraphTest, DraggingACursorMovesItAndReportsTrackingThenRelease)
{
    graph.setTrackMode(CGraph::TrackMode::DragCursor);
    CGraphCursor& c1 = *graph.cursor(1);
    CGraphCursor& c2 = *graph.cursor(2);
    c1.setPosition(200, 5);
    c2.setPosition(800, 8);
    c1.setVisible(true);
    c2.setVisible(true);
    // The cursorMoved arguments are the cursor index, X, Y and a tracking flag.
    QSignalSpy moved(&graph, &CGraph::cursorMoved);
    const QRectF area = graph.plotArea();
    const double xPerPx = 1000 / area.width(), yPerPx = 10 / area.height();

    drag(at(200, 5), at(400, 3));
    expectNear(c1.x(), 400, xPerPx);
    expectNear(c1.y(), 3, yPerPx);
    EXPECT_EQ(c2.x(), 800); // the other stays
    ASSERT_GE(moved.size(), 2);
    // Every report before the last has tracking set. The last one, sent on release, clears it and
    // gives the final position.
    for (qsizetype i = 0; i + 1 < moved.size(); ++i) {
        EXPECT_EQ(moved[i][0].toInt(), 1);
        EXPECT_TRUE(moved[i][3].toBool());
    }
    const QList<QVariant> last = moved.last();
    EXPECT_EQ(last[0].toInt(), 1);
    EXPECT_EQ(last[1].toDouble(), c1.x());
    EXPECT_EQ(last[2].toDouble(), c1.y());
    EXPECT_FALSE(last[3].toBool());

    // Taken by its vertical line far from its horizontal one, it does not jump in Y.
    moved.clear();
    // The press is at c2's X but far from its Y, so the drag moves the cursor along X only.
    drag(at(800, 2), at(900, 2));
    expectNear(c2.x(), 900, xPerPx);
    expectNear(c2.y(), 8, yPerPx);

    // Away from every cursor, or on a hidden one, nothing moves.
    moved.clear();
    // This press is near neither cursor, and the next is on c1 after it is hidden. Neither moves
    // anything or emits a signal.
    drag(at(600, 6.5), at(650, 6));
    c1.setVisible(false);
    drag(at(400, 3), at(450, 3));
    EXPECT_TRUE(moved.isEmpty());
    expectNear(c1.x(), 400, xPerPx);

    // A cursor stays inside the plot area however far it is dragged.
    drag(at(900, 8), QPoint(int(area.right()) + 200, int(area.top()) - 100));
    EXPECT_LE(c2.x(), 1000 + xPerPx);
    EXPECT_LE(c2.y(), 10 + yPerPx);
}

TEST_F(GraphTest, AMouseDownHandlerChoosesTheModeOfTheDragThatStarts)
{
    // The scope view sits in mode 1 and picks its interaction mode on mouse down.
    QObject::connect(&graph, &CGraph::mouseDown, &graph,
                     [this] { graph.setTrackMode(CGraph::TrackMode::ZoomRect); });
    bool zoomedBeforeUp = false;
    QObject::connect(&graph, &CGraph::mouseUp, &graph, [&] {
        // The zoom must already have been applied when mouseUp fires, before the handler restores
        // the event mode.
        zoomedBeforeUp = graph.xAxis().maximum() < 1000;
        graph.setTrackMode(CGraph::TrackMode::PlotAreaEvents);
    });
    drag(at(100, 9), at(300, 1));
    EXPECT_TRUE(zoomedBeforeUp);
    EXPECT_EQ(graph.trackMode(), CGraph::TrackMode::PlotAreaEvents);
}

TEST_F(GraphTest, PointerEventsCarryAxisUnitsAndThePointUnderThePointer)
{
    graph.setPlotCount(2);
    append(2, {100, 200, 300, 400}, {2, 4, 6, 8});
    QSignalSpy area(&graph, &CGraph::plotAreaMouseMove);
    QSignalSpy onPlot(&graph, &CGraph::plotMouseMove);
    QSignalSpy downOnPlot(&graph, &CGraph::plotMouseDown);
    QSignalSpy down(&graph, &CGraph::mouseDown);
    const double xPerPx = 1000 / graph.plotArea().width();

    // Nothing is plotted near this point, so only plotAreaMouseMove fires, with the X value in its
    // third argument.
    QTest::mouseMove(&graph, at(700, 1));
    ASSERT_EQ(area.size(), 1);
    expectNear(area[0][2].toDouble(), 700, xPerPx);
    EXPECT_TRUE(onPlot.isEmpty());

    QTest::mouseMove(&graph, at(300, 6));
    ASSERT_EQ(onPlot.size(), 1);
    // Arguments 4 and 5 are the plot index and the zero-based point index. The point at X 300 is
    // index 2.
    EXPECT_EQ(onPlot[0][4].toInt(), 2);
    EXPECT_EQ(onPlot[0][5].value<qsizetype>(), 2);

    // mouseDown carries the buttons and modifiers as pressed. The point at X 200 is index 1.
    QTest::mousePress(&graph, Qt::RightButton, Qt::ShiftModifier, at(200, 4));
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].value<Qt::MouseButtons>(), Qt::RightButton);
    EXPECT_EQ(down[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    ASSERT_EQ(downOnPlot.size(), 1);
    EXPECT_EQ(downOnPlot[0][5].value<qsizetype>(), 1);
    QTest::mouseRelease(&graph, Qt::RightButton, Qt::ShiftModifier, at(200, 4));

    // In the drag modes the pointer events make way for the drag.
    graph.setTrackMode(CGraph::TrackMode::Pan);
    area.clear();
    QTest::mouseMove(&graph, at(600, 1));
    EXPECT_TRUE(area.isEmpty());
}

TEST_F(GraphTest, APlotWhoseTimesWentBackStillAnswersThePointer)
{
    // A first run, then a restart whose times go back into it.
    append(1, {100, 200, 300, 400}, {2, 4, 6, 8});
    // The appended points get indexes 4 and 5, at X 150 and 250, after the first run's 0..3.
    append(1, {150, 250}, {9, 9});
    QSignalSpy onPlot(&graph, &CGraph::plotMouseMove);
    QSignalSpy downOnPlot(&graph, &CGraph::plotMouseDown);

    QTest::mouseMove(&graph, at(300, 6));
    ASSERT_EQ(onPlot.size(), 1);
    EXPECT_EQ(onPlot[0][5].value<qsizetype>(), 2);
    QTest::mouseMove(&graph, at(250, 9));
    ASSERT_EQ(onPlot.size(), 2);
    // The index is found on the later run, even though X 250 lies between the first run's points.
    EXPECT_EQ(onPlot[1][5].value<qsizetype>(), 5);
    QTest::mousePress(&graph, Qt::LeftButton, Qt::NoModifier, at(150, 9));
    QTest::mouseRelease(&graph, Qt::LeftButton, Qt::NoModifier, at(150, 9));
    ASSERT_EQ(downOnPlot.size(), 1);
    EXPECT_EQ(downOnPlot[0][5].value<qsizetype>(), 4);

    // Autoscale sees both runs in the visible range.
    graph.xAxis().setMinMax(120, 220);
    graph.yAxis().setAutoScale(true);
    EXPECT_GE(graph.yAxis().maximum(), 9);
    EXPECT_LE(graph.yAxis().minimum(), 4);
}
