/*
 * Drives the chart recorder view through its document, against a fake loop server and a manual
 * clock, so each test decides which samples arrive and when the plot tick fires. Recording goes
 * through the engine's StartCommand, then OnDataWaiting, a clock move and OnPlotTick per tick,
 * then Stop. Results are read back from the view's graphs, plots, axes, scroll bars, captions,
 * title and cursor readouts. Later tests cover mouse interaction, tooltips, layout, and chart
 * commands whose dialogs the scripted prompt answers.
 */
#include "comms/comms.h"
#include "components/graph/graph.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/initext.h"
#include "platform/settingsstore.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"
#include "tests/capture/fakeloopserver.h"
#include "view/chartrecorderview.h"
#include "view/qrstooltip.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Members are destroyed in reverse order, so the view goes before the document, and the document
// before the server and clock it was built with.
struct ViewFixture : ::testing::Test
{
    FakeLoopServer server;
    // It starts at 1000 ms and the tests move it only through setMs, so sample times below are
    // written as 1000 or t0 plus an offset.
    ManualClock clock{1000.0};
    ScriptedUserPrompt prompt;
    std::unique_ptr<CChartRecorderDoc> doc;
    std::unique_ptr<CChartRecorderView> view;

    void SetUp() override
    {
        // The view takes the document by reference, so the document is made first, with its own
        // comms on the fake server.
        doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(&server), clock);
        view = std::make_unique<CChartRecorderView>(*doc);
        doc->engine().setSettingsName("profile");
        view->setBaseTitle("Varnesk1");
        view->resize(800, 600);
    }
    RecordingEngine& engine() { return doc->engine(); }
    // Sets the channel up directly on the engine's channel object, not through the document's edit
    // calls, and enables it.
    void bind(ChannelId id, int menu, int parameter)
    {
        CChannel& c = engine().channel(id);
        c.menu = menu;
        c.parameter = parameter;
        c.enabled = true;
    }
    // Records `seconds` of channel 1 (#05.003) at 10 ms with plot ticks every 50 ms.
    void record(int seconds)
    {
        bind(ChannelId::analog(0), 5, 3);
        engine().StartCommand();
        const double t0 = clock.nowMs();
        // One sample every 10 ms with values t % 100 (0 to 90). Every 50 ms the waiting data is
        // taken in, the clock moves to that sample's time, and the plot ticks. For seconds = 1
        // that is 101 samples and 21 ticks, the last at 1000 ms.
        for (int t = 0; t <= seconds * 1000; t += 10) {
            server.sample("1", 5, 3, t % 100, t0 + t);
            if (t % 50 == 0) {
                engine().OnDataWaiting(60);
                clock.setMs(t0 + t);
                engine().OnPlotTick();
            }
        }
        engine().Stop(false);
    }
};

} // namespace

