// The print and image commands of the built varnesk-tool, run as a separate process: the PDF
// read back with poppler's tools, the pictures with Qt's readers.
#include "capture/channel.h"
#include "capture/channelid.h"
#include "files/scopefile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Exit code and decoded standard output and error of one run.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool as a user runs it: no QT_QPA_PLATFORM, so the commands must choose a platform
// that needs no screen by themselves.
ToolRun RunProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Waits up to 60 seconds; a timeout is a non-fatal failure that names the arguments.
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs the built tool through RunProgram, so QT_QPA_PLATFORM is unset here too. Unlike the
// file-command tests, VARNESK_PLUGIN_DIR is not set.
ToolRun RunTool(const QStringList& args)
{
    return RunProgram(QStringLiteral(VARNESK_TOOL_PATH), args);
}

// Runs a poppler-utils program and returns its standard output. A timeout or a non-zero exit is
// recorded as a non-fatal failure, so a missing program shows up as failures rather than as a
// stopped test.
QString Poppler(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString() << " (poppler-utils)";
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the page count from pdfinfo's Pages line. MultilineOption lets ^ and $ match at each line,
// and -1 means no such line was found, which fails any page-count comparison.
int PdfPages(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(Poppler(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// -f and -l are both set to the same page, so only that page is extracted. -layout keeps table
// columns on their lines, and the trailing - sends the text to standard output.
QString PdfPageText(const QString& pdf, int page)
{
    return Poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small saved scope, "motor.sco": analog channel 1 (#05.001) a ramp, digital channel 1
// (#10.040 bit 3) a square wave, 200 samples 10 ms apart.
class ToolOutput : public ::testing::Test
{
protected:
    // Gives every ChannelId a freshly reset channel, fills two of them and saves motor.sco into
    // the temporary folder before each test. A failed save stops the test before its body runs.
    void SetUp() override
    {
        // The scope holds plain pointers, so owned keeps the channels alive until Save returns.
        // They are freed when SetUp ends.
        std::array<std::unique_ptr<CChannel>, kScopeChannelCount> owned;
        ScopeFile::Scope scope;
        for (const ChannelId id : ChannelId::all()) {
            owned[id.scopeIndex()] = std::make_unique<CChannel>();
            owned[id.scopeIndex()]->ResetSettings(id);
            scope.channels[id.scopeIndex()] = owned[id.scopeIndex()].get();
        }
        // Enables one channel, sets its menu, parameter, bit and description, and pushes 200
        // samples at X 0, 10, and so on up to 1990.
        const auto fill = [&](ChannelId id, int menu, int parameter, int bit, const char* description) {
            CChannel& c = *owned[id.scopeIndex()];
            c.enabled = true;
            c.menu = menu;
            c.parameter = parameter;
            c.bitNumber = bit;
            c.paramDesc = QString::fromLatin1(description);
            c.Configure(256, 256, 0);
            // The digital value is (k/20)%2: k from 0 to 19 gives 0, k from 20 to 39 gives 1, and
            // so on. The analog value ramps from 0 to 995 in steps of 5.
            for (int k = 0; k < 200; ++k)
                c.Push(k * 10, id.isDigital() ? (k / 20) % 2 : k * 5.0);
        };
        fill(ChannelId::analog(0), 5, 1, 0, "Motor speed");
        fill(ChannelId::digital(0), 10, 40, 3, "Drive healthy");
        scope.info = QStringLiteral("Test rig");
        ASSERT_EQ(ScopeFile::Save(sco, scope, {}, true).status, ScopeFile::SaveStatus::Ok);
    }

    // dir is declared before sco, so it already exists when sco's initializer calls filePath.
    QTemporaryDir dir;
    QString sco = dir.filePath(QStringLiteral("motor.sco"));
};

// Runs print with no mode and with each mode given explicitly. Each run must produce a two-page
// PDF on letter paper.
TEST_F(ToolOutput, PrintWritesTwoLetterPagesInEitherMode)
{
    for (const QStringList& mode :
         {QStringList(), QStringList{"--mode", "line"}, QStringList{"--mode", "colour"}}) {
        // The joined mode arguments make the names distinct: motor.pdf, motor--modeline.pdf and
        // motor--modecolour.pdf.
        const QString pdf = dir.filePath(QStringLiteral("motor%1.pdf").arg(mode.join(QString())));
        const ToolRun run = RunTool(QStringList{"print", sco, pdf} + mode);
        ASSERT_EQ(run.exitCode, 0) << mode.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));
        EXPECT_EQ(PdfPages(pdf), 2) << mode.join(' ').toStdString();
        // pdfinfo names a recognised page size in parentheses after the page dimensions.
        EXPECT_TRUE(Poppler(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("(letter)")));
    }
}

// What the printout says on each page, as a reader of the PDF finds it.
TEST_F(ToolOutput, PrintedPagesHoldTheHeaderTimebaseChannelTablesAndFooters)
{
    const QString pdf = dir.filePath(QStringLiteral("motor.pdf"));
    const ToolRun run = RunTool({"print", sco, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(PdfPages(pdf), 2);
    // Both pages must repeat the header, with the file's base name, the timebase fields and the
    // headings of the channel table.
    const QStringList shared{"Varnesk - motor", "Sample rate:", "Time/div:", "Channel", "Line",
                             "Parameter",       "Offset",       "Scaling",   "Units",   "Node",
                             "Description"};
    const QString page1 = PdfPageText(pdf, 1);
    const QString page2 = PdfPageText(pdf, 2);
    for (const QString& text : shared) {
        EXPECT_TRUE(page1.contains(text)) << "page 1 lacks " << text.toStdString() << ":\n"
                                          << page1.toStdString();
        EXPECT_TRUE(page2.contains(text)) << "page 2 lacks " << text.toStdString() << ":\n"
                                          << page2.toStdString();
    }
    EXPECT_FALSE(page1.contains(QStringLiteral("motor.sco"))); // the header drops the suffix
    // Each page's table lists its own channels; only the digital one has a bit column.
    EXPECT_TRUE(page1.contains(QStringLiteral("Motor speed")));
    EXPECT_FALSE(page1.contains(QStringLiteral("Drive healthy")));
    EXPECT_FALSE(page1.contains(QStringLiteral("Bit #")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Drive healthy")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Bit #")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Page 1")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Page 2")));
}

// Each case must exit with its own code and message. Code 1 means the scope could not be read or
// the PDF could not be written, and code 2 means bad arguments.
TEST_F(ToolOutput, PrintErrorsAreReportedAndWriteNothing)
{
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    struct Case
    {
        QStringList args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"print", dir.filePath("missing.sco"), pdf}, 1, "Error reading scope file"},
        {{"print", sco, dir.filePath("no/such/folder/out.pdf")}, 1, "Cannot write"},
        {{"print", sco}, 2, "print takes a scope file and a PDF file"},
        {{"print", sco, pdf, "extra.pdf"}, 2, "print takes a scope file and a PDF file"},
        {{"print", sco, pdf, "--mode", "sepia"}, 2, "--mode takes colour or line"},
        {{"print", sco, pdf, "--mode"}, 2, "--mode"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message)))
            << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        // This is checked after every case, so the first case that writes out.pdf fails itself and
        // every case after it.
        EXPECT_FALSE(QFile::exists(pdf)) << c.args.join(' ').toStdString();
    }
}

