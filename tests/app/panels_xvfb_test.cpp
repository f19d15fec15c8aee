// A user works the panels of the real program on an X display, with real clicks and keys:
// sets up a channel and records it, records on a trigger, records at a chosen rate, and
// tries comms settings against a drive before applying them, and writes a drive's parameter.
#include "comms/comms.h"
#include "components/commsserver/commssettings.h"
#include "drive/protocol.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "platform/clock.h"
#include "qtprinters.h"
#include "tests/drivesim/drivesimfixture.h"
#include "waitfor.h"
#include "xsession.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

const QString kAnalog = QStringLiteral("Pane61440/");
const QString kTriggers = QStringLiteral("Pane61446/");
const QString kTimebase = QStringLiteral("Pane61448/");

// The pane of a tab's title.
int PaneOf(const QString& title)
{
    static const QHash<QString, int> panes{
        {QStringLiteral("Analog Channels"), 61440}, {QStringLiteral("Digital Channels"), 61442},
        {QStringLiteral("Triggers"), 61446},        {QStringLiteral("Timebase & Scaling"), 61448},
        {QStringLiteral("Cursors"), 61441},         {QStringLiteral("Channel Summary"), 61455}};
    return panes.value(title);
}

// Pixels of a pure white trace (channel 4's colour) inside `area`.
int WhitePixels(const QImage& screen, const QRect& area)
{
    int n = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            n += c.red() > 235 && c.green() > 235 && c.blue() > 235;
        }
    return n;
}

// The program on its own X display, with its widget map.
struct ProgramOnX : ::testing::Test
{
    testsupport::XSession x;
    const QString root = testsupport::isolatedRoot();
    QJsonObject map;

