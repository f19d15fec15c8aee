/*
 * Drives RecordingEngine against a FakeLoopServer wrapped in CComms, a ManualClock and a
 * ScriptedUserPrompt. Instead of letting timers fire, the tests call StartCommand, OnDataWaiting,
 * OnPlotTick, OnHousekeepingTick, OnStartTimeTick and Stop directly, so every step and time stamp
 * is exact. The fixture records each signal the engine emits: run states, status texts, captions
 * per channel set, plot blocks and stops. Each test can then check both the held samples and what
 * a view would be told. Several tests write keys through SettingsStore::instance(); one of them
 * sets its key back afterwards.
 */
#include "capture/recordingengine.h"
#include "capture/tracebreak.h"
#include "comms/comms.h"
#include "components/graph/decimate.h"
#include "fakeloopserver.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Fixture shared by the TEST_F cases; members are declared before engine, so the clock, prompt and
// wall time it uses already exist when SetUp builds it.
class Engine : public ::testing::Test
{
protected:
    // Tests queue samples and errors into it and read back its loop, removed, queue, window and
    // droppedSlots to see what the engine asked of it.
    FakeLoopServer server;
    // Advanced or set by hand; stamps handed to server.sample are compared against clock.nowMs(),
    // so tests take times from nowMs() rather than from this start value.
    ManualClock clock{100000.0};
    // Gathers the messages the engine shows; tests compare prompt.texts() in order and inspect
    // individual entries in shown.
    ScriptedUserPrompt prompt;
    // Returned by the wall-clock lambda installed in SetUp; tests reassign it to move the time of
    // day without touching the recording clock.
    QDateTime wall{QDate(2026, 3, 1), QTime(9, 0, 0)};
    std::unique_ptr<RecordingEngine> engine;
    // Every runStateChanged value in emission order, so a test can clear it and check which
    // transitions a call caused.
    std::vector<RunState> states;
    QStringList statuses;
    // Keyed by the signal's digital flag: false holds the analog captions, true the digital ones,
    // each replaced wholesale by the latest emission.
    std::map<bool, QStringList> captions;
    // One entry per plotAppend: the channel's scope index and a copy of the block's data.
    std::vector<std::pair<int, std::vector<double>>> appended;
    int stops = 0;

    // Builds a fresh engine per test and connects every observed signal to lambdas that write into
    // the fixture's members.
    void SetUp() override
    {
        engine = std::make_unique<RecordingEngine>(std::make_unique<CComms>(&server), clock);
        // The engine reads the time of day only through this lambda, which is what lets
        // start-at-time tests move wall freely.
        engine->setWallClock([this] { return wall; });
        engine->setSettingsName("profile");
        QObject::connect(engine.get(), &RecordingEngine::runStateChanged,
                         [this](RunState s) { states.push_back(s); });
        QObject::connect(engine.get(), &RecordingEngine::statusTextChanged,
                         [this](const QString& t) { statuses << t; });
        QObject::connect(
            engine.get(), &RecordingEngine::captionsChanged,
            [this](bool digital, const QStringList& texts, std::uint32_t) { captions[digital] = texts; });
        QObject::connect(
            engine.get(), &RecordingEngine::plotAppend, [this](ChannelId id, const TraceBlock& b) {
                // The block's data is copied into a vector so later comparisons do not depend on
                // the block outliving the signal.
                appended.emplace_back(id.scopeIndex(), std::vector<double>(b.data.begin(), b.data.end()));
            });
        QObject::connect(engine.get(), &RecordingEngine::recordingStopped, [this] { ++stops; });
    }

    // Configures and enables one channel and returns it, so a caller can set one more field in the
    // same statement, such as bitNumber, offset, objectType or nodeAddr.
    CChannel& bind(ChannelId id, int menu, int parameter, const QString& node = "1")
    {
        CChannel& c = engine->channel(id);
        c.menu = menu;
        c.parameter = parameter;
        c.nodeAddr = node;
        c.enabled = true;
        return c;
    }
    // 60 is the argument the engine acts on; DataMessageIsIgnoredWithOtherWParamOrWhileStopped
    // shows that 59 leaves the queue untouched.
    void drain() { engine->OnDataWaiting(60); }
    // Copies the channel's held samples in order via heldCount and heldSample, the same data a
    // stop leaves for display.
    std::vector<Sample> samples(ChannelId id)
    {
        std::vector<Sample> out;
        const CChannel& c = engine->channel(id);
        for (std::uint32_t i = 0; i < c.heldCount(); ++i)
            out.push_back(c.heldSample(i));
        return out;
    }
};

} // namespace

TEST_F(Engine, StartPutsEnabledChannelsOnTheLoopAndReportsFailuresPerChannel)
{
    // The chart's sampleRate becomes the period of each loop entry, checked as 2 below.
    engine->chartData().sampleRate = 2;
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1).nodeAddr = "2";
    bind(ChannelId::digital(1), 10, 40).bitNumber = 3;
    // Codes the fake returns for successive adds: analog 0 gets 0, analog 1 gets -151 and is
    // refused, and the digital channel, past the list, is still added. The loop therefore ends
    // with two entries.
    server.addCodes = {0, -151};
    engine->StartCommand();
    EXPECT_EQ(engine->runState(), RunState::Running);
    ASSERT_EQ(server.loop.size(), 2u);
    EXPECT_EQ(server.loop[0].record.menu, 5);
    EXPECT_EQ(server.loop[0].period, 2);
    EXPECT_EQ(server.loop[1].node, "1");
    EXPECT_EQ(server.loop[1].record.bitNumber, 3);
    // Channels are named from 1, so analog index 1 is Channel 2; only the failed add raises a
    // prompt, and the recording still runs.
    EXPECT_EQ(prompt.texts(), QStringList{"Channel 2: Failed to put parameter on to comms loop. Error=-151"});
    EXPECT_TRUE(engine->channel(ChannelId::analog(0)).onLoop);
    EXPECT_FALSE(engine->channel(ChannelId::analog(1)).onLoop);
    // Both timers start with the recording; the plot timer is stopped again by Stop, as the plot
    // test shows.
    EXPECT_TRUE(engine->isTimerActive(RecordingEngine::Timer::Plot));
    EXPECT_TRUE(engine->isTimerActive(RecordingEngine::Timer::Housekeeping));
    // The engine registers itself with the server as the receiver of data-waiting notifications.
    EXPECT_EQ(server.window, engine.get());
}

