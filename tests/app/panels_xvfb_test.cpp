// A user sets up a channel in the analog channels panel of the real program on an X
// display, with real clicks and keys, and records it.
#include "comms/comms.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "platform/clock.h"
#include "qtprinters.h"
#include "waitfor.h"
#include "xsession.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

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

} // namespace

TEST(PanelsUnderXvfb, ParameterTypedIntoChannel4IsScaledByItsKnobAndRecorded)
{
    testsupport::XSession x;
    ASSERT_TRUE(x.ok()) << "Xvfb is installed by scripts/bootstrap";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNESK_PROMPT"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const QString root = testsupport::isolatedRoot();
    x.startProgram(QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("/nosplash")}, env,
                   root + QStringLiteral("/widgets.json"));

    QJsonObject map = x.widgetMap();
    const QString analog = QStringLiteral("Pane61440/");
    ASSERT_FALSE(map.isEmpty());
    const QRect button4 = x.rectOf(map, analog + QStringLiteral("channelButton4"));
    ASSERT_TRUE(button4.isValid());
    ASSERT_TRUE(x.click(button4.center()));

    // Channel 4: the simulated drive's #05.002 (0 to 380), far above the 0..10 axis at 1.000.
    map = x.widgetMap();
    ASSERT_TRUE(x.click(x.rectOf(map, analog + QStringLiteral("parameterBox")).center()));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    // Key by key: "xdotool type" remaps the keyboard as it goes, and keys sent while the
    // program takes up the new map can be lost.
    ASSERT_TRUE(x.xdotool(
        {QStringLiteral("key"), QStringLiteral("5"), QStringLiteral("period"), QStringLiteral("2")}));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));

    // Turning the scaling knob down 98 pages of 0.010 brings it to 0.020: 0 to 7.6 on the axis.
    map = x.widgetMap();
    const QRect knob = x.rectOf(map, analog + QStringLiteral("scalingKnob"));
    ASSERT_TRUE(knob.isValid());
    ASSERT_TRUE(x.click(knob.center()));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("98"),
                           QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("Page_Down")}));
    // The keys are queued faster than the program takes them: each step edits the scope.
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            map = x.widgetMap();
            return x.textOf(map, analog + QStringLiteral("scalingBox")) == QStringLiteral("0.020");
        },
        30000))
        << x.textOf(map, analog + QStringLiteral("scalingBox")).toStdString();
    EXPECT_EQ(x.textOf(map, analog + QStringLiteral("parameterBox")), QStringLiteral("#05.002"));

    const QRect start = x.rectOf(map, QStringLiteral("toolbar/Start Scope"));
    ASSERT_TRUE(start.isValid());
    ASSERT_TRUE(x.click(start.center()));

    // The white trace of channel 4 fills in across the analog graph as the recording goes.
    const QRect graph = x.rectOf(map, QStringLiteral("analogGraph"));
    ASSERT_TRUE(graph.isValid());
    const QString shot = root + QStringLiteral("/recording.png");
    int white = 0;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            white = WhitePixels(x.screenshot(shot), graph);
            return white > 400;
        },
        30000))
        << white << " white pixels in the analog graph; see " << shot.toStdString();

    // The summary lists the channel, enabled.
    map = x.widgetMap();
    const QStringList summary =
        x.textOf(map, QStringLiteral("Pane61455/analogList")).split(QLatin1Char('\n'));
    ASSERT_GE(summary.size(), 4);
    EXPECT_TRUE(summary[3].startsWith(QStringLiteral("Ch4: #05.002"))) << summary[3].toStdString();

    // Kept for a look: the screen as the user saw it.
    if (const QByteArray keep = qgetenv("VARNESK_KEEP_SCREENSHOT"); !keep.isEmpty())
        QFile::copy(shot, QString::fromLocal8Bit(keep));
}