    // `ownDialogs`: the program's real dialogs, which the test answers by keys; otherwise its
    // messages go to standard error and its questions are answered No. `asAUserStartsIt`: the
    // splash and the start-up dialog, rather than straight to an empty scope.
    void start(bool ownDialogs, const QStringList& files = {}, bool asAUserStartsIt = false)
    {
        ASSERT_TRUE(x.ok()) << "Xvfb is installed by scripts/bootstrap";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VARNESK_PROMPT"));
        if (!ownDialogs)
            env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        x.startProgram(QStringLiteral(VARNESK_APP_EXE),
                       (asAUserStartsIt ? QStringList() : QStringList{QStringLiteral("/nosplash")}) + files,
                       env, root + QStringLiteral("/widgets.json"));
        map = x.widgetMap();
        ASSERT_FALSE(map.isEmpty());
    }
    bool click(const QString& key)
    {
        const QRect rect = x.rectOf(map, key);
        return rect.isValid() && x.click(rect.center());
    }
    // Brings a pane that shares its place with others to the front by its tab, and reads the
    // map that shows its controls.
    void showPane(const QString& title)
    {
        map = x.widgetMap();
        const QString tab = QStringLiteral("tab/") + title;
        ASSERT_TRUE(map.contains(tab)) << title.toStdString();
        ASSERT_TRUE(click(tab));
        const QString pane = QStringLiteral("Pane%1").arg(PaneOf(title));
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.contains(pane);
            },
            20000))
            << title.toStdString() << " did not come to the front";
    }
    // Keys one by one, by their names: "xdotool type" remaps the keyboard as it goes, and
    // keys sent while the program takes up the new map can be lost.
    bool keys(const QStringList& names) { return x.xdotool(QStringList{QStringLiteral("key")} + names); }
    bool type(const QString& text)
    {
        static const QHash<QChar, QString> named{{QLatin1Char(':'), QStringLiteral("colon")},
                                                 {QLatin1Char('.'), QStringLiteral("period")},
                                                 {QLatin1Char('/'), QStringLiteral("slash")},
                                                 {QLatin1Char('-'), QStringLiteral("minus")},
                                                 {QLatin1Char('('), QStringLiteral("parenleft")},
                                                 {QLatin1Char(')'), QStringLiteral("parenright")},
                                                 {QLatin1Char('_'), QStringLiteral("underscore")},
                                                 {QLatin1Char('#'), QStringLiteral("numbersign")}};
        QStringList names;
        for (const QChar c : text)
            names << named.value(c, QString(c));
        return keys(names);
    }
    // A stop knob set by keys: a click may land on one of its position captions, which picks
    // that position, so Home and Right from there are exact.
    void setKnob(const QString& key, int position)
    {
        ASSERT_TRUE(click(key));
        QStringList names{QStringLiteral("Home")};
        for (int i = 0; i < position; ++i)
            names << QStringLiteral("Right");
        ASSERT_TRUE(keys(names));
    }
    // A new scope has no channels: channel 1 takes #05.001 (a sine of 50 through 0) as a user
    // types it into its panel, and switches itself on.
    void typeChannel1()
    {
        ASSERT_TRUE(click(kAnalog + QStringLiteral("channelButton1")));
        map = x.widgetMap();
        ASSERT_TRUE(click(kAnalog + QStringLiteral("parameterBox")));
        ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(type(QStringLiteral("5.1")));
        ASSERT_TRUE(keys({QStringLiteral("Tab")}));
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return x.textOf(map, kAnalog + QStringLiteral("parameterBox")) == QStringLiteral("#05.001");
            },
            20000));
    }
    // "Start on:" channel 1 (#05.001, a sine of 50 through 0), rising through `level`.
    void startOnChannel1(const QString& level)
    {
        showPane(QStringLiteral("Triggers"));
        setKnob(kTriggers + QStringLiteral("startModeKnob"), 1);
        ASSERT_TRUE(click(kTriggers + QStringLiteral("startSource")));
        ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
        setStartLevel(level);
    }
    void setStartLevel(const QString& level)
    {
        ASSERT_TRUE(click(kTriggers + QStringLiteral("startValueBox")));
        ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(type(level));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
    }
    void stopAfterTwoSeconds()
    {
        showPane(QStringLiteral("Triggers"));
        setKnob(kTriggers + QStringLiteral("stopModeKnob"), 2); // "Stop after duration:"
        ASSERT_TRUE(click(kTriggers + QStringLiteral("stopDurationBox")));
        ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(type(QStringLiteral("00:00:02")));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
    }
    // The run states the scope's title shows in turn ("{Armed - triggering from channel 1}",
    // "{Running ...}", "{Stopped}"); a state not reached is reported as "not ...".
    QStringList statesSeen(std::initializer_list<const char*> states)
    {
        QStringList seen;
        for (const char* state : states) {
            const bool reached = testsupport::waitFor(
                [&] {
                    map = x.widgetMap();
                    return x.textOf(map, QStringLiteral("scope1")).contains(QLatin1String(state));
                },
                30000);
            seen << (reached ? QString() : QStringLiteral("not ")) + QString::fromLatin1(state);
        }
        return seen;
    }
    // Ctrl+S on the untitled scope (or `opening`, other keys that open the save dialog): the
    // file dialog, the name keyed in, and the file read back.
    std::unique_ptr<CChartRecorderDoc> saveAndRead(const QString& name,
                                                   const QStringList& opening = {QStringLiteral("ctrl+s")})
    {
        const QString file = root + QLatin1Char('/') + name;
        EXPECT_TRUE(keys(opening));
        saveThroughDialog(file);
        auto doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
        EXPECT_TRUE(doc->LoadScope(file));
        return doc;
    }
    // The save dialog that is opening: the file's name keyed in, and the file written.
    void saveThroughDialog(const QString& file)
    {
        const QString dialog = x.xdotoolOutput({QStringLiteral("search"), QStringLiteral("--sync"),
                                                QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                QStringLiteral("Save")})
                                   .value_or(QString())
                                   .section(QLatin1Char('\n'), 0, 0);
        EXPECT_FALSE(dialog.isEmpty());
        // Keys sent before the dialog holds the keyboard go to the window behind it, which the
        // dialog blocks; a busy machine shows the dialog well before it gives it the keyboard.
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return x.xdotoolOutput({QStringLiteral("getwindowfocus")}) == dialog; }, 20000));
        EXPECT_TRUE(type(file));
        EXPECT_TRUE(keys({QStringLiteral("Return")}));
        // The program writes it under another name first and puts it in place whole.
        EXPECT_TRUE(testsupport::waitFor([&] { return QFileInfo(file).size() > 0; }, 20000));
    }
    // Clicks a button of the message box that shows, by its name ("yesButton").
    bool answer(const QString& button)
    {
        const bool shown = testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.contains(button);
            },
            20000);
        return shown && click(button);
    }
};

