// The printout of a scope: its modes, the pages as drawn, and a PDF read back as text.
#include "output/printscope.h"

#include "comms/comms.h"
#include "components/graph/graph.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/colourref.h"
#include "platform/userprompt.h"
#include "tests/capture/fakeloopserver.h"
#include "view/chartrecorderview.h"

#include "isolatedfolders.h"
#include "qtprinters.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The members are destroyed in reverse order: the view goes before the document, and the fake
// server and clock outlive the document that uses them.
struct Printout : ::testing::Test
{
    FakeLoopServer server;
    ManualClock clock{1000.0};
    ScriptedUserPrompt prompt;
    std::unique_ptr<CChartRecorderDoc> doc;
    std::unique_ptr<CChartRecorderView> view;

    void SetUp() override
    {
        // The document is made first because the view is built on it.
        doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(&server), clock);
        view = std::make_unique<CChartRecorderView>(*doc);
        doc->engine().setSettingsName("profile");
        view->resize(800, 600);
    }
    RecordingEngine& engine() { return doc->engine(); }
    CChannel& bind(ChannelId id, int menu, int parameter)
    {
        // Besides the menu and parameter, this enables the channel and gives it fixed units and a
        // description. It returns the channel so the caller can set more, such as a colour.
        CChannel& c = engine().channel(id);
        c.menu = menu;
        c.parameter = parameter;
        c.enabled = true;
        c.paramUnits = QStringLiteral("rpm");
        c.paramDesc = QStringLiteral("Motor speed");
        return c;
    }
    // Two seconds of channels 1 and 2 (#05.003, #05.004) at 10 ms: a saw tooth each.
    void record()
    {
        bind(ChannelId::analog(0), 5, 3);
        bind(ChannelId::analog(1), 5, 4).colour = 0x00FF00;
        engine().StartCommand();
        const double t0 = clock.nowMs();
        // t runs from 0 to 2000 in 10 ms steps, giving 201 samples per channel that go from -100
        // to 90 and back, with the second channel mirrored. Every 50 ms the waiting data is taken
        // in, the clock moves to that sample's time, and a plot tick follows.
        for (int t = 0; t <= 2000; t += 10) {
            server.sample("1", 5, 3, t % 200 - 100, t0 + t);
            server.sample("1", 5, 4, 100 - t % 200, t0 + t);
            if (t % 50 == 0) {
                engine().OnDataWaiting(60);
                clock.setMs(t0 + t);
                engine().OnPlotTick();
            }
        }
        engine().Stop(false);
    }
    // The page drawn on a 100 dpi letter-sized image.
    static QImage Page(CPrintScope& printout, int page)
    {
        // At 3937 dots per metre, which is 100 dpi, 850 by 1100 pixels is 8.5 by 11 inches; the
        // image is filled white first so that undrawn areas read as paper.
        QImage image(850, 1100, QImage::Format_RGB32);
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.fill(Qt::white);
        QPainter painter(&image);
        printout.PrintPage(painter, image.rect(), page);
        return image;
    }
    // Both pages into a PDF, and each page's text as pdftotext reads it.
    QStringList PdfPages(const QString& title)
    {
        const QString path = testsupport::isolatedRoot() + QStringLiteral("/printout.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setColorMode(QPrinter::Color);
        EXPECT_TRUE(PrintScope(printer, *view, title, PrintSettings{}));
        QStringList pages;
        // Up to three pages are asked for so that an unexpected third page shows up in the count;
        // pdftotext fails on a page that does not exist, which ends the loop.
        for (int page = 1; page <= 3; ++page) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                        QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
            EXPECT_TRUE(text.waitForFinished(30000)) << "pdftotext is installed by scripts/bootstrap";
            if (text.exitCode() != 0)
                break; // no such page
            pages << QString::fromUtf8(text.readAllStandardOutput());
        }
        return pages;
    }
};