TEST_F(Engine, StartCommandRefusals)
{
    // No channel is enabled yet, which gives the first refusal.
    engine->StartCommand();
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    // StartOnTrigger with no startTrigChannel set gives the second refusal, which the prompt shows
    // with the Information icon.
    engine->ApplyRunModes(modes);
    bind(ChannelId::analog(0), 5, 3);
    engine->StartCommand();
    // A nonzero code from applying the named settings gives the third refusal, even with a channel
    // enabled and a continuous run mode.
    server.namedSettingsCode = 1;
    modes.runMode = RunModes::Continuous;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    // All three refusals leave the engine Stopped and put nothing on the loop.
    EXPECT_EQ(
        prompt.texts(),
        QStringList({"Unable to start recording as there are no channels enabled.",
                     "Please select a channel to use as the source for the start trigger.",
                     "Unable to apply communication settings. There may be another application online with "
                     "different settings."}));
    EXPECT_EQ(prompt.shown[1].icon, UserPrompt::Icon::Information);
    EXPECT_EQ(engine->runState(), RunState::Stopped);
    EXPECT_TRUE(server.loop.empty());
}

TEST_F(Engine, FirstSampleIsTimeZeroAndLaterStampsAreTruncated)
{
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 5, 3); // two channels on one object
    bind(ChannelId::analog(2), 1, 21).objectType = 1;
    engine->StartCommand();
    // Raw 1234 with 2 decimals decodes to 12.34; its stamp of 5000 becomes time zero, whatever
    // clock.nowMs() says.
    server.sample("1", 5, 3, 1234, 5000.0, 2);
    // 5012.7 - 5000 = 12.7, held as 12: stamps are truncated toward zero, not rounded.
    server.sample("1", 5, 3, 0, 5012.7, 2);
    // objectType 1 decodes through another path, yet its stamp is still taken relative to the same
    // time base: 5020.2 gives 20.
    server.sample("1", 1, 21, 7, 5020.2);
    drain();
    // Both channels bound to #05.03 on node 1 receive every sample of that object, each with its
    // own copy.
    for (int ch : {0, 1}) {
        const auto s = samples(ChannelId::analog(ch));
        ASSERT_EQ(s.size(), 2u) << ch;
        EXPECT_EQ(s[0].time, 0);
        EXPECT_DOUBLE_EQ(s[0].value, 12.34);
        EXPECT_EQ(s[1].time, 12);
        EXPECT_EQ(s[1].value, 0);
    }
    EXPECT_EQ(samples(ChannelId::analog(2)).at(0).time, 20);
    EXPECT_EQ(engine->timeBase(), 5000.0);
}

TEST_F(Engine, ASampleReadJustBeforeTimeZeroArrivingLaterStandsAtTimeZero)
{
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1, "2");
    engine->StartCommand();
    const double t0 = clock.nowMs();
    server.sample("1", 5, 3, 10, t0);
    // The stamp 3.5 ms before time zero would give -3; it is held at 0 so no sample lies before
    // the start.
    server.sample("2", 4, 1, 20, t0 - 3.5); // read on node 2's thread a moment earlier
    server.sample("2", 4, 1, 21, t0 + 6.2);
    drain();
    const auto s = samples(ChannelId::analog(1));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].time, 0);
    EXPECT_EQ(s[0].value, 20);
    // 6.2 ms after time zero truncates to 6.
    EXPECT_EQ(s[1].time, 6);
}

TEST_F(Engine, RealObjectsCarryTheirStampInTheIntegerFieldEvenAfterItWraps)
{
    ObjectRecord r;
    r.objectType = 2;
    r.floatValue = 3.25;
    const double now = 4294967296.0 + 1000.0; // 2^32 ms after the clock's origin
    r.rawValue = static_cast<std::int32_t>(static_cast<std::int64_t>(now - 40)); // wraps to 960
    // rawValue carries only the low 32 bits of the stamp, so DecodeSample must rebuild the upper
    // part from now; 960 taken on its own would lie 2^32 ms before the true stamp.
    const auto s = RecordingEngine::DecodeSample(r, now);
    EXPECT_EQ(s.value, 3.25);
    EXPECT_EQ(s.timeStamp, now - 40);
}

TEST_F(Engine, DataMessageIsIgnoredWithOtherWParamOrWhileStopped)
{
    bind(ChannelId::analog(0), 5, 3);
    server.sample("1", 5, 3, 1, 1.0);
    // While stopped the data notification is ignored and the queued sample stays with the server.
    drain(); // stopped
    EXPECT_EQ(server.queue.size(), 1u);
    engine->StartCommand();
    // Running, but with any other argument the queue is still not read.
    engine->OnDataWaiting(59);
    EXPECT_EQ(server.queue.size(), 1u);
    // The same notification posted as a CommsDataEvent reaches the engine through the Qt event
    // loop and drains the queue; the sample queued before the start is recorded.
    QCoreApplication::postEvent(engine.get(), new CommsDataEvent(kCommsDataMessage, kCommsDataWParam));
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.queue.empty());
    EXPECT_EQ(samples(ChannelId::analog(0)).size(), 1u);
}

TEST_F(Engine, ErrorCaptionsFollowTheChannelsAndClearWhenSamplesReturn)
{
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(2), 18, 11);
    bind(ChannelId::analog(3), 7, 1);
    bind(ChannelId::analog(4), 9, 9);
    bind(ChannelId::digital(0), 10, 40, "3");
    engine->StartCommand();
    server.error("1", 5, 3, -151);
    server.error("1", 18, 11, -172);
    server.error("1", 7, 1, -156);
    // -9 has no message of its own, so its caption shows the bare code.
    server.error("1", 9, 9, -9);
    server.error("3", 10, 40, -172);
    drain();
    // Captions are ordered by channel number and show the parameter as #menu.parameter with two
    // digits each. -151 reads as a missing parameter and -172 as a communications failure.
    EXPECT_EQ(captions[false], QStringList({"Channel 1, node 1: Parameter #05.03 does not exist.",
                                            "Channel 3, node 1: Communications failure - check connections.",
                                            "Channel 4, node 1: Parameter #07.01 does not exist.",
                                            "Channel 5, node 1: Error -9"}));
    EXPECT_EQ(captions[true],
              QStringList({"Channel 1, node 3: Communications failure - check connections."}));

    // A good sample from #18.11 clears only channel 3's caption; the other three stay.
    server.sample("1", 18, 11, 1, clock.nowMs());
    drain();
    EXPECT_EQ(captions[false].size(), 3);
    EXPECT_FALSE(captions[false].join("|").contains("Channel 3"));
    EXPECT_EQ(engine->runState(), RunState::Running); // errors never stop a recording
}

