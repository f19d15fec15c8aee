// The timebase panel on a real scope model: its rules as functions, then the panel under
// real keys with its decimal entry boxes made by class identifier.
#include "panels/panelhost.h"
#include "panels/paneltimebase.h"
#include "panels/timebaserules.h"

#include "comms/comms.h"
#include "components/controls/knob.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace TimebaseRules;

TEST(TimebaseRules, EstimateRateAndTurns)
{
    EXPECT_EQ(EstimateText(2000000, 100), QStringLiteral("2d 7h 33m"));
    EXPECT_EQ(EstimateText(2000000, 10), QStringLiteral("5h 33m 20s"));
    EXPECT_EQ(EstimateText(2000000, 1), QStringLiteral("5h 33m 20s")); // at least 10 ms
    EXPECT_EQ(RateIndex(100), 4);
    EXPECT_EQ(RateIndex(10000), 12);
    EXPECT_EQ(RateIndex(7), 4); // not in the table: shown as 100 ms

    // Up past the top of turn 5: 60,000 ms on the stop, then turn 0.
    EXPECT_EQ(TimeDivKnobMoved(59990, 5, 10000).timePerDivMs, 60000);
    const TimeDiv wrapped = TimeDivKnobMoved(60000, 5, 0);
    EXPECT_EQ(wrapped.turn, 0);
    EXPECT_EQ(wrapped.timePerDivMs, 0);
    // Down under the bottom of turn 0: turn 5.
    const TimeDiv under = TimeDivKnobMoved(0, 0, 10000);
    EXPECT_EQ(under.turn, 5);
    EXPECT_EQ(TimeDivKnobMoved(under.timePerDivMs, under.turn, 9990).timePerDivMs, 59990);
    EXPECT_EQ(TimeDivKnobMoved(100, 0, 350).timePerDivMs, 350);
}

namespace {

struct Host final : PanelHost
{
    CChartRecorderDoc* doc = nullptr;
    CChartRecorderDoc* activeDocument() const override { return doc; }
    int protocol() const override { return 0; }
    bool autoEnable() const override { return true; }
    void showChannelPane(bool) override {}
    void showHelp(int) override {}
};

struct TimebasePanel : ::testing::Test
{
    CChartRecorderDoc doc{std::make_unique<CComms>(nullptr), Clock::system()};
    Host host;
    std::unique_ptr<CPanelTimebase> panel;

    void open()
    {
        host.doc = &doc;
        panel = std::make_unique<CPanelTimebase>(host);
        panel->show();
    }
    template <typename T> T* find(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QLineEdit* boxText(const char* name) const { return find<QWidget>(name)->findChild<QLineEdit*>(); }
};

} // namespace

TEST_F(TimebasePanel, TimePerDivisionInTheKnobAndTheBox)
{
    open();
    // 100 ms shows 0.10 and knob 100 in turn 0.
    EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("0.10"));
    EXPECT_EQ(find<CKnob>("timeDivKnob")->position(), 100);
    EXPECT_EQ(panel->turn(), 0);

    // Typing 12.34 gives 12,340 ms, turn 1, knob 2,340.
    QLineEdit* box = boxText("timeDivBox");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12.34"));
    EXPECT_EQ(doc.chartData().timePerDiv, 12340);
    EXPECT_EQ(panel->turn(), 1);
    EXPECT_EQ(find<CKnob>("timeDivKnob")->position(), 2340);

    // Turning up past the top in turn 5 starts again in turn 0.
    doc.EditChartData([](ChartData& c) { c.timePerDiv = 59990; });
    panel->Refresh();
    EXPECT_EQ(panel->turn(), 5);
    find<CKnob>("timeDivKnob")->stepBy(20);
    EXPECT_EQ(panel->turn(), 0);
    EXPECT_EQ(doc.chartData().timePerDiv, 10);
    EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("0.01"));
}

TEST_F(TimebasePanel, RateListKnobAndEstimate)
{
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("ChannelBufferMaxSize"),
                                       2000000);
    open();
    auto* list = find<QComboBox>("rateList");
    EXPECT_EQ(list->currentIndex(), TimebaseRules::RateIndex(doc.chartData().sampleRate));
    list->setCurrentIndex(0); // 1 ms: estimated as 10 ms
    EXPECT_EQ(doc.chartData().sampleRate, 1);
    EXPECT_EQ(find<CKnob>("rateKnob")->position(), 0);
    EXPECT_EQ(find<QLabel>("estimate")->text(), QStringLiteral("5h 33m 20s"));
    find<CKnob>("rateKnob")->stepBy(4);
    EXPECT_EQ(doc.chartData().sampleRate, 100);
    EXPECT_EQ(list->currentIndex(), 4);
    EXPECT_EQ(find<QLabel>("estimate")->text(), QStringLiteral("2d 7h 33m"));

    // The rate is locked while recording; the time/div knob is not.
    panel->OnRunState(RunState::Running);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(find<CKnob>("rateKnob")->isEnabled());
    EXPECT_TRUE(find<CKnob>("timeDivKnob")->isEnabled());
    panel->OnRunState(RunState::Stopped);
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(TimebasePanel, AutoscaleAndTheYAxisLimits)
{
    doc.EditChartData([](ChartData& c) {
        c.autoscaleY = true;
        c.yAxisMin = -20;
        c.yAxisMax = 20;
    });
    open();
    QWidget* yMax = find<QWidget>("yMaxBox");
    EXPECT_FALSE(yMax->property("Enabled").toBool());
    // A change that still arrives while autoscale is on changes nothing.
    yMax->setProperty("Value", 5000);
    EXPECT_EQ(doc.chartData().yAxisMax, 20);

    doc.EditChartData([](ChartData& c) { c.autoscaleY = false; });
    panel->Refresh();
    EXPECT_TRUE(yMax->property("Enabled").toBool());
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("20.00"));
    yMax->setProperty("Value", 5000);
    EXPECT_EQ(doc.chartData().yAxisMax, 50);

    ScriptedUserPrompt prompt;
    find<QWidget>("yMinBox")->setProperty("Value", 6000);
    EXPECT_EQ(prompt.texts(), QStringList({"Y-Axis maximum value is less than minimum."}));
    EXPECT_EQ(doc.chartData().yAxisMin, -20);
}