// The plot area's shade halfway up its graph, off the grid and the traces' middle.
int PlotShade(const QImage& page, const QRectF& graph)
{
    return qGray(
        page.pixel(int(graph.left() + graph.width() * 0.57), int(graph.top() + graph.height() * 0.23)));
}

} // namespace

TEST_F(Printout, TheModeFollowsTheSettingAndThePrinter)
{
    const struct
    {
        int printMode;
        bool colourPrinter;
        bool lineStyles;
    } cases[] = {{0, true, true}, {1, false, false}, {2, true, false}, {2, false, true}, {7, false, true}};
    for (const auto& c : cases) {
        PrintSettings settings;
        settings.printMode = c.printMode;
        CPrintScope printout(*view, QStringLiteral("a.sco"), settings, c.colourPrinter);
        EXPECT_EQ(printout.lineStyleMode(), c.lineStyles) << c.printMode << " " << c.colourPrinter;
    }
}

// A black chart prints white, with the traces' colours inverted, unless the setting keeps the
// screen's colours; a chart of another colour keeps it.
TEST_F(Printout, ABlackChartPrintsWhiteUnlessTheSettingKeepsItsColours)
{
    record();
    const struct
    {
        std::uint32_t back;
        bool keep;
        bool white;
    } cases[] = {{0x000000, false, true}, {0x000000, true, false}, {0x400000, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back);
        // The third case is a colour that is not black, which keeps its shade whatever the
        // setting.
        engine().chartData().backColour = c.back;
        view->ApplyChartData();
        PrintSettings settings;
        settings.printMode = 1;
        settings.disableColourInvert = c.keep;
        CPrintScope printout(*view, QStringLiteral("a.sco"), settings, true);
        EXPECT_EQ(printout.invertsColours(), c.white);
        const QImage page = Page(printout, 1);
        ASSERT_FALSE(printout.graphArea(1).isEmpty());
        // A white page reads 255 in the plot area; otherwise the area keeps the gray of the
        // chart's own colour.
        EXPECT_EQ(PlotShade(page, printout.graphArea(1)), c.white ? 255 : qGray(ColourFromRef(c.back).rgb()));
    }
}

// Each channel's trace has its own line style, fixed by its number, for line-style printing.
TEST_F(Printout, EachChannelHasItsOwnLineStyle)
{
    EXPECT_EQ(CChartRecorderView::LineStyleOf(ChannelId::analog(0)), Qt::SolidLine);
    EXPECT_EQ(CChartRecorderView::LineStyleOf(ChannelId::analog(1)), Qt::DashLine);
    // The analog graph's plot 2 carries the same dash as channel analog(1).
    EXPECT_EQ(view->analogGraph().plot(2)->lineStyle(), Qt::DashLine);
    EXPECT_NE(CChartRecorderView::LineStyleOf(ChannelId::digital(0)),
              CChartRecorderView::LineStyleOf(ChannelId::digital(1)));
}