TEST_F(ViewFixture, LiveTicksFeedThePlotsScrollTheAxisAndShowErrors)
{
    // Ten divisions of 10 ms each: the axis spans 100 ms.
    engine().chartData().timePerDiv = 10; // 100 ms visible
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::digital(0), 10, 40);
    engine().StartCommand();
    EXPECT_EQ(view->windowTitle(), "Varnesk1 {Running}");
    // Sixteen samples on each channel, at t = 0 to 150, stamped 1000 to 1150.
    for (int t = 0; t <= 150; t += 10) {
        server.sample("1", 5, 3, t, 1000.0 + t);
        server.sample("1", 10, 40, 1, 1000.0 + t);
    }
    // The error is queued after the samples, so the digital channel's read fails at the coming
    // tick while the analog one succeeds.
    server.error("1", 10, 40, -172);
    engine().OnDataWaiting(60);
    // The tick at 1160 adds the analog hold point at 160 ms. With a 100 ms span ending there, the
    // axis runs from 60 to 160.
    clock.setMs(1160);
    engine().OnPlotTick();

    const CGraphPlot* analog = view->analogGraph().plot(1);
    EXPECT_EQ(analog->pointCount(), 17); // 16 samples and the hold point at 160
    EXPECT_EQ(view->analogGraph().xAxis().minimum(), 60);
    EXPECT_EQ(view->analogGraph().xAxis().maximum(), 160);
    EXPECT_EQ(view->digitalGraph().xAxis().minimum(), 60);
    // Its reads failing at the tick, the digital channel gets no hold point: 16 samples.
    EXPECT_EQ(view->digitalGraph().plot(1)->pointCount(), 16);
    ASSERT_TRUE(view->digitalGraph().caption(1)->visible());
    EXPECT_EQ(view->digitalGraph().caption(1)->text(),
              "Channel 1, node 1: Communications failure - check connections.");
    EXPECT_EQ(view->digitalGraph().caption(1)->color(), QColor(Qt::white)); // black back colour inverted
    EXPECT_FALSE(view->analogGraph().caption(1)->visible());
    EXPECT_FALSE(view->analogGraph().plot(2)->visible());

    // The captions stay after the stop, so the user learns what failed; the status bar's pane
    // points to them until the next start.
    QSignalSpy status(doc.get(), &CChartRecorderDoc::statusTextChanged);
    engine().Stop(false);
    EXPECT_EQ(view->windowTitle(), "Varnesk1 {Stopped}");
    ASSERT_TRUE(view->digitalGraph().caption(1)->visible());
    EXPECT_EQ(view->digitalGraph().caption(1)->text(),
              "Channel 1, node 1: Communications failure - check connections.");
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status[0][0].toString(), "1 channel failed to read; see its caption.");
    EXPECT_EQ(view->analogGraph().plot(1)->pointCount(), 17); // replotted whole from the buffer

    // A new start hides the failure caption and blanks the status text, which is the second
    // emission.
    engine().StartCommand();
    EXPECT_FALSE(view->digitalGraph().caption(1)->visible());
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status[1][0].toString(), "");
}

// A channel whose reads fail leaves a gap in its trace, drawn as a break while recording and
// again by the stop's redraw from the buffer.
TEST_F(ViewFixture, AnOutageIsDrawnAsABreakLiveAndAfterTheStop)
{
    // Ten divisions of 400 ms give 4000 ms across, so the 0 to 3000 ms recording fits.
    engine().chartData().timePerDiv = 400; // the whole 3 s in view
    bind(ChannelId::analog(0), 5, 3);
    engine().StartCommand();
    const double t0 = clock.nowMs();
    for (int t = 0; t <= 3000; t += 10) {
        // Every read from 1010 to 1990 ms fails, which leaves a gap of almost a second in the
        // middle of the trace.
        if (t > 1000 && t < 2000)
            server.error("1", 5, 3, -172);
        else
            server.sample("1", 5, 3, t % 100, t0 + t);
        if (t % 50 == 0) {
            engine().OnDataWaiting(60);
            clock.setMs(t0 + t);
            engine().OnPlotTick();
        }
    }
    // Gives the graph its geometry before pixel positions are mapped and the image is grabbed.
    view->Layout();
    CGraph& g = view->analogGraph();
    const QRgb yellow = QColor(Qt::yellow).rgb(); // channel 1's palette colour
    // Whether the trace lights a pixel within two columns of the time.
    const auto traceAt = [&](const QImage& image, double ms) {
        // Looks for the exact trace colour in a five-column band around the time's x position,
        // clamped to the image edges.
        const int x = int(g.valueToPosition(ms, 0).x());
        for (int column = std::max(0, x - 2); column <= std::min(image.width() - 1, x + 2); ++column)
            for (int row = 0; row < image.height(); ++row)
                if (image.pixel(column, row) == yellow)
                    return true;
        return false;
    };
    // The same picture checks run once while recording and once after the stop, which redraws from
    // the buffer.
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "after the stop" : "live");
        if (stopped)
            engine().Stop(false);
        const QImage image = g.grab().toImage();
        EXPECT_TRUE(traceAt(image, 500));
        // Points inside the outage must show no trace in either pass; 500 and 2500 ms, outside it,
        // must show one.
        for (const double ms : {1300.0, 1500.0, 1700.0})
            EXPECT_FALSE(traceAt(image, ms)) << ms;
        EXPECT_TRUE(traceAt(image, 2500));
    }
}

