// The timebase panel on a real scope model: its rules as functions, then the panel under
// real keys with its decimal entry boxes made by class identifier.
#include "panels/panelhost.h"
#include "panels/paneltimebase.h"
#include "panels/timebaserules.h"

#include "comms/comms.h"
#include "components/controls/knob.h"
#include "components/controls/statebutton.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <functional>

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

    // Up past the top of turn 5: 60,000 ms on the stop, then turn 0, whose bottom is the
    // shortest time the scope takes.
    EXPECT_EQ(TimeDivKnobMoved(59990, 5, 10000).timePerDivMs, 60000);
    const TimeDiv wrapped = TimeDivKnobMoved(60000, 5, 0);
    EXPECT_EQ(wrapped.turn, 0);
    EXPECT_EQ(wrapped.timePerDivMs, ChartData::kMinTimePerDiv);
    // Down under the bottom of turn 0: turn 5.
    const TimeDiv under = TimeDivKnobMoved(10, 0, 10000);
    EXPECT_EQ(under.turn, 5);
    EXPECT_EQ(TimeDivKnobMoved(under.timePerDivMs, under.turn, 9990).timePerDivMs, 59990);
    EXPECT_EQ(TimeDivKnobMoved(100, 0, 350).timePerDivMs, 350);
    // Set, not turned: a jump from one end of the turn to the other stays in the turn, and the
    // position is kept within the turn's 0..10,000 ms.
    struct Set
    {
        int turn, position, ms;
    };
    for (const Set c : {Set{0, 9900, 9900}, Set{0, 25000, 10000}, Set{0, 0, ChartData::kMinTimePerDiv},
                        Set{2, 2500, 22500}, Set{5, -7, 50000}, Set{5, 10000, 60000}}) {
        EXPECT_EQ(TimeDivKnobSet(c.turn, c.position).timePerDivMs, c.ms) << c.turn << " " << c.position;
        EXPECT_EQ(TimeDivKnobSet(c.turn, c.position).turn, c.turn);
    }

    // Where a time shows: six turns, 60 s at the top of the last one rather than a seventh.
    struct Place
    {
        int ms, turn, position;
    };
    for (const Place p :
         {Place{10, 0, 10}, Place{100, 0, 100}, Place{9990, 0, 9990}, Place{10000, 1, 0},
          Place{12340, 1, 2340}, Place{50000, 5, 0}, Place{59990, 5, 9990}, Place{60000, 5, 10000}}) {
        EXPECT_EQ(TimeDivPlace(p.ms).turn, p.turn) << p.ms;
        EXPECT_EQ(TimeDivPlace(p.ms).position, p.position) << p.ms;
    }
    // A Y limit in hundredths, within the box's numbers.
    EXPECT_EQ(YBoxValue(-20), -2000);
    EXPECT_EQ(YBoxValue(1000000000), 2147483647);
    EXPECT_EQ(YBoxValue(-1000000000), -2147483647 - 1);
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
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void noAutoscale(int yMin, int yMax)
    {
        doc.EditChartData([=](ChartData& c) {
            c.autoscaleY = false;
            c.yAxisMin = yMin;
            c.yAxisMax = yMax;
        });
    }
    template <typename T> T* find(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QLineEdit* boxText(const char* name) const { return find<QWidget>(name)->findChild<QLineEdit*>(); }
    // Types over a decimal entry box's text as a user does, without taking it.
    void type(const char* box, const QString& text) const
    {
        QLineEdit* edit = boxText(box);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus()) << box;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void enter(const char* box, const QString& text) const
    {
        type(box, text);
        QTest::keyClick(boxText(box), Qt::Key_Return);
    }
    // A click on one of a box's spin buttons ("DecTextUp", "DecTextDown").
    void spinClick(const char* box, const char* button) const
    {
        QWidget* b = find<QWidget>(box)->findChild<QWidget*>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        const QPointF at(b->width() / 2.0, b->height() / 2.0);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, b->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(b, &event);
        }
    }
    QString refusal() const
    {
        const auto* label = find<QLabel>("timeDivRefusal");
        return label && label->isVisible() ? label->text() : QString();
    }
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
    enter("timeDivBox", QStringLiteral("12.34"));
    EXPECT_EQ(doc.chartData().timePerDiv, 12340);
    EXPECT_EQ(panel->turn(), 1);
    EXPECT_EQ(find<CKnob>("timeDivKnob")->position(), 2340);

    // Turning up past the top in turn 5 starts again in turn 0.
    doc.EditChartData([](ChartData& c) { c.timePerDiv = 59990; });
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
    // An entry that still arrives while autoscale is on changes nothing.
    yMax->setProperty("Value", 5000);
    QMetaObject::invokeMethod(yMax, "Commit");
    EXPECT_EQ(doc.chartData().yAxisMax, 20);
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("20.00"));

    doc.setAutoscale(false);
    EXPECT_TRUE(yMax->property("Enabled").toBool());
    EXPECT_FALSE(find<CStateButton>("autoscaleButton")->isOn());
    enter("yMaxBox", QStringLiteral("50"));
    EXPECT_EQ(doc.chartData().yAxisMax, 50);
}

