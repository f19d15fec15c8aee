// The scope model's edit commands without any widget: what each refuses and why, what
// marks the scope changed, and what each announces.
#include "files/chartrecorderdoc.h"

#include "capture/recordingengine.h"
#include "comms/comms.h"
#include "components/address/addressbook.h"
#include "drive/ipnode.h"
#include "platform/clock.h"
#include "platform/userprompt.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Doc = CChartRecorderDoc;
using ChannelEdit = std::function<void(CChannel&)>;

// a3 is analog(2), whose address book key is "CH3" below, and d2 is digital(1), which selecting
// stores as selectedDigiChannel 1.
const ChannelId a1 = ChannelId::analog(0);
const ChannelId a3 = ChannelId::analog(2);
const ChannelId d2 = ChannelId::digital(1);

// One row per command: an empty refusal means it must be applied, changed is what isModified
// reports afterwards, and the three counts are the signals each spy must see.
struct Case
{
    const char* name;
    // The state before the command, built by hand and counted as saved.
    std::function<void(Doc&)> setUp;
    std::function<Doc::EditResult(Doc&)> command;
    QString refusal;
    bool changed;
    int channelSignals;
    int chartSignals;
    int runModeSignals;
    // What the model holds afterwards.
    std::function<bool(const Doc&)> holds;
};

// A default EditResult has an empty refusal, which stands for an applied command; rows whose
// command returns nothing answer with it.
Doc::EditResult Done()
{
    return {};
}

// Builds a set-up step that edits one channel; the loop below clears the modified flag afterwards,
// so the edit counts as saved.
std::function<void(Doc&)> Channel(ChannelId id, ChannelEdit edit)
{
    return [id, edit](Doc& doc) { doc.EditChannel(id, edit); };
}

// Menu 5 and parameter 3 are what the text "#05.003" names, which the same-parameter row relies
// on.
const ChannelEdit kSpeed = [](CChannel& c) {
    c.menu = 5;
    c.parameter = 3;
    c.paramDesc = QStringLiteral("Speed");
};
const ChannelEdit kSpeedOn = [](CChannel& c) {
    kSpeed(c);
    c.enabled = true;
};

// Run modes that differ from the defaults by stopping after the given number of seconds.
RunModes StopAfter(std::uint32_t seconds)
{
    RunModes m;
    m.stopMode = RunModes::StopAfterDuration;
    m.stopAfterTime = seconds;
    return m;
}

} // namespace