// The enhanced metafile's header record (EMR_HEADER), as readers of the format take it.
struct EmfHeader
{
    // Record type and the header record's size in bytes.
    quint32 type = 0, size = 0;
    // bounds is the picture's extent in device pixels and frame is the same in 0.01 mm, each given
    // as left, top, right, bottom.
    qint32 bounds[4] = {}, frame[4] = {};
    // Signature, file length in bytes, record count, and the description's length in UTF-16 units
    // with its byte offset.
    quint32 signature = 0, bytes = 0, records = 0, descriptionChars = 0, descriptionOffset = 0;
    QString description;
};

// Returns an all-zero header when the data is shorter than the 88-byte fixed part. Otherwise it
// reads each little-endian field at its fixed offset.
EmfHeader ReadEmfHeader(const QByteArray& emf)
{
    EmfHeader h;
    if (emf.size() < 88)
        return h;
    const auto u32 = [&](int offset) { return qFromLittleEndian<quint32>(emf.constData() + offset); };
    h.type = u32(0);
    h.size = u32(4);
    for (int i = 0; i < 4; ++i) {
        h.bounds[i] = static_cast<qint32>(u32(8 + 4 * i));
        h.frame[i] = static_cast<qint32>(u32(24 + 4 * i));
    }
    h.signature = u32(40);
    h.bytes = u32(48);
    h.records = u32(52);
    h.descriptionChars = u32(60);
    h.descriptionOffset = u32(64);
    // The description is read only when it starts at or after byte 88 and its 2 × chars bytes end
    // within the record's stated size. For example, offset 100 with 20 chars ends at byte 140.
    if (h.descriptionOffset >= 88 && h.descriptionOffset + 2 * qint64(h.descriptionChars) <= h.size)
        h.description = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(emf.constData() + h.descriptionOffset), h.descriptionChars);
    return h;
}