// Slots the comms server could not fill are shown beside the errors, and counted to the end.
TEST_F(Engine, DroppedSampleSlotsAreShownPerChannel)
{
    // Node 4's only read fails, so channel 2 gets a caption and then the dropped-slot count.
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1, "4");
    engine->StartCommand();
    server.error("4", 4, 1, -172);
    // The key for node 4's #04.01 read; the fake reports 37 slots it could not fill.
    server.droppedSlots[{QStringLiteral("4"), 4001}] = 37;
    drain();
    // Housekeeping reads the server's dropped-slot counts and appends them to the failed channel's
    // caption.
    engine->OnHousekeepingTick();
    EXPECT_EQ(captions[false], QStringList({"Channel 2, node 4: Communications failure - check connections. "
                                            "37 sample slots dropped."}));
    // Slots lost before the recording's time 0 (its first sample) cost it nothing.
    server.droppedSlots[{QStringLiteral("1"), 5003}] = 5;
    // Time zero is set by this sample, after node 1's count had reached 5.
    server.sample("1", 5, 3, 10, clock.nowMs());
    drain();
    server.droppedSlots[{QStringLiteral("1"), 5003}] = 7;
    server.droppedSlots[{QStringLiteral("4"), 4001}] = 41;
    engine->Stop(false);
    // Counted from time zero to the stop: 7 - 5 = 2 for channel 1 and 41 - 37 = 4 for channel 2.
    // The caption before time zero still showed all 37.
    EXPECT_EQ(engine->channel(ChannelId::analog(0)).slotsDropped, 2);
    EXPECT_EQ(engine->channel(ChannelId::analog(1)).slotsDropped, 4);
}

TEST_F(Engine, PlotTickHandsNewPointsScrollsAndStopHoldsEveryTrace)
{
    // With 100 ms per division the visible span is 1000 ms, which the range below confirms.
    engine->chartData().timePerDiv = 100; // 1 s visible
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1);
    std::vector<std::pair<double, double>> ranges;
    QObject::connect(engine.get(), &RecordingEngine::xRangeChanged,
                     [&](double a, double b) { ranges.emplace_back(a, b); });
    engine->StartCommand();
    server.sample("1", 5, 3, 10, clock.nowMs());
    server.sample("1", 4, 1, 20, clock.nowMs());
    drain();
    // Elapsed time becomes 50.4 ms, truncated to 50 for the hold point and for elapsedMs.
    clock.advanceMs(50.4);
    // Stamped 10 ms before now: 50.4 - 10 = 40.4, held at time 40.
    server.sample("1", 5, 3, 11, clock.nowMs() - 10);
    drain();
    // Hands each channel's new points to plotAppend and adds a hold point carrying the last value
    // up to the tick's time.
    engine->OnPlotTick();
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[0].first, 0);
    // Channel 1: samples at 0 and 40 plus the stored hold point at 50.
    EXPECT_EQ(appended[0].second, (std::vector<double>{0, 40, 50, 10, 11, 11}));
    EXPECT_EQ(engine->elapsedMs(), 50);
    EXPECT_TRUE(ranges.empty());

    // Elapsed reaches 2000.4 ms, past the 1000 ms window, so the x range scrolls.
    clock.advanceMs(1950);
    engine->OnPlotTick();
    ASSERT_FALSE(ranges.empty());
    // The range ends at the tick's elapsed 2000 and spans the 1000 ms window before it.
    EXPECT_EQ(ranges.back(), std::make_pair(1000.0, 2000.0));

    clock.advanceMs(30); // the stop extends traces to the last tick, not to the stop instant
    engine->Stop(false);
    // Channel 2's last point is the hold point at the last tick, 2000, not 2030; its value 20 is
    // its only reading.
    EXPECT_EQ(samples(ChannelId::analog(1)).back().time, 2000);
    EXPECT_EQ(samples(ChannelId::analog(1)).back().value, 20);
    EXPECT_EQ(engine->runState(), RunState::Stopped);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(engine->isTimerActive(RecordingEngine::Timer::Plot));
    EXPECT_TRUE(server.loop.empty()); // the user was deleted
}

TEST_F(Engine, ArmedChannelsKeepOnlyTheLatestValueUntilTheStartTrigger)
{
    CChannel& trig = bind(ChannelId::analog(0), 5, 3);
    // The trigger level of 5 is met only by raw values; scaling and offset would change the
    // displayed value but not the trigger.
    trig.scaling = 2000; // the trigger compares raw values: 3 displays as 11 but triggers as 3
    trig.offset = 5;
    bind(ChannelId::analog(1), 4, 1);
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.startTrigChannel = 1;
    modes.startValue = 5;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    EXPECT_EQ(engine->runState(), RunState::Armed);
    EXPECT_EQ(statuses.back(), "{Armed - triggering from channel 1}");

    // With no earlier trigger value there is nothing to cross from, so this sample only primes.
    server.sample("1", 5, 3, 3, 1000); // first ever trigger sample: primes only
    server.sample("1", 4, 1, 7, 1001);
    server.sample("1", 4, 1, 8, 1002);
    server.sample("1", 5, 3, 4, 1003);
    drain();
    EXPECT_EQ(engine->runState(), RunState::Armed);
    // While armed, channel 2 keeps just its latest value, 8, at time 0, not the 7 before it.
    ASSERT_EQ(samples(ChannelId::analog(1)).size(), 1u);
    EXPECT_EQ(samples(ChannelId::analog(1))[0].time, 0);
    EXPECT_EQ(samples(ChannelId::analog(1))[0].value, 8);

    // The engine goes Running on this sample; time zero is its stamp of 1010.
    server.sample("1", 5, 3, 6, 1010); // 4 -> 6 crosses 5
    server.sample("1", 4, 1, 9, 1015);
    drain();
    EXPECT_EQ(engine->runState(), RunState::Running);
    EXPECT_EQ(engine->timeBase(), 1010);
    // The trigger channel holds only the edge sample; the 3 and 4 read while armed are gone.
    ASSERT_EQ(samples(ChannelId::analog(0)).size(), 1u);
    EXPECT_EQ(samples(ChannelId::analog(0))[0].value, 6);
    // 1015 - 1010 = 5; channel 2 now holds the carried value 8 at 0 and this 9 at 5.
    EXPECT_EQ(samples(ChannelId::analog(1)).back().time, 5);
}

TEST_F(Engine, TriggerMemoryOutlivesARecordingAndOutOfRangeSourcesNeverTrigger)
{
    bind(ChannelId::analog(0), 5, 3);
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    // Channels are numbered 1 to 8 analog and then 9 to 12 digital, so 13 names no channel.
    modes.startTrigChannel = 13; // past the four digital channels (9..12)
    modes.startValue = 10;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    // 0 then 20 would cross a level of 10 on channel 1, but channel 13 is the source, so nothing
    // triggers.
    server.sample("1", 5, 3, 0, 1);
    server.sample("1", 5, 3, 20, 2);
    drain();
    EXPECT_EQ(engine->runState(), RunState::Armed);
    engine->Stop(false);

    modes.startTrigChannel = 1;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    // 5 is below the level of 10, so this recording stays armed until the stop.
    server.sample("1", 5, 3, 5, 3); // primes
    drain();
    engine->Stop(false);
    engine->StartCommand();
    // This is the first sample of the new recording, yet 5 -> 12 crosses 10: the last trigger
    // value is kept across Stop and StartCommand.
    server.sample("1", 5, 3, 12, 4); // compared with the 5 of the previous recording
    drain();
    EXPECT_EQ(engine->runState(), RunState::Running);
}

