// Recordings from the simulated drives through the real comms server and its loop thread.
#include "capture/recordingengine.h"
#include "comms/comms.h"
#include "components/commsserver/commssettings.h"
#include "components/commsserver/localcommsserver.h"
#include "components/commsserver/sim/simtransport.h"
#include "platform/clock.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"
#include "platform/waithook.h"

#include "qtprinters.h"
#include "waitfor.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::waitFor;

namespace {

// The clock a recording runs on: the steady clock, or one the test moves.
struct RealTime
{
    const Clock& clock() const { return Clock::system(); }
};
struct ManualTime
{
    ManualClock manual{0.0};
    const Clock& clock() const { return manual; }
};

template <typename Time> class LiveRecordingOn : public ::testing::Test, protected Time
{
protected:
    std::shared_ptr<SimDrives> drives = std::make_shared<SimDrives>(this->clock());
    LocalCommsServer server{this->clock(),
                            [this](const CommsSettings& s, const Clock& c) -> std::unique_ptr<Transport> {
                                if (s.protocol == protocolId(Protocol::Simulated))
                                    return std::make_unique<SimTransport>(drives);
                                return CreateTransport(s, c);
                            }};
    ScriptedUserPrompt prompt;
    QString profile = CreateKeptTempFile();
    RecordingEngine engine{std::make_unique<CComms>(&server), this->clock()};
    std::map<bool, QStringList> captions;

    void SetUp() override
    {
        ASSERT_TRUE(CommsSettings().save(profile)); // the simulated drives
        engine.setSettingsName(profile);
        engine.chartData().sampleRate = 10;
        QObject::connect(
            &engine, &RecordingEngine::captionsChanged,
            [this](bool digital, const QStringList& texts, std::uint32_t) { captions[digital] = texts; });
    }
    void TearDown() override { QFile::remove(profile); }

    CChannel& bind(int index12, int menu, int parameter, const QString& node = "1", int bit = 0)
    {
        CChannel& c = engine.channel(ChannelId::fromScopeIndex(index12));
        c.menu = menu;
        c.parameter = parameter;
        c.nodeAddr = node;
        c.bitNumber = bit;
        c.enabled = true;
        return c;
    }
    std::vector<Sample> samples(int index12) const
    {
        std::vector<Sample> out;
        const CChannel& c = engine.channel(ChannelId::fromScopeIndex(index12));
        for (std::uint32_t i = 0; i < c.heldCount(); ++i)
            out.push_back(c.heldSample(i));
        return out;
    }
};

using LiveRecording = LiveRecordingOn<RealTime>;
using LiveRecordingOnManualClock = LiveRecordingOn<ManualTime>;

// A parameter's built-in simulated value at a time as the engine decodes it (bit 1..32 of
// it, when given).
double EngineValue(int menu, int parameter, double timeMs, int bit = 0)
{
    const SimDrives::Value v = *SimDrives::valueAt(1, menu, parameter, timeMs);
    ObjectRecord r;
    r.objectType = 1;
    r.rawValue = v.raw;
    r.decimals = v.decimals;
    r.bitNumber = bit;
    LocalCommsServer::applyBit(r);
    return RecordingEngine::DecodeSample(r, timeMs).value;
}

} // namespace

// On a clock the test moves 10 ms at a time: each channel gets exactly one sample per
// period, stamped with its slot's time and carrying the simulator's value of that time,
// whatever the machine's speed; the plot ticks' hold points only come between them.
TEST_F(LiveRecordingOnManualClock, RecordsEveryPeriodWithMonotonicTimesAndTheSimulatorsValues)
{
    bind(0, 1, 21);          // constant 5.0
    bind(1, 5, 1);           // sine of amplitude 50
    bind(8, 10, 40, "1", 1); // a status bit
    const ChannelId channels[] = {ChannelId::analog(0), ChannelId::analog(1), ChannelId::digital(0)};
    engine.StartCommand();
    ASSERT_EQ(engine.runState(), RunState::Running);
    for (int ms = 0; ms <= 1000; ms += 10) {
        manual.setMs(ms);
        const std::uint64_t due = std::uint64_t(ms / 10 + 1);
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(std::begin(channels), std::end(channels),
                               [&](ChannelId id) { return engine.samplesReceived(id) >= due; });
        })) << "at "
            << ms << " ms";
    }
    engine.Stop(false);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join("\n").toStdString();

    const auto expected = [](int ch, double t) {
        return ch == 8 ? EngineValue(10, 40, t, 1) : ch == 1 ? EngineValue(5, 1, t) : EngineValue(1, 21, t);
    };
    for (int ch : {0, 1, 8}) {
        EXPECT_EQ(engine.samplesReceived(ChannelId::fromScopeIndex(ch)), 101u) << ch; // none lost or made up
        // Times never run backwards, and every slot's time holds the value read then.
        const auto s = samples(ch);
        ASSERT_FALSE(s.empty()) << ch;
        EXPECT_EQ(s.front().time, 0);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(s[i - 1].time, s[i].time) << "channel " << ch << " at " << i;
        for (int t = 0; t <= 1000; t += 10)
            EXPECT_TRUE(
                std::any_of(s.begin(), s.end(),
                            [&](const Sample& x) { return x.time == t && x.value == expected(ch, t); }))
                << "channel " << ch << " at " << t << " ms";
    }
    bool sawOne = false, sawZero = false;
    for (const Sample& x : samples(8))
        (x.value == 1.0 ? sawOne : sawZero) = true;
    EXPECT_TRUE(sawOne && sawZero); // bit 0 of the status word toggles every 100 ms
    EXPECT_EQ(server.loopObjectCount(engine.comms().userId()), 0u);
}