// The SVG's <title>, or nothing.
QString SvgTitle(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    // Returns the text of the first title element at any depth. A parse error makes atEnd true,
    // which ends the loop and gives an empty string.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("title"))
            return xml.readElementText();
    return {};
}

// For each graph, writes a PNG and an SVG at explicit sizes and two metafiles at the default size,
// then checks each with a reader for its format.
TEST_F(ToolOutput, ImageWritesEachFormatAtTheRequestedSizeForEitherGraph)
{
    for (const bool digital : {false, true}) {
        // The graph's section name is also the title that the SVG and the metafile description
        // must carry.
        const QString graph = QLatin1String(digital ? "DigitalGraph Data" : "AnalogGraph Data");
        const QStringList which = digital ? QStringList{"--digital"} : QStringList();
        const QString name = digital ? QStringLiteral("digital") : QStringLiteral("analog");
        SCOPED_TRACE(name.toStdString());

        const QString png = dir.filePath(name + QStringLiteral(".png"));
        ToolRun run = RunTool(QStringList{"image", sco, png, "--size", "640x360"} + which);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage image(png);
        EXPECT_EQ(image.size(), QSize(640, 360));

        const QString svg = dir.filePath(name + QStringLiteral(".svg"));
        run = RunTool(QStringList{"image", sco, svg, "--size", "500x300"} + which);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QSvgRenderer renderer(svg);
        EXPECT_TRUE(renderer.isValid());
        // In pixels: the view box, or the width and height when they are given in pixels.
        EXPECT_TRUE(renderer.viewBox().size() == QSize(500, 300) || renderer.defaultSize() == QSize(500, 300))
            << renderer.viewBox().width() << "x" << renderer.viewBox().height();
        EXPECT_EQ(SvgTitle(ReadAll(svg)), graph);

        // The default size, and ".wmf" taken as the enhanced metafile it holds.
        for (const char* suffix : {".emf", ".WMF"}) {
            const QString path = dir.filePath(name + QLatin1String(suffix));
            run = RunTool(QStringList{"image", sco, path} + which);
            ASSERT_EQ(run.exitCode, 0) << suffix << ": " << run.err.toStdString();
            const QByteArray emf = ReadAll(path);
            const EmfHeader h = ReadEmfHeader(emf);
            EXPECT_EQ(h.type, 1u) << suffix; // EMR_HEADER
            EXPECT_GE(h.size, 88u);
            EXPECT_EQ(h.size % 4, 0u);
            // The header record must fit inside the file that was written.
            EXPECT_LE(h.size, static_cast<quint32>(emf.size()));
            EXPECT_EQ(h.signature, 0x464D4520u); // " EMF"
            EXPECT_EQ(h.bytes, static_cast<quint32>(emf.size()));
            EXPECT_GE(h.records, 2u); // at least the header and the end-of-file record
            // Bounds in pixels within 800 x 600; the frame (0.01 mm) of the same proportions.
            EXPECT_GE(h.bounds[0], 0);
            EXPECT_GE(h.bounds[1], 0);
            EXPECT_LE(h.bounds[2], 800);
            EXPECT_LE(h.bounds[3], 600);
            EXPECT_LT(h.bounds[0], h.bounds[2]);
            EXPECT_LT(h.bounds[1], h.bounds[3]);
            // Only the frame's proportions are compared: within 0.02 of 800/600, about 1.333.
            const double frameWidth = h.frame[2] - h.frame[0], frameHeight = h.frame[3] - h.frame[1];
            ASSERT_GT(frameHeight, 0);
            EXPECT_NEAR(frameWidth / frameHeight, 800.0 / 600.0, 0.02);
            // The description is a series of null-separated strings, so the graph name must be one
            // whole piece of it.
            EXPECT_TRUE(h.description.split(QChar(0)).contains(graph)) << h.description.toStdString();
        }
    }
    // The two graphs are two pictures.
    EXPECT_NE(ReadAll(dir.filePath("analog.png")), ReadAll(dir.filePath("digital.png")));
}

