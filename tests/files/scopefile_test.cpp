// The scope file: the writer's bytes, the reader's line rules and the round trip.
#include "files/scopefile.h"

#include "capture/channel.h"
#include "platform/locale.h"
#include "scopechannels.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <memory>

namespace {

using Channels = ScopeChannels;

// Saves the scope into a buffer in memory and returns its bytes. A failed write is marked through
// EXPECT_TRUE, which does not stop the test, so the caller still gets whatever the buffer took and
// goes on comparing.
QByteArray Write(const ScopeFile::Scope& scope, const QByteArray& addresses, bool withSamples)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ScopeFile::Write(buffer, scope, addresses, withSamples).ok);
    return buffer.data();
}

// Every read in this file goes through a QBuffer opened read-only, which is the reader's in-memory
// way in, with no progress callback.
ScopeFile::ReadResult Read(const QByteArray& bytes, ScopeFile::Scope& scope)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ScopeFile::Read(buffer, scope);
}

// Copies the held samples in the order heldSample numbers them, from 0 to heldCount - 1, so tests
// can compare whole vectors; a channel holding nothing gives an empty vector.
std::vector<Sample> Held(const CChannel& c)
{
    std::vector<Sample> out;
    for (std::uint32_t i = 0; i < c.heldCount(); ++i)
        out.push_back(c.heldSample(i));
    return out;
}

// The bytes every file starts with, up to the opening of the settings CDATA; both the expected
// file below and File begin with them.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scope>\n  <Settings>\n<![CDATA[\n";

// A minimal file around a settings text and trace data of the test's own.
QByteArray File(const QByteArray& settings, const QByteArray& trace = {})
{
    // The addresses section is left empty and the trace sits straight before "</Scope>" with no
    // line end between, so a trace must end its own last line. Text passed as trace lies after
    // "</Settings>".
    return kHead + settings + "]]>\n  </Settings>\n  <Addresses>\n<![CDATA[\n]]>\n  </Addresses>\n" + trace +
           "</Scope>";
}

class ScopeFileTest : public ::testing::Test
{
protected:
    // Runs after every test, so a separator that one test overrides is reset before the next test
    // writes or reads.
    void TearDown() override { OverrideDecimalSeparator({}); }
};

} // namespace

TEST_F(ScopeFileTest, WritesTheWrapperSettingsAddressesAndElementLinesByteForByte)
{
    // Pins the separator so that decsep="." and values such as Y="1.500" in the expected text do
    // not hang on the machine's locale.
    OverrideDecimalSeparator(".");
    Channels ch;
    ch[0].enabled = true;
    ch[0].menu = 5;
    ch[0].parameter = 3;
    ch[0].Push(0, 1.5);
    ch[0].Push(5, -2.0);
    // 1e6 / 3 is 333333.3333...; the expected line shows it written with three decimals, as
    // Y="333333.333".
    ch[0].Push(1234, 1e6 / 3);
    ch.scope.info = QStringLiteral("Hi");
    const QByteArray addresses = "[CH1Comms]\r\nAddress=1\r\nProtocol=8\r\n";

    const QByteArray file = Write(ch.scope, addresses, true);
    // The settings text comes from SettingsText itself, so the comparison below checks the
    // wrapper, the addresses and the trace, and the settings text gets its own checks further
    // down.
    const QByteArray settings = ScopeFile::SettingsText(ch.scope);
    // Once one analog channel qualifies, all eight analog blocks are written, the empty ones with
    // NumElements 0. BufferSize is the capacity (16 for fresh channels), not the count held. No
    // digital channel qualifies, so no DigiChannel block appears.
    const QByteArray expected =
        kHead + settings + "]]>\n  </Settings>\n  <Addresses>\n<![CDATA[\n" + addresses +
        "]]>\n  </Addresses>\n<TraceData decsep=\".\">\n"
        "<Channel_1 NumElements=\"3\" BufferSize=\"16\">\n"
        "<E0 X=\"0\" Y=\"1.500\" />\n<E1 X=\"5\" Y=\"-2.000\" />\n<E2 X=\"1234\" Y=\"333333.333\" />\n"
        "</Channel_1>\n"
        "<Channel_2 NumElements=\"0\" BufferSize=\"16\">\n</Channel_2>\n"
        "<Channel_3 NumElements=\"0\" BufferSize=\"16\">\n</Channel_3>\n"
        "<Channel_4 NumElements=\"0\" BufferSize=\"16\">\n</Channel_4>\n"
        "<Channel_5 NumElements=\"0\" BufferSize=\"16\">\n</Channel_5>\n"
        "<Channel_6 NumElements=\"0\" BufferSize=\"16\">\n</Channel_6>\n"
        "<Channel_7 NumElements=\"0\" BufferSize=\"16\">\n</Channel_7>\n"
        "<Channel_8 NumElements=\"0\" BufferSize=\"16\">\n</Channel_8>\n"
        "</TraceData>\n</Scope>";
    // Compared as std::string so that a failure prints both texts readably.
    EXPECT_EQ(file.toStdString(), expected.toStdString());

    // The settings text: sections in order, channel keys in order, CR LF, the info as a struct.
    EXPECT_TRUE(settings.startsWith(
        "[System]\r\nDecimalSeparator=.\r\n[Channel 1 Settings]\r\nColour=65535\r\n"
        "Enabled=1\r\nMenu=5\r\nParameter=3\r\nNodeAddr=1\r\nParamDesc=\r\nParamUnits=\r\n"
        "AlphaMenu=0\r\nOffset=0\r\nScaling=1000\r\nObjectType=1\r\nArrayIndex=0\r\n"
        "BitNumber=0\r\nApplicationName=\r\nProjectName=\r\nDriveName=\r\n"
        "[Channel 2 Settings]\r\n"));
    // The info's two characters come out as Info Length=2 and four hex digits, followed by one
    // more pair that the reader does not check.
    EXPECT_TRUE(settings.endsWith("[User Data]\r\nInfo Length=2\r\nInfo=4869B1\r\n"));
    // Splitting on LF leaves each header with its CR, which trimmed drops before the comparison.
    QList<QByteArray> sections;
    for (const QByteArray& line : settings.split('\n'))
        if (line.startsWith('['))
            sections.append(line.trimmed());
    // The expected order is System, the eight analog sections, the four digital ones, then the
    // five data sections.
    QList<QByteArray> expectedSections{"[System]"};
    for (int n = 1; n <= 8; ++n)
        expectedSections.append("[Channel " + QByteArray::number(n) + " Settings]");
    for (int n = 1; n <= 4; ++n)
        expectedSections.append("[DigiChannel " + QByteArray::number(n) + " Settings]");
    expectedSections +=
        {"[Chart Data]", "[Cursor Data]", "[Timebase Data]", "[RunModes Data]", "[User Data]"};
    EXPECT_EQ(sections, expectedSections);
}

