// The built varnesk-tool, run as its users run it, against the simulated drives of
// the real comms server plugin.
#include "tests/support/isolatedfolders.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <QTest>
#include <QTime>
#include <map>

#include "waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun RunTool(const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VARNESK_TOOL_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The settings profiles the tool leaves behind in the temporary folder.
QStringList LeftProfiles()
{
    return QDir(qEnvironmentVariable("TMPDIR")).entryList({"vsk*"}, QDir::Files);
}

} // namespace

TEST(Tool, ReadPrintsTheValueWithItsDecimalPlaces)
{
    const ToolRun r = RunTool({"read", "#05.001"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QRegularExpression("^-?\\d+\\.\\d\\d\\n$").match(r.out).hasMatch()) << r.out.toStdString();
    EXPECT_EQ(r.err, "");
    // Every typed form names the same parameter; a bit reads as 0 or 1.
    for (const char* form : {"05.001", "5.1"})
        EXPECT_EQ(RunTool({"read", form}).exitCode, 0) << form;
    const ToolRun bit = RunTool({"read", "10.40.1", "--node", "7"});
    EXPECT_TRUE(bit.out == "0\n" || bit.out == "1\n") << bit.out.toStdString();
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(Tool, WriteScalesToTheParameterAndReadsBack)
{
    ToolRun r = RunTool({"write", "#01.021", "12.5"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "12.5\n");
    r = RunTool({"write", "1.21", "-3", "--node", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "-3.0\n");
    r = RunTool({"write", "1.21", "-3.25"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Value -3.25 does not fit parameter #01.021, which has 1 decimal places.\n");
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(Tool, ErrorsPrintTheMessageAndExitNonZero)
{
    struct Case
    {
        QStringList args;
        int exitCode;
        const char* err;
    };
    const Case cases[] = {
        {{"read", "45.99"}, 1, "node 1, #45.099: Parameter #45.99 does not exist.\n"},
        {{"write", "45.99", "1"}, 1, "node 1, #45.099: Parameter #45.99 does not exist.\n"},
        {{"read", "5.x"},
         2,
         "Invalid parameter 5.x: write it as #05.003, 05.003 or 5.3.\nTry varnesk-tool --help.\n"},
        {{"read", "5.1", "--protocol", "tcp", "--node", "(127.0.0.3)", "--port", "1"},
         1,
         "node (127.0.0.3), #05.001: Communications failure - check connections.\n"},
        {{"write", "5.1.2", "1"},
         2,
         "A single bit cannot be written: give the parameter without a bit number.\nTry varnesk-tool "
         "--help.\n"},
        {{"frobnicate"}, 2, "Unknown command frobnicate.\nTry varnesk-tool --help.\n"},
        {{"poll", "5.1", "--period", "0"},
         2,
         "Option --period takes a whole number from 1 to 3600000.\nTry varnesk-tool --help.\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, c.err) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(Tool, MissingServerIsReported)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString empty = testsupport::isolatedRoot() + "/noplugins";
    QDir().mkpath(empty);
    env.insert("VARNESK_PLUGIN_DIR", empty);
    const ToolRun r = RunTool({"read", "5.1"}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ERROR: The QRCommsServer component could not be found on this system. Please install "
                     "QRCommsServer V1.2.0 or later.\n");
}

TEST(Tool, HelpDocumentsEveryCommandAndOption)
{
    const ToolRun r = RunTool({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word :
         {"read PARAM", "write PARAM VALUE", "poll PARAM...", "--protocol sim|tcp|rtu", "--node ADDR",
          "--port N", "--device DEV", "--baud N", "--period MS", "--duration S", "#05.003",
          "print FILE OUT.pdf [--mode line]", "image FILE OUT [--digital] [--size WxH]"})
        EXPECT_TRUE(r.out.contains(word)) << word;
    // The same text from a command of the tool itself and from one of its output module.
    for (const char* command : {"poll", "print", "image"})
        EXPECT_EQ(RunTool({command, "--help"}).out, r.out) << command;
}

TEST(Tool, PollPrintsOneLinePerSampleForTheDuration)
{
    const ToolRun r = RunTool({"poll", "5.1", "#10.040.2", "--period", "50", "--duration", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    const QRegularExpression analog("^(\\d+) 1 #05\\.001 -?\\d+\\.\\d\\d$");
    const QRegularExpression digital("^(\\d+) 1 #10\\.040\\.02 [01]$");
    int analogCount = 0;
    int digitalCount = 0;
    qint64 lastAnalog = -1;
    for (const QString& line : lines) {
        if (const auto m = analog.match(line); m.hasMatch()) {
            ++analogCount;
            EXPECT_GE(m.captured(1).toLongLong(), lastAnalog) << line.toStdString();
            lastAnalog = m.captured(1).toLongLong();
        } else if (digital.match(line).hasMatch()) {
            ++digitalCount;
        } else {
            ADD_FAILURE() << "unexpected line: " << line.toStdString();
        }
    }
    // 1 s at 50 ms: about 20 each; a loaded machine may start late, never lose the loop.
    EXPECT_GE(analogCount, 5);
    EXPECT_GE(digitalCount, 5);
    EXPECT_LE(analogCount, 22);
    EXPECT_TRUE(lines.front().startsWith("0 1 ")) << lines.front().toStdString();
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(Tool, PollUntilInterruptedEndsCleanly)
{
    for (int sig : {SIGINT, SIGTERM}) {
        QProcess p;
        p.start(QStringLiteral(VARNESK_TOOL_PATH), {"poll", "5.1", "--period", "20", "--duration", "0"});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return p.canReadLine() || (p.waitForReadyRead(100) && p.canReadLine()); }, 20000));
        EXPECT_EQ(LeftProfiles().size(), 1); // the profile exists while polling
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "signal " << sig;
        EXPECT_EQ(p.exitCode(), 0) << "signal " << sig;
        EXPECT_EQ(LeftProfiles(), QStringList()) << "signal " << sig;
    }
}

// "channel 1: node 1 #05.001: 121 samples" -> 121, or -1 when the line is missing.
int RecordedCount(const QString& out, const QString& channel)
{
    const QRegularExpression line("^" + QRegularExpression::escape(channel) +
                                      ": node \\S+ \\S+: (\\d+) samples$",
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(ToolRecord, RecordsUntilTheDurationAndCountsEveryChannel)
{
    const ToolRun r = RunTool({"record", "--channel", "1=1:#05.001", "--channel", "3=5.3", "--digital",
                               "2=1:10.40.1", "--sample-rate", "10", "--stop", "after:1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "{Running for 00:00:01}");
    // The countdown runs on the wall clock and the stop on the recording's time, so the
    // status may reach "{Running}" (no time left) a moment before the stop lands.
    if (lines[1] == "{Running}")
        lines.removeAt(1);
    EXPECT_EQ(lines[1], "{Stopped}");
    for (const char* channel : {"channel 1", "channel 3", "digital 2"}) {
        const int n = RecordedCount(r.out, channel);
        EXPECT_GE(n, 50) << channel; // 1 s at 10 ms, with the plot ticks' hold points on top
        EXPECT_LE(n, 200) << channel;
    }
    EXPECT_TRUE(r.out.contains("digital 2: node 1 #10.040.01:"));
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(ToolRecord, ArmsOnAnEdgeThenRunsAndStops)
{
    const ToolRun r =
        RunTool({"record", "--channel", "1=#05.001", "--start", "rising:1:0", "--stop", "after:1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("{Armed - triggering from channel 1}\n{Running for 00:00:01}\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("{Stopped}\n"));
    EXPECT_GE(RecordedCount(r.out, "channel 1"), 50);
}

// A digital channel's bit, "dN" as a source, arms and starts the recording on its edge.
TEST(ToolRecord, ADigitalBitStartsTheRecordingOnItsEdge)
{
    const ToolRun r = RunTool({"record", "--channel", "1=#05.001", "--digital", "1=10.40.1", "--start",
                               "rising:d1:0.5", "--stop", "after:1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("{Armed - triggering from DigiChannel 1}\n{Running for 00:00:01}\n"))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("{Stopped}\n"));
    EXPECT_GE(RecordedCount(r.out, "digital 1"), 50);
}

TEST(ToolRecord, InterruptStopsLikeTheStopCommandAndKeepsTheSamples)
{
    QProcess p;
    p.start(QStringLiteral(VARNESK_TOOL_PATH), {"record", "--channel", "1=5.1", "--sample-rate", "5"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return p.canReadLine() || (p.waitForReadyRead(100) && p.canReadLine()); }, 20000));
    EXPECT_EQ(p.readLine(), "{Running}\n");
    QTest::qWait(300); // let it record for a while
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("{Stopped}\n")) << out.toStdString();
    EXPECT_GE(RecordedCount(out, "channel 1"), 10);
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(ToolRecord, StartsAtATimeOfDayAndRecords)
{
    if (QTime::currentTime() > QTime(23, 59, 50))
        GTEST_SKIP() << "a start two seconds ahead would be tomorrow's";
    // Two seconds ahead, on the real clock, as a user arms it.
    const QString at = QTime::currentTime().addSecs(2).toString(QStringLiteral("HH:mm:ss"));
    const ToolRun r = RunTool({"record", "--channel", "1=5.1", "--start", "at:" + at, "--stop", "after:1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("{Armed to start at %1}\n{Running").arg(at)))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("{Stopped}\nchannel 1: ")) << r.out.toStdString();
    EXPECT_GE(RecordedCount(r.out, "channel 1"), 50) << r.out.toStdString();
}

TEST(ToolRecord, ChannelErrorsAreSaidAndAChannelWithoutSamplesFails)
{
    const ToolRun r = RunTool({"record", "--channel", "1=5.1", "--channel", "2=90.90", "--digital",
                               "1=90.91.2", "--stop", "after:1"});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    // Each error once, then the slots the failing channels could not fill.
    EXPECT_TRUE(r.err.startsWith("Channel 2, node 1: Parameter #90.90 does not exist.\n"
                                 "Digital Channel 1, node 1: Parameter #90.91 does not exist.\n"))
        << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QRegularExpression("\nDigital Channel 1, node 1: \\d+ sample slots dropped\\.\n$")))
        << r.err.toStdString();
    EXPECT_GE(RecordedCount(r.out, "channel 1"), 50);
}

// Three healthy nodes beside a silent one at 10 ms: the silent node's failure and its
// lost slots are said on standard error. A busy machine may cost a healthy node some
// slots, but a node held up by the silent one would lose about as many as it does (each
// read waiting for its 200 ms timeout): a healthy node keeps most of its slots.
TEST(ToolRecord, SilentNodeHoldsUpNoOtherAndItsLostSlotsAreSaid)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNESK_SIM_SILENT_NODES", "4");
    const ToolRun r = RunTool({"record", "--channel", "1=1:3.2", "--channel", "2=2:3.2", "--channel",
                               "3=3:3.2", "--channel", "4=4:3.2", "--sample-rate", "10", "--stop", "after:2"},
                              env);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    const QStringList err = r.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(err.isEmpty());
    EXPECT_EQ(err[0], "Channel 4, node 4: Communications failure - check connections.");
    std::map<int, int> dropped;
    const QRegularExpression line("^Channel (\\d), node \\d: (\\d+) sample slots dropped\\.$");
    for (qsizetype i = 1; i < err.size(); ++i) {
        const QRegularExpressionMatch m = line.match(err[i]);
        ASSERT_TRUE(m.hasMatch()) << err[i].toStdString();
        dropped[m.captured(1).toInt()] = m.captured(2).toInt();
    }
    // At least 2 s of its slots, less the one read waiting for its timeout at the end.
    EXPECT_GE(dropped[4], 150);
    for (int channel : {1, 2, 3}) {
        EXPECT_LT(dropped[channel], dropped[4] / 4) << channel;
        // Samples (and the plot ticks' hold points) for most slots, more than it lost.
        EXPECT_GT(RecordedCount(r.out, QStringLiteral("channel %1").arg(channel)), 2 * dropped[channel])
            << channel << "\n"
            << r.out.toStdString();
    }
    std::printf("%s%s", qPrintable(r.out), qPrintable(r.err));
}

TEST(ToolRecord, UsageErrors)
{
    const struct
    {
        QStringList args;
        const char* err;
    } cases[] = {
        {{"record"}, "record takes one or more channels, e.g. --channel 1=1:#05.003.\n"},
        {{"record", "--channel", "9=1:5.1"},
         "Invalid --channel 9=1:5.1: write N=NODE:PARAM with N from 1 to 8, e.g. 1=1:#05.003.\n"},
        {{"record", "--digital", "5=5.1"},
         "Invalid --digital 5=5.1: write N=NODE:PARAM with N from 1 to 4, e.g. 1=1:#05.003.\n"},
        {{"record", "--channel", "1=1:5.x"}, "Invalid parameter 5.x: write it as #05.003, 05.003 or 5.3.\n"},
        {{"record", "--channel", "1=5.1", "--start", "rising:9:1"},
         "Invalid --start rising:9:1: write continuous, rising:CH:LEVEL, falling:CH:LEVEL or at:HH:MM:SS.\n"},
        {{"record", "--channel", "1=5.1", "--start", "falling:d5:1"},
         "Invalid --start falling:d5:1: write continuous, rising:CH:LEVEL, falling:CH:LEVEL or "
         "at:HH:MM:SS.\n"},
        {{"record", "--channel", "1=5.1", "--stop", "after:x"},
         "Invalid --stop after:x: write never, rising:CH:LEVEL, falling:CH:LEVEL or after:SECONDS.\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err, QString(c.err) + "Try varnesk-tool --help.\n") << c.args.join(' ').toStdString();
    }
}

#ifdef VARNESK_HAVE_DRIVESIM
#include "tests/drivesim/drivesimfixture.h"

#include "capture/channel.h"
#include "capture/tracebreak.h"
#include "components/graph/decimate.h"
#include "files/scopefile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Starts a simulator serving Modbus TCP on host:port, with any further switches.
bool StartSim(DriveSimProcess& sim, const QString& host, int port, const QStringList& more = {})
{
    return sim.start(QStringList{"--tcp", QStringLiteral("%1:%2").arg(host).arg(port)} + more);
}

QStringList TcpOptions(const QString& node, int port)
{
    return {"--protocol", "tcp", "--node", "(" + node + ")", "--port", QString::number(port)};
}

} // namespace

// Over Modbus TCP to the drive simulator program on a loopback address: a value written
// by one run of the tool is read back by the next.
TEST(Tool, WriteThenReadBackOverModbusTcp)
{
    const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(port, 0);
    DriveSimProcess sim;
    ASSERT_TRUE(StartSim(sim, "127.0.0.2", port));
    const QStringList tcp = TcpOptions("127.0.0.2", port);
    ToolRun r = RunTool(QStringList{"write", "1.21", "321"} + tcp);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "321.0\n");
    r = RunTool(QStringList{"read", "#01.021"} + tcp);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "321.0\n");
    r = RunTool(QStringList{"poll", "1.21", "--period", "50", "--duration", "0.5"} + tcp);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("0 (127.0.0.2) #01.021 321.0\n")) << r.out.toStdString();

    // An address may name its own port, whatever --port says.
    const QString withPort = QStringLiteral("(127.0.0.2:%1)").arg(port);
    r = RunTool({"read", "#01.021", "--protocol", "tcp", "--port", "1", "--node", withPort});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "321.0\n");

    EXPECT_EQ(sim.interrupt(), 0);
    r = RunTool(QStringList{"read", "1.21"} + tcp);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "node (127.0.0.2), #01.021: Communications failure - check connections.\n");
    EXPECT_EQ(LeftProfiles(), QStringList());
}

TEST(Tool, ASerialDeviceThatIsNotThereIsNamedAsSuch)
{
    const ToolRun r = RunTool({"read", "#10.001", "--protocol", "rtu", "--device", "/dev/ttyVARNESK9"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "node 1, #10.001: Serial device not found - check the comms settings.\n");
    EXPECT_EQ(LeftProfiles(), QStringList());
}

// The drive simulator is the same drive as the built-in simulated drives: standing both
// still at one time, parameters of 0 to 3 decimal places read alike in engineering units
// over Modbus TCP and over the simulated protocol, and writes come back alike.
TEST(Tool, ModbusTcpReadsAndWritesAsTheSimulatedProtocol)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNESK_SIM_TIME_MS", "12345");
    const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.4")));
    ASSERT_NE(port, 0);
    DriveSimProcess sim;
    sim.setEnvironment(env);
    ASSERT_TRUE(StartSim(sim, "127.0.0.4", port));
    const QStringList tcp = TcpOptions("127.0.0.4", port);

    struct Case
    {
        const char* parameter;
        const char* written; // nullptr: read only
        const char* readBack;
    };
    const Case cases[] = {
        {"#05.004", "-1234", "-1234"}, // 0 decimal places, only in the database
        {"#05.002", nullptr, nullptr}, // 0, moving
        {"#03.002", nullptr, nullptr}, // 1, moving
        {"#01.021", "7", "7.0"},       // 1
        {"#05.001", nullptr, nullptr}, // 2, moving
        {"#04.002", "-1.5", "-1.50"},  // 2
        {"#01.084", "3.25", "3.250"},  // 3
        {"#07.004", nullptr, nullptr}, // 2, where the built-in row once had 1
    };
    for (const Case& c : cases) {
        const ToolRun overSim = RunTool({"read", c.parameter}, env);
        const ToolRun overTcp = RunTool(QStringList{"read", c.parameter} + tcp, env);
        EXPECT_EQ(overSim.exitCode, 0) << c.parameter << overSim.err.toStdString();
        EXPECT_EQ(overTcp.out, overSim.out) << c.parameter << overTcp.err.toStdString();
        if (!c.written)
            continue;
        const ToolRun writeSim = RunTool({"write", c.parameter, c.written}, env);
        const ToolRun writeTcp = RunTool(QStringList{"write", c.parameter, c.written} + tcp, env);
        EXPECT_EQ(writeSim.out, QString(c.readBack) + "\n") << c.parameter << writeSim.err.toStdString();
        EXPECT_EQ(writeTcp.out, writeSim.out) << c.parameter << writeTcp.err.toStdString();
        EXPECT_EQ(RunTool(QStringList{"read", c.parameter} + tcp, env).out, writeSim.out) << c.parameter;
    }
    // Both refuse a value outside the database's range with the drive's error.
    const ToolRun tooBigSim = RunTool({"write", "1.21", "99999999"}, env);
    EXPECT_EQ(tooBigSim.exitCode, 1);
    EXPECT_EQ(tooBigSim.err, "node 1, #01.021: Value refused by the drive (out of range).\n");
    const ToolRun tooBigTcp = RunTool(QStringList{"write", "1.21", "3000.1"} + tcp, env);
    EXPECT_EQ(tooBigTcp.err, "node (127.0.0.4), #01.021: Value refused by the drive (out of range).\n");
    EXPECT_EQ(sim.interrupt(), 0);
}

// A drive that goes away during a recording: its channel's error is said when it starts
// and when the drive answers again, and the recording goes on.
TEST(ToolRecord, AnOutageOfTheDriveIsSaidWhenItStartsAndWhenItEnds)
{
    const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.3")));
    ASSERT_NE(port, 0);
    DriveSimProcess sim;
    ASSERT_TRUE(StartSim(sim, "127.0.0.3", port));

    QProcess tool;
    tool.start(QStringLiteral(VARNESK_TOOL_PATH),
               QStringList{"record", "--channel", "1=5.1"} + TcpOptions("127.0.0.3", port));
    ASSERT_TRUE(tool.waitForStarted());
    QString err;
    const auto errSays = [&](const QString& text) {
        return testsupport::waitFor(
            [&] {
                tool.waitForReadyRead(100);
                err += QString::fromLocal8Bit(tool.readAllStandardError());
                return err.contains(text);
            },
            30000);
    };
    ASSERT_TRUE(
        testsupport::waitFor([&] { return (tool.waitForReadyRead(100), tool.canReadLine()); }, 20000));
    EXPECT_EQ(tool.readLine(), "{Running}\n");

    ASSERT_EQ(sim.interrupt(), 0);
    ASSERT_TRUE(errSays("Channel 1, node (127.0.0.3): Communications failure - check connections.\n"))
        << err.toStdString();
    ASSERT_TRUE(StartSim(sim, "127.0.0.3", port));
    ASSERT_TRUE(errSays("Channel 1, node (127.0.0.3): error cleared.\n")) << err.toStdString();

    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitCode(), 0) << err.toStdString();
    EXPECT_GT(RecordedCount(QString::fromLocal8Bit(tool.readAllStandardOutput()), "channel 1"), 0);
    EXPECT_EQ(sim.interrupt(), 0);
}

namespace {

struct Point
{
    qint64 time = 0;
    double value = 0.0;
};

// Each channel's saved samples, by channel number (1 to 8), oldest first.
std::map<int, std::vector<Point>> SavedSamples(const QString& path)
{
    std::map<int, std::vector<Point>> channels;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return channels;
    QXmlStreamReader xml(&file);
    int channel = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name.startsWith("Channel_"))
            channel = name.mid(8).toInt();
        else if (channel > 0 && name.startsWith('E'))
            channels[channel].push_back(
                {xml.attributes().value("X").toLongLong(), xml.attributes().value("Y").toDouble()});
    }
    return channels;
}

// What a saved trace of a value that changes at every read shows. A plot tick holds the last
// value (one copy), and a channel that had no reading yet holds the offset, by rule; from
// its first reading on, two copies in a row are made-up samples.
struct TraceFigures
{
    qint64 lastTime = 0;   // of the last sample: where the recording stopped
    int readings = 0;      // samples whose value differs from the one before
    qint64 largestGap = 0; // ms between readings
    int longestRun = 0;    // samples in a row with one value
    bool timesInOrder = true;
    // Readings that came in after a plot tick's hold point later than their own time, and
    // were kept at the hold point's time.
    int keptAtHoldPoint = 0;
};

TraceFigures Figures(const std::vector<Point>& samples)
{
    TraceFigures f;
    if (!samples.empty())
        f.lastTime = samples.back().time;
    std::size_t i = 1;
    while (i < samples.size() && samples[i].value == samples[0].value)
        ++i; // before the first reading
    if (i >= samples.size())
        return f;
    qint64 lastReading = samples[i].time;
    f.readings = 1;
    int run = 1;
    for (++i; i < samples.size(); ++i) {
        f.timesInOrder = f.timesInOrder && samples[i].time >= samples[i - 1].time;
        if (samples[i].value == samples[i - 1].value) {
            f.longestRun = std::max(f.longestRun, ++run);
            continue;
        }
        run = 1;
        ++f.readings;
        f.keptAtHoldPoint += samples[i].time == samples[i - 1].time ? 1 : 0;
        f.largestGap = std::max(f.largestGap, samples[i].time - lastReading);
        lastReading = samples[i].time;
    }
    return f;
}

struct FourNodeRecording
{
    ToolRun run;
    std::map<int, TraceFigures> figures; // by channel
    std::map<int, std::size_t> saved;    // samples in the file, by channel
    std::map<int, int> dropped;          // sample slots dropped, by channel
};

// Records #03.002 (a triangle: a new value at every read) of four simulated drives over
// Modbus TCP at 10 ms for 2 s: channels 1 to 3 on healthy drives at 127.0.0.2 to .4,
// channel 4 on a drive at 127.0.0.5 started with `oddSwitches`.
FourNodeRecording RecordBesideAnOddNode(const QStringList& oddSwitches)
{
    FourNodeRecording r;
    const QStringList hosts{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    QList<QHostAddress> addresses;
    for (const QString& host : hosts)
        addresses << QHostAddress(host);
    const int port = FreeTcpPort(addresses);
    EXPECT_NE(port, 0);
    DriveSimProcess sims[4];
    QStringList args{"record", "--protocol", "tcp", "--port", QString::number(port)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(StartSim(sims[i], hosts[i], port, i == 3 ? oddSwitches : QStringList{}))
            << hosts[i].toStdString();
        args << "--channel" << QStringLiteral("%1=(%2):3.2").arg(i + 1).arg(hosts[i]);
    }
    const QString out = testsupport::isolatedRoot() + "/four-nodes.sco";
    r.run = RunTool(args + QStringList{"--sample-rate", "10", "--stop", "after:2", "--out", out});
    for (const auto& [channel, samples] : SavedSamples(out)) {
        r.figures[channel] = Figures(samples);
        r.saved[channel] = samples.size();
    }
    const QRegularExpression line("^Channel (\\d), node \\S+: (\\d+) sample slots dropped\\.$",
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(r.run.err); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r.dropped[m.captured(1).toInt()] = m.captured(2).toInt();
    }
    for (int channel = 1; channel <= 4; ++channel) {
        const TraceFigures& f = r.figures[channel];
        std::printf(
            "channel %d: %d readings, largest gap %lld ms, longest run %d, %d kept at a hold point, %d "
            "slots dropped\n",
            channel, f.readings, static_cast<long long>(f.largestGap), f.longestRun, f.keptAtHoldPoint,
            r.dropped[channel]);
    }
    std::printf("%s", qPrintable(r.run.err));
    return r;
}

int DroppedOf(const FourNodeRecording& r, int channel)
{
    return r.dropped.count(channel) ? r.dropped.at(channel) : 0;
}

// Every 10 ms slot from 0 to the stop was read or counted as dropped, give or take the first
// read (off the slots), the samples still queued at the stop, a turn of the triangle read as
// one value, and the slots of a read still out at the stop (a gap's worth at most).
void ExpectEverySlotAccountedFor(const TraceFigures& f, int dropped, int channel)
{
    EXPECT_NEAR(f.readings + dropped, f.lastTime / 10 + 1, 10 + f.largestGap / 10) << channel;
}

// What holds for a healthy node however busy the machine is: readings in time order, not
// one made-up copy, every 10 ms slot of the recording either read or counted as dropped,
// and more readings than a node held up by the odd one could get (`heldUpReadings`). A
// loaded machine may cost slots, and at the very start a first answer later than the
// timeout (an error that then clears).
void ExpectHealthyNodesUnhurt(const FourNodeRecording& r, int heldUpReadings)
{
    for (int channel : {1, 2, 3}) {
        const TraceFigures& f = r.figures.at(channel);
        EXPECT_TRUE(f.timesInOrder) << channel;
        // One hold copy at a plot tick (every 50 ms) with no reading since the last; a gap
        // the busy machine made may hold over more ticks, and copies beyond those are made up.
        EXPECT_LE(f.longestRun, std::max<qint64>(2, 1 + (f.largestGap + 49) / 50)) << channel;
        ExpectEverySlotAccountedFor(f, DroppedOf(r, channel), channel);
        EXPECT_GT(f.readings, heldUpReadings) << channel;
        const QString node = QStringLiteral("Channel %1, node (127.0.0.%2): ").arg(channel).arg(channel + 1);
        if (r.run.err.contains(node + "Communications failure")) {
            EXPECT_TRUE(r.run.err.contains(node + "error cleared.")) << r.run.err.toStdString();
        }
    }
}

} // namespace

// A recording holds only what was read, through the tool and its saved file: a channel on an
// address where nothing listens saves no sample; a drive that goes away in the middle leaves a
// gap that the saved file, read back, still shows as a break; the healthy drive beside them
// keeps every sample, unbroken.
TEST(ToolRecord, OverModbusTcpAFailedChannelSavesOnlyWhatWasRead)
{
    const int healthyPort = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.2")));
    const int outagePort = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.4")));
    const int silentPort = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.3"))); // nobody listens
    ASSERT_TRUE(healthyPort && outagePort && silentPort);
    DriveSimProcess healthy, outage;
    ASSERT_TRUE(StartSim(healthy, "127.0.0.2", healthyPort, {"--verbose"}));
    ASSERT_TRUE(StartSim(outage, "127.0.0.4", outagePort, {"--verbose"}));
    const auto node = [](const char* host, int port) {
        return QStringLiteral("(%1:%2)").arg(host).arg(port);
    };
    const QString sco = testsupport::isolatedRoot() + "/failed-channels.sco";

    QProcess tool;
    tool.start(QStringLiteral(VARNESK_TOOL_PATH),
               {"record", "--protocol", "tcp", "--port", QString::number(healthyPort), "--sample-rate", "10",
                "--channel", "1=" + node("127.0.0.2", healthyPort) + ":5.1", "--channel",
                "2=" + node("127.0.0.4", outagePort) + ":5.1", "--channel",
                "3=" + node("127.0.0.3", silentPort) + ":5.1", "--out", sco});
    ASSERT_TRUE(tool.waitForStarted());
    QString err;
    const auto errSays = [&](const QString& text) {
        return testsupport::waitFor(
            [&] {
                tool.waitForReadyRead(50);
                err += QString::fromLocal8Bit(tool.readAllStandardError());
                return err.contains(text);
            },
            30000);
    };
    // Reads of a drive come one a sample period at most: a count of them is recording time.
    const auto readsGrowBy = [&](DriveSimProcess& sim, int reads) {
        const int target = sim.countLines("read") + reads;
        return testsupport::waitFor([&] { return sim.countLines("read") >= target; }, 30000);
    };
    const QString failure = QStringLiteral(": Communications failure - check connections.\n");
    ASSERT_TRUE(errSays("Channel 3, node " + node("127.0.0.3", silentPort) + failure)) << err.toStdString();
    ASSERT_TRUE(readsGrowBy(outage, 50));

    outage.kill();
    ASSERT_TRUE(errSays("Channel 2, node " + node("127.0.0.4", outagePort) + failure)) << err.toStdString();
    ASSERT_TRUE(readsGrowBy(healthy, 60)); // at least 600 ms without the drive
    ASSERT_TRUE(StartSim(outage, "127.0.0.4", outagePort, {"--verbose"}));
    ASSERT_TRUE(errSays("Channel 2, node " + node("127.0.0.4", outagePort) + ": error cleared.\n"))
        << err.toStdString();
    ASSERT_TRUE(readsGrowBy(outage, 50));

    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 1) << out.toStdString(); // channel 3 got no sample

    std::array<CChannel, kScopeChannelCount> channels;
    ScopeFile::Scope scope;
    for (std::size_t i = 0; i < channels.size(); ++i)
        scope.channels[i] = &channels[i];
    QFile file(sco);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ScopeFile::Read(file, scope).ok);
    const double gap = TraceBreakGapMs(50, scope.chart.sampleRate); // the default plot rate
    const auto breaks = [&](const CChannel& c) {
        std::vector<std::pair<std::int32_t, std::int32_t>> found;
        for (std::uint32_t i = 1; i < c.heldCount(); ++i)
            if (IsTraceBreak(c.heldSample(i - 1).time, c.heldSample(i).time, gap))
                found.emplace_back(c.heldSample(i - 1).time, c.heldSample(i).time);
        return found;
    };

    const CChannel& silent = channels[2];
    EXPECT_EQ(silent.heldCount(), 0u);
    EXPECT_EQ(RecordedCount(out, "channel 3"), 0);

    const CChannel& steady = channels[0];
    EXPECT_EQ(int(steady.heldCount()), RecordedCount(out, "channel 1")); // all of it saved
    EXPECT_GE(steady.heldCount(), 100u);
    // Its first reading is the recording's first: within the first sample period (a busy
    // machine may hand it over a few milliseconds into it).
    EXPECT_LT(steady.heldSample(0).time, scope.chart.sampleRate);
    EXPECT_TRUE(breaks(steady).empty());

    const CChannel& broken = channels[1];
    EXPECT_EQ(int(broken.heldCount()), RecordedCount(out, "channel 2"));
    const auto gaps = breaks(broken);
    ASSERT_EQ(gaps.size(), 1u) << broken.heldCount();
    EXPECT_GE(gaps[0].second - gaps[0].first, 500);
    EXPECT_LT(gaps[0].second, steady.lastSample().time);
    EXPECT_EQ(healthy.interrupt(), 0);
    EXPECT_EQ(outage.interrupt(), 0);
}

// Three healthy drives beside one that accepts the connection and never answers.
TEST(ToolRecord, OverModbusTcpASilentNodeHoldsUpNoOtherAndIsReported)
{
    const FourNodeRecording r = RecordBesideAnOddNode({"--silent"});
    EXPECT_EQ(r.run.exitCode, 1) << r.run.out.toStdString(); // a channel without a sample
    EXPECT_TRUE(
        r.run.err.startsWith("Channel 4, node (127.0.0.5): Communications failure - check connections.\n") ||
        r.run.err.contains("\nChannel 4, node (127.0.0.5): Communications failure - check connections.\n"))
        << r.run.err.toStdString();
    EXPECT_FALSE(r.run.err.contains("Channel 4, node (127.0.0.5): error cleared."))
        << r.run.err.toStdString();
    // Never read, so nothing of it is in the file: no offset, no hold points, no last value.
    EXPECT_EQ(r.saved.count(4) ? r.saved.at(4) : 0u, 0u);
    // At least 2 s of its slots, less the one read waiting for its timeout at the end.
    EXPECT_GE(DroppedOf(r, 4), 150);
    // Held up by it, a node would get a reading per timeout (200 ms); a fourth of its slots
    // leaves a loaded machine a wide margin.
    ExpectHealthyNodesUnhurt(r, static_cast<int>(r.figures.at(1).lastTime / 10 / 4));
}

// A drive that takes 50 ms over each answer fills at most one slot in five, and loses the
// others; the other nodes are not slowed to its pace.
TEST(ToolRecord, OverModbusTcpASlowNodeSlowsNoOther)
{
    const FourNodeRecording r = RecordBesideAnOddNode({"--slow", "50"});
    EXPECT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    const TraceFigures& slow = r.figures.at(4);
    EXPECT_GE(slow.readings, 1);
    EXPECT_LE(slow.readings, slow.lastTime / 50 + 1); // never more than one per 50 ms
    EXPECT_GE(slow.largestGap, 50);
    ExpectEverySlotAccountedFor(slow, DroppedOf(r, 4), 4);
    // Held up by it, a node would read at its pace; twice that leaves a loaded machine a wide margin.
    ExpectHealthyNodesUnhurt(r, 2 * static_cast<int>(slow.lastTime / 50 + 1));
}
#endif

// --pre-trigger keeps up to that much from before the start edge: the saved file starts at
// the first kept sample and marks the edge at the span kept.
TEST(ToolRecord, PreTriggerKeepsTheSamplesBeforeTheEdgeInTheFile)
{
    const QString sco = testsupport::isolatedRoot() + "/pre-trigger.sco";
    const ToolRun r = RunTool({"record", "--channel", "1=#05.001", "--start", "rising:1:0", "--pre-trigger",
                               "0.5", "--stop", "after:1", "--out", sco});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile file(sco);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("PreTrigger=500\r\n"));
    const auto mark = QRegularExpression("TriggerTime=(\\d+)\r\n").match(text);
    ASSERT_TRUE(mark.hasMatch());
    const int edge = mark.captured(1).toInt();
    EXPECT_GT(edge, 0);
    EXPECT_LE(edge, 510); // never more than asked (a sample's ms truncated on top)
    QList<int> times;
    for (const auto& m : QRegularExpression("<E\\d+ X=\"(\\d+)\"").globalMatch(text))
        times << m.captured(1).toInt();
    ASSERT_FALSE(times.isEmpty());
    EXPECT_EQ(times.front(), 0);
    int before = 0;
    for (int t : times)
        before += t < edge ? 1 : 0;
    EXPECT_GE(before, edge / 10 / 2); // 10 ms sampling: the span before the edge holds samples
}