using PanelsUnderXvfb = ProgramOnX;

} // namespace

TEST_F(PanelsUnderXvfb, ParameterTypedIntoChannel4IsScaledByItsKnobAndRecorded)
{
    start(false);
    // Maximised with no window manager to do it, the window fills the screen, and the graphs
    // have a third of it at least.
    const QRect window = x.rectOf(map, QStringLiteral("window"));
    const QRect analogGraph = x.rectOf(map, QStringLiteral("analogGraph"));
    const QRect digitalGraph = x.rectOf(map, QStringLiteral("digitalGraph"));
    EXPECT_EQ(window.size(), x.screenSize());
    const double graphsShare =
        double(analogGraph.width() * analogGraph.height() + digitalGraph.width() * digitalGraph.height()) /
        double(window.width() * window.height());
    EXPECT_GT(graphsShare, 1.0 / 3.0) << analogGraph.width() << " x " << analogGraph.height() << " and "
                                      << digitalGraph.width() << " x " << digitalGraph.height();

    ASSERT_TRUE(click(kAnalog + QStringLiteral("channelButton4")));

    // Channel 4: the simulated drive's #05.002 (0 to 380), far above the 0..10 axis at 1.000.
    map = x.widgetMap();
    ASSERT_TRUE(click(kAnalog + QStringLiteral("parameterBox")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("5.2")));
    ASSERT_TRUE(keys({QStringLiteral("Tab")}));

    // Turning the scaling knob down 98 pages of 0.010 brings it to 0.020: 0 to 7.6 on the axis.
    map = x.widgetMap();
    ASSERT_TRUE(click(kAnalog + QStringLiteral("scalingKnob")));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("98"),
                           QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("Page_Down")}));
    // The keys are queued faster than the program takes them: each step edits the scope.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return x.textOf(map, kAnalog + QStringLiteral("scalingBox")) == QStringLiteral("0.020");
        },
        30000))
        << x.textOf(map, kAnalog + QStringLiteral("scalingBox")).toStdString();
    EXPECT_EQ(x.textOf(map, kAnalog + QStringLiteral("parameterBox")), QStringLiteral("#05.002"));

    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));

    // The white trace of channel 4 fills in across the analog graph as the recording goes: a
    // line a pixel wide over at least half of the graph's width, whatever its size.
    const QRect graph = x.rectOf(map, QStringLiteral("analogGraph"));
    ASSERT_TRUE(graph.isValid());
    const QString shot = root + QStringLiteral("/recording.png");
    int white = 0;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            white = WhitePixels(x.screenshot(shot), graph);
            return white > graph.width() / 2;
        },
        30000))
        << white << " white pixels in the analog graph " << graph.width() << " wide; see "
        << shot.toStdString();

    // The summary lists the channel.
    showPane(QStringLiteral("Channel Summary"));
    const QStringList summary =
        x.textOf(map, QStringLiteral("Pane61455/analogList")).split(QLatin1Char('\n'));
    ASSERT_GE(summary.size(), 4);
    EXPECT_TRUE(summary[3].startsWith(QStringLiteral("Ch4: #05.002"))) << summary[3].toStdString();

    // Kept for a look: the screen as the user saw it.
    if (const QByteArray keep = qgetenv("VARNESK_KEEP_SCREENSHOT"); !keep.isEmpty())
        QFile::copy(shot, QString::fromLocal8Bit(keep));
}

TEST_F(PanelsUnderXvfb, TriggeredRecordingArmsRunsStopsAndStartsAtTheEdge)
{
    start(true);
    typeChannel1();
    // Armed with a level the sine (50 at most) never reaches, the scope waits, so the test
    // sees it armed whatever the sine's phase; the level can still be changed while armed,
    // and 0.000 starts it at the next rising zero crossing.
    startOnChannel1(QStringLiteral("60"));
    stopAfterTwoSeconds();
    map = x.widgetMap();
    EXPECT_EQ(x.textOf(map, kTriggers + QStringLiteral("startSource")), QStringLiteral("Channel 1"));
    EXPECT_EQ(x.textOf(map, kTriggers + QStringLiteral("stopDurationBox")), QStringLiteral("00:00:02"));
    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));
    EXPECT_EQ(statesSeen({"{Armed"}), QStringList({"{Armed"}));
    setStartLevel(QStringLiteral("0"));
    // Then the title goes Running and Stopped by itself.
    EXPECT_EQ(statesSeen({"{Running", "{Stopped"}), QStringList({"{Running", "{Stopped"}));

    // Saved and read back, the recording starts at the edge: channel 1's first sample is at
    // or just above 0.000, and it rises.
    const auto doc = saveAndRead(QStringLiteral("triggered.sco"));
    const CChannel& ch1 = doc->channel(ChannelId::analog(0));
    ASSERT_GT(ch1.heldCount(), 10u);
    EXPECT_GE(ch1.heldSample(0).value, 0.0);
    EXPECT_LT(ch1.heldSample(0).value, 5.0);
    EXPECT_GT(ch1.heldSample(5).value, ch1.heldSample(0).value);
}