TEST_F(ScopeFileTest, ElementLinesCountTheirIndexAcrossEveryDigitCount)
{
    OverrideDecimalSeparator(".");
    Channels ch;
    // A capacity of 1500 holds all 1200 samples without wrapping, so every pushed value comes back
    // as a line and BufferSize reads 1500.
    ch[0].Configure(1500, 1500, 0);
    ch[0].enabled = true;
    QByteArray expected = "<Channel_1 NumElements=\"1200\" BufferSize=\"1500\">\n";
    char line[80];
    // k runs from 0 to 1199, so the E index takes one, two, three and four digits.
    for (int k = 0; k < 1200; ++k) {
        const double value = (k - 600) * 12.345;
        ch[0].Push(k * 7 + 1, value);
        // printf's %.3f makes the expected text, so the writer must match it digit for digit, from
        // -7407.000 at k 0 to 7394.655 at k 1199.
        std::snprintf(line, sizeof line, "<E%d X=\"%d\" Y=\"%.3f\" />\n", k, k * 7 + 1, value);
        expected += line;
    }
    expected += "</Channel_1>\n";
    // Only this channel's block is checked here; the rest of the file is left to the first test.
    EXPECT_TRUE(Write(ch.scope, {}, true).contains(expected));
}

TEST_F(ScopeFileTest, TraceDataHoldsOnlySetsWithARecentSampleOfAnEnabledChannel)
{
    OverrideDecimalSeparator(".");
    Channels ch;
    ch[8].Push(0, 1); // digital, sampled only at time 0: the set is left out
    ch[8].enabled = true;
    ch[1].Push(0, 1); // analog, holds samples but is disabled
    ch[1].Push(20, 1);
    const QByteArray file = Write(ch.scope, {}, true);
    // Neither set qualifies, so TraceData opens and closes with nothing between.
    EXPECT_TRUE(file.endsWith("]]>\n  </Addresses>\n<TraceData decsep=\".\">\n</TraceData>\n</Scope>"));

    // A sample at time 3 gives digital channel 1 a time past 0, which lets its set in.
    ch[8].Push(3, 0);
    const QByteArray withDigital = Write(ch.scope, {}, true);
    // The analog set stays out while the digital set goes in, so each set is decided on its own;
    // channel 2 still holds samples but is disabled.
    EXPECT_FALSE(withDigital.contains("<Channel_1"));
    EXPECT_TRUE(withDigital.contains(
        "<DigiChannel_1 NumElements=\"2\" BufferSize=\"16\">\n<E0 X=\"0\" Y=\"1.000\" />\n"
        "<E1 X=\"3\" Y=\"0.000\" />\n</DigiChannel_1>\n<DigiChannel_2 NumElements=\"0\""));

    // Without samples the file ends at the addresses, with no TraceData element at all.
    EXPECT_TRUE(Write(ch.scope, {}, false).endsWith("]]>\n  </Addresses>\n</Scope>"));
}