// A drive's trip bit is the commonest trigger: a digital channel's bit starts and stops the
// recording on its edges, and the status names it as the user does.
TEST_F(Engine, ADigitalBitStartsAndStopsTheRecordingOnItsEdges)
{
    // Channel numbers 9 and 11 select DigiChannel 1 and 3, that is digital(0) bit 1 and digital(2)
    // bit 2 of one word.
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::digital(0), 10, 40).bitNumber = 1;
    bind(ChannelId::digital(2), 10, 40).bitNumber = 2; // same word, another bit
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.startTrigChannel = 9; // DigiChannel 1
    modes.startValue = 0.5;
    modes.stopMode = RunModes::StopOnTrigger;
    modes.stopTrigChannel = 11; // DigiChannel 3
    modes.stopValue = 0.5;
    modes.stopEdgeType = 1; // falling
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    EXPECT_EQ(statuses.back(), "{Armed - triggering from DigiChannel 1}");

    // The last argument names the bit whose value is given; bit 1 reading 0 primes the start
    // source.
    server.sample("1", 10, 40, 0, 1000, 0, 1); // primes
    server.sample("1", 10, 40, 1, 1005, 0, 2); // the other bit rises: not the source
    server.sample("1", 5, 3, 7, 1008);
    drain();
    EXPECT_EQ(engine->runState(), RunState::Armed);
    // Bit 1 going from 0 to 1 passes the 0.5 level rising, which starts the recording at 1010.
    server.sample("1", 10, 40, 1, 1010, 0, 1); // 0 -> 1 crosses 0.5
    server.sample("1", 5, 3, 8, 1012);
    drain();
    ASSERT_EQ(engine->runState(), RunState::Running);
    EXPECT_EQ(engine->timeBase(), 1010);
    // The analog sample at 1012 is held at 1012 - 1010 = 2.
    EXPECT_EQ(samples(ChannelId::analog(0)).back().time, 2);

    // The stop source is only primed once the recording runs; bit 2 rising while armed did not
    // count for it.
    server.sample("1", 10, 40, 1, 1020, 0, 2); // primes the stop source
    server.sample("1", 10, 40, 0, 1030, 0, 1); // the start bit falls: not the stop source
    drain();
    EXPECT_EQ(engine->runState(), RunState::Running);
    // Bit 2 going from 1 to 0 passes 0.5 falling; the recording stops on this sample.
    server.sample("1", 10, 40, 0, 1040, 0, 2); // 1 -> 0 crosses 0.5 falling
    drain();
    EXPECT_EQ(engine->runState(), RunState::Stopped);
    // The stopping sample is itself kept: 1040 - 1010 = 30.
    EXPECT_EQ(samples(ChannelId::digital(2)).back().time, 30);
}

TEST_F(Engine, StopTriggerAndStopAfterDuration)
{
    // No run mode is set, so StartCommand runs at once and only the stop condition is tested.
    bind(ChannelId::analog(0), 5, 3);
    RunModes modes;
    modes.stopMode = RunModes::StopOnTrigger;
    modes.stopTrigChannel = 1;
    modes.stopValue = 10;
    modes.stopEdgeType = 1; // falling
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    server.sample("1", 5, 3, 12, clock.nowMs());
    // 12 -> 10 reaches the level of 10 on the way down, which counts as the falling edge.
    server.sample("1", 5, 3, 10, clock.nowMs() + 1);
    server.sample("1", 5, 3, 9, clock.nowMs() + 2); // never drained: the stop ends the drain
    drain();
    EXPECT_EQ(engine->runState(), RunState::Stopped);
    // Only the first two samples are held; the stop ends the drain before the third.
    EXPECT_EQ(samples(ChannelId::analog(0)).size(), 2u);
    EXPECT_EQ(server.queue.size(), 0u); // the user was deleted with its queue

    modes = RunModes();
    modes.stopMode = RunModes::StopAfterDuration;
    // stopAfterTime is in seconds; 5 gives the status below and a stop at 5000 ms elapsed.
    modes.stopAfterTime = 5;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    server.sample("1", 5, 3, 1, clock.nowMs());
    drain();
    EXPECT_EQ(statuses.back(), "{Running for 00:00:05}");
    // At 4999 ms the recording still runs; the stop comes on the tick at exactly 5000.
    clock.advanceMs(4999);
    engine->OnPlotTick();
    EXPECT_EQ(engine->runState(), RunState::Running);
    clock.advanceMs(1);
    engine->OnPlotTick();
    EXPECT_EQ(engine->runState(), RunState::Stopped);
}

// The countdown runs on the recording's clock, the one the stop is decided on: each second
// of it shows once, and the last shows until the stop, whatever the wall clock did meanwhile.
TEST_F(Engine, StopAfterDurationCountsDownEachSecondOfTheRecordingClock)
{
    // Samples and ticks every 50 ms until the engine stops itself after 3 seconds.
    bind(ChannelId::analog(0), 5, 3);
    RunModes modes;
    modes.stopMode = RunModes::StopAfterDuration;
    modes.stopAfterTime = 3;
    engine->ApplyRunModes(modes);
    // Moving the wall clock changes neither the countdown nor the moment of the stop.
    wall = wall.addSecs(600); // the scope has been open a while
    engine->StartCommand();
    const double t0 = clock.nowMs();
    // A sample is queued and drained before each tick, so the recording has data up to every
    // tick's time.
    for (int t = 0; t <= 3000; t += 50) {
        server.sample("1", 5, 3, 1, t0 + t);
        drain();
        clock.setMs(t0 + t);
        engine->OnPlotTick();
        if (engine->runState() == RunState::Stopped)
            break;
    }
    // The first "{Stopped}" is emitted before the run begins. Each whole second remaining then
    // appears exactly once, and "{Stopped}" follows at the stop.
    EXPECT_EQ(statuses, QStringList({"{Stopped}", "{Running for 00:00:03}", "{Running for 00:00:02}",
                                     "{Running for 00:00:01}", "{Stopped}"}));
    // The stop falls on the tick at 3000 ms, not one 50 ms step later.
    EXPECT_EQ(engine->elapsedMs(), 3000);
}

