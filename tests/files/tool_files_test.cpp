// The file commands of the built varnesk-tool, run as a separate process.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Holds one run's exit code and its whole standard output and error, decoded as UTF-8, so a failed
// assertion can quote the tool's own error text.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool with the current environment plus VARNESK_PLUGIN_DIR set to the build's plugin
// folder, then waits up to 60 seconds. A timeout is a non-fatal failure naming the arguments, and
// the code and both streams are still read and returned.
ToolRun RunTool(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNESK_PLUGIN_DIR", QStringLiteral(VARNESK_PLUGIN_PATH));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VARNESK_TOOL_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing output shows up
// as a failed comparison rather than an error in the test itself.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Records two analog channels and one digital channel for one second, then reads the file back
// through info --json and export. It checks that the sample counts, settings sections and heading
// row agree with what was asked for.
TEST(ToolFiles, RecordSavesAScopeFileThatInfoAndExportRead)
{
    QTemporaryDir dir;
    const QString sco = dir.filePath("run.sco");
    // A channel is given as slot=parameter or slot=node:parameter. The 3=2:1.21 form is what later
    // shows up as NodeAddr 2 and as the CH3Comms address 2.
    const ToolRun rec = RunTool({"record", "--channel", "1=5.1", "--channel", "3=2:1.21", "--digital",
                                 "2=10.40.1", "--stop", "after:1", "--out", sco});
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();

    const ToolRun info = RunTool({"info", sco, "--json"});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(info.out.toUtf8()).object();
    EXPECT_EQ(json["format"].toString(), "sco");
    const QJsonArray channels = json["channels"].toArray();
    // The JSON lists 12 channel slots whether or not they were recorded. In the loop below, index
    // 0 is channel 1, index 2 is channel 3 and index 9 is digital 2.
    ASSERT_EQ(channels.size(), 12);
    // The counts the recording printed are the counts the file holds.
    for (const auto& [index, name] : {std::pair{0, "channel 1"}, {2, "channel 3"}, {9, "digital 2"}}) {
        // One second yields more than 50 samples, but the exact count varies from run to run, so
        // it is matched against the summary that the record command printed rather than against a
        // constant.
        const qint64 count = channels[index].toObject()["count"].toInteger();
        EXPECT_GT(count, 50);
        EXPECT_TRUE(rec.out.contains(QStringLiteral("%1: ").arg(name)) &&
                    rec.out.contains(QStringLiteral(": %1 samples").arg(count)))
            << name << " " << rec.out.toStdString();
        const QJsonObject channel = channels[index].toObject();
        // X values must rise, so the first sample's X is strictly below the last one's.
        EXPECT_LT(channel["first"].toObject()["x"].toInt(), channel["last"].toObject()["x"].toInt());
    }
    const QJsonObject sections = json["sections"].toObject();
    EXPECT_EQ(sections["Channel 3 Settings"].toObject()["NodeAddr"].toString(), "2");
    EXPECT_EQ(sections["RunModes Data"].toObject()["Stop After Time"].toInteger(), 1);
    EXPECT_FALSE(sections["RunModes Data"].toObject().contains("Trigger Mode")); // never read back
    EXPECT_EQ(json["addresses"].toObject()["CH3Comms"].toObject()["Address"].toString(), "2");

    const QString txt = dir.filePath("run.TXT");
    // --no-digital leaves only the two analog columns after X, and --headings adds the heading row
    // checked below.
    const ToolRun exported = RunTool({"export", sco, txt, "--headings", "--no-digital"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QList<QByteArray> lines = ReadAll(txt).split('\n');
    // Each heading is #menu.parameter, padded to two and three digits, followed by the node in
    // braces. 5.1 with the default node gives #05.001 {1}, and 2:1.21 gives #01.021 {2}. Each line
    // ends in CR, because the split is on LF only.
    EXPECT_EQ(lines[0], QByteArray("X\t#05.001 {1}\t#01.021 {2}\r"));
    // The first data row starts at X 0.
    EXPECT_TRUE(lines[1].startsWith("0\t"));

    const QString bare = dir.filePath("bare.sco");
    // --no-samples saves without trace data. The file must still close with the Addresses and
    // Scope tags and have no newline after the last tag.
    ASSERT_EQ(RunTool({"record", "--channel", "1=5.1", "--stop", "after:1", "--out", bare, "--no-samples"})
                  .exitCode,
              0);
    EXPECT_TRUE(ReadAll(bare).endsWith("</Addresses>\n</Scope>"));
}

// Saves two analog and two digital channels and checks the colours and digital settings written
// into each section. It then checks that convert loads and re-saves the file without changing a
// byte.
TEST(ToolFiles, RecordedScopesTakeThePaletteAndConvertReSavesThemByteForByte)
{
    QTemporaryDir dir;
    const QString sco = dir.filePath("run.sco");
    const ToolRun rec = RunTool({"record", "--channel", "1=5.1", "--channel", "3=5.3", "--digital",
                                 "1=10.40.1", "--digital", "2=10.40.2", "--stop", "after:1", "--out", sco});
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    // Settings sections use CRLF line ends. Channel 4 is not recorded, yet its section still
    // carries a colour, so an unused slot gets the colour for its index too.
    const QByteArray recorded = ReadAll(sco);
    // The colours the program gives each channel's index, and the digital bands.
    for (const char* expected :
         {"[Channel 1 Settings]\r\nColour=65535\r\n", "[Channel 3 Settings]\r\nColour=65280\r\n",
          "[Channel 4 Settings]\r\nColour=16777215\r\n", "[DigiChannel 2 Settings]\r\nColour=255\r\n"})
        EXPECT_TRUE(recorded.contains(expected)) << expected;
    // The bit from --digital 2=10.40.2 is saved as BitNumber=2, with these keys in exactly this
    // order.
    EXPECT_TRUE(
        recorded.contains("Offset=2\r\nScaling=1000\r\nObjectType=1\r\nArrayIndex=0\r\nBitNumber=2\r\n"));
    ASSERT_TRUE(recorded.contains("<DigiChannel_2 NumElements="));

    const QString again = dir.filePath("again.sco");
    const ToolRun convert = RunTool({"convert", sco, again});
    ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    // Byte equality means convert's load and save keep every field, line ending and value
    // formatting of the recorded file.
    EXPECT_EQ(ReadAll(again), recorded);
}

// When the output folder does not exist, record exits with 1, says so on standard error and keeps
// the recording under XDG_DATA_HOME instead.
TEST(ToolFiles, ARecordingThatCannotBeWrittenIsKeptInTheUserDataFolder)
{
    QTemporaryDir dir;
    const ToolRun rec = RunTool(
        {"record", "--channel", "1=5.1", "--stop", "after:1", "--out", dir.filePath("missing/kept.sco")});
    EXPECT_EQ(rec.exitCode, 1);
    // The pattern is anchored at the start, so nothing may come before these two lines, and the
    // group captures the fallback path.
    const QRegularExpression said(
        "^File could not be opened: error code=3\nThe recording was saved to (.+) instead\\.\n");
    const QRegularExpressionMatch m = said.match(rec.err);
    ASSERT_TRUE(m.hasMatch()) << rec.err.toStdString();
    const QString kept = m.captured(1);
    // The fallback name starts with the requested base name, kept, followed by a dash, and keeps
    // the .sco suffix.
    EXPECT_TRUE(kept.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/Dornwick/Varnesk/kept-"))
        << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(".sco"));
    EXPECT_TRUE(ReadAll(kept).contains("<Channel_1 NumElements=")) << kept.toStdString();
    // The fallback file lies outside the temporary folder, so it is removed by hand.
    QFile::remove(kept);
}

// Builds a binary .dat capture by hand, converts it to a scope file and also reads it directly
// with info.
TEST(ToolFiles, ConvertWritesADatFileAsAScopeFile)
{
    QTemporaryDir dir;
    // Header, one block of two unsigned 16-bit samples with one decimal place, end marker, address table.
    QByteArray dat(64, '\0');
    dat += QByteArray::fromHex("0000000C0003000100"
                               "0AFF38"
                               "00000000");
    dat += QByteArray::fromHex("00050003"
                               "00000000"
                               "00000000"
                               "00000000");
    // These fields are written only after both blocks are appended, so the first word holds the
    // final length of the whole buffer.
    qToBigEndian<quint32>(quint32(dat.size()), dat.data());
    qToBigEndian<quint32>(2, dat.data() + 16);
    qToBigEndian<quint32>(5000, dat.data() + 20);
    qToBigEndian<quint32>(80, dat.data() + 52);
    const QString datPath = dir.filePath("old.dat");
    {
        // The inner scope closes the file, so its data is flushed before the tool reads it.
        QFile f(datPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dat);
    }
    const QString sco = dir.filePath("old.sco");
    const ToolRun convert = RunTool({"convert", datPath, sco});
    ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    const QByteArray file = ReadAll(sco);
    // NumElements and BufferSize both equal the two stored samples, and Y is written with three
    // decimals.
    EXPECT_TRUE(file.contains("<Channel_1 NumElements=\"2\" BufferSize=\"2\">\n<E0 X=\"0\" Y=\"1.000\" />\n"
                              "<E1 X=\"5\" Y=\"6533.600\" />\n</Channel_1>\n"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("SampleRate=5\r\n"));

    // info reads the .dat directly, without converting it first.
    const ToolRun info = RunTool({"info", datPath});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.out.contains("Channel 1: #05.003 node 1, enabled, 2 samples, 0 ms to 5 ms"))
        << info.out.toStdString();
}

// A scope file holding only "<Scope" makes info and convert fail with exit code 1 and the same
// message. Missing or incomplete arguments are usage errors with exit code 2.
TEST(ToolFiles, BadFilesAndArgumentsAreReported)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.sco");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Scope\n");
    }
    const ToolRun info = RunTool({"info", bad});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.err, "Error reading scope file header information or chart data.\n\n" + bad + "\n");
    const ToolRun convert = RunTool({"convert", bad, dir.filePath("x.sco")});
    EXPECT_EQ(convert.exitCode, 1);
    EXPECT_EQ(convert.err, info.err);
    // A failed load must leave no output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.sco")));
    EXPECT_EQ(RunTool({"convert", bad}).exitCode, 2);
    // This record has neither --out nor --stop and is refused as a usage error.
    EXPECT_EQ(RunTool({"record", "--channel", "1=5.1", "--no-samples"}).exitCode, 2);
    EXPECT_EQ(RunTool({"export", bad}).exitCode, 2);
}