TEST_F(ScopeFileTest, ACommaLocaleWritesCommasAndTheFileReadsBackUnderAPointLocale)
{
    OverrideDecimalSeparator(",");
    Channels ch;
    ch[0].enabled = true;
    ch[0].Push(0, 1.5);
    ch[0].Push(10, -0.25);
    RunModes modes;
    modes.startValue = 2.5;
    // Start Value is written with six decimals, so 2.5 under a comma separator becomes 2,500000.
    ch.scope.runModes = modes;
    const QByteArray file = Write(ch.scope, {}, true);
    EXPECT_TRUE(file.contains("<TraceData decsep=\",\">\n"));
    EXPECT_TRUE(file.contains("<E1 X=\"10\" Y=\"-0,250\" />\n"));
    EXPECT_TRUE(file.contains("Start Value=2,500000\r\n"));

    // Read back under a point separator, the file still gives -0.25 and 2.5, so a file keeps its
    // values whichever separator wrote it.
    OverrideDecimalSeparator(".");
    Channels back;
    ASSERT_TRUE(Read(file, back.scope).ok);
    EXPECT_EQ(Held(back[0]).size(), 2u);
    EXPECT_DOUBLE_EQ(back[0].heldSample(1).value, -0.25);
    EXPECT_DOUBLE_EQ(back.scope.runModes.startValue, 2.5);
}