namespace {

// Keys one by one (see above): "00:00:02" is 0 0 colon 0 0 colon 0 2.
QStringList KeysOf(const QString& text)
{
    static const QHash<QChar, QString> named{{QLatin1Char(':'), QStringLiteral("colon")},
                                             {QLatin1Char('.'), QStringLiteral("period")},
                                             {QLatin1Char('/'), QStringLiteral("slash")},
                                             {QLatin1Char('-'), QStringLiteral("minus")},
                                             {QLatin1Char('_'), QStringLiteral("underscore")}};
    QStringList keys{QStringLiteral("key")};
    for (const QChar c : text)
        keys << named.value(c, QString(c));
    return keys;
}

} // namespace

TEST(PanelsUnderXvfb, TriggeredRecordingArmsRunsStopsAndStartsAtTheEdge)
{
    testsupport::XSession x;
    ASSERT_TRUE(x.ok()) << "Xvfb is installed by scripts/bootstrap";
    // The program's own dialogs: the test answers the file dialog by keys.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VARNESK_PROMPT"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const QString root = testsupport::isolatedRoot();
    x.startProgram(QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("/nosplash")}, env,
                   root + QStringLiteral("/widgets.json"));
    QJsonObject map = x.widgetMap();
    ASSERT_FALSE(map.isEmpty());
    const QString triggers = QStringLiteral("Pane61446/");
    const auto centre = [&](const QString& key) { return x.rectOf(map, key).center(); };

    // "Start on:" channel 1 (#05.001, a sine through 0) rising through 0.000.
    // A click may land on one of the knob's position captions, which picks that position:
    // Home and Right from there are exact.
    ASSERT_TRUE(x.click(centre(triggers + QStringLiteral("startModeKnob"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("Right")}));
    ASSERT_TRUE(x.click(centre(triggers + QStringLiteral("startSource"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    // "Stop after duration:" 2 s.
    ASSERT_TRUE(x.click(centre(triggers + QStringLiteral("stopModeKnob"))));
    ASSERT_TRUE(x.xdotool(
        {QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Right")}));
    ASSERT_TRUE(x.click(centre(triggers + QStringLiteral("stopDurationBox"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(x.xdotool(KeysOf(QStringLiteral("00:00:02"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    map = x.widgetMap();
    EXPECT_EQ(x.textOf(map, triggers + QStringLiteral("stopDurationBox")), QStringLiteral("00:00:02"));

    // The scope's title goes Armed, Running, Stopped by itself.
    const auto runsThrough = [&](const QString& where) {
        QStringList seen;
        // "{Armed - triggering from channel 1}", "{Running ...}", "{Stopped}".
        for (const char* state : {"{Armed", "{Running", "{Stopped"}) {
            const bool reached = testsupport::waitFor(
                [&] {
                    map = x.widgetMap();
                    return x.textOf(map, QStringLiteral("scope1")).contains(QLatin1String(state));
                },
                30000);
            seen << (reached ? QString::fromLatin1(state)
                             : QStringLiteral("not ") + QString::fromLatin1(state));
        }
        EXPECT_EQ(seen, QStringList({"{Armed", "{Running", "{Stopped"})) << where.toStdString();
    };
    ASSERT_TRUE(x.click(centre(QStringLiteral("toolbar/Start Scope"))));
    runsThrough(QStringLiteral("first run"));

    // The recording, saved with its samples (Ctrl+S asks for a name the first time), starts at
    // the edge: channel 1's first sample is just at or above 0.000, and the next ones are higher.
    const QString file = root + QStringLiteral("/triggered.sco");
    const auto saveAndRead = [&] {
        const qint64 before =
            QFileInfo(file).exists() ? QFileInfo(file).lastModified().toMSecsSinceEpoch() : 0;
        EXPECT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        // The file dialog, a window of its own.
        EXPECT_TRUE(
            x.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("Save")}));
        EXPECT_TRUE(x.xdotool(KeysOf(file)));
        EXPECT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                return QFileInfo(file).exists() &&
                       QFileInfo(file).lastModified().toMSecsSinceEpoch() != before;
            },
            20000));
        // The program writes it under another name first and puts it in place whole.
        auto doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
        EXPECT_TRUE(doc->LoadScope(file));
        return doc;
    };
    {
        const auto doc = saveAndRead();
        const CChannel& ch1 = doc->channel(ChannelId::analog(0));
        ASSERT_GT(ch1.heldCount(), 10u);
        EXPECT_GE(ch1.heldSample(0).value, 0.0);
        EXPECT_LT(ch1.heldSample(0).value, 5.0);
        EXPECT_GT(ch1.heldSample(5).value, ch1.heldSample(0).value);
    }
}

TEST(PanelsUnderXvfb, RecordsAtTheSampleRateChosenInTheTimebasePanel)
{
    testsupport::XSession x;
    ASSERT_TRUE(x.ok()) << "Xvfb is installed by scripts/bootstrap";
    // The program's own dialogs: the test answers the file dialog by keys.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VARNESK_PROMPT"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const QString root = testsupport::isolatedRoot();
    x.startProgram(QStringLiteral(VARNESK_APP_EXE), {QStringLiteral("/nosplash")}, env,
                   root + QStringLiteral("/widgets.json"));
    QJsonObject map = x.widgetMap();
    ASSERT_FALSE(map.isEmpty());
    const auto centre = [&](const QString& key) { return x.rectOf(map, key).center(); };

    // 50 ms from the timebase panel's list (10 ms is the default), and a stop after 2 s.
    ASSERT_TRUE(x.click(centre(QStringLiteral("Pane61448/rateList"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(x.click(centre(QStringLiteral("Pane61446/stopModeKnob"))));
    ASSERT_TRUE(x.xdotool(
        {QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Right")}));
    ASSERT_TRUE(x.click(centre(QStringLiteral("Pane61446/stopDurationBox"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(x.xdotool(KeysOf(QStringLiteral("00:00:02"))));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    map = x.widgetMap();
    EXPECT_EQ(x.textOf(map, QStringLiteral("Pane61448/rateList")), QStringLiteral("50"));
    EXPECT_EQ(x.textOf(map, QStringLiteral("Pane61448/estimate")), QStringLiteral("1d 3h 46m"));

    ASSERT_TRUE(x.click(centre(QStringLiteral("toolbar/Start Scope"))));
    QStringList seen;
    for (const char* state : {"{Running", "{Stopped"}) {
        const bool reached = testsupport::waitFor(
            [&] {
                map = x.widgetMap();
                return x.textOf(map, QStringLiteral("scope1")).contains(QLatin1String(state));
            },
            30000);
        seen << (reached ? QString::fromLatin1(state) : QStringLiteral("not ") + QString::fromLatin1(state));
    }
    EXPECT_EQ(seen, QStringList({"{Running", "{Stopped"}));

    // Saved with its samples: new readings come 50 ms apart on average. (Each reading carries
    // the time it was read; the buffer also holds the last value again at each plot tick.)
    const QString file = root + QStringLiteral("/rate.sco");
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(
        x.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QStringLiteral("Save")}));
    ASSERT_TRUE(x.xdotool(KeysOf(file)));
    ASSERT_TRUE(x.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(testsupport::waitFor([&] { return QFileInfo(file).size() > 0; }, 20000));
    CChartRecorderDoc doc(std::make_unique<CComms>(nullptr), Clock::system());
    ASSERT_TRUE(doc.LoadScope(file));
    const CChannel& ch1 = doc.channel(ChannelId::analog(0));
    ASSERT_GT(ch1.heldCount(), 10u);
    std::vector<std::int32_t> readings;
    for (std::uint32_t i = 0; i < ch1.heldCount(); ++i)
        if (i == 0 || ch1.heldSample(i).value != ch1.heldSample(i - 1).value)
            readings.push_back(ch1.heldSample(i).time);
    ASSERT_GT(readings.size(), 10u);
    const double spacing = double(readings.back() - readings.front()) / double(readings.size() - 1);
    EXPECT_NEAR(spacing, 50.0, 10.0);
}