TEST_F(ViewFixture, TheTitleCountsDownAStopAfterDurationOnTheRecordingClock)
{
    RunModes modes;
    modes.stopMode = RunModes::StopAfterDuration;
    // A duration of 2 appears in the title as 00:00:02.
    modes.stopAfterTime = 2;
    doc->ApplyRunModes(modes);
    bind(ChannelId::analog(0), 5, 3);
    engine().StartCommand();
    EXPECT_EQ(view->windowTitle(), "Varnesk1 {Running for 00:00:02}");
    const double t0 = clock.nowMs();
    QStringList titles;
    // Ticks every 100 ms up to 2000 and keeps only the title changes. The list therefore holds the
    // countdown's distinct steps, ending in Stopped once the duration has run out.
    for (int t = 0; t <= 2000; t += 100) {
        server.sample("1", 5, 3, 1, t0 + t);
        engine().OnDataWaiting(60);
        clock.setMs(t0 + t);
        engine().OnPlotTick();
        if (titles.isEmpty() || titles.back() != view->windowTitle())
            titles << view->windowTitle();
    }
    EXPECT_EQ(titles, QStringList({"Varnesk1 {Running for 00:00:02}", "Varnesk1 {Running for 00:00:01}",
                                   "Varnesk1 {Stopped}"}));
}

TEST_F(ViewFixture, AfterAThirtySecondRecordingTheAxesShowTheLastSecond)
{
    record(30);
    // The last tick is at 30000 ms and one second is visible, so the axis shows 29000 to 30000.
    // The scroll bar's value is the axis minimum, and its maximum is the length less one 1000 ms
    // page.
    EXPECT_EQ(view->analogGraph().xAxis().minimum(), 29000);
    EXPECT_EQ(view->analogGraph().xAxis().maximum(), 30000);
    EXPECT_EQ(view->digitalGraph().xAxis().minimum(), 29000);
    EXPECT_EQ(view->analogScrollBar().value(), 29000);
    EXPECT_EQ(view->analogScrollBar().pageStep(), 1000);
    EXPECT_EQ(view->analogScrollBar().maximum(), 29000);
    // Scrolling back a page moves both graphs when panning is linked.
    view->analogScrollBar().triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(view->analogGraph().xAxis().minimum(), 28000);
    EXPECT_EQ(view->digitalGraph().xAxis().minimum(), 28000);
    EXPECT_EQ(view->digitalScrollBar().value(), 28000);
}

TEST_F(ViewFixture, ALongChannelRaisesTheChartLengthOnReplot)
{
    // A buffer setting of 30000 leaves room for all 25000 samples pushed below.
    SettingsStore::instance().writeInt("Settings", "ChannelBufferSize", 30000);
    bind(ChannelId::analog(0), 5, 3);
    engine().StartCommand();
    // Samples go straight into the channel, with times 0 to 24999. The stop's replot sizes the
    // chart to the sample count, and the elapsed time reaches the last sample's time.
    for (int i = 0; i < 25000; ++i)
        engine().channel(ChannelId::analog(0)).Push(i, i);
    engine().Stop(false);
    EXPECT_EQ(view->analogGraph().chartLength(), 25000);
    EXPECT_EQ(view->analogGraph().plot(1)->pointCount(), 25000);
    EXPECT_EQ(engine().elapsedMs(), 24999);
}

TEST_F(ViewFixture, AfterAStopTheGraphShowsTheChannelsOwnSamplesUntilTheNextStart)
{
    bind(ChannelId::analog(0), 5, 3);
    engine().StartCommand();
    CChannel& c = engine().channel(ChannelId::analog(0));
    // Values cycle 0 to 6. A scaling of -2500 then makes each drawn y the channel's transform of
    // its raw value, which differs from the raw value itself.
    for (int i = 0; i < 5000; ++i)
        c.Push(i, i % 7);
    doc->EditChannel(ChannelId::analog(0), [](CChannel& ch) { ch.scaling = -2500; });
    engine().Stop(false);
    const CGraphPlot* plot = view->analogGraph().plot(1);
    ASSERT_NE(plot->ring(), nullptr); // in place, not a copy
    ASSERT_EQ(plot->pointCount(), 5000);
    // Checks points 0, 613 and so on up to 4904: nine points spread over the 5000.
    for (int i = 0; i < 5000; i += 613)
        EXPECT_EQ(plot->y(i), c.Transform(i % 7)) << i;

    engine().StartCommand(); // the next recording starts on an empty graph of its own
    // The plot object stays the same; only its data source is dropped.
    EXPECT_EQ(plot->ring(), nullptr);
    EXPECT_EQ(plot->pointCount(), 0);
}