TEST_F(ScopeFileTest, EverySettingAndSampleSurvivesTheRoundTrip)
{
    Channels ch;
    for (int i = 0; i < 12; ++i) {
        CChannel& c = ch[i];
        c.colour = 0x102030 + i;
        // Odd channels are disabled, so only their settings come back; their samples are not
        // written, as the expectation below shows.
        c.enabled = i % 2 == 0;
        c.menu = 10 + i;
        c.parameter = 100 + i;
        c.nodeAddr = i == 3 ? QStringLiteral("(127.0.0.2)") : QString::number(i + 1);
        // The non-ASCII character in the description checks that text beyond ASCII survives the
        // settings text.
        c.paramDesc = QStringLiteral("Motor speed %1 \u00b5").arg(i);
        c.paramUnits = QStringLiteral("rpm");
        c.alphaMenu = i == 2;
        // Digital channels get offset 2 * (i - 8) and, next, scaling 1000. This is the band the
        // reader gives them whatever the file says, so the equality checks hold for them too.
        c.offset = i < 8 ? -7 * i : 2 * (i - 8);
        c.scaling = i < 8 ? 1500 + i : 1000;
        c.objectType = 1 + i % 4;
        c.arrayIndex = i;
        c.bitNumber = i % 3;
        c.applicationName = QStringLiteral("App");
        c.projectName = QStringLiteral("Proj %1").arg(i);
        c.driveName = QStringLiteral("Drive");
        // Forty samples per channel, at times 0 to 273. Each value is a multiple of 1.25 plus the
        // channel index, so all are exact at three decimals.
        for (int k = 0; k < 40; ++k)
            c.Push(k * 7, (k - 20) * 1.25 + i);
    }
    ChartData& chart = ch.scope.chart;
    chart.autoscaleY = false;
    chart.yAxisMax = 250;
    chart.yAxisMin = -250;
    chart.yAxisLabel = QStringLiteral("Speed");
    chart.showGrid = false;
    chart.backColour = 0x112233;
    chart.gridColour = 0x445566;
    chart.graphFontItalic = true;
    chart.graphFontName = QStringLiteral("DejaVu Sans");
    chart.graphFontSize = 11;
    chart.graphFontWeight = 700;
    chart.trackingMode = 2;
    chart.cursor1Colour = 0x0000FF;
    chart.cursor2Colour = 0x00FF00;
    chart.timePerDiv = 500;
    chart.sampleRate = 7;
    chart.selectedChannel = 3;
    RunModes& modes = ch.scope.runModes;
    modes.runMode = 1;
    modes.startEdgeType = 1;
    modes.startTime = QStringLiteral("10:20:30");
    modes.startTrigChannel = 2;
    modes.startValue = -12.5;
    modes.stopMode = 2;
    modes.stopEdgeType = 1;
    modes.stopAfterTime = 3600;
    modes.stopTrigChannel = 4;
    modes.stopValue = 99.75;
    // The info holds CR LF and a non-ASCII character; it goes into the settings as hex, so its
    // line breaks cannot split the settings line.
    ch.scope.info = QStringLiteral("Line one\r\nLine two \u00e9");

    const QByteArray file = Write(ch.scope, "[CH1Comms]\r\nAddress=1\r\nProtocol=8\r\n", true);
    Channels back;
    const ScopeFile::ReadResult result = Read(file, back.scope);
    ASSERT_TRUE(result.ok);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CChannel& a = ch[i];
        const CChannel& b = back[i];
        EXPECT_EQ(b.colour, a.colour);
        EXPECT_EQ(b.enabled, a.enabled);
        EXPECT_EQ(b.menu, a.menu);
        EXPECT_EQ(b.parameter, a.parameter);
        EXPECT_EQ(b.nodeAddr, a.nodeAddr);
        EXPECT_EQ(b.paramDesc, a.paramDesc);
        EXPECT_EQ(b.paramUnits, a.paramUnits);
        EXPECT_EQ(b.alphaMenu, a.alphaMenu);
        EXPECT_EQ(b.offset, a.offset);
        EXPECT_EQ(b.scaling, a.scaling);
        EXPECT_EQ(b.objectType, a.objectType);
        EXPECT_EQ(b.arrayIndex, a.arrayIndex);
        EXPECT_EQ(b.bitNumber, a.bitNumber);
        EXPECT_EQ(b.applicationName, a.applicationName);
        EXPECT_EQ(b.projectName, a.projectName);
        EXPECT_EQ(b.driveName, a.driveName);
        // Only enabled channels write samples, so a disabled channel comes back empty whatever it
        // held.
        const std::vector<Sample> want = a.enabled ? Held(a) : std::vector<Sample>{};
        const std::vector<Sample> got = Held(b);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].time, want[k].time);
            // Values pass through three-decimal text, so they are compared with EXPECT_DOUBLE_EQ
            // rather than bit for bit.
            EXPECT_DOUBLE_EQ(got[k].value, want[k].value);
        }
    }
    // Starting from the written chart and taking only the one field the reader leaves alone keeps
    // every other chart field under the == check.
    ChartData expectedChart = chart;
    expectedChart.selectedDigiChannel = back.scope.chart.selectedDigiChannel; // not read back
    EXPECT_TRUE(back.scope.chart == expectedChart);
    EXPECT_TRUE(back.scope.runModes == modes);
    EXPECT_EQ(back.scope.info, ch.scope.info);
    // The three address lines give two entries because the section header is not an entry: Address
    // is [0] and Protocol is [1], both in section CH1Comms.
    ASSERT_EQ(result.addresses.size(), 2u);
    EXPECT_EQ(result.addresses[1].section, QStringLiteral("CH1Comms"));
    EXPECT_EQ(result.addresses[1].key, QStringLiteral("Protocol"));
    EXPECT_EQ(result.addresses[1].value, QStringLiteral("8"));
}

TEST_F(ScopeFileTest, AFileWithoutAScopeLineIsRefusedAndChangesNothing)
{
    Channels ch;
    // The file sets Menu=5 and holds one sample for channel 1, so 42 and no samples after the read
    // show that nothing of it was taken.
    ch[0].menu = 42;
    QByteArray file = File("[Channel 1 Settings]\r\nMenu=5\r\n",
                           "<TraceData decsep=\".\">\n<Channel_1 NumElements=\"1\" BufferSize=\"1\">\n"
                           "<E0 X=\"0\" Y=\"1.000\" />\n</Channel_1>\n</TraceData>\n");
    // With "<Scopes>" in place of the Scope line, the reader refuses the file.
    file.replace("<Scope>\n", "<Scopes>\n");
    EXPECT_FALSE(Read(file, ch.scope).ok);
    EXPECT_EQ(ch[0].menu, 42);
    EXPECT_EQ(ch[0].heldCount(), 0u);
    // An empty input is refused as well.
    EXPECT_FALSE(Read(QByteArray(), ch.scope).ok);
}

