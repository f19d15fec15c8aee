// A recording from the simulated drives, saved with its samples and reopened.
#include "files/chartrecorderdoc.h"

#include "capture/recordingengine.h"
#include "comms/comms.h"
#include "components/commsserver/commssettings.h"
#include "components/commsserver/localcommsserver.h"
#include "components/commsserver/sim/simtransport.h"
#include "platform/clock.h"
#include "platform/tempfile.h"
#include "platform/userprompt.h"

#include "waitfor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ScopeRoundTrip, ARecordingFromTheSimulatedDrivesReopensWithEverySettingAndSample)
{
    // The transport factory sends only the Simulated protocol to the shared simulated drives and
    // builds any other one through CreateTransport.
    auto drives = std::make_shared<SimDrives>(Clock::system());
    LocalCommsServer server{Clock::system(),
                            [drives](const CommsSettings& s, const Clock& c) -> std::unique_ptr<Transport> {
                                if (s.protocol == Protocol::Simulated)
                                    return std::make_unique<SimTransport>(drives);
                                return CreateTransport(s, c);
                            }};
    // The scripted prompt records whatever would have been shown to the user; both the run and the
    // reload are expected to show nothing.
    ScriptedUserPrompt prompt;
    QTemporaryDir dir;
    // A default comms profile is saved to a kept temporary file and named as the engine's
    // settings; the file is removed at the end.
    const QString profile = CreateKeptTempFile();
    ASSERT_TRUE(CommsSettings().save(profile));
    CChartRecorderDoc doc(std::make_unique<CComms>(&server), Clock::system());
    RecordingEngine& engine = doc.engine();
    engine.setSettingsName(profile);
    engine.chartData().sampleRate = 10;
    engine.chartData().yAxisLabel = QStringLiteral("Speed");
    struct Bind
    {
        ChannelId id;
        int menu, parameter, bit;
    };
    for (const Bind& b : {Bind{ChannelId::analog(0), 1, 21, 0}, Bind{ChannelId::analog(1), 5, 1, 0},
                          Bind{ChannelId::digital(0), 10, 40, 1}}) {
        CChannel& c = engine.channel(b.id);
        c.menu = b.menu;
        c.parameter = b.parameter;
        c.bitNumber = b.bit;
        c.enabled = true;
        c.paramDesc = QStringLiteral("Param %1").arg(b.parameter);
    }
    // Scaling and offset get values of their own so the round trip shows they are kept.
    engine.channel(ChannelId::analog(1)).scaling = 2500;
    engine.channel(ChannelId::analog(1)).offset = -3;
    RunModes modes;
    // The run is set to stop only after an hour, so it is still running when the test stops it.
    modes.stopMode = RunModes::StopAfterDuration;
    modes.stopAfterTime = 3600;
    engine.ApplyRunModes(modes);
    engine.StartCommand();
    ASSERT_EQ(engine.runState(), RunState::Running);
    // Recording goes on until analog channel 0 holds 50 samples, with a limit of 10000 on the
    // wait.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return engine.channel(ChannelId::analog(0)).heldCount() >= 50; }, 10000));
    engine.Stop(false);
    ASSERT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join("\n").toStdString();

    doc.setScopeInfo(QStringLiteral("Bench run 7"));
    const QString path = dir.filePath("run.sco");
    ASSERT_TRUE(doc.SaveScope(path, true));

    // The reopening document gets no comms server, and a protocol handler that ignores its
    // argument.
    CChartRecorderDoc loaded(std::make_unique<CComms>(nullptr), Clock::system());
    const RecordingEngine& reopened = loaded.engine();
    loaded.setProtocolHandler([](int) {});
    ASSERT_TRUE(loaded.LoadScope(path));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join("\n").toStdString();
    EXPECT_EQ(loaded.scopeInfo(), doc.scopeInfo());
    // The selected digital channel and the trigger mode are copied from the reopened side before
    // comparing, so every other chart and run mode field must match exactly.
    ChartData chart = engine.chartData();
    chart.selectedDigiChannel = reopened.chartData().selectedDigiChannel;
    EXPECT_TRUE(reopened.chartData() == chart);
    RunModes back = reopened.runModes();
    back.triggerMode = engine.runModes().triggerMode;
    EXPECT_TRUE(back == engine.runModes());
    for (int i = 0; i < kScopeChannelCount; ++i) {
        SCOPED_TRACE(i);
        const CChannel& a = engine.channel(ChannelId::fromScopeIndex(i));
        const CChannel& b = reopened.channel(ChannelId::fromScopeIndex(i));
        EXPECT_EQ(b.enabled, a.enabled);
        EXPECT_EQ(b.menu, a.menu);
        EXPECT_EQ(b.parameter, a.parameter);
        EXPECT_EQ(b.bitNumber, a.bitNumber);
        EXPECT_EQ(b.nodeAddr, a.nodeAddr);
        EXPECT_EQ(b.paramDesc, a.paramDesc);
        EXPECT_EQ(b.offset, a.offset);
        EXPECT_EQ(b.scaling, a.scaling);
        EXPECT_EQ(b.colour, a.colour);
        EXPECT_EQ(b.objectType, a.objectType);
        // A disabled channel is expected back with no samples, whatever the original held.
        const std::uint32_t n = a.enabled ? a.heldCount() : 0;
        ASSERT_EQ(b.heldCount(), n);
        for (std::uint32_t k = 0; k < n; ++k) {
            EXPECT_EQ(b.heldSample(k).time, a.heldSample(k).time);
            // Values go through "%.3f": equal to the file's three decimals.
            EXPECT_NEAR(b.heldSample(k).value, a.heldSample(k).value, 0.0005);
        }
    }
    QFile::remove(profile);
}