TEST_F(Engine, AutoResetPausesWithZerosUntilTheNextTrigger)
{
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1);
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.triggerMode = RunModes::AutoReset;
    modes.startTrigChannel = 1;
    modes.startValue = 10;
    modes.stopMode = RunModes::StopAfterDuration;
    modes.stopAfterTime = 1;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    const double t0 = clock.nowMs();
    // 0 primes the source 2 ms before the edge; without a pre-trigger it is not kept.
    server.sample("1", 5, 3, 0, t0 - 2);
    server.sample("1", 5, 3, 20, t0); // trigger
    drain();
    clock.advanceMs(1000);
    // In AutoReset mode the duration stop pauses instead of stopping, and the plot timer keeps
    // running.
    engine->OnPlotTick(); // one second: stop condition -> Paused
    EXPECT_EQ(engine->runState(), RunState::Paused);
    EXPECT_TRUE(engine->isTimerActive(RecordingEngine::Timer::Plot));

    // Twenty channel 2 samples arrive while paused, at 1100 to 3000 in steps of 100 ms.
    for (int t = 1100; t <= 3000; t += 100)
        server.sample("1", 4, 1, 55, t0 + t);
    server.sample("1", 5, 3, 0, t0 + 3000);
    server.sample("1", 5, 3, 20, t0 + 3050); // trigger 2 s later
    server.sample("1", 4, 1, 56, t0 + 3060);
    drain();
    EXPECT_EQ(engine->runState(), RunState::Running);
    const auto s = samples(ChannelId::analog(1));
    int zeros = 0;
    for (const Sample& x : s)
        zeros += (x.time >= 1100 && x.time <= 3000 && x.value == 0) ? 1 : 0;
    // Each of the twenty paused samples is held with value 0 at its own time.
    EXPECT_EQ(zeros, 20);
    EXPECT_EQ(s.back().time, 3060);
    EXPECT_EQ(s.back().value, 56);
    // Re-triggering does not move time zero, so later times stay comparable with the first run.
    EXPECT_EQ(engine->timeBase(), t0); // time 0 stays that of the first trigger
}

TEST_F(Engine, StartAtAPastTimeArmsUntilTomorrow)
{
    bind(ChannelId::analog(0), 5, 3);
    RunModes modes;
    modes.runMode = RunModes::StartAtTime;
    modes.startTime = "10:00:00";
    engine->ApplyRunModes(modes);
    // Started at 10:00:05, after the start second, so the engine waits for the same time on the
    // next day.
    wall = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5));
    engine->StartCommand();
    EXPECT_EQ(engine->runState(), RunState::Armed);
    EXPECT_EQ(statuses.back(), "{Armed to start at 10:00:00}");
    EXPECT_TRUE(engine->isTimerActive(RecordingEngine::Timer::StartTime));
    // Nothing goes on the loop while waiting for the start time.
    EXPECT_TRUE(server.loop.empty());
    // Still the same day, so the tick does not start.
    engine->OnStartTimeTick();
    EXPECT_EQ(engine->runState(), RunState::Armed);
    // The next day at 10:00:00 the tick starts the recording, stops the start-time timer and puts
    // the channel on the loop.
    wall = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
    engine->OnStartTimeTick();
    EXPECT_EQ(engine->runState(), RunState::Running);
    EXPECT_FALSE(engine->isTimerActive(RecordingEngine::Timer::StartTime));
    EXPECT_EQ(server.loop.size(), 1u);
}

TEST_F(Engine, StartAtTimeStartsInItsSecondWhenTicksComeLate)
{
    bind(ChannelId::analog(0), 5, 3);
    RunModes modes;
    modes.runMode = RunModes::StartAtTime;
    modes.startTime = "10:00:00";
    engine->ApplyRunModes(modes);
    const QDate day(2026, 3, 1);
    // Ticks as a busy GUI thread delivers them: none on the first millisecond of the second,
    // or the first one only after the second has passed.
    const struct
    {
        QTime armed;
        std::vector<QTime> ticks; // the last one must start, none before it
    } cases[] = {
        {QTime(9, 59, 58), {QTime(9, 59, 59, 999), QTime(10, 0, 0, 1)}},
        {QTime(9, 59, 58), {QTime(9, 59, 59, 400), QTime(10, 0, 0, 730)}},
        {QTime(9, 59, 58), {QTime(9, 59, 59, 900), QTime(10, 0, 2, 300)}},
        {QTime(9, 59, 59, 990), {QTime(10, 0, 1, 500)}},
        {QTime(10, 0, 0, 500), {QTime(10, 0, 0, 501)}},
    };
    // In every case the engine was armed before the end of the target second, and it starts on the
    // first tick at or after 10:00:00.000, however late. Earlier ticks leave it armed.
    for (const auto& c : cases) {
        wall = QDateTime(day, c.armed);
        engine->StartCommand();
        ASSERT_EQ(engine->runState(), RunState::Armed);
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            wall = QDateTime(day, c.ticks[i]);
            engine->OnStartTimeTick();
            EXPECT_EQ(engine->runState(), i + 1 < c.ticks.size() ? RunState::Armed : RunState::Running)
                << c.ticks[i].toString("hh:mm:ss.zzz").toStdString();
        }
        // Stop between cases so the next StartCommand arms afresh.
        engine->Stop(false);
    }
    // Armed just after its second, it waits for the next day.
    wall = QDateTime(day, QTime(10, 0, 1));
    // Armed at 10:00:01, after the target second has ended, so even a tick 999 ms later leaves it
    // armed for the next day.
    engine->StartCommand();
    wall = QDateTime(day, QTime(10, 0, 1, 999));
    engine->OnStartTimeTick();
    EXPECT_EQ(engine->runState(), RunState::Armed);
}

TEST_F(Engine, ChangedStartConditionsReArmAndStopSettingsApplyAtOnce)
{
    bind(ChannelId::analog(0), 5, 3);
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.startTrigChannel = 1;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    // Cleared so the checks below see only what the later ApplyRunModes calls cause.
    states.clear();
    modes.stopMode = RunModes::StopAfterDuration;
    engine->ApplyRunModes(modes);
    // Changing only the stop settings while armed takes effect without any state change.
    EXPECT_TRUE(states.empty());
    modes.startValue = 3;
    engine->ApplyRunModes(modes);
    EXPECT_EQ(engine->runState(), RunState::Armed);
    // Changing the start level stops and re-arms, so Stopped comes first in the recorded states.
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), RunState::Stopped);
    EXPECT_EQ(engine->runModes().startValue, 3);
}