TEST_F(ScopeFileTest, SettingsLinesFollowTheReadersFieldRules)
{
    struct Case
    {
        const char* line;
        std::function<bool(const CChannel&)> holds;
    };
    // Each case reads a file whose only setting is one line in channel 3's section, then checks
    // index 2. Besides the ObjectType cases, they record that leading digits are kept from 12abc,
    // any nonzero is true, an empty number is 0, a negative is kept, and a text value is kept
    // whole after the "=".
    const std::vector<Case> cases = {
        {"ObjectType=12", [](const CChannel& c) { return c.objectType == 1; }},
        {"ObjectType=x", [](const CChannel& c) { return c.objectType == 0; }},
        {"Enabled=7", [](const CChannel& c) { return c.enabled; }},
        {"AlphaMenu=10", [](const CChannel& c) { return c.alphaMenu; }},
        {"Menu=-5", [](const CChannel& c) { return c.menu == -5; }},
        {"Parameter=12abc", [](const CChannel& c) { return c.parameter == 12; }},
        {"Scaling=", [](const CChannel& c) { return c.scaling == 0; }},
        {"NodeAddr=(10.0.0.1) x", [](const CChannel& c) { return c.nodeAddr == "(10.0.0.1) x"; }},
        {" Menu=9", [](const CChannel& c) { return c.menu == 0; }}, // keys count only at the first column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Channels ch;
        // "Channel 3" lands at index 2, because section numbers count from 1 and indexes from 0.
        ASSERT_TRUE(Read(File(QByteArray("[Channel 3 Settings]\r\n") + c.line + "\r\n"), ch.scope).ok);
        EXPECT_TRUE(c.holds(ch[2]));
    }

    // The tenth and fourteenth columns name the channel; a section that names none takes nothing.
    Channels ch;
    // Channel 9 is past the eight analog channels, "[Channel 2x]" still names channel 2 by its
    // tenth column, "DigiChannel 4" is index 11, and "[Other]" names none.
    ASSERT_TRUE(
        Read(File("[Channel 9 Settings]\r\nMenu=1\r\n[Channel 2x]\r\nMenu=2\r\n"
                  "[DigiChannel 4 Settings]\r\nMenu=3\r\nOffset=100\r\nScaling=500\r\n[Other]\r\nMenu=4\r\n"),
             ch.scope)
            .ok);
    EXPECT_EQ(ch[1].menu, 2);
    EXPECT_EQ(ch[11].menu, 3);
    EXPECT_EQ(ch[11].offset, 6); // digital channels draw in their own band whatever the file says
    EXPECT_EQ(ch[11].scaling, 1000);
    // No other channel takes a Menu, so the lines under channel 9 and Other went nowhere.
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(ch[i].menu, 0) << i;
}

TEST_F(ScopeFileTest, ChartKeysAreReadOnlyWithAChartSectionAndSomeNeverComeBack)
{
    const QByteArray chartLines =
        "[Chart Data]\r\nAutoscale Y=0\r\nY Axis Max=77\r\n[Timebase Data]\r\nSampleRate=25\r\n"
        "SelectedChannel=35\r\nSelectedDigiChannel=3\r\n[RunModes Data]\r\nTrigger Mode=1\r\n"
        "Start Value=1,5\r\nStop After Time=4294967295\r\n[User Data]\r\nInfo=41424344FF\r\n"
        "Info Length=3\r\n";
    Channels ch;
    ASSERT_TRUE(Read(File(chartLines), ch.scope).ok);
    EXPECT_FALSE(ch.scope.chart.autoscaleY);
    EXPECT_EQ(ch.scope.chart.yAxisMax, 77);
    EXPECT_EQ(ch.scope.chart.sampleRate, 25);
    EXPECT_EQ(ch.scope.chart.selectedChannel, 3);
    // SelectedDigiChannel=3 and, below, Trigger Mode=1 are both in the file, yet both stay at 0.
    EXPECT_EQ(ch.scope.chart.selectedDigiChannel, 0);
    EXPECT_EQ(ch.scope.runModes.triggerMode, 0);
    // "1,5" with a comma gives 1.5, with no separator override in force.
    EXPECT_DOUBLE_EQ(ch.scope.runModes.startValue, 1.5);
    // 4294967295 is the largest 32-bit unsigned value and is taken whole.
    EXPECT_EQ(ch.scope.runModes.stopAfterTime, 4294967295u);
    EXPECT_EQ(ch.scope.info, QStringLiteral("ABC")); // Info Length pairs; the checksum is not checked

    // Without "[Chart Data]" the chart keys are ignored; keys after "</Settings>" never count.
    Channels other;
    QByteArray noChart = chartLines;
    // With the section renamed, even SampleRate under "[Timebase Data]" is ignored, so autoscale
    // stays on and the sample rate stays at 10.
    noChart.replace("[Chart Data]", "[Chart]");
    ASSERT_TRUE(Read(File(noChart), other.scope).ok);
    EXPECT_TRUE(other.scope.chart.autoscaleY);
    EXPECT_EQ(other.scope.chart.sampleRate, 10);
    Channels late;
    // "Y Axis Max=5" lies after "</Settings>", in File's trace position, so yAxisMax keeps 20.
    ASSERT_TRUE(Read(File("[Chart Data]\r\n", "Y Axis Max=5\n"), late.scope).ok);
    EXPECT_EQ(late.scope.chart.yAxisMax, 20);
}