TEST_F(PanelsUnderXvfb, RecordsAtTheSampleRateChosenInTheTimebasePanel)
{
    start(true);
    typeChannel1();
    // 50 ms from the timebase panel's list (10 ms is the default), and a stop after 2 s.
    ASSERT_TRUE(click(kTimebase + QStringLiteral("rateList")));
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    stopAfterTwoSeconds();
    showPane(QStringLiteral("Timebase & Scaling"));
    EXPECT_EQ(x.textOf(map, kTimebase + QStringLiteral("rateList")), QStringLiteral("50"));
    EXPECT_EQ(x.textOf(map, kTimebase + QStringLiteral("estimate")), QStringLiteral("1d 3h 46m"));

    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));
    EXPECT_EQ(statesSeen({"{Running", "{Stopped"}), QStringList({"{Running", "{Stopped"}));

    // New readings come 50 ms apart on average. (Each carries the time it was read; the buffer
    // also holds the last value again at each plot tick.)
    const auto doc = saveAndRead(QStringLiteral("rate.sco"));
    const CChannel& ch1 = doc->channel(ChannelId::analog(0));
    std::vector<std::int32_t> readings;
    for (std::uint32_t i = 0; i < ch1.heldCount(); ++i)
        if (i == 0 || ch1.heldSample(i).value != ch1.heldSample(i - 1).value)
            readings.push_back(ch1.heldSample(i).time);
    ASSERT_GT(readings.size(), 10u);
    const double spacing = double(readings.back() - readings.front()) / double(readings.size() - 1);
    EXPECT_NEAR(spacing, 50.0, 10.0);
}

TEST_F(PanelsUnderXvfb, CommsSettingsAreTestedAgainstADriveBeforeTheyAreApplied)
{
    const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(port, 0);
    DriveSimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--tcp"), QStringLiteral("127.0.0.2:%1").arg(port)}));
    start(false);
    // A click that came while the window was still settling is given again: behind the
    // modal dialog the toolbar takes no clicks, so the dialog never opens twice.
    bool opened = false;
    for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
        ASSERT_TRUE(click(QStringLiteral("toolbar/Communications...")));
        opened = testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.contains(QStringLiteral("testButton"));
            },
            5000);
    }
    ASSERT_TRUE(opened);
    // Modbus TCP, two down from the simulated drives in the protocol list.
    ASSERT_TRUE(click(QStringLiteral("protocolCombo")));
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    // A timeout that a machine busy with other tests cannot run out: the answer is what counts.
    ASSERT_TRUE(click(QStringLiteral("timeoutSpin")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("5000")));
    ASSERT_TRUE(keys({QStringLiteral("Tab")}));
    const QString node = QStringLiteral("(127.0.0.2:%1)").arg(port);
    ASSERT_TRUE(click(QStringLiteral("testNodeEdit")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(node));
    ASSERT_TRUE(click(QStringLiteral("testButton")));
    const QString answer = QStringLiteral("Node %1 answered: #10.001 = 1").arg(node);
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return x.textOf(map, QStringLiteral("testResult")) == answer;
        },
        20000))
        << x.textOf(map, QStringLiteral("testResult")).toStdString();
    EXPECT_EQ(x.textOf(map, QStringLiteral("protocolCombo")),
              QStringLiteral("QR-TCP/IP (Modbus TCP, Ethernet)"));

    // Cancelled: the settings tried were never applied, so nothing is remembered for the next start.
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return !map.contains(QStringLiteral("testButton"));
        },
        20000));
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") +
                                   QStringLiteral("/Dornwick/Varnesk Comms.ini")));
}