TEST_F(Engine, ChannelEditedWhileRecordingMovesOnTheLoop)
{
    bind(ChannelId::analog(0), 5, 3);
    engine->StartCommand();
    engine->channel(ChannelId::analog(0)).parameter = 4;
    engine->OnChannelChanged(ChannelId::analog(0));
    // Editing a running channel removes its old loop entry (#05.03) and adds a new one (#05.04),
    // and loopParameter follows.
    ASSERT_EQ(server.removed.size(), 1u);
    EXPECT_EQ(server.removed[0].record.parameter, 3);
    ASSERT_EQ(server.loop.size(), 2u);
    EXPECT_EQ(server.loop[1].record.parameter, 4);
    EXPECT_EQ(engine->channel(ChannelId::analog(0)).loopParameter, 4);

    // The re-add for the node change fails with -172, which raises a prompt and leaves the channel
    // off the loop.
    server.addCodes = {-172};
    engine->channel(ChannelId::analog(0)).nodeAddr = "4";
    engine->OnChannelChanged(ChannelId::analog(0));
    EXPECT_EQ(prompt.texts().last(), "Channel 1: Failed to put parameter on to comms loop. Error=-172");
    EXPECT_FALSE(engine->channel(ChannelId::analog(0)).onLoop);

    // A digital channel is named by its number within its set, at the start and after an edit.
    engine->Stop(false);
    // Analog 0 stays enabled, with node 4 from the edit above.
    bind(ChannelId::digital(1), 10, 40);
    // At the start analog 0 takes 0 and digital(1) takes -151; the re-add after the bit edit takes
    // the last -151.
    server.addCodes = {0, -151, -151};
    engine->StartCommand();
    engine->channel(ChannelId::digital(1)).bitNumber = 2;
    engine->OnChannelChanged(ChannelId::digital(1));
    const QStringList texts = prompt.texts();
    ASSERT_GE(texts.size(), 2);
    // Both failures name digital(1) Channel 2, its number within the digital set, not 10.
    EXPECT_EQ(texts.mid(texts.size() - 2),
              QStringList(2, "Channel 2: Failed to put parameter on to comms loop. Error=-151"));
}

TEST(EnginePlotRate, ComesFromTheSettingsAndNeverGoesBelowTenMs)
{
    FakeLoopServer server;
    // Built outside the fixture, with a local fake server and the system clock, since only
    // plotPeriodMs is checked.
    RecordingEngine engine(std::make_unique<CComms>(&server), Clock::system());
    const struct
    {
        int setting;
        bool panel;
        int expected;
    } cases[] = {{50, false, 50}, {5, false, 10}, {0, false, 100}, {0, true, 20}, {0, true, 20}};
    // Each case writes GraphPlotRate and the panel flag: 50 is used as is and 5 is raised to the
    // 10 ms floor. With 0, the result is 100 without a timebase panel and 20 with one at
    // sampleRate 20.
    engine.chartData().sampleRate = 20;
    for (const auto& c : cases) {
        SettingsStore::instance().writeInt("Settings", "GraphPlotRate", c.setting);
        engine.setTimebasePanelPresent(c.panel);
        EXPECT_EQ(engine.plotPeriodMs(), c.expected) << c.setting;
    }
    // With the panel present, a setting of 0 and sampleRate 2, the period comes out at the 10 ms
    // floor.
    engine.chartData().sampleRate = 2;
    EXPECT_EQ(engine.plotPeriodMs(), 10);
}

TEST_F(Engine, StartReadsAndWritesBackTheBufferSettings)
{
    // A buffer size of 7 with growth 0 is read at the start.
    SettingsStore::instance().writeInt("Settings", "ChannelBufferSize", 7);
    SettingsStore::instance().writeInt("Settings", "ChannelBufferGrow", 0);
    bind(ChannelId::analog(0), 5, 3);
    engine->StartCommand();
    EXPECT_EQ(engine->channel(ChannelId::analog(0)).capacity(), 7u);
    // Every channel gets the new capacity, including digital(3), which was never enabled.
    EXPECT_EQ(engine->channel(ChannelId::digital(3)).capacity(), 7u);
    // Start also leaves ChannelBufferMaxSize and ChartLength in the store with these values.
    EXPECT_EQ(SettingsStore::instance().readInt("Settings", "ChannelBufferMaxSize", -1), 2000000);
    EXPECT_EQ(SettingsStore::instance().readInt("Settings", "ChartLength", -1), 10000);
}

TEST_F(Engine, ALateSampleNeverRunsBehindAStoredHoldPoint)
{
    bind(ChannelId::analog(0), 5, 3);
    engine->StartCommand();
    const double t0 = clock.nowMs();
    server.sample("1", 5, 3, 1, t0);
    drain();
    clock.advanceMs(50);
    // The tick stores the value 1 as a hold point at 50.
    engine->OnPlotTick();                 // stores the hold point at 50
    // Stamped at 40 but drained only after the hold point at 50 was stored.
    server.sample("1", 5, 3, 2, t0 + 40); // stamped before the tick, drained after it
    server.sample("1", 5, 3, 3, t0 + 60);
    drain();
    const auto s = samples(ChannelId::analog(0));
    ASSERT_EQ(s.size(), 4u);
    // The hold point comes first at 50, and the late value 2 is held at 50 as well rather than
    // going back to 40, so times never decrease.
    EXPECT_EQ(s[1].time, 50);
    EXPECT_EQ(s[2].time, 50);
    EXPECT_EQ(s[2].value, 2);
    EXPECT_EQ(s[3].time, 60);
}

namespace {

// Where a trace's line breaks: indexes i whose sample lies too far after sample i - 1.
std::vector<std::size_t> Breaks(const std::vector<Sample>& s, double gapMs)
{
    // Compares each pair of neighbours with IsTraceBreak, so an index i marks a break between
    // samples i - 1 and i; fewer than two samples give none.
    std::vector<std::size_t> out;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (IsTraceBreak(s[i - 1].time, s[i].time, gapMs))
            out.push_back(i);
    return out;
}

} // namespace

// A recording holds only what was read: a channel whose node never answers keeps no
// sample (no offset, no hold points, nothing at the stop) and draws nothing, whether
// hold points are stored or not.
TEST_F(Engine, AChannelThatNeverGotAReadingHoldsAndDrawsNothing)
{
    // Runs once with hold points stored (0) and once without (1); the expectations must hold for
    // both.
    for (const int dontBuffer : {0, 1}) {
        SCOPED_TRACE(dontBuffer);
        SettingsStore::instance().writeInt("Settings", "DontBufferPlotValues", dontBuffer);
        appended.clear();
        bind(ChannelId::analog(0), 5, 3);
        // Node 9 never answers, so even a nonzero offset must not create a sample.
        bind(ChannelId::analog(1), 4, 1, "9").offset = 7;
        bind(ChannelId::digital(0), 10, 40, "9");
        engine->StartCommand();
        for (int tick = 0; tick < 5; ++tick) {
            server.sample("1", 5, 3, 10, clock.nowMs());
            // The error on the third tick must not make a sample or a hold point for channel 2.
            if (tick == 2)
                server.error("9", 4, 1, -172);
            drain();
            clock.advanceMs(50);
            engine->OnPlotTick();
        }
        engine->Stop(false);
        EXPECT_EQ(engine->channel(ChannelId::analog(1)).heldCount(), 0u);
        EXPECT_EQ(engine->channel(ChannelId::digital(0)).heldCount(), 0u);
        // At least one sample per tick for the healthy channel, plus any hold points.
        EXPECT_GE(engine->channel(ChannelId::analog(0)).heldCount(), 5u);
        ASSERT_FALSE(appended.empty());
        // Only scope index 0, the channel that had readings, ever received plot data.
        for (const auto& [index, block] : appended)
            EXPECT_EQ(index, 0);
    }
    // The store is shared by the whole run, so the key is set back to 0 for the tests after this
    // one.
    SettingsStore::instance().writeInt("Settings", "DontBufferPlotValues", 0);
}