// On a clock the test moves 10 ms at a time, with the plot timer's tick after each step: the
// recording starts at the sample that crossed the level upwards and stops one second later.
TEST_F(LiveRecordingOnManualClock, StartsOnARisingEdgeAndStopsAfterTheDuration)
{
    bind(0, 5, 1); // 50 sin(2 pi t / 4 s + 0.5) on node 1: crosses 0 upwards at 3681.7 ms
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.startTrigChannel = 1;
    modes.startValue = 0;
    modes.stopMode = RunModes::StopAfterDuration;
    modes.stopAfterTime = 1;
    engine.ApplyRunModes(modes);
    engine.StartCommand();
    ASSERT_EQ(engine.runState(), RunState::Armed);
    for (int ms = 0; engine.runState() != RunState::Stopped; ms += 10) {
        ASSERT_LE(ms, 6000) << "no start, or no stop";
        manual.setMs(ms);
        // The plot timer's own ticks come too, and may stop it before the step's sample.
        ASSERT_TRUE(waitFor([&] {
            return engine.runState() == RunState::Stopped ||
                   engine.samplesReceived(ChannelId::analog(0)) >= std::uint64_t(ms / 10 + 1);
        })) << "at "
            << ms << " ms";
        engine.OnPlotTick();
    }
    const auto s = samples(0);
    ASSERT_GE(s.size(), 100u);
    EXPECT_EQ(s.front().time, 0);
    EXPECT_GE(s.front().value, 0.0);  // the trigger sample reached the level
    EXPECT_LT(s.front().value, 10.0); // just after the crossing
    EXPECT_EQ(s.front().value, EngineValue(5, 1, 3690.0));
    EXPECT_GT(s[5].value, s.front().value);
    EXPECT_EQ(s.back().time, 1000);
}

TEST_F(LiveRecording, AnAbsentNodeShowsItsCaptionWhileRecordingGoesOnAndLosesNothing)
{
    bind(0, 5, 1, "1");
    bind(1, 5, 1, "2");
    engine.StartCommand();
    ASSERT_TRUE(waitFor([&] { return engine.channel(ChannelId::analog(1)).heldCount() >= 20; }));
    drives->setNodeAbsent(2, true);
    const QString failure = "Channel 2, node 2: Communications failure - check connections.";
    ASSERT_TRUE(waitFor([&] { return captions[false].contains(failure); }));
    const auto before = samples(1);
    const std::uint32_t healthy = engine.channel(ChannelId::analog(0)).heldCount();
    ASSERT_TRUE(waitFor([&] { return engine.channel(ChannelId::analog(0)).heldCount() >= healthy + 20; }));
    EXPECT_EQ(engine.runState(), RunState::Running);

    drives->setNodeAbsent(2, false);
    ASSERT_TRUE(waitFor([&] { return captions[false].isEmpty(); }));
    ASSERT_TRUE(
        waitFor([&] { return engine.channel(ChannelId::analog(1)).heldCount() >= before.size() + 10; }));
    engine.Stop(false);
    const auto after = samples(1);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].time, before[i].time);
        EXPECT_EQ(after[i].value, before[i].value);
    }
}

TEST(NodeCheck, ReachableNodesPassAndOthersFail)
{
    // Through the comms server plugin, on its default settings (the simulated drives).
    EXPECT_TRUE(RecordingEngine::RunNodeCheck("1"));
    EXPECT_FALSE(RecordingEngine::RunNodeCheck("(10.1.2.3)")); // no simulated drive there
}

TEST(NodeCheck, ASilentDeviceIsWaitedForThroughTheHookAndCanBeGivenUp)
{
    // A device that accepts the connection and never answers, with a long timeout.
    QTcpServer device;
    ASSERT_TRUE(device.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    CommsSettings silent;
    silent.protocol = protocolId(Protocol::TcpIp);
    silent.tcpPort = device.serverPort();
    silent.timeoutMs = 60000;
    CComms link;
    ASSERT_NE(link.server(), nullptr);
    ASSERT_EQ(link.server()->SetSettings(silent.toRecord()), 0);

    ScriptedWaitHook hook;
    int turns = 0;
    hook.step = [&] { return ++turns < 50; }; // then the user presses Cancel
    EXPECT_FALSE(RecordingEngine::RunNodeCheck("(127.0.0.2)"));
    EXPECT_EQ(hook.waits, 1);
    EXPECT_EQ(turns, 50);

    // Nobody cancels: the bound ends it.
    hook.step = [] { return true; };
    EXPECT_FALSE(RecordingEngine::RunNodeCheck("(127.0.0.2)", 300));
    EXPECT_EQ(hook.waits, 2);

    ASSERT_EQ(link.server()->SetSettings(CommsSettings().toRecord()), 0);
}