// Start, stop, save through the file dialog and start again, in one session. When the dialog
// closes the window has the keyboard again, also where no window manager gives it back, so its
// own keys start the scope: F9 after the first save, and Ctrl+G after a Save As, which arms it
// on the start trigger chosen in between.
TEST_F(PanelsUnderXvfb, StartsAgainByItsKeysAfterEachSaveThroughTheFileDialog)
{
    start(true);
    typeChannel1();
    const auto hasKeyboard = [&] {
        return testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.value(QStringLiteral("window"))
                    .toObject()
                    .value(QStringLiteral("active"))
                    .toBool();
            },
            30000);
    };
    stopAfterTwoSeconds();
    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));
    EXPECT_EQ(statesSeen({"{Running", "{Stopped"}), QStringList({"{Running", "{Stopped"}));
    EXPECT_GT(saveAndRead(QStringLiteral("first.sco"))->channel(ChannelId::analog(0)).heldCount(), 10u);

    ASSERT_TRUE(hasKeyboard());
    ASSERT_TRUE(keys({QStringLiteral("F9")}));
    EXPECT_EQ(statesSeen({"{Running", "{Stopped"}), QStringList({"{Running", "{Stopped"}));

    // A start trigger at a level the sine never reaches, so the scope stays armed whatever
    // the sine's phase.
    startOnChannel1(QStringLiteral("60"));

    // File > Save As by its keys: the second recording with the trigger now set.
    const auto second =
        saveAndRead(QStringLiteral("second.sco"), {QStringLiteral("alt+f"), QStringLiteral("a")});
    EXPECT_GT(second->channel(ChannelId::analog(0)).heldCount(), 10u);
    EXPECT_EQ(second->runModes().runMode, RunModes::StartOnTrigger);
    EXPECT_EQ(second->runModes().startTrigChannel, 1);

    ASSERT_TRUE(hasKeyboard());
    ASSERT_TRUE(keys({QStringLiteral("ctrl+g")}));
    EXPECT_EQ(statesSeen({"{Armed - triggering from channel 1}"}),
              QStringList({"{Armed - triggering from channel 1}"}));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+x")}));
    EXPECT_EQ(statesSeen({"{Stopped"}), QStringList({"{Stopped"}));
}

// Every setting edited in the panels of a saved scope is written by Ctrl+S: the scope then
// closes without a question, and the file holds each change.
TEST_F(PanelsUnderXvfb, SettingsEditedInThePanelsAreSavedByCtrlS)
{
    const QString file = root + QStringLiteral("/saved.sco");
    {
        CChartRecorderDoc doc(std::make_unique<CComms>(nullptr), Clock::system());
        ASSERT_TRUE(doc.SaveScope(file, false));
    }
    start(true, {file});
    const auto enter = [&](const QString& box, const QString& text) {
        ASSERT_TRUE(click(box));
        ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(type(text));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
    };
    // Time/div 1 s, 50 ms between samples, Y axis up to 30.
    showPane(QStringLiteral("Timebase & Scaling"));
    enter(kTimebase + QStringLiteral("timeDivBox"), QStringLiteral("1"));
    ASSERT_TRUE(click(kTimebase + QStringLiteral("rateList")));
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(click(kTimebase + QStringLiteral("autoscaleButton")));
    enter(kTimebase + QStringLiteral("yMaxBox"), QStringLiteral("30"));
    // "Stop after duration:".
    showPane(QStringLiteral("Triggers"));
    setKnob(kTriggers + QStringLiteral("stopModeKnob"), 2);
    // Cursor 1 in green, through the colour dialog.
    showPane(QStringLiteral("Cursors"));
    ASSERT_TRUE(click(QStringLiteral("Pane61441/cursor1Colour")));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return map.contains(QStringLiteral("colourHtml"));
        },
        20000));
    enter(QStringLiteral("colourHtml"), QStringLiteral("#00ff00"));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return !map.contains(QStringLiteral("colourHtml"));
        },
        20000));

    const QDateTime saved = QFileInfo(file).lastModified();
    ASSERT_TRUE(keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(file).lastModified() != saved; }, 20000))
        << "Ctrl+S wrote nothing";
    // Saved, the scope closes without asking anything: its window goes at once.
    ASSERT_TRUE(keys({QStringLiteral("alt+f"), QStringLiteral("c")}));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return !map.contains(QStringLiteral("scope1"));
        },
        20000))
        << "the scope did not close: " << x.textOf(map, QStringLiteral("window")).toStdString();

    CChartRecorderDoc reopened(std::make_unique<CComms>(nullptr), Clock::system());
    ASSERT_TRUE(reopened.LoadScope(file));
    const ChartData& chart = reopened.chartData();
    EXPECT_EQ(chart.timePerDiv, 1000);
    EXPECT_EQ(chart.sampleRate, 50);
    EXPECT_FALSE(chart.autoscaleY);
    EXPECT_EQ(chart.yAxisMax, 30);
    EXPECT_EQ(reopened.runModes().stopMode, RunModes::StopAfterDuration);
    EXPECT_EQ(chart.cursor1Colour, 0x00FF00u);
}