TEST_F(ScopeFileTest, SampleLinesFollowTheReadersRules)
{
    const QByteArray settings = "[Channel 1 Settings]\r\nEnabled=1\r\n";
    // Ten characters and 990 spaces put the space before Y at column 1000, past where the reader
    // looks, so this line adds no sample to channel 2.
    const QByteArray longY = "<E1 X=\"10\"" + QByteArray(990, ' ') + " Y=\"2.0\" />\n";
    const QByteArray trace =
        "<TraceData decsep=\".\">\n"
        // One line, split after each "><"; X="1234.9" keeps its whole milliseconds.
        "<Channel_1 NumElements=\"3\" BufferSize=\"100\"><E0 X=\"0\" Y=\"1.5\" /><E1 X=\"1234.9\" Y=\"-2\" />"
        "</Channel_1>\n"
        // NumElements above BufferSize sets the buffer; a Y past column 999 is cut off.
        "<Channel_2 NumElements=\"7\" BufferSize=\"3\">\n<E0 X=\"0\" Y=\"4.0\" />\n" +
        longY +
        "</Channel_2>\n"
        // NumElements 0 ends the channel: its later block is not read.
        "<Channel_3 NumElements=\"0\" BufferSize=\"5\">\n</Channel_3>\n"
        "<Channel_3 NumElements=\"1\" BufferSize=\"5\">\n<E0 X=\"0\" Y=\"9\" />\n</Channel_3>\n"
        "<DigiChannel_2 NumElements=\"1\" BufferSize=\"1\">\r\n<E0 X=\"0\" Y=\"1\" />\r\n</DigiChannel_2>\r\n"
        "</TraceData>\n"
        "<Channel_4 NumElements=\"1\" BufferSize=\"1\">\n<E0 X=\"0\" Y=\"1\" />\n</Channel_4>\n";
    Channels ch;
    // Channel 2 starts with capacity 0, so the capacity of 7 checked below comes from the file.
    ch[1].Configure(0, 0, 0);
    ASSERT_TRUE(Read(File(settings, trace), ch.scope).ok);

    const std::vector<Sample> first = Held(ch[0]);
    ASSERT_EQ(first.size(), 2u);
    // X="1234.9" gives time 1234, because the fraction is dropped, not rounded.
    EXPECT_EQ(first[1].time, 1234);
    EXPECT_DOUBLE_EQ(first[1].value, -2.0);
    EXPECT_EQ(ch[0].capacity(), 100u);
    // NumElements 7 over BufferSize 3 gives capacity 7. Only E0 is held, since E1's Y lies too far
    // out.
    EXPECT_EQ(ch[1].capacity(), 7u);
    EXPECT_EQ(Held(ch[1]).size(), 1u);
    EXPECT_EQ(ch[2].heldCount(), 0u);
    // The block with NumElements 0 leaves the capacity at the fresh 16, not its BufferSize of 5.
    EXPECT_EQ(ch[2].capacity(), 16u);
    // Index 9 is DigiChannel_2, whose lines end in CR LF and still give its sample.
    EXPECT_EQ(ch[9].heldCount(), 1u);
    EXPECT_EQ(ch[3].heldCount(), 0u); // after "</TraceData>"
    // No digital section: the digital channels take their bands.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ch[8 + i].offset, 2 * i);
        EXPECT_EQ(ch[8 + i].scaling, 1000);
    }
}

TEST_F(ScopeFileTest, SettingsLinesStopAfter20010Characters)
{
    Channels ch;
    const QByteArray desc(30000, 'd');
    ASSERT_TRUE(Read(File("[Channel 1 Settings]\r\nParamDesc=" + desc + "\r\nMenu=3\r\n"), ch.scope).ok);
    // "ParamDesc=" is ten characters, so the value keeps the line limit less those ten; the rest
    // of the long line is dropped.
    EXPECT_EQ(ch[0].paramDesc.size(), ScopeFile::kSettingsLineLimit - 10);
    // The line after the cut one is still read as a line of its own.
    EXPECT_EQ(ch[0].menu, 3);
}