// While a channel's reads fail, no hold point carries its last value on: the trace has a
// gap that the break rule finds, and none at the stop while it still fails. The healthy
// channel beside it keeps every sample and stays unbroken.
TEST_F(Engine, AnOutageLeavesAGapInTheFailedTraceOnly)
{
    // Both channels are read every 10 ms from 0 to 3000, with a plot tick every 50 ms.
    engine->chartData().sampleRate = 10;
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1, "2");
    engine->StartCommand();
    const double t0 = clock.nowMs();
    int sent = 0;
    for (int ms = 0; ms <= 3000; ms += 10) {
        clock.setMs(t0 + ms);
        server.sample("1", 5, 3, ms, clock.nowMs());
        ++sent;
        // Node 2 fails from 1010 to 1990 and from 2810 on, so its last good reading is at 2800.
        const bool down = (ms > 1000 && ms < 2000) || ms > 2800;
        if (down)
            server.error("2", 4, 1, -172);
        else
            server.sample("2", 4, 1, ms, clock.nowMs());
        drain();
        if (ms % 50 == 0)
            engine->OnPlotTick();
    }
    clock.setMs(t0 + 3030);
    engine->OnPlotTick();
    engine->Stop(false);

    // The gap beyond which two neighbouring samples count as a break, derived from the plot period
    // and sampleRate.
    const double gap = TraceBreakGapMs(engine->plotPeriodMs(), engine->chartData().sampleRate);
    const auto healthy = samples(ChannelId::analog(0));
    // 301 samples were sent, 0 to 3000 ms in steps of 10, and every one is counted as received.
    EXPECT_EQ(engine->samplesReceived(ChannelId::analog(0)), std::uint64_t(sent));
    for (int ms = 0; ms <= 3000; ms += 10)
        EXPECT_TRUE(std::any_of(healthy.begin(), healthy.end(), [&](const Sample& s) {
            return s.time == ms && s.value == ms;
        })) << ms;
    // The extra tick at 3030 gives the healthy trace a final hold point there.
    EXPECT_EQ(healthy.back().time, 3030); // held to the last tick
    // Hold points and samples together leave no gap wide enough to break the healthy trace.
    EXPECT_TRUE(Breaks(healthy, gap).empty());

    const auto failed = samples(ChannelId::analog(1));
    const auto breaks = Breaks(failed, gap);
    // The outage from 1010 to 1990 leaves a single break, between the last good sample at 1000 and
    // the next at 2000.
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(failed[breaks[0] - 1].time, 1000);
    EXPECT_EQ(failed[breaks[0]].time, 2000);
    EXPECT_EQ(failed.back().time, 2800); // nothing held on while failing at the stop
    EXPECT_EQ(failed.back().value, 2800);
}

// The captions of failed channels stay after the stop, until the next start, and the status
// bar says how many there are.
TEST_F(Engine, FailedChannelsStayShownAfterTheStopUntilTheNextStart)
{
    // Collects every failureSummaryChanged text, the status-bar count of failed channels.
    QStringList summaries;
    QObject::connect(engine.get(), &RecordingEngine::failureSummaryChanged,
                     [&](const QString& text) { summaries << text; });
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1, "2");
    bind(ChannelId::digital(0), 10, 40, "3");
    engine->StartCommand();
    server.sample("1", 5, 3, 1, clock.nowMs());
    server.error("2", 4, 1, -172);
    server.error("3", 10, 40, -151);
    drain();
    engine->Stop(false);
    // After the stop, each failed channel keeps its caption in its own set; the analog channel
    // with a reading has none.
    EXPECT_EQ(captions[false], QStringList{"Channel 2, node 2: Communications failure - check connections."});
    EXPECT_EQ(captions[true], QStringList{"Channel 1, node 3: Parameter #10.40 does not exist."});
    // "" is emitted at the start, then the count with a plural for two channels at the stop.
    EXPECT_EQ(summaries, QStringList({"", "2 channels failed to read; see their captions."}));

    // A new start clears the captions kept from the last recording.
    engine->StartCommand();
    EXPECT_TRUE(captions[false].isEmpty());
    server.error("2", 4, 1, -172);
    drain();
    engine->Stop(false);
    // With one failure the wording is singular.
    EXPECT_EQ(summaries.back(), "1 channel failed to read; see its caption.");
    engine->StartCommand();
    // The next start sets the summary back to empty.
    EXPECT_EQ(summaries.back(), "");
    server.sample("1", 5, 3, 1, clock.nowMs());
    drain();
    engine->Stop(false);
    EXPECT_EQ(summaries.back(), ""); // a healthy recording says nothing more
}