TEST(ScopeCommands, RefuseMarkAndAnnounceByOneTable)
{
    // Each row starts from a fresh document and relies on its defaults: time/div 100, Y limits -20
    // to 20, digital offset 2 and node "1". Time/div counts thousandths of a second, so 1000 is
    // one second and 0 or 60010 fall outside 0.01 to 60.00 s; Y limits are kept as whole numbers,
    // 7.9 as 7.
    const Case cases[] = {
        {"enable without a parameter", nullptr, [](Doc& d) { return d.setChannelEnabled(a3, true); },
         QStringLiteral("A parameter must be selected before the channel can be enabled."), false, 0, 0, 0,
         [](const Doc& d) { return !d.channel(a3).enabled; }},
        {"enable with a parameter",
         Channel(a3, kSpeed),
         [](Doc& d) { return d.setChannelEnabled(a3, true); },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) { return d.channel(a3).enabled; }},
        {"typed parameter, auto enable",
         nullptr,
         [](Doc& d) { return d.setParameterText(a1, "503", true); },
         {},
         true,
         2,
         0,
         0,
         [](const Doc& d) {
             // "503" is read as menu 5, parameter 3, and auto enable also switches the channel on,
             // which is why two channel signals go out where the row without auto enable sees one.
             return d.channel(a1).menu == 5 && d.channel(a1).parameter == 3 && d.channel(a1).enabled;
         }},
        {"typed parameter, no auto enable",
         nullptr,
         [](Doc& d) { return d.setParameterText(a1, "AB.12", false); },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) {
             // The letter form is stored as menu 27 with alphaMenu set; without auto enable the
             // channel stays off.
             return d.channel(a1).menu == 27 && d.channel(a1).alphaMenu && !d.channel(a1).enabled;
         }},
        // Refused whole: the channel keeps its parameter, its state and its letter form.
        {"bit beyond a parameter", Channel(a1, kSpeedOn),
         [](Doc& d) { return d.setParameterText(a1, "5.2.99", true); }, Doc::kInvalidParameterText, false, 0,
         0, 0, [](const Doc& d) { return d.channel(a1).parameter == 3 && d.channel(a1).enabled; }},
        {"too many digits", Channel(a1, kSpeed),
         [](Doc& d) { return d.setParameterText(a1, "1234567", true); }, Doc::kInvalidParameterText, false, 0,
         0, 0, [](const Doc& d) { return d.channel(a1).menu == 5; }},
        {"menu beyond the letters",
         Channel(a1,
                 [](CChannel& c) {
                     // "100.1" asks for a menu past the letter forms, so the whole text is refused
                     // and the channel keeps menu 27 in its letter form.
                     c.menu = 27;
                     c.parameter = 12;
                     c.alphaMenu = true;
                     c.enabled = true;
                 }),
         [](Doc& d) { return d.setParameterText(a1, "100.1", true); }, Doc::kInvalidParameterText, false, 0,
         0, 0, [](const Doc& d) { return d.channel(a1).menu == 27 && d.channel(a1).alphaMenu; }},
        {"the same parameter again keeps its description",
         Channel(a1, kSpeedOn),
         [](Doc& d) { return d.setParameterText(a1, "#05.003", true); },
         {},
         false,
         0,
         0,
         0,
         [](const Doc& d) { return d.channel(a1).paramDesc == "Speed"; }},
        {"empty text clears and switches off",
         Channel(a1, kSpeedOn),
         [](Doc& d) { return d.setParameterText(a1, "  ", true); },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) {
             // Text of spaces alone counts as empty: the parameter, its description and the
             // enabled state are all cleared under one signal.
             return d.channel(a1).menu == 0 && !d.channel(a1).enabled && d.channel(a1).paramDesc.isEmpty();
         }},
        {"digital offset is fixed", nullptr, [](Doc& d) { return d.setOffset(d2, 7); },
         Doc::kFixedDisplayText, false, 0, 0, 0, [](const Doc& d) { return d.channel(d2).offset == 2; }},
        {"scaling below 0 is 0",
         nullptr,
         [](Doc& d) { return d.setScaling(a1, -50); },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) { return d.channel(a1).scaling == 0; }},
        {"offset",
         nullptr,
         [](Doc& d) { return d.setOffset(a1, -250); },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) { return d.channel(a1).offset == -250; }},
        {"colour",
         nullptr,
         [](Doc& d) {
             // Commands that return nothing report through Done; a colour change still marks the
             // scope and sends one channel signal.
             d.setChannelColour(a1, 0x123456);
             return Done();
         },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) { return d.channel(a1).colour == 0x123456; }},
        {"clear",
         Channel(a1, kSpeedOn),
         [](Doc& d) {
             // Clearing resets the parameter, and the node address comes back as "1" rather than
             // empty.
             d.clearChannel(a1);
             return Done();
         },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) { return d.channel(a1).menu == 0 && d.channel(a1).nodeAddr == "1"; }},
        {"node address",
         nullptr,
         [](Doc& d) { return d.setNodeAddress(a3, "7", 1); },
         {},
         true,
         1,
         0,
         0,
         [](const Doc& d) {
             // The new address is also written to the address book under "CH3" with the protocol
             // id passed in, which the check expects to equal the Ansi id.
             AddressEntry entry;
             return d.channel(a3).nodeAddr == "7" &&
                    AddressBook::LoadAddress(d.addressesFile(), "CH3", entry) && entry.address == "7" &&
                    entry.protocol == protocolId(Protocol::Ansi);
         }},
        // Selecting is looking, not editing, though the selection is saved with the scope.
        {"select a channel",
         nullptr,
         [](Doc& d) {
             d.selectChannel(d2);
             return Done();
         },
         {},
         false,
         0,
         1,
         0,
         [](const Doc& d) { return d.chartData().selectedDigiChannel == 1; }},
        {"cursors shown",
         nullptr,
         [](Doc& d) {
             // Showing the cursors behaves like selecting: one chart signal and no change mark.
             d.setCursorsVisible(true);
             return Done();
         },
         {},
         false,
         0,
         1,
         0,
         [](const Doc& d) { return d.chartData().cursorsVisible; }},
        {"time/div",
         nullptr,
         [](Doc& d) { return d.setTimePerDiv(1000); },
         {},
         true,
         0,
         1,
         0,
         [](const Doc& d) { return d.chartData().timePerDiv == 1000; }},
        {"time/div unchanged",
         nullptr,
         [](Doc& d) { return d.setTimePerDiv(100); },
         {},
         false,
         0,
         1,
         0,
         nullptr},
        {"time/div zero", nullptr, [](Doc& d) { return d.setTimePerDiv(0); },
         QStringLiteral("Seconds / Division must be between 0.01 and 60.00."), false, 0, 0, 0,
         [](const Doc& d) { return d.chartData().timePerDiv == 100; }},
        {"time/div negative", nullptr, [](Doc& d) { return d.setTimePerDiv(-1000); }, Doc::kTimePerDivText,
         false, 0, 0, 0, nullptr},
        {"time/div beyond 60 s", nullptr, [](Doc& d) { return d.setTimePerDiv(60010); }, Doc::kTimePerDivText,
         false, 0, 0, 0, nullptr},
        {"sample rate",
         nullptr,
         [](Doc& d) { return d.setSampleRate(50); },
         {},
         true,
         0,
         1,
         0,
         [](const Doc& d) { return d.chartData().sampleRate == 50; }},
        {"sample rate not offered", nullptr, [](Doc& d) { return d.setSampleRate(7); }, Doc::kSampleRateText,
         false, 0, 0, 0, nullptr},
        {"autoscale",
         nullptr,
         [](Doc& d) {
             // Autoscale has no refusal to give; switching it off marks the scope and sends one
             // chart signal.
             d.setAutoscale(false);
             return Done();
         },
         {},
         true,
         0,
         1,
         0,
         nullptr},
        {"Y limits",
         nullptr,
         [](Doc& d) { return d.setYLimits(-3, 7.9); },
         {},
         true,
         0,
         1,
         0,
         [](const Doc& d) { return d.chartData().yAxisMin == -3 && d.chartData().yAxisMax == 7; }},
        {"Y limits the wrong way round", nullptr, [](Doc& d) { return d.setYLimits(5, 1); },
         QStringLiteral("Y-Axis maximum value is less than minimum."), false, 0, 0, 0, nullptr},
        // The file keeps whole numbers: -0.50 and 0.50 would both be kept as 0.
        {"Y limits within one whole number", nullptr, [](Doc& d) { return d.setYLimits(-0.5, 0.5); },
         Doc::kYLimitsTooCloseText, false, 0, 0, 0,
         [](const Doc& d) { return d.chartData().yAxisMin == -20 && d.chartData().yAxisMax == 20; }},
        {"Y maximum alone", nullptr, [](Doc& d) { return d.setYMaximum(-20); }, Doc::kYMaxBelowMinText, false,
         0, 0, 0, nullptr},
        {"cursor colour",
         nullptr,
         [](Doc& d) {
             // The first argument picks the cursor: 2 sets cursor2Colour here, and 1 sets
             // cursor1Colour in the save test.
             d.setCursorColour(2, 0x00FF00);
             return Done();
         },
         {},
         true,
         0,
         1,
         0,
         [](const Doc& d) { return d.chartData().cursor2Colour == 0x00FF00; }},
        {"Y-axis label",
         nullptr,
         [](Doc& d) {
             // The label marks the scope and sends one chart signal; this row does not read it
             // back.
             d.setYAxisLabel("rpm");
             return Done();
         },
         {},
         true,
         0,
         1,
         0,
         nullptr},
        {"run modes",
         nullptr,
         [](Doc& d) {
             // Run modes differing from the current ones mark the scope and send one run-mode
             // signal.
             d.ApplyRunModes(StopAfter(11));
             return Done();
         },
         {},
         true,
         0,
         0,
         1,
         [](const Doc& d) { return d.runModes().stopAfterTime == 11; }},
        {"run modes unchanged",
         nullptr,
         [](Doc& d) {
             // Run modes equal to the defaults are still announced once but leave the scope
             // unmodified; an unchanged time/div likewise still sends its chart signal.
             d.ApplyRunModes(RunModes());
             return Done();
         },
         {},
         false,
         0,
         0,
         1,
         nullptr},
        {"scope information",
         nullptr,
         [](Doc& d) {
             // Scope information marks the scope without sending any of the three watched signals.
             d.setScopeInfo("Rig 4");
             return Done();
         },
         {},
         true,
         0,
         0,
         0,
         [](const Doc& d) { return d.scopeInfo() == "Rig 4"; }},
    };
    // The spies are attached only after the set-up and the reset of the modified flag, so they and
    // isModified see the command alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc(std::make_unique<CComms>(nullptr), Clock::system());
        if (c.setUp)
            c.setUp(doc);
        doc.setModified(false);
        QSignalSpy channels(&doc, &Doc::channelSettingsChanged);
        QSignalSpy chart(&doc, &Doc::chartDataChanged);
        QSignalSpy runModes(&doc, &Doc::runModesChanged);
        const Doc::EditResult result = c.command(doc);
        EXPECT_EQ(result.refusal, c.refusal);
        // applied() must agree with the refusal text: true exactly when it is empty.
        EXPECT_EQ(result.applied(), c.refusal.isEmpty());
        EXPECT_EQ(doc.isModified(), c.changed);
        EXPECT_EQ(channels.count(), c.channelSignals);
        EXPECT_EQ(chart.count(), c.chartSignals);
        EXPECT_EQ(runModes.count(), c.runModeSignals);
        if (c.holds)
            EXPECT_TRUE(c.holds(doc));
    }
}