// After a stop the traces follow every display edit of the model at once, without a replot.
TEST_F(ViewFixture, StoppedTracesFollowDisplayEditsAtOnce)
{
    bind(ChannelId::analog(1), 5, 3); // a second trace of the same samples, left alone
    record(1);
    const ChannelId id = ChannelId::analog(0);
    const CChannel& c = engine().channel(id);
    const CGraphPlot* plot = view->analogGraph().plot(1);
    // The stopped plot holds exactly one point per held sample.
    ASSERT_EQ(plot->pointCount(), static_cast<qsizetype>(c.heldCount()));
    const auto drawnAsTheChannelShows = [&] {
        for (std::uint32_t i = 0; i < c.heldCount(); ++i)
            if (plot->y(i) != c.Transform(c.heldSample(i).value))
                return false;
        return true;
    };
    const double raw = c.heldSample(7).value;
    // A positive raw value keeps the doubled-scaling check from passing by chance.
    ASSERT_GT(raw, 0);

    EXPECT_TRUE(doc->setOffset(id, 100).applied());
    EXPECT_EQ(plot->y(7), raw + 100);
    // Scaling 2000 doubles the value, so 1000 is one to one. The offset is added after scaling: 2
    // × raw + 100.
    EXPECT_TRUE(doc->setScaling(id, 2000).applied());
    EXPECT_EQ(plot->y(7), 2 * raw + 100);
    EXPECT_TRUE(drawnAsTheChannelShows());
    EXPECT_EQ(view->analogGraph().plot(2)->y(7), raw);

    // 0x0000FF is drawn as red, so the low byte of the stored colour is red.
    doc->setChannelColour(id, 0x0000FFu);
    EXPECT_EQ(plot->color(), QColor(Qt::red));
    // Switched off, edited and on again, the trace comes back as the channel now shows it.
    EXPECT_TRUE(doc->setChannelEnabled(id, false).applied());
    EXPECT_FALSE(plot->visible());
    EXPECT_TRUE(doc->setOffset(id, -5).applied());
    EXPECT_TRUE(doc->setChannelEnabled(id, true).applied());
    EXPECT_TRUE(plot->visible());
    // The offset edited while the channel was hidden applies on its return: 2 × raw − 5.
    EXPECT_EQ(plot->y(7), 2 * raw - 5);
    EXPECT_TRUE(drawnAsTheChannelShows());
}

// While recording, the points drawn so far move with an offset or scaling edit at once, and
// the next tick's points join them under the same settings.
TEST_F(ViewFixture, LiveTracesFollowOffsetAndScalingEditsAtOnce)
{
    const ChannelId id = ChannelId::analog(0);
    bind(id, 5, 3);
    engine().StartCommand();
    const double t0 = clock.nowMs();
    // Thirty-one samples with values t % 70, all taken in by one tick at 300.
    for (int t = 0; t <= 300; t += 10)
        server.sample("1", 5, 3, t % 70, t0 + t);
    engine().OnDataWaiting(60);
    clock.setMs(t0 + 300);
    engine().OnPlotTick();
    const CGraphPlot* plot = view->analogGraph().plot(1);
    ASSERT_GT(plot->pointCount(), 20);
    std::vector<double> before;
    for (qsizetype i = 0; i < plot->pointCount(); ++i)
        before.push_back(plot->y(i));

    // Scaling 2500 means ×2.5 and the offset −40 is added after it, so each point already drawn
    // becomes 2.5 × old − 40, as the loop checks.
    EXPECT_TRUE(doc->setScaling(id, 2500).applied());
    EXPECT_TRUE(doc->setOffset(id, -40).applied());
    ASSERT_EQ(plot->pointCount(), static_cast<qsizetype>(before.size()));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_DOUBLE_EQ(plot->y(static_cast<qsizetype>(i)), 2.5 * before[i] - 40) << i;

    // A raw 8 arriving after the edits must be drawn as 2.5 × 8 − 40 = −20, at the index just past
    // the earlier points.
    server.sample("1", 5, 3, 8, t0 + 310);
    engine().OnDataWaiting(60);
    clock.setMs(t0 + 320);
    engine().OnPlotTick();
    ASSERT_GT(plot->pointCount(), static_cast<qsizetype>(before.size()));
    EXPECT_DOUBLE_EQ(plot->y(static_cast<qsizetype>(before.size())), 2.5 * 8 - 40);
}