// Exit never throws a recording away: the question comes; Cancel keeps the program and the
// recording; Yes saves it, through the save dialog of a scope never saved, to a file the
// tool reads back.
TEST_F(PanelsUnderXvfb, ExitAsksAboutTheRecordingAndYesSavesIt)
{
    start(true);
    typeChannel1();
    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));
    ASSERT_EQ(statesSeen({"{Running"}), QStringList({"{Running"}));
    ASSERT_TRUE(keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(answer(QStringLiteral("cancelButton")));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return !map.contains(QStringLiteral("cancelButton"));
        },
        20000));
    EXPECT_EQ(x.program().state(), QProcess::Running);
    EXPECT_TRUE(x.textOf(map, QStringLiteral("scope1")).contains(QStringLiteral("{Running")))
        << x.textOf(map, QStringLiteral("scope1")).toStdString();

    ASSERT_TRUE(keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(answer(QStringLiteral("yesButton")));
    const QString file = root + QStringLiteral("/kept.sco");
    saveThroughDialog(file);
    EXPECT_TRUE(x.program().waitForFinished(30000));

    QProcess tool;
    tool.start(QStringLiteral(VARNESK_TOOL_EXE), {QStringLiteral("info"), file});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString info = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 0) << info.toStdString();
    const QRegularExpressionMatch samples = QRegularExpression(QStringLiteral("(\\d+) samples")).match(info);
    ASSERT_TRUE(samples.hasMatch()) << info.toStdString();
    EXPECT_GT(samples.captured(1).toInt(), 10) << info.toStdString();
}

// Started as a user starts it: the splash, then the start-up dialog. A new single-channel scope
// of #05.003 set up in the New Scope dialog records the simulated drive.
TEST_F(PanelsUnderXvfb, TheStartupDialogLeadsToANewScopeThatRecords)
{
    start(true, {}, true);
    const auto shows = [&](const QString& key) {
        return testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.contains(key);
            },
            30000);
    };
    ASSERT_TRUE(shows(QStringLiteral("newSingleRadio")));
    EXPECT_EQ(x.textOf(map, QStringLiteral("newSingleRadio")),
              QStringLiteral("Create a &new single channel scope..."));
    x.screenshot(root + QStringLiteral("/startup.png"));
    ASSERT_TRUE(click(QStringLiteral("newSingleRadio")));
    ASSERT_TRUE(click(QStringLiteral("okButton")));

    ASSERT_TRUE(shows(QStringLiteral("parameterBox")));
    ASSERT_TRUE(click(QStringLiteral("parameterBox")));
    ASSERT_TRUE(type(QStringLiteral("5.3")));
    x.screenshot(root + QStringLiteral("/newscope.png"));
    ASSERT_TRUE(click(QStringLiteral("okButton")));
    // The new scope's channel 1, in its panel.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return x.textOf(map, kAnalog + QStringLiteral("parameterBox")) == QStringLiteral("#05.003");
        },
        30000))
        << x.textOf(map, kAnalog + QStringLiteral("parameterBox")).toStdString();

    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));
    EXPECT_EQ(statesSeen({"{Running"}), QStringList({"{Running"}));
    ASSERT_TRUE(click(QStringLiteral("toolbar/Stop Scope")));
    EXPECT_EQ(statesSeen({"{Stopped"}), QStringList({"{Stopped"}));
    x.screenshot(root + QStringLiteral("/recorded.png"));
    const auto doc = saveAndRead(QStringLiteral("new.sco"));
    const CChannel& ch1 = doc->channel(ChannelId::analog(0));
    EXPECT_EQ(ch1.menu, 5);
    EXPECT_EQ(ch1.parameter, 3);
    EXPECT_TRUE(ch1.enabled);
    EXPECT_GT(ch1.heldCount(), 2u);
    if (const QByteArray keep = qgetenv("VARNESK_KEEP_SCREENSHOT"); !keep.isEmpty())
        for (const char* name : {"startup.png", "newscope.png", "recorded.png"})
            QFile::copy(root + QLatin1Char('/') + QLatin1String(name),
                        QString::fromLocal8Bit(keep) + QLatin1Char('-') + QLatin1String(name));
}