TEST_F(Printout, AnInformationTextTooLongForPageOneGoesOnOnPageTwo)
{
    record();
    QStringList lines;
    // Eighty lines are more than page 1 can hold beside the header.
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("Note line %1 of the commissioning run.").arg(i);
    doc->setScopeInfo(lines.join(QLatin1Char('\n')));
    CPrintScope printout(*view, QStringLiteral("Long notes.SCO"), PrintSettings{}, true);
    const QImage first = Page(printout, 1);
    // The notes fill page 1, so no analog graph is drawn there.
    EXPECT_TRUE(printout.graphArea(1).isEmpty()); // no room left for the analog graph
    const QImage second = Page(printout, 2);
    // The state of page 2 exists once that page has been drawn.
    ASSERT_NE(printout.pageState(2), nullptr);
    EXPECT_TRUE(printout.pageState(2)->infoPending);
    const QString rest = printout.pageState(2)->pendingInfo;
    EXPECT_FALSE(rest.isEmpty());
    // What is left over is the tail of the same text, with nothing added or repeated.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).endsWith(rest));
    EXPECT_FALSE(printout.graphArea(2).isEmpty());

    // The preview draws page 2 again: the same rest of the text, the same page (the footer's
    // clock aside).
    const QImage again = Page(printout, 2);
    // The bottom 15% is left out of the comparison because the footer holds the clock.
    const QRect above(0, 0, second.width(), int(second.height() * 0.85));
    EXPECT_EQ(again.copy(above), second.copy(above));

    // On paper: the first lines on page 1, the last before the digital graph on page 2.
    const QStringList pages = PdfPages(QStringLiteral("Long notes.SCO"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Varnesk - Long notes"))) << pages[0].toStdString();
    // The title shows the file name without its extension.
    EXPECT_FALSE(pages[0].contains(QStringLiteral(".SCO")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Note line 1 of")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Note line 80 of")));
    const qsizetype last = pages[1].indexOf(QStringLiteral("Note line 80 of"));
    ASSERT_GE(last, 0) << pages[1].toStdString();
    // The last note line must come before the timebase figures on page 2.
    EXPECT_LT(last, pages[1].indexOf(QStringLiteral("Sample rate:")));
}

// Page 1 with its channels and cursors; page 2 with no enabled digital channel keeps its
// header, information, graph, timebase figures, an empty table and its footer.
TEST_F(Printout, ThePagesHoldTheirTablesTimebaseCursorsAndFooters)
{
    record();
    CChannel& variable = engine().channel(ChannelId::analog(2));
    variable.enabled = true;
    // This channel is set up differently from the bound ones and is expected in the table as
    // V02.07, together with its index, application, project and drive.
    variable.objectType = 3;
    variable.menu = 2;
    variable.parameter = 7;
    variable.arrayIndex = 4;
    variable.applicationName = QStringLiteral("Winder");
    variable.projectName = QStringLiteral("Line 4");
    variable.driveName = QStringLiteral("Unwind");
    doc->setScopeInfo(QStringLiteral("Tension loop tuning"));
    // A sample rate of 10 and a time per division of 200 are expected on the page as 10ms and
    // 200ms.
    engine().chartData().sampleRate = 10;
    engine().chartData().timePerDiv = 200;
    engine().chartData().cursorsVisible = true;
    view->ApplyChartData();

    const QStringList pages = PdfPages(QStringLiteral("tension.sco"));
    ASSERT_EQ(pages.size(), 2);
    const QString& one = pages[0];
    for (const char* text : {"Varnesk - tension",
                             "Tension loop tuning",
                             "Sample rate:",
                             "10ms",
                             "Time/div:",
                             "200ms",
                             "Channel",
                             "Line",
                             "Parameter",
                             "Offset",
                             "Scaling",
                             "Units",
                             "Node",
                             "Description",
                             "#05.03",
                             "#05.04",
                             "V02.07",
                             "1.000",
                             "rpm",
                             "Motor speed",
                             "Index: 4",
                             "Application: Winder",
                             "Project: Line 4",
                             "Drive: Unwind",
                             "Cursor Data",
                             "Cursor 1:",
                             "Period:",
                             "seconds",
                             "Amplitude:",
                             "Page 1"})
        EXPECT_TRUE(one.contains(QString::fromLatin1(text))) << text << "\n" << one.toStdString();

    const QString& two = pages[1];
    for (const char* text : {"Varnesk - tension", "Tension loop tuning",
                             "Sample rate:", "Time/div:", "Channel", "Bit #", "Description", "Page 2"})
        EXPECT_TRUE(two.contains(QString::fromLatin1(text))) << text << "\n" << two.toStdString();
    // The digital page keeps its table headings but has no rows.
    EXPECT_FALSE(two.contains(QStringLiteral("#05.03"))) << "no digital channel is enabled";
}