TEST_F(ScopeFileTest, AddressLinesTakeTheirSectionsFromTheHeaders)
{
    Channels ch;
    QByteArray file = File("[System]\r\n");
    // Lines inside the addresses CDATA. Junk, the header after "<a><b>" and the key under
    // "[XComms]" are there to show what yields no entry.
    file.replace("<Addresses>\n<![CDATA[\n",
                 "<Addresses>\n<![CDATA[\n[CH2Comms]\r\nAddress=(127.0.0.3)\r\nProtocol=4\r\n"
                 "Junk=1\r\n[CH2ProtocolHistory]\r\nLastTCP=(127.0.0.3)\r\n"
                 "<a><b>[CH3Comms]\r\n[XComms]\r\nAddress=lost\r\n");
    // A key after "</Addresses>" lies outside the section.
    file.replace("</Addresses>", "</Addresses>\nAddress=after\n");
    const ScopeFile::ReadResult r = Read(file, ch.scope);
    ASSERT_TRUE(r.ok);
    std::vector<std::tuple<QString, QString, QString>> got;
    for (const auto& a : r.addresses)
        got.emplace_back(a.section, a.key, a.value);
    // Only these three entries come back, in file order.
    const std::vector<std::tuple<QString, QString, QString>> want{
        {"CH2Comms", "Address", "(127.0.0.3)"},
        {"CH2Comms", "Protocol", "4"},
        {"CH2ProtocolHistory", "LastTCP", "(127.0.0.3)"},
    };
    EXPECT_EQ(got, want);
}

TEST_F(ScopeFileTest, ALoadAndASaveGiveBackTheSameBytesWhateverTheBufferSize)
{
    // Buffers far larger than the samples they hold, in both sets.
    Channels ch;
    for (int i = 0; i < 4; ++i)
        ch[8 + i].ForceDigitalDisplay(i); // as a scope's digital channels always are
    // A million-slot ring on channel 1 and 300000 slots on digital channel 2, each holding only
    // 1000 samples, so BufferSize must come from the capacity, not the count.
    ch[0].Configure(1'000'000, 1'000'000, 0);
    ch[9].Configure(300'000, 300'000, 0);
    for (const int i : {0, 9}) {
        ch[i].enabled = true;
        for (int k = 0; k < 1000; ++k)
            ch[i].Push(k * 10 + 1, k * 0.5);
    }
    const QByteArray first = Write(ch.scope, "[CH1Comms]\r\nAddress=1\r\n", true);
    // BufferSize is the capacity; NumElements is the count held.
    ASSERT_TRUE(first.contains("<Channel_1 NumElements=\"1000\" BufferSize=\"1000000\">"));

    Channels again;
    ASSERT_TRUE(Read(first, again.scope).ok);
    const QByteArray second = Write(again.scope, "[CH1Comms]\r\nAddress=1\r\n", true);
    // The first differing byte is found only to print where the two writes part, with sixty bytes
    // from there.
    const auto [at, _] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    EXPECT_TRUE(second == first) << "from byte " << at - first.begin() << ": "
                                 << second.mid(at - first.begin(), 60).toStdString();
}