// The recording time reaches the last sample at the stop and again when the recording is
// opened elsewhere, so the time axis and its scroll bar cover the whole trace.
TEST_F(ViewFixture, ALoadedRecordingKeepsItsWholeTimeOnTheAxis)
{
    record(3);
    const std::int32_t recorded = engine().elapsedMs();
    ASSERT_GE(recorded, 3000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.sco"));
    ASSERT_TRUE(doc->SaveScope(path, true));

    // A second document and view on the same server stand for opening the file elsewhere. The view
    // reshows the scope each time that document reloads.
    CChartRecorderDoc other(std::make_unique<CComms>(&server), clock);
    CChartRecorderView otherView(other);
    QObject::connect(&other, &CChartRecorderDoc::scopeReloaded, &otherView,
                     [&] { otherView.ShowLoadedScope(!other.settingsFile().isEmpty()); });
    ASSERT_TRUE(other.LoadScope(path));
    EXPECT_EQ(other.engine().elapsedMs(), recorded);
    const QScrollBar& bar = otherView.analogScrollBar();
    // The scroll range plus one page must reach the recorded time, so the last sample can be
    // scrolled into view.
    EXPECT_GE(bar.maximum() + bar.pageStep(), recorded);
}

TEST_F(ViewFixture, RestoreDataBringsBackTheSavedOffsetAndScaling)
{
    record(1); // the stop keeps the settings, offset 0 among them
    // The offset is edited directly on the channel and then replotted, so the trace rises by 100.
    doc->EditChannel(ChannelId::analog(0), [](CChannel& c) { c.offset = 100; });
    view->Replot(false);
    EXPECT_GE(view->analogGraph().plot(1)->y(0), 100);
    std::vector<int> restored;
    QObject::connect(doc.get(), &CChartRecorderDoc::channelSettingsChanged,
                     [&](ChannelId id) { restored.push_back(id.scopeIndex()); });
    view->RestoreData();
    EXPECT_EQ(restored, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7})); // every analog channel announced
    EXPECT_EQ(engine().channel(ChannelId::analog(0)).offset, 0);
    // Back at offset 0, the first point drops below 100 again, since record() values never exceed
    // 90.
    EXPECT_LT(view->analogGraph().plot(1)->y(0), 100);
}

TEST_F(ViewFixture, CursorModeReadoutsAndTheModeItReturnsTo)
{
    record(2);
    EXPECT_EQ(view->analogReadouts(), CursorReadouts{}); // hidden cursors read zero

    // Cursor mode entered from Zoom must return to Zoom when it is toggled off.
    view->SetInteractionMode(CChartRecorderView::InteractionMode::Zoom);
    QSignalSpy readouts(view.get(), &CChartRecorderView::cursorReadoutsChanged);
    view->ToggleCursorMode();
    EXPECT_EQ(view->interactionMode(), CChartRecorderView::InteractionMode::Cursors);
    EXPECT_TRUE(view->analogGraph().cursor(1)->visible());
    EXPECT_TRUE(doc->chartData().cursorsVisible);
    const CursorReadouts r = view->analogReadouts();
    // The cursors panel hears the readouts of both graphs.
    std::optional<CursorReadouts> lastAnalog, lastDigital;
    // Each emission carries a digital flag and the readouts. The last emission of each kind must
    // match what the view now reports.
    for (const QList<QVariant>& emitted : readouts)
        (emitted[0].toBool() ? lastDigital : lastAnalog) = emitted[1].value<CursorReadouts>();
    ASSERT_TRUE(lastAnalog && lastDigital);
    EXPECT_EQ(*lastAnalog, view->analogReadouts());
    EXPECT_EQ(*lastDigital, view->digitalReadouts());
    EXPECT_DOUBLE_EQ(r.x1, 1.08); // 8% into the visible 1000..2000 ms
    EXPECT_DOUBLE_EQ(r.x2, 1.16);
    // The period is the gap between the cursors, 1.16 − 1.08 seconds.
    EXPECT_NEAR(r.period, 0.08, 1e-12);
    EXPECT_EQ(view->digitalGraph().cursor(1)->x(), view->analogGraph().cursor(1)->x());

    view->ToggleCursorMode();
    EXPECT_EQ(view->interactionMode(), CChartRecorderView::InteractionMode::Zoom);
    EXPECT_EQ(view->analogReadouts(), CursorReadouts{});
    EXPECT_FALSE(view->analogGraph().cursor(1)->visible());

    // Entered from cursor mode itself (a scope set to cursor mode), leaving goes to pan.
    CChartRecorderDoc freshDoc(std::make_unique<CComms>(&server), clock);
    CChartRecorderView fresh(freshDoc);
    fresh.SetInteractionMode(CChartRecorderView::InteractionMode::Cursors);
    fresh.ToggleCursorMode();
    EXPECT_EQ(fresh.interactionMode(), CChartRecorderView::InteractionMode::Pan);
}