// A start edge keeps the samples of the pre-trigger before it: time 0 is the first one kept,
// the edge lies at the kept span, and a stop after a duration counts from the edge.
TEST_F(Engine, PreTriggerKeepsTheWindowBeforeTheEdge)
{
    // One pre-trigger length, with the number of trigger samples it should keep before the edge
    // and the time the edge should get.
    struct Case
    {
        std::int32_t preTriggerMs;
        std::size_t keptTrigger; // samples of the trigger channel before the edge
        std::int32_t edgeTime;
    };
    // The trigger channel reads every 10 ms from 0 to 1010 before the edge at 1020: 102 samples. A
    // 250 ms window keeps 770..1010, which is 25 samples.
    const Case cases[] = {
        {250, 25, 250},    // stamps 770..1010 of 0..1010: 760 is one sample too far back
        {5000, 102, 1020}, // more than was collected while armed: all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preTriggerMs);
        bind(ChannelId::analog(0), 5, 3);
        bind(ChannelId::analog(1), 4, 1);
        RunModes modes;
        modes.runMode = RunModes::StartOnTrigger;
        modes.startTrigChannel = 1;
        modes.startValue = 50;
        modes.preTriggerMs = c.preTriggerMs;
        modes.stopMode = RunModes::StopAfterDuration;
        modes.stopAfterTime = 1;
        engine->ApplyRunModes(modes);
        engine->StartCommand();
        ASSERT_EQ(engine->runState(), RunState::Armed);
        // Stamps run 1000 ms up to the current clock time, so the edge at t0 + 1020 lies 20 ms
        // after nowMs().
        const double t0 = clock.nowMs() - 1000;
        for (int t = 0; t < 1000; t += 10) {
            server.sample("1", 5, 3, t / 10 % 40, t0 + t); // never up to the level
            server.sample("1", 4, 1, 1000 + t, t0 + t + 5);
        }
        drain();
        EXPECT_EQ(engine->runState(), RunState::Armed);
        // While armed with a pre-trigger, the samples are not held yet; the trigger channel holds
        // none.
        EXPECT_EQ(engine->channel(ChannelId::analog(0)).heldCount(), 0u); // nothing before the edge
        server.sample("1", 5, 3, 45, t0 + 1000); // 19 -> 45 does not rise through 50 ...
        server.sample("1", 5, 3, 40, t0 + 1010);
        server.sample("1", 5, 3, 70, t0 + 1020); // ... 40 -> 70 does
        drain();
        ASSERT_EQ(engine->runState(), RunState::Running);
        const std::int32_t edge = c.edgeTime;
        ASSERT_TRUE(engine->triggerMarkMs());
        // The trigger mark is the edge's time within the recording: 1020 - 770 = 250, or 1020 when
        // the window reaches back to the first sample.
        EXPECT_EQ(*engine->triggerMarkMs(), edge);

        const auto trig = samples(ChannelId::analog(0));
        ASSERT_EQ(trig.size(), c.keptTrigger + 1);
        EXPECT_EQ(trig.front().time, 0);
        // The first kept value is the one read at the window's start: (1020 - 250) / 10 % 40 = 37
        // at stamp 770, or 0 when everything is kept.
        EXPECT_EQ(trig.front().value, (1020 - c.preTriggerMs > 0 ? 1020 - c.preTriggerMs : 0) / 10 % 40);
        for (std::size_t i = 1; i < trig.size(); ++i)
            EXPECT_EQ(trig[i].time - trig[i - 1].time, 10);
        EXPECT_EQ(trig.back().time, edge);
        EXPECT_EQ(trig.back().value, 70);
        const auto other = samples(ChannelId::analog(1));
        EXPECT_EQ(other.front().time, 5);
        // Channel 2 reads 5 ms after each trigger sample, so its first kept time is 5 and its
        // last, from stamp 995, is the edge time minus 25.
        EXPECT_EQ(other.back().time, edge - 25);
        // Time zero moves back to the window's start: t0 + 770 for 250 ms, t0 for 5000 ms.
        EXPECT_EQ(engine->timeBase(), t0 + 1020 - edge);

        // The clock stands 20 ms before the edge, so 1019 ms later is still 1 ms short of one
        // second after the edge. The stop falls on the next millisecond.
        clock.advanceMs(20 + 999);
        engine->OnPlotTick();
        EXPECT_EQ(engine->runState(), RunState::Running);
        clock.advanceMs(1);
        engine->OnPlotTick();
        EXPECT_EQ(engine->runState(), RunState::Stopped);
        EXPECT_EQ(engine->triggerMarkMs(), edge); // stays with the recording
    }
}

// With no pre-trigger a start edge keeps exactly what it always did and sets no marker.
TEST_F(Engine, NoPreTriggerKeepsOnlyTheLatestArmedValue)
{
    // Same trigger as the pre-trigger test but with preTriggerMs at its default, for comparison.
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1);
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.startTrigChannel = 1;
    modes.startValue = 50;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    const double t0 = clock.nowMs();
    for (int t = 0; t < 500; t += 10) {
        server.sample("1", 5, 3, 0, t0 + t);
        server.sample("1", 4, 1, t, t0 + t + 5);
    }
    server.sample("1", 5, 3, 70, t0 + 500);
    drain();
    ASSERT_EQ(engine->runState(), RunState::Running);
    // No pre-trigger means no trigger mark.
    EXPECT_FALSE(engine->triggerMarkMs());
    EXPECT_EQ(engine->timeBase(), t0 + 500);
    ASSERT_EQ(samples(ChannelId::analog(0)).size(), 1u);
    ASSERT_EQ(samples(ChannelId::analog(1)).size(), 1u);
    EXPECT_EQ(samples(ChannelId::analog(1))[0].time, 0);
    // Channel 2 carries only its latest armed value, 490, to time 0.
    EXPECT_EQ(samples(ChannelId::analog(1))[0].value, 490);
}

// Auto reset re-arms with the same pre-trigger: the window before the next edge gets its
// real values instead of the pause's zeros; time 0 and the marker stay the first edge's.
TEST_F(Engine, AutoResetRestoresThePreTriggerWindowBeforeEachEdge)
{
    // Auto reset with a 200 ms pre-trigger, re-armed after each one-second run.
    bind(ChannelId::analog(0), 5, 3);
    bind(ChannelId::analog(1), 4, 1);
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.triggerMode = RunModes::AutoReset;
    modes.startTrigChannel = 1;
    modes.startValue = 10;
    modes.stopMode = RunModes::StopAfterDuration;
    modes.stopAfterTime = 1;
    modes.preTriggerMs = 200;
    engine->ApplyRunModes(modes);
    engine->StartCommand();
    const double t0 = clock.nowMs();
    server.sample("1", 5, 3, 0, t0 - 2);
    server.sample("1", 5, 3, 20, t0); // edge: the priming sample 2 ms before is kept
    drain();
    // The priming sample 2 ms before the edge falls inside the window, so time zero is its stamp
    // and the edge lies at 2.
    EXPECT_EQ(engine->triggerMarkMs(), 2);
    clock.advanceMs(1000);
    engine->OnPlotTick();
    // The duration stop after one second pauses in AutoReset mode.
    ASSERT_EQ(engine->runState(), RunState::Paused);

    for (int t = 1100; t <= 3000; t += 100)
        server.sample("1", 4, 1, 55, t0 + t);
    server.sample("1", 5, 3, 0, t0 + 3000);
    // In recording time the paused samples sit at 1102..3002, since time zero is t0 - 2.
    server.sample("1", 5, 3, 20, t0 + 3050); // edge at 3052: the window is 2852..3052
    drain();
    ASSERT_EQ(engine->runState(), RunState::Running);
    int zeros = 0;
    int restored = 0;
    for (const Sample& x : samples(ChannelId::analog(1))) {
        zeros += x.value == 0 ? 1 : 0;
        restored += x.value == 55 ? 1 : 0;
        // Exactly the paused samples inside the window before the second edge get their real value
        // back; all earlier ones stay zero.
        EXPECT_EQ(x.value == 55, x.time >= 2852) << x.time;
    }
    // From 1102 to 2802 in steps of 100 gives 18 zeros; 2902 and 3002 are the 2 restored.
    EXPECT_EQ(zeros, 18);   // 1102..2802
    EXPECT_EQ(restored, 2); // 2902, 3002
    // The second edge moves neither time zero nor the mark.
    EXPECT_EQ(engine->timeBase(), t0 - 2);
    EXPECT_EQ(engine->triggerMarkMs(), 2);
}