TEST_F(ScopeFileTest, AFileAskingForAHugeBufferKeepsItsSizeButGetsMemoryOnlyForItsSamples)
{
    struct Case
    {
        QByteArray bufferSize, numElements;
        std::uint32_t capacity;
    };
    // In the third case NumElements above BufferSize sets the capacity, as for Channel_2 in the
    // sample-line test.
    const Case cases[] = {
        {"4000000000", "4000000000", 4'000'000'000u},
        {"4000000000", "1", 4'000'000'000u},
        {"16", "4294967295", 4'294'967'295u},
        {"99999999999", "2", 4'294'967'295u}, // past what a capacity holds: the most it holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bufferSize.toStdString() + " " + c.numElements.toStdString());
        Channels ch;
        ASSERT_TRUE(Read(File("", "<TraceData decsep=\".\">\n<Channel_1 NumElements=\"" + c.numElements +
                                      "\" BufferSize=\"" + c.bufferSize +
                                      "\">\n<E0 X=\"0\" Y=\"1\" />\n<E1 X=\"5\" Y=\"2\" />\n</Channel_1>\n"
                                      "</TraceData>\n"),
                         ch.scope)
                        .ok);
        EXPECT_EQ(ch[0].capacity(), c.capacity);
        EXPECT_LE(ch[0].storeSize(), 1u << 16); // no more than a file of this size could fill
        ASSERT_EQ(ch[0].heldCount(), 2u);
        EXPECT_EQ(ch[0].heldSample(1).time, 5);
        // The ring keeps on filling past what the load needed.
        for (int k = 0; k < 100'000; ++k)
            ch[0].Push(10 + k, k);
        EXPECT_EQ(ch[0].heldCount(), 100'002u);
        // Index 100001 is the last push, k = 99999.
        EXPECT_EQ(ch[0].heldSample(100'001).value, 99'999.0);
    }
}

TEST_F(ScopeFileTest, AFailedSaveLeavesThePreviousFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scope.sco");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This content must still be in place after the failed save.
        f.write("previous");
    }
    Channels ch;
    ch[0].enabled = true;
    // Samples to write, so the save has progress to report to the callback that cancels it.
    for (int k = 0; k < 70000; ++k)
        ch[0].Push(k, k);
    const ScopeFile::SaveResult cancelled =
        ScopeFile::Save(path, ch.scope, {}, true, [](qint64, qint64) { return false; });
    EXPECT_EQ(cancelled.status, ScopeFile::SaveStatus::Cancelled);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous"));
    // Hidden files are listed too, so a temporary file left beside the target would show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"scope.sco"});

    const ScopeFile::SaveResult missing =
        ScopeFile::Save(dir.filePath("no/such/scope.sco"), ch.scope, {}, false);
    EXPECT_EQ(missing.status, ScopeFile::SaveStatus::CannotCreate);
    EXPECT_EQ(missing.cause, 3);

    // A save without samples now succeeds and replaces the previous content.
    ASSERT_EQ(ScopeFile::Save(path, ch.scope, {}, false).status, ScopeFile::SaveStatus::Ok);
    // Closed and opened again so the read sees the file as the save left it.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Without samples the file ends at the addresses.
    EXPECT_TRUE(f.readAll().endsWith("</Addresses>\n</Scope>"));
}

// The pre-trigger and the trigger instant are keys of our own, written only when set: a
// scope without them writes "RunModes Data" exactly as before, one with them round-trips.
TEST_F(ScopeFileTest, PreTriggerKeysAreWrittenOnlyWhenSetAndRoundTrip)
{
    OverrideDecimalSeparator(".");
    // When neither pre-trigger key is set, Trigger Mode is the last key and "[User Data]" follows
    // straight after it.
    const QByteArray plainRunModes = "[RunModes Data]\r\nRun Mode=0\r\nStart Edge Type=0\r\n"
                                     "Start Time=00:00:00\r\nStart Trig Channel=0\r\nStart Value=0.000000\r\n"
                                     "Stop Mode=0\r\nStop Edge Type=0\r\nStop After Time=0\r\n"
                                     "Stop Trig Channel=0\r\nStop Value=0.000000\r\nTrigger Mode=0\r\n"
                                     "[User Data]\r\n";
    Channels plain;
    // A fresh scope writes no pre-trigger keys.
    EXPECT_TRUE(ScopeFile::SettingsText(plain.scope).contains(plainRunModes));

    Channels ch;
    ch[0].enabled = true;
    for (int k = 0; k < 100; ++k)
        ch[0].Push(k * 10, k);
    ch.scope.runModes.runMode = RunModes::StartOnTrigger;
    ch.scope.runModes.preTriggerMs = 500;
    ch.scope.triggerMarkMs = 520;
    const QByteArray first = Write(ch.scope, {}, true);
    // Both keys follow Trigger Mode, before "[User Data]".
    EXPECT_TRUE(first.contains("Trigger Mode=0\r\nPreTrigger=500\r\nTriggerTime=520\r\n[User Data]"));

    Channels again;
    ASSERT_TRUE(Read(first, again.scope).ok);
    EXPECT_EQ(again.scope.runModes.preTriggerMs, 500);
    EXPECT_EQ(again.scope.triggerMarkMs, 520);
    // Read and written again it stays as it is (a first read settles the digital offsets the
    // fixture leaves at 0).
    const QByteArray second = Write(again.scope, {}, true);
    EXPECT_TRUE(second.contains("Trigger Mode=0\r\nPreTrigger=500\r\nTriggerTime=520\r\n[User Data]"));
    Channels third;
    ASSERT_TRUE(Read(second, third.scope).ok);
    // A file read and written twice gives the same bytes as one read and written once.
    EXPECT_EQ(Write(third.scope, {}, true), second);

    // A file without them clears what the scope had.
    ASSERT_TRUE(Read(Write(plain.scope, {}, true), again.scope).ok);
    EXPECT_EQ(again.scope.runModes.preTriggerMs, 0);
    EXPECT_FALSE(again.scope.triggerMarkMs);
}