// Another program cuts a large scope file short while the tool loads it: the tool reports
// the load error and ends normally instead of being killed.
TEST(ToolFiles, AScopeFileCutShortWhileItLoadsIsALoadError)
{
    QTemporaryDir dir;
    const QString sco = dir.filePath("cut.sco");
    // One block of lines, E0 to E9999, is written over and over, so element names repeat. Only the
    // file's size matters here.
    QByteArray lines;
    for (int k = 0; k < 10'000; ++k)
        lines += "<E" + QByteArray::number(k) + " X=\"" + QByteArray::number(k + 1) + "\" Y=\"-12.500\" />\n";
    // The finished size is kept so the file can later be cut to a fifth of it.
    qint64 size = 0;
    {
        QFile f(sco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scope>\n<TraceData decsep=\".\">\n"
                "<Channel_1 NumElements=\"4000000\" BufferSize=\"4000000\">\n");
        // Large enough for its later half to be parsed on a second thread.
        while (f.size() < (qint64(100) << 20))
            ASSERT_EQ(f.write(lines), lines.size());
        f.write("</Channel_1>\n</TraceData>\n</Scope>");
        size = f.size();
    }

    // Cut the moment the tool first reads from the file (its size taken), well before it
    // can have read it all.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_ACCESS fires on the tool's first read of the file. The watch is set up before the tool
    // starts so that this first read cannot be missed.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(sco).constData(), IN_ACCESS), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNESK_PLUGIN_DIR", QStringLiteral(VARNESK_PLUGIN_PATH));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VARNESK_TOOL_PATH), {"info", sco});
    // poll blocks until that first read event arrives, or for up to 60 seconds, and the file is
    // shrunk immediately afterwards.
    pollfd reading{watch, POLLIN, 0};
    ASSERT_EQ(::poll(&reading, 1, 60'000), 1) << "the tool never read the file";
    // After the cut, 4 of every 5 bytes the tool expects to find are gone.
    ASSERT_TRUE(QFile::resize(sco, size / 5));
    ::close(watch);

    ASSERT_TRUE(p.waitForFinished(60'000));
    // The tool must exit normally. A kill by a signal would be a crash exit, which this message
    // reports.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "killed by signal " << p.exitCode();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).toStdString(),
              ("Error reading scope file header information or chart data.\n\n" + sco + "\n").toStdString());
}