// The write window opened from the toolbar, with real clicks and keys: the node checked and a
// parameter written over Modbus TCP (remembered from an earlier session) to the drive
// simulator, where the tool reads it back.
TEST_F(PanelsUnderXvfb, TheWriteWindowChecksTheNodeAndWritesAParameter)
{
    const int port = FreeTcpPort(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(port, 0);
    DriveSimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--tcp"), QStringLiteral("127.0.0.2:%1").arg(port)}));
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Dornwick");
    ASSERT_TRUE(QDir().mkpath(folder));
    CommsSettings settings;
    settings.protocol = protocolId(Protocol::TcpIp);
    settings.tcpPort = port;
    settings.timeoutMs = 5000; // the answer counts, not how soon a busy machine gives it
    ASSERT_TRUE(settings.save(folder + QStringLiteral("/Varnesk Comms.ini")));
    start(false);

    // A click that came while the window was still settling is given again.
    bool opened = false;
    for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
        ASSERT_TRUE(click(QStringLiteral("toolbar/Write Parameters")));
        opened = testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.contains(QStringLiteral("checkButton"));
            },
            5000);
    }
    ASSERT_TRUE(opened);
    EXPECT_FALSE(x.enabledOf(map, QStringLiteral("writeButton")));

    const QString node = QStringLiteral("(127.0.0.2:%1)").arg(port);
    ASSERT_TRUE(click(QStringLiteral("addressControl")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(node));
    ASSERT_TRUE(click(QStringLiteral("checkButton")));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return x.enabledOf(map, QStringLiteral("writeButton"));
        },
        20000))
        << x.textOf(map, QStringLiteral("statusText")).toStdString();
    EXPECT_EQ(x.textOf(map, QStringLiteral("addressControl")), node);

    ASSERT_TRUE(click(QStringLiteral("parameterBox1")));
    ASSERT_TRUE(type(QStringLiteral("1.21")));
    ASSERT_TRUE(click(QStringLiteral("valueBox1")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("12.5")));
    ASSERT_TRUE(keys({QStringLiteral("Tab")}));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return x.textOf(map, QStringLiteral("parameterBox1")) == QStringLiteral("1.21") &&
                   x.textOf(map, QStringLiteral("valueBox1")) == QStringLiteral("12.5");
        },
        20000))
        << x.textOf(map, QStringLiteral("parameterBox1")).toStdString() << " = "
        << x.textOf(map, QStringLiteral("valueBox1")).toStdString();
    ASSERT_TRUE(click(QStringLiteral("writeButton")));

    // The drive holds the new value: the tool reads it over its own connection.
    const auto readBack = [&] {
        QProcess tool;
        tool.start(QStringLiteral(VARNESK_TOOL_EXE),
                   {QStringLiteral("read"), QStringLiteral("#01.021"), QStringLiteral("--protocol"),
                    QStringLiteral("tcp"), QStringLiteral("--node"), node});
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    QString value;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            value = readBack();
            return value == QStringLiteral("12.5\n");
        },
        20000))
        << value.toStdString();
    map = x.widgetMap();
    EXPECT_EQ(x.textOf(map, QStringLiteral("statusText")), QString());
}