TEST_F(ViewFixture, DraggingACursorWithTheMouseUpdatesTheReadouts)
{
    record(2);
    view->show();
    view->ToggleCursorMode();
    CGraph& g = view->analogGraph();
    // The drag starts exactly on cursor 2's point, mapped from values to pixels.
    const QPoint from = g.valueToPosition(g.cursor(2)->x(), g.cursor(2)->y()).toPoint();
    const QPoint to = from + QPoint(100, -40);
    QTest::mousePress(&g, Qt::LeftButton, {}, from);
    QTest::mouseMove(&g, to);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, to);
    const CursorReadouts r = view->analogReadouts();
    // Readouts are in seconds and positions in milliseconds, hence ×1000. The 2 ms tolerance
    // allows for pixel rounding.
    EXPECT_NEAR(r.x2 * 1000.0, g.positionToValue(to).x(), 2.0);
    // Dragging 100 pixels right from 1.16 s widens the gap beyond 0.08.
    EXPECT_GT(r.period, 0.08);
    EXPECT_EQ(view->digitalGraph().cursor(2)->x(), g.cursor(2)->x()); // linked: digital follows
    EXPECT_EQ(g.trackMode(), CGraph::TrackMode::PlotAreaEvents);      // back to pointer events after the drag
}

TEST_F(ViewFixture, LinkedPanWithTheMouseMovesBothGraphs)
{
    record(5);
    view->show();
    CGraph& g = view->analogGraph();
    const double before = g.xAxis().minimum();
    // The drag starts at the centre of the plot area and moves 200 pixels right.
    const QPoint from = g.plotArea().center().toPoint();
    const QPoint to = from + QPoint(200, 0);
    QTest::mousePress(&g, Qt::LeftButton, {}, from);
    QTest::mouseMove(&g, to);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, to);
    EXPECT_LT(g.xAxis().minimum(), before); // dragging right shows earlier time
    EXPECT_EQ(view->digitalGraph().xAxis().minimum(), g.xAxis().minimum());
    EXPECT_EQ(view->digitalGraph().xAxis().maximum(), g.xAxis().maximum());
    // The scroll bar's value follows the axis minimum, truncated to an integer.
    EXPECT_EQ(view->analogScrollBar().value(), int(g.xAxis().minimum()));

    // Unlinked, only the dragged graph moves.
    view->setLinkedPan(false);
    const double digitalBefore = view->digitalGraph().xAxis().minimum();
    QTest::mousePress(&g, Qt::LeftButton, {}, from);
    QTest::mouseMove(&g, to);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, to);
    EXPECT_EQ(view->digitalGraph().xAxis().minimum(), digitalBefore);
    EXPECT_LT(g.xAxis().minimum(), digitalBefore);
}

TEST_F(ViewFixture, ZoomRectangleAndDefaultZoom)
{
    record(5);
    view->show();
    view->SetInteractionMode(CChartRecorderView::InteractionMode::Zoom);
    CGraph& g = view->analogGraph();
    const QRectF area = g.plotArea();
    // The rectangle runs from a quarter to a half of the width, which is a quarter of the
    // one-second span, about 250 ms. The 10 ms tolerance covers pixel rounding.
    const QPoint from = (area.topLeft() + QPointF(area.width() * 0.25, area.height() * 0.25)).toPoint();
    const QPoint to = (area.topLeft() + QPointF(area.width() * 0.5, area.height() * 0.75)).toPoint();
    QTest::mousePress(&g, Qt::LeftButton, {}, from);
    QTest::mouseMove(&g, to);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, to);
    EXPECT_NEAR(g.xAxis().maximum() - g.xAxis().minimum(), 250, 10); // a quarter of the second shown
    // After record(5), DefaultZoom returns to the last second, 4000 to 5000, and switches to Pan.
    view->DefaultZoom();
    EXPECT_EQ(g.xAxis().minimum(), 4000);
    EXPECT_EQ(g.xAxis().maximum(), 5000);
    EXPECT_EQ(view->interactionMode(), CChartRecorderView::InteractionMode::Pan);
}