TEST_F(TimebasePanel, EveryEditMarksTheScopeChangedAndARefreshDoesNot)
{
    noAutoscale(-20, 20);
    open();
    ScriptedUserPrompt prompt;
    struct Edit
    {
        const char* what;
        std::function<void()> act;
    };
    const Edit edits[] = {
        {"time/div knob", [&] { find<CKnob>("timeDivKnob")->stepBy(10); }},
        {"time/div box", [&] { enter("timeDivBox", QStringLiteral("2.5")); }},
        {"rate knob", [&] { find<CKnob>("rateKnob")->stepBy(1); }},
        {"rate list", [&] { find<QComboBox>("rateList")->setCurrentIndex(9); }},
        {"Y max", [&] { enter("yMaxBox", QStringLiteral("50")); }},
        {"Y min", [&] { enter("yMinBox", QStringLiteral("-50")); }},
        {"Y max spin", [&] { spinClick("yMaxBox", "DecTextUp"); }},
        {"autoscale", [&] { QTest::mouseClick(find<QWidget>("autoscaleButton"), Qt::LeftButton); }},
    };
    for (const Edit& e : edits) {
        doc.setModified(false);
        const ChartData before = doc.chartData();
        e.act();
        EXPECT_TRUE(doc.isModified()) << e.what;
        EXPECT_FALSE(doc.chartData() == before) << e.what;
    }
    EXPECT_TRUE(doc.chartData().autoscaleY);
    EXPECT_EQ(doc.chartData().sampleRate, 1000);
    EXPECT_TRUE(prompt.shown.empty());

    doc.setModified(false);
    panel->Refresh();
    panel->hide();
    panel->show();
    EXPECT_FALSE(doc.isModified());
}

TEST_F(TimebasePanel, YLimitsAreCheckedWhenTakenNotWhileTyping)
{
    noAutoscale(200, 300);
    open();
    ScriptedUserPrompt prompt;
    // Every keystroke of 1000 passes through numbers below the minimum; none is refused.
    type("yMaxBox", QStringLiteral("1000"));
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("1000"));
    EXPECT_EQ(doc.chartData().yAxisMax, 300);
    QTest::keyClick(boxText("yMaxBox"), Qt::Key_Return);
    EXPECT_EQ(doc.chartData().yAxisMax, 1000);
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("1000.00"));
    EXPECT_TRUE(prompt.shown.empty());

    // Leaving the box takes the entry too.
    type("yMinBox", QStringLiteral("-20"));
    boxText("yMaxBox")->setFocus();
    EXPECT_EQ(doc.chartData().yAxisMin, -20);

    // Refused entries: the warning, the scope as it was, and the box back at the scope's value.
    struct Refused
    {
        const char* box;
        const char* typed;
        QString text;
    };
    const Refused refused[] = {
        {"yMaxBox", "-30", CChartRecorderDoc::kYMaxBelowMinText},
        {"yMinBox", "1000", CChartRecorderDoc::kYMaxBelowMinText},
    };
    for (const Refused& r : refused) {
        prompt.shown.clear();
        const ChartData before = doc.chartData();
        enter(r.box, QString::fromLatin1(r.typed));
        ASSERT_EQ(prompt.shown.size(), 1u) << r.typed;
        EXPECT_EQ(prompt.shown[0].text, r.text);
        EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
        EXPECT_TRUE(doc.chartData() == before) << r.typed;
    }
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(boxText("yMinBox")->text(), QStringLiteral("-20.00"));

    // Limits that meet once stored as whole numbers.
    enter("yMinBox", QStringLiteral("-0.5"));
    prompt.shown.clear();
    enter("yMaxBox", QStringLiteral("0.5"));
    EXPECT_EQ(prompt.texts(), QStringList{CChartRecorderDoc::kYLimitsTooCloseText});
    EXPECT_EQ(doc.chartData().yAxisMax, 1000);
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("1000.00"));
    // A fraction is kept as the scope keeps it: box and scope agree.
    enter("yMaxBox", QStringLiteral("12.75"));
    EXPECT_EQ(doc.chartData().yAxisMax, 12);
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("12.00"));
}

