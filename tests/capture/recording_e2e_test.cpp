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

using testsupport::waitFor;

namespace {

class LiveRecording : public ::testing::Test
{
protected:
    std::shared_ptr<SimDrives> drives = std::make_shared<SimDrives>(Clock::system());
    LocalCommsServer server{Clock::system(), [this](const CommsSettings& s, const Clock& c) -> std::unique_ptr<Transport> {
                                if (s.protocol == Protocol::Simulated)
                                    return std::make_unique<SimTransport>(drives);
                                return CreateTransport(s, c);
                            }};
    ScriptedUserPrompt prompt;
    QString profile = CreateKeptTempFile();
    RecordingEngine engine{std::make_unique<CComms>(&server), Clock::system()};
    std::map<bool, QStringList> captions;

    void SetUp() override
    {
        ASSERT_TRUE(CommsSettings().save(profile)); // the simulated drives
        engine.setSettingsName(profile);
        engine.chartData().sampleRate = 10;
        QObject::connect(&engine, &RecordingEngine::captionsChanged,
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

} // namespace

TEST_F(LiveRecording, RecordsEveryPeriodWithMonotonicTimesAndTheSimulatorsValues)
{
    bind(0, 1, 21);      // constant 5.0
    bind(1, 5, 1);       // sine of amplitude 50
    bind(8, 10, 40, "1", 1); // a status bit
    engine.StartCommand();
    ASSERT_EQ(engine.runState(), RunState::Running);
    // Every bound channel, not only the first: under load the loop may deliver one later.
    ASSERT_TRUE(waitFor(
        [&] {
            return engine.channel(ChannelId::analog(0)).heldCount() >= 100 &&
                   engine.channel(ChannelId::analog(1)).heldCount() >= 100 &&
                   engine.channel(ChannelId::digital(0)).heldCount() >= 100;
        },
        10000));
    engine.Stop(false);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join("\n").toStdString();

    for (int ch : {0, 1, 8}) {
        // Every period yields a sample (hold points of the plot ticks come on top), and times
        // never run backwards, even when the loop thread delivers a late burst.
        const auto s = samples(ch);
        ASSERT_GE(s.size(), 100u) << ch;
        EXPECT_EQ(s.front().time, 0);
        for (std::size_t i = 1; i < s.size(); ++i)
            ASSERT_LE(s[i - 1].time, s[i].time) << "channel " << ch << " at " << i;
        EXPECT_GE(s.size() + 1, std::size_t(s.back().time / 10)) << ch;
    }
    for (const Sample& x : samples(0))
        EXPECT_EQ(x.value, 5.0);
    for (const Sample& x : samples(1))
        EXPECT_TRUE(x.value >= -50.0 && x.value <= 50.0) << x.value;
    bool sawOne = false, sawZero = false;
    for (const Sample& x : samples(8)) {
        EXPECT_TRUE(x.value == 0.0 || x.value == 1.0);
        (x.value == 1.0 ? sawOne : sawZero) = true;
    }
    EXPECT_TRUE(sawOne && sawZero); // bit 0 of the status word toggles every 100 ms
    EXPECT_EQ(server.loopObjectCount(engine.comms().userId()), 0u);
}

TEST_F(LiveRecording, StartsOnARisingEdgeAndStopsAfterTheDuration)
{
    bind(0, 5, 1); // sine 50 sin(2 pi t / 4 s): crosses 0 upwards once every 4 s
    RunModes modes;
    modes.runMode = RunModes::StartOnTrigger;
    modes.startTrigChannel = 1;
    modes.startValue = 0;
    modes.stopMode = RunModes::StopAfterDuration;
    modes.stopAfterTime = 1;
    engine.ApplyRunModes(modes);
    engine.StartCommand();
    ASSERT_EQ(engine.runState(), RunState::Armed);
    ASSERT_TRUE(waitFor([&] { return engine.runState() == RunState::Stopped; }, 12000));
    const auto s = samples(0);
    ASSERT_GE(s.size(), 90u);
    EXPECT_EQ(s.front().time, 0);
    EXPECT_GE(s.front().value, 0.0);  // the trigger sample reached the level
    EXPECT_LT(s.front().value, 10.0); // just after the crossing
    EXPECT_GT(s[5].value, s.front().value);
    EXPECT_GE(s.back().time, 1000);
    EXPECT_LE(s.back().time, 1000 + 200);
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
    silent.protocol = Protocol::TcpIp;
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