TEST_F(ViewFixture, HoverTooltipOnlyWhileStopped)
{
    view->show();
    CGraph& g = view->analogGraph();
    // Stopped with no button held, the tooltip shows the value to two decimals and the time in
    // seconds, 1500 ms as 1.500.
    view->ShowHoverTooltip(g, Qt::NoButton, 1500, 2.5);
    EXPECT_EQ(view->toolTip().body(), "Value = 2.50\nTime = 1.500 seconds");
    EXPECT_EQ(view->toolTip().hotRect().width(), 7); // the pointer grown by 3 pixels each side
    view->toolTip().dismiss();

    bind(ChannelId::analog(0), 5, 3);
    RunModes armed;
    armed.runMode = RunModes::StartOnTrigger;
    armed.startTrigChannel = 1;
    engine().ApplyRunModes(armed);
    engine().StartCommand();
    ASSERT_EQ(engine().runState(), RunState::Armed);
    // Armed and waiting for a start trigger on channel 1, the view shows no tooltip, so the hot
    // rectangle stays null.
    view->ShowHoverTooltip(g, Qt::NoButton, 1500, 2.5);
    EXPECT_TRUE(view->toolTip().hotRect().isNull());
    // Clearing the run modes lets the next start run at once instead of arming.
    engine().ApplyRunModes(RunModes());
    engine().Stop(false);
    engine().StartCommand();
    ASSERT_EQ(engine().runState(), RunState::Running);
    view->ShowHoverTooltip(g, Qt::NoButton, 1500, 2.5);
    EXPECT_TRUE(view->toolTip().hotRect().isNull());
    engine().Stop(false);
    view->ShowHoverTooltip(g, Qt::LeftButton, 1500, 2.5); // a pressed button shows nothing either
    EXPECT_TRUE(view->toolTip().hotRect().isNull());
}

TEST_F(ViewFixture, LayoutHeightsWithOneAndBothGraphs)
{
    view->resize(800, 617);
    view->Layout();
    const int bar = view->analogScrollBar().sizeHint().height();
    EXPECT_EQ(view->digitalGraph().geometry().top(), 0);
    // With height 617 and bar height b, the digital graph gets a third of 617 − b, less one bar.
    EXPECT_EQ(view->digitalGraph().height(), (617 - bar) / 3 - bar);
    // bottom() is the last pixel row: 616 in a 617-pixel view.
    EXPECT_EQ(view->analogScrollBar().geometry().bottom(), 616);
    // With the digital graph hidden, the analog graph gets the whole height less its scroll bar.
    view->setGraphsShown(true, false);
    EXPECT_FALSE(view->digitalGraph().isVisibleTo(view.get()));
    EXPECT_EQ(view->analogGraph().geometry().top(), 0);
    EXPECT_EQ(view->analogGraph().height(), 617 - bar);
}

TEST(ToolTipWindow, BodyMarkupAndSize)
{
    // ~m becomes a line break and ~~ a single ~; the lone trailing ~ stays as it is.
    EXPECT_EQ(CQRSToolTip::expandBody("a~mb~~c~"), "a\nb~c~");
    QWidget owner;
    CQRSToolTip tip(&owner);
    tip.activate(QRect(0, 0, 7, 7), "Title", "");
    QFont bold;
    bold.setBold(true);
    // A title with no body sizes the tip to the bold title's width, at least 10, plus 10.
    EXPECT_EQ(tip.sizeForTexts().width(), std::max(10, QFontMetrics(bold).horizontalAdvance("Title")) + 10);
    tip.activate(QRect(0, 0, 7, 7), "T", "body");
    // With a body, the width is 310 even though both texts are short.
    EXPECT_EQ(tip.sizeForTexts().width(), 310);
}