TEST_F(TimebasePanel, ASpinStepOfAYBoxIsCheckedAndStepsAWholeUnit)
{
    noAutoscale(0, 1);
    open();
    ScriptedUserPrompt prompt;
    spinClick("yMaxBox", "DecTextDown");
    EXPECT_EQ(prompt.texts(), QStringList{CChartRecorderDoc::kYMaxBelowMinText});
    EXPECT_EQ(doc.chartData().yAxisMax, 1);
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("1.00"));
    spinClick("yMaxBox", "DecTextUp");
    EXPECT_EQ(doc.chartData().yAxisMax, 2);
    EXPECT_EQ(boxText("yMaxBox")->text(), QStringLiteral("2.00"));
}

TEST_F(TimebasePanel, ATimePerDivisionTheBoxCannotTakeIsRefusedBesideIt)
{
    open();
    QWidget* box = find<QWidget>("timeDivBox");
    EXPECT_EQ(box->property("MinValue").toInt(), 1);
    EXPECT_EQ(box->property("MaxValue").toInt(), 6000);
    EXPECT_EQ(refusal(), QString());
    for (const char* typed : {"100", "-1", "0", "60.01", "-"}) {
        enter("timeDivBox", QString::fromLatin1(typed));
        EXPECT_EQ(refusal(), CChartRecorderDoc::kTimePerDivText) << typed;
        EXPECT_EQ(doc.chartData().timePerDiv, 100) << typed;
        EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("0.10")) << typed;
        EXPECT_EQ(find<CKnob>("timeDivKnob")->position(), 100) << typed;
    }
    enter("timeDivBox", QStringLiteral("2.5"));
    EXPECT_EQ(doc.chartData().timePerDiv, 2500);
    EXPECT_EQ(refusal(), QString());

    // 60 s is the last place of the last turn; one step up goes round to the bottom.
    enter("timeDivBox", QStringLiteral("60"));
    EXPECT_EQ(doc.chartData().timePerDiv, 60000);
    EXPECT_EQ(panel->turn(), 5);
    EXPECT_EQ(find<CKnob>("timeDivKnob")->position(), 10000);
    find<CKnob>("timeDivKnob")->stepBy(1);
    EXPECT_EQ(panel->turn(), 0);
    EXPECT_EQ(doc.chartData().timePerDiv, 10);
    EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("0.01"));
    // And down again past the bottom: the top of the last turn.
    find<CKnob>("timeDivKnob")->stepBy(-10);
    EXPECT_EQ(panel->turn(), 5);
    EXPECT_GT(doc.chartData().timePerDiv, 59900);
    EXPECT_EQ(doc.chartData().timePerDiv, 50000 + find<CKnob>("timeDivKnob")->position());
}

TEST_F(TimebasePanel, ShowsTheActiveScopeWhenShownAndFollowsItsEdits)
{
    open();
    CChartRecorderDoc other{std::make_unique<CComms>(nullptr), Clock::system()};
    other.setTimePerDiv(2500);
    panel->hide();
    host.doc = &other; // another scope became active while the panel was hidden
    panel->show();
    EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("2.50"));

    // Another editor of the scope: the panel shows it; the scope left behind is not followed.
    other.setTimePerDiv(4000);
    EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("4.00"));
    EXPECT_EQ(find<CKnob>("timeDivKnob")->position(), 4000);
    other.setAutoscale(false);
    EXPECT_TRUE(find<QWidget>("yMaxBox")->property("Enabled").toBool());
    doc.setTimePerDiv(7000);
    EXPECT_EQ(boxText("timeDivBox")->text(), QStringLiteral("4.00"));
}

TEST_F(TimebasePanel, TheRateKnobNamesTheRatesAndTheTimeBoxHasItsCaption)
{
    open();
    QStringList rates;
    for (const int rate : ChartData::kSampleRates)
        rates << QString::number(rate);
    EXPECT_EQ(find<CKnob>("rateKnob")->positionCaptions(), rates);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    const auto caption = std::find_if(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text() == QStringLiteral("Seconds / Division");
    });
    ASSERT_NE(caption, labels.end());
    EXPECT_EQ((*caption)->buddy(), find<QWidget>("timeDivBox"));
}