// A report program pastes the graph: Ctrl+C in the program and Analog in its dialog put the
// picture on the X clipboard as SVG, PNG and EMF, the metafile the same as the one left in the
// user folder.
TEST_F(PanelsUnderXvfb, CopyGraphImageReachesTheXClipboard)
{
    start(false);
    const auto paste = [&](const QString& target) {
        QProcess xclip;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        xclip.setProcessEnvironment(env);
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-o"), QStringLiteral("-t"), target});
        if (!xclip.waitForFinished(20000) || xclip.exitCode() != 0)
            return QByteArray();
        return xclip.readAllStandardOutput();
    };
    // The graph has the keyboard, so Ctrl+C is the window's command and no box's copy.
    bool asked = false;
    for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
        ASSERT_TRUE(click(QStringLiteral("analogGraph")));
        ASSERT_TRUE(keys({QStringLiteral("ctrl+c")}));
        asked = testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return map.contains(QStringLiteral("analogButton"));
            },
            5000);
    }
    ASSERT_TRUE(asked) << "xclip is installed by scripts/bootstrap";
    const QRect graph = x.rectOf(map, QStringLiteral("analogGraph"));
    ASSERT_TRUE(click(QStringLiteral("analogButton")));

    QStringList targets;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            targets = QString::fromUtf8(paste(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'));
            return targets.contains(QStringLiteral("image/x-emf"));
        },
        20000))
        << targets.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(targets.contains(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(targets.contains(QStringLiteral("image/png")));
    EXPECT_FALSE(targets.contains(QStringLiteral("UTF8_STRING"))) << "the clipboard holds the picture alone";
    EXPECT_EQ(QImage::fromData(paste(QStringLiteral("image/png"))).size(), graph.size());
    EXPECT_TRUE(paste(QStringLiteral("image/svg+xml")).contains("<svg"));

    const QByteArray metafile = paste(QStringLiteral("image/x-emf"));
    ASSERT_GE(metafile.size(), 88);
    EXPECT_EQ(metafile.mid(40, 4), QByteArray(" EMF")); // the header's signature
    QString left;
    for (QDirIterator it(root, {QStringLiteral("tanalog.wmf")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        left = it.next();
    QFile file(left);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no tanalog.wmf under " << root.toStdString();
    EXPECT_EQ(file.readAll(), metafile);
}

// A fault hunt: armed with a pre-trigger of 1 s, the scope keeps the second before the edge;
// once stopped, the cursors show the measurements between them, and the saved file carries
// the trigger instant after the kept second.
TEST_F(PanelsUnderXvfb, APreTriggerKeepsTheSecondBeforeTheEdgeAndTheCursorsMeasureIt)
{
    start(true); // the save dialog is the program's own
    typeChannel1();
    // Half a second a division: the whole recording and its marker fit on the graph.
    showPane(QStringLiteral("Timebase & Scaling"));
    ASSERT_TRUE(click(kTimebase + QStringLiteral("timeDivBox")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("0.5")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    startOnChannel1(QStringLiteral("0"));
    ASSERT_TRUE(click(kTriggers + QStringLiteral("preTriggerBox")));
    ASSERT_TRUE(keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("1")));
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    stopAfterTwoSeconds();
    ASSERT_TRUE(click(QStringLiteral("toolbar/Start Scope")));
    EXPECT_EQ(statesSeen({"Armed", "Running", "Stopped"}), (QStringList{"Armed", "Running", "Stopped"}));

    // The whole recording, the trigger marker within it, and the cursors over it.
    ASSERT_TRUE(click(QStringLiteral("toolbar/Default Zoom")));
    ASSERT_TRUE(click(QStringLiteral("toolbar/Cursors")));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return map.contains(QStringLiteral("Pane61441/cursorMeasurements"));
        },
        20000));
    x.screenshot(root + QStringLiteral("/pre-trigger.png"));

    const std::unique_ptr<CChartRecorderDoc> doc = saveAndRead(QStringLiteral("pre-trigger.sco"));
    ASSERT_TRUE(doc->triggerMarkMs().has_value());
    // At most a second was kept before the edge (less when the edge came sooner after arming),
    // and time 0 is the first kept sample.
    const std::int32_t mark = *doc->triggerMarkMs();
    EXPECT_GT(mark, 0);
    EXPECT_LE(mark, 1000);
    const CChannel& channel = doc->engine().channel(ChannelId::analog(0));
    ASSERT_GT(channel.heldCount(), 0u);
    EXPECT_EQ(channel.heldSample(0).time, 0);
    EXPECT_EQ(doc->runModes().preTriggerMs, 1000);
}