TEST_F(ViewFixture, YAxisLabelKeepsBothPlotAreasAligned)
{
    view->ApplyYAxisLabel("Speed (rpm)");
    EXPECT_EQ(engine().chartData().yAxisLabel, "Speed (rpm)");
    EXPECT_EQ(view->analogGraph().yAxis().caption(), "Speed (rpm)");
    // The digital axis gets a two-space caption so both plot areas start at the same x; an empty
    // label leaves both blank.
    EXPECT_EQ(view->digitalGraph().yAxis().caption(), "  ");
    view->ApplyYAxisLabel("");
    EXPECT_EQ(view->digitalGraph().yAxis().caption(), "");
}

TEST_F(ViewFixture, ChartCommandsChangeTheChartOnlyWhenTheDialogsSayOk)
{
    // One answer per colour dialog, in order: the grid colour, a cancel, then the second
    // back-colour choice.
    prompt.colours = {0x0000FFu, std::nullopt, 0x00FF00u};
    view->OnGridColour();
    EXPECT_EQ(engine().chartData().gridColour, 0x0000FFu);
    // 0x0000FF shows as red, as with the channel colours.
    EXPECT_EQ(view->digitalGraph().yAxis().gridColor(), QColor(Qt::red));
    view->OnBackColour(); // cancelled: nothing changes
    EXPECT_EQ(engine().chartData().backColour, 0u);
    view->OnBackColour();
    EXPECT_EQ(view->analogGraph().plotAreaColor(), QColor(Qt::green));

    // The answer's weight of 700 and its italic flag must reach both the model and the label font.
    prompt.fonts = {UserPrompt::FontChoice{"DejaVu Sans", 11, 700, true}};
    view->OnGraphFont();
    EXPECT_EQ(engine().chartData().graphFontName, "DejaVu Sans");
    EXPECT_EQ(engine().chartData().graphFontWeight, 700);
    EXPECT_TRUE(view->analogGraph().labelFont().italic());

    view->OnShowGrid();
    EXPECT_FALSE(engine().chartData().showGrid);
    EXPECT_FALSE(view->analogGraph().xAxis().gridVisible());

    // Zoom clears linked pan; Pan Both sets it, and plain Pan clears it again.
    view->OnZoom();
    EXPECT_EQ(view->interactionMode(), CChartRecorderView::InteractionMode::Zoom);
    EXPECT_FALSE(view->linkedPan());
    view->OnPanBoth();
    EXPECT_EQ(view->interactionMode(), CChartRecorderView::InteractionMode::Pan);
    EXPECT_TRUE(view->linkedPan());
    view->OnPan();
    EXPECT_FALSE(view->linkedPan());
    EXPECT_TRUE(view->chartCommandsEnabled());
}

TEST_F(ViewFixture, TimebaseAndYRangeEditsOfTheModelReachTheAxes)
{
    view->SetUpGraphs();
    CGraphAxis& x = view->analogGraph().xAxis();
    CGraphAxis& y = view->analogGraph().yAxis();
    // A colour edit keeps the user's zoom; a new time per division shows 10 divisions from 0.
    x.setMinMax(120, 180);
    doc->EditChartData([](ChartData& c) { c.gridColour = 0x00FF00; });
    EXPECT_EQ(x.minimum(), 120);
    // Ten divisions of 500 ms give an axis from 0 to 5000.
    doc->EditChartData([](ChartData& c) { c.timePerDiv = 500; });
    EXPECT_EQ(x.minimum(), 0);
    EXPECT_EQ(x.maximum(), 5000);

    // Autoscale switched off keeps the range shown, and the model takes it as its limits.
    doc->EditChartData([](ChartData& c) { c.autoscaleY = true; });
    y.setMinMax(-3.5, 7.9);
    y.setAutoScale(true);
    doc->EditChartData([](ChartData& c) { c.autoscaleY = false; });
    // -3.5 and 7.9 become -3 and 7: the shown range is truncated toward zero to integer limits.
    EXPECT_EQ(doc->chartData().yAxisMin, -3);
    EXPECT_EQ(doc->chartData().yAxisMax, 7);
    EXPECT_FALSE(y.autoScale());
    // With autoscale off, a maximum edited in the model reaches the axis.
    doc->EditChartData([](ChartData& c) { c.yAxisMax = 12; });
    EXPECT_EQ(y.maximum(), 12);
}
