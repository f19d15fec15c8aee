/*
 * Drives a chart recorder view through one live recording against a scripted loop server and a
 * manual clock, then stops it. Channels are bound by setting menu, parameter and enabled on engine
 * channels before StartCommand. Samples queued on the fake server reach the engine through
 * OnDataWaiting and are drawn by OnPlotTick at the time last set on the clock. The checks cover
 * point counts, axis scrolling, error captions, hidden plots and the title in each run state.
 */
#include "capture/chartrecorderview.h"
#include "comms/comms.h"
#include "components/graph/graph.h"
#include "fakeloopserver.h"
#include "platform/clock.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct ViewFixture : ::testing::Test
{
    FakeLoopServer server;
    ManualClock clock{1000.0};
    ScriptedUserPrompt prompt;
    CChartRecorderView view{std::make_unique<CComms>(&server), clock};

    void SetUp() override
    {
        view.engine().setSettingsName("profile");
        view.setBaseTitle("Varnesk1");
    }
    void bind(int index12, int menu, int parameter)
    {
        // Per the checks below, scope index 0 lands on analog plot 1 and index 8 on digital plot
        // 1.
        CChannel& c = view.engine().channel(index12);
        c.menu = menu;
        c.parameter = parameter;
        c.enabled = true;
    }
};

} // namespace

TEST_F(ViewFixture, LiveTicksFeedThePlotsScrollTheAxisAndShowErrors)
{
    view.engine().chartData().timePerDiv = 10; // 100 ms visible
    bind(0, 5, 3);
    bind(8, 10, 40);
    view.engine().StartCommand();
    EXPECT_EQ(view.windowTitle(), "Varnesk1 {Running}");
    // Sixteen rounds for t = 0..150, each queuing one sample per bound channel; the digital raw
    // value stays 1 throughout.
    for (int t = 0; t <= 150; t += 10) {
        server.sample("1", 5, 3, t, 1000.0 + t);
        server.sample("1", 10, 40, 1, 1000.0 + t);
    }
    // Queued after every sample, on the digital channel's object, so its caption shows while the
    // analog caption stays hidden.
    server.error("1", 10, 40, -172);
    view.engine().OnDataWaiting(60);
    clock.setMs(1160);
    view.engine().OnPlotTick();

    const CGraphPlot* analog = view.analogGraph().plot(1);
    EXPECT_EQ(analog->pointCount(), 17); // 16 samples and the hold point at 160
    EXPECT_TRUE(analog->visible());
    // Samples are stamped from 1000 and the clock reads 1160, so the axis ends at 160 and its 100
    // ms window reaches back to 60.
    EXPECT_EQ(view.analogGraph().xAxis().minimum(), 60);
    EXPECT_EQ(view.analogGraph().xAxis().maximum(), 160);
    EXPECT_EQ(view.digitalGraph().xAxis().minimum(), 60);
    EXPECT_EQ(view.digitalGraph().plot(1)->pointCount(), 17);
    ASSERT_TRUE(view.digitalGraph().caption(1)->visible());
    EXPECT_EQ(view.digitalGraph().caption(1)->text(),
              "Channel 1, node 1: Communications failure - check connections.");
    EXPECT_EQ(view.digitalGraph().caption(1)->color(), QColor(Qt::white)); // black back colour inverted
    EXPECT_FALSE(view.analogGraph().caption(1)->visible());
    // Plot 2 has no bound channel, so it stays hidden.
    EXPECT_FALSE(view.analogGraph().plot(2)->visible());

    view.engine().Stop(false);
    EXPECT_EQ(view.windowTitle(), "Varnesk1 {Stopped}");
    EXPECT_FALSE(view.digitalGraph().caption(1)->visible());
    // Stopping clears the error caption but keeps all 17 points, including the hold point.
    EXPECT_EQ(view.analogGraph().plot(1)->pointCount(), 17); // replotted whole from the buffer
    EXPECT_EQ(view.analogGraph().plot(1)->data().size(), 17);
}