// Argument problems exit with 2 and write nothing. Once the arguments are valid, a missing scope
// file is a load failure with exit code 1 instead.
TEST_F(ToolOutput, ImageArgumentErrorsAreUsageErrorsAndWriteNothing)
{
    const QString png = dir.filePath(QStringLiteral("out.png"));
    struct Case
    {
        QStringList args;
        const char* message;
    };
    // The size cases show that the value must be WIDTHxHEIGHT with both sides positive and within
    // a bound that 20000 exceeds.
    const Case cases[] = {
        {{"image", sco}, "image takes a scope file and a picture"},
        {{"image", sco, png, "more.png"}, "image takes a scope file and a picture"},
        {{"image", sco, dir.filePath("out.bmp")}, "image writes a .svg, .png or .emf"},
        {{"image", sco, dir.filePath("out")}, "image writes a .svg, .png or .emf"},
        {{"image", sco, png, "--size", "800"}, "--size takes WIDTHxHEIGHT"},
        {{"image", sco, png, "--size", "0x600"}, "--size takes WIDTHxHEIGHT"},
        {{"image", sco, png, "--size", "800x-6"}, "--size takes WIDTHxHEIGHT"},
        {{"image", sco, png, "--size", "20000x600"}, "--size takes WIDTHxHEIGHT"},
        {{"image", sco, png, "--size", "wide"}, "--size takes WIDTHxHEIGHT"},
        {{"image", sco, png, "--colour"}, "--colour"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message)))
            << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(png)) << c.args.join(' ').toStdString();
    }
    const ToolRun missing = RunTool({"image", dir.filePath("missing.sco"), png});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Error reading scope file")))
        << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(png));
}

// A tool copied away from its prefix has no output module: print and image say so, and the
// other commands, which never load it, work as before.
TEST_F(ToolOutput, WithoutTheModulePrintAndImageFailClearlyAndOtherCommandsWork)
{
    // The copy sits alone in a bin folder under a fresh prefix inside the temporary folder, with
    // nothing installed beside it.
    const QString bin = dir.filePath(QStringLiteral("prefix/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString tool = bin + QStringLiteral("/varnesk-tool");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNESK_TOOL_PATH), tool));
    for (const char* command : {"print", "image"}) {
        // image is also given a .pdf path. Exit code 1 rather than the usage code 2 means the
        // module failure is reported before the picture suffix is checked.
        const ToolRun run = RunProgram(tool, {command, sco, dir.filePath("out.pdf")});
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_TRUE(run.err.contains(QStringLiteral("varnesk-tool-output.so, which cannot be loaded")))
            << run.err.toStdString();
    }
    // Run through the copy rather than the built tool, info must still succeed and print its
    // summary.
    const ToolRun info = RunProgram(tool, {"info", sco});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("scope file")));
}

} // namespace