// Channel 1's chosen IP address goes to every analog channel that still has none: the
// node "1", the default IP node address and the address control's placeholder all count
// as none.
TEST(ScopeCommands, ChannelOnesAddressIsHandedOnToChannelsWithoutOne)
{
    constexpr int kTcpIp = protocolId(Protocol::TcpIp);
    Doc doc(std::make_unique<CComms>(nullptr), Clock::system());
    // Analog channel 2 gets the default IP node address, which counts as none, and channel 3 a
    // bracketed address of its own, which must survive the hand-on.
    doc.EditChannel(ChannelId::analog(1),
                    [](CChannel& c) { c.nodeAddr = QString::fromLatin1(kDefaultIpNodeAddress); });
    doc.EditChannel(ChannelId::analog(2), [](CChannel& c) { c.nodeAddr = "(127.0.0.9)"; });
    EXPECT_FALSE(doc.handOnFirstAddress(kTcpIp)); // channel 1 has none to give
    doc.setNodeAddress(a1, "(127.0.0.2:1502)", kTcpIp);
    EXPECT_FALSE(doc.handOnFirstAddress(protocolId(Protocol::Ansi))); // only under TCP/IP
    EXPECT_TRUE(doc.handOnFirstAddress(kTcpIp));
    // Every analog channel but channel 3 ends with channel 1's address, and each such address is
    // also in the address book under the channel's key.
    for (const ChannelId id : ChannelId::analogs()) {
        const QString expected = id == ChannelId::analog(2) ? "(127.0.0.9)" : "(127.0.0.2:1502)";
        EXPECT_EQ(doc.channel(id).nodeAddr, expected) << id.number();
        AddressEntry entry;
        // Channel 3's address was set only through EditChannel, so the address book is not
        // consulted for it.
        if (id != ChannelId::analog(2)) {
            ASSERT_TRUE(AddressBook::LoadAddress(doc.addressesFile(), Doc::AddressKey(id), entry));
            EXPECT_EQ(entry.address, expected);
        }
    }
    EXPECT_EQ(doc.channel(ChannelId::digital(0)).nodeAddr, "1"); // digital channels are not handed on
}

// What the commands mark is what Save writes: a saved scope's timebase, run mode and
// cursor colour edits come back when it is opened again.
TEST(ScopeCommands, EveryMarkedEditIsSavedAndComesBack)
{
    // Saving first gives the document its path, so OnFileSave later writes back to the same file;
    // that first save also leaves the document unmodified.
    QTemporaryDir dir;
    ScriptedUserPrompt prompt;
    const QString path = dir.filePath("rig.sco");
    {
        Doc doc(std::make_unique<CComms>(nullptr), Clock::system());
        ASSERT_TRUE(doc.SaveScope(path, false));
        ASSERT_FALSE(doc.isModified());
        ASSERT_TRUE(doc.setTimePerDiv(1000).applied());
        ASSERT_TRUE(doc.setSampleRate(50).applied());
        // setAutoscale returns nothing, so only the commands that can refuse are checked with
        // applied().
        doc.setAutoscale(false);
        ASSERT_TRUE(doc.setYLimits(-4, 9).applied());
        doc.ApplyRunModes(StopAfter(11));
        doc.setCursorColour(1, 0x0000FF);
        doc.setScopeInfo("Rig 4");
        ASSERT_TRUE(doc.isModified());
        ASSERT_TRUE(doc.OnFileSave());
        EXPECT_FALSE(doc.isModified());
    }
    // The reopened document must hold every edited value, start unmodified and show no prompt on
    // the way.
    Doc reopened(std::make_unique<CComms>(nullptr), Clock::system());
    ASSERT_TRUE(reopened.LoadScope(path));
    const ChartData& chart = reopened.chartData();
    EXPECT_EQ(chart.timePerDiv, 1000);
    EXPECT_EQ(chart.sampleRate, 50);
    EXPECT_FALSE(chart.autoscaleY);
    EXPECT_EQ(chart.yAxisMin, -4);
    EXPECT_EQ(chart.yAxisMax, 9);
    EXPECT_EQ(reopened.runModes().stopMode, RunModes::StopAfterDuration);
    EXPECT_EQ(reopened.runModes().stopAfterTime, 11u);
    EXPECT_EQ(chart.cursor1Colour, 0x0000FFu);
    EXPECT_EQ(reopened.scopeInfo(), "Rig 4");
    EXPECT_FALSE(reopened.isModified());
    EXPECT_TRUE(prompt.shown.empty());
}
