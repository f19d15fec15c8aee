// The triggers panel on a real scope model, under real keys and mouse.
#include "panels/panelhost.h"
#include "panels/paneltriggers.h"

#include "capture/runmodes.h"
#include "comms/comms.h"
#include "components/controls/knob.h"
#include "components/controls/numedit.h"
#include "components/controls/switch.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The warning text both time boxes are expected to raise when they refuse an entry. It is compared
// whole against what the prompt records, so any change to the panel's wording must be matched
// here.
const QString kInvalidTime = QStringLiteral("Invalid time entered.\nPlease enter a correct value.");

// Stands in for the main frame. The panel asks it for the active document, and it answers with
// whatever `doc` points at, so a test can switch the active scope by reassigning the field while
// the panel is hidden. Help and channel-pane requests are ignored.
class FakeHost : public PanelHost
{
public:
    CChartRecorderDoc* activeDocument() const override { return doc; }
    int protocol() const override { return 8; }
    bool autoEnable() const override { return true; }
    void showChannelPane(bool) override {}
    void showHelp(int) override {}

    // Not owned. It points at the fixture's document or at one a test made, and it is read afresh
    // on every activeDocument call.
    CChartRecorderDoc* doc = nullptr;
};

class TriggersPanel : public ::testing::Test
{
protected:
    // Each test gets a fresh document with a null comms link and the system clock. The host is
    // pointed at it before any panel exists, so a panel created later finds it.
    void SetUp() override
    {
        doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
        host.doc = doc.get();
    }
    // The panel is destroyed before the document, so it is gone before the document it reads and
    // is connected to.
    void TearDown() override
    {
        panel.reset();
        doc.reset();
    }

    // The panel as the main frame keeps it: told of every channel switched on or off.
    void open()
    {
        // The panel is only built here, after a test has shaped the document, so what it shows at
        // creation already reflects that state.
        panel = std::make_unique<CPanelTriggers>(host);
        // Stands in for the main frame's wiring: every channelSettingsChanged is forwarded with
        // that channel's current enabled flag. Because the panel is the context object, Qt drops
        // the connection when the panel is destroyed.
        QObject::connect(doc.get(), &CChartRecorderDoc::channelSettingsChanged, panel.get(),
                         [this](ChannelId id) { panel->OnChannelChanged(id, doc->channel(id).enabled); });
        // Sizing to the hint gives every child real geometry, so centre clicks land on the control
        // rather than outside it.
        panel->resize(panel->sizeHint());
        panel->show();
        // The window is activated and the test waits for it, so key clicks reach the focused
        // widget instead of being lost.
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    template <typename T> T* find(const char* name) const
    {
        // findChild searches the whole tree by object name. A miss records a failure naming the
        // widget but still returns null, so the calling test then stops at its first use.
        T* widget = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }
    // Collects the item texts in list order, so a test can compare a whole source list, order
    // included, in one check.
    static QStringList entries(QComboBox* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

    // Goes through the document's EditChannel rather than setting the flag directly, so
    // channelSettingsChanged fires and the connection made in open() updates the panel as in the
    // application.
    void enable(ChannelId id, bool on)
    {
        doc->EditChannel(id, [on](CChannel& c) { c.enabled = on; });
    }
    // Returns a reference into the document, so every call sees its current run modes, including
    // edits the panel has just made.
    const RunModes& modes() const { return doc->runModes(); }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Opens the list's popup with a click, walks to the entry with the arrow keys and takes it
    // with Enter. (The popup ignores a click that comes within a double-click time of its opening.)
    void choose(QComboBox* box, const QString& text)
    {
        // The target row is looked up before the popup opens; a text that is not listed fails here
        // instead of walking the keys forever.
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        click(box);
        QAbstractItemView* view = box->view();
        // The arrow keys need a shown popup, so the test waits for its window to be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        // Moves one row per key from the popup's current row. For example, from row 0 to row 2
        // this sends two Down keys; from row 3 to row 1 it sends two Up keys.
        for (int at = view->currentIndex().row(); at != row; at += at < row ? 1 : -1)
            QTest::keyClick(view, at < row ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
        // Return must both close the popup and make the entry current; both are checked so a
        // choose that silently failed shows up at the call site.
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(box->currentText(), text);
    }
    // Types into a number box as a user does and presses Enter.
    void enter(CNumEdit* box, const QString& text)
    {
        // The click gives the box focus, as a user's would; without focus the key clicks below
        // would go nowhere.
        click(box);
        ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        // Selecting all and then Backspace empties the box, so the typed text replaces the old
        // value instead of being inserted into it.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    FakeHost host;
    // Declared as a member, so the prompts raised in any test are collected in `shown` for
    // checking.
    ScriptedUserPrompt prompt;
    std::unique_ptr<CChartRecorderDoc> doc;
    std::unique_ptr<CPanelTriggers> panel;
};

TEST_F(TriggersPanel, SourceListsFollowTheEnabledChannelsInChannelOrder)
{
    // Every channel is switched off before the panel opens, so the lists start with only "None
    // Selected" and each later entry comes from one enable.
    for (ChannelId id : ChannelId::all())
        enable(id, false);
    open();
    EXPECT_EQ(entries(list("startSource")), QStringList{"None Selected"});

    // Channel 3 is enabled before Channel 1, yet the list must show them in channel order, not in
    // the order they arrived.
    enable(ChannelId::analog(2), true);
    enable(ChannelId::analog(0), true);
    const QStringList analog = {"None Selected", "Channel 1", "Channel 3"};
    EXPECT_EQ(entries(list("startSource")), analog);
    EXPECT_EQ(entries(list("stopSource")), analog);

    enable(ChannelId::digital(1), true);
    EXPECT_EQ(entries(list("startSource")), analog + QStringList{"DigiChannel 2"});
    choose(list("startSource"), QStringLiteral("DigiChannel 2"));
    // A digital entry is stored as 8 plus its one-based number: DigiChannel 2 is 10. An analog
    // entry keeps its one-based number: Channel 3 is 3.
    EXPECT_EQ(modes().startTrigChannel, 10);
    choose(list("stopSource"), QStringLiteral("Channel 3"));
    EXPECT_EQ(modes().stopTrigChannel, 3);

    // Switching off a channel that is no source leaves both sources alone.
    enable(ChannelId::analog(0), false);
    EXPECT_EQ(entries(list("stopSource")), (QStringList{"None Selected", "Channel 3", "DigiChannel 2"}));
    EXPECT_EQ(modes().startTrigChannel, 10);
    EXPECT_EQ(modes().stopTrigChannel, 3);

    // The start source's channel goes off: "None Selected" and no source in the model.
    enable(ChannelId::digital(1), false);
    EXPECT_EQ(list("startSource")->currentText(), "None Selected");
    EXPECT_EQ(entries(list("startSource")), (QStringList{"None Selected", "Channel 3"}));
    EXPECT_EQ(modes().startTrigChannel, 0);
    EXPECT_EQ(modes().stopTrigChannel, 3);
    enable(ChannelId::analog(2), false);
    EXPECT_EQ(list("stopSource")->currentText(), "None Selected");
    EXPECT_EQ(modes().stopTrigChannel, 0);

    // A channel coming back that is a stored source is selected again.
    choose(list("startSource"), QStringLiteral("None Selected"));
    // Stores channel 2 as the start source while that channel is off. Refresh cannot select an
    // entry that is not listed, so the list stays at "None Selected" until the channel is switched
    // back on.
    RunModes m = modes();
    m.startTrigChannel = 2;
    doc->ApplyRunModes(m);
    panel->Refresh();
    EXPECT_EQ(list("startSource")->currentText(), "None Selected"); // channel 2 is off
    enable(ChannelId::analog(1), true);
    EXPECT_EQ(list("startSource")->currentText(), "Channel 2");
    EXPECT_EQ(list("stopSource")->currentText(), "None Selected");
}

TEST_F(TriggersPanel, RefreshShowsTheScopesRunModesWithoutEditingThem)
{
    enable(ChannelId::analog(2), true);
    enable(ChannelId::digital(3), true);
    // Each field is given a value other than its default, so each check below shows that field
    // reaching its control.
    RunModes m;
    m.runMode = RunModes::StartAtTime;
    m.startTime = QStringLiteral("10:05:07");
    m.startTrigChannel = 3;
    m.startValue = -2.5;
    m.startEdgeType = 1;
    m.stopMode = RunModes::StopAfterDuration;
    m.stopAfterTime = 5400;
    m.stopTrigChannel = 12;
    m.stopValue = 1234.5678;
    m.triggerMode = RunModes::AutoReset;
    doc->ApplyRunModes(m);
    open();

    EXPECT_EQ(find<CKnob>("startModeKnob")->position(), 2);
    EXPECT_EQ(find<CKnob>("stopModeKnob")->position(), 2);
    EXPECT_EQ(find<CNumEdit>("startTimeBox")->text(), "10:05:07");
    // 5,400 seconds of stop duration shows as one and a half hours.
    EXPECT_EQ(find<CNumEdit>("stopDurationBox")->text(), "01:30:00");
    EXPECT_EQ(list("startSource")->currentText(), "Channel 3");
    EXPECT_EQ(list("stopSource")->currentText(), "DigiChannel 4");
    EXPECT_EQ(find<CNumEdit>("startValueBox")->value(), -2.5);
    // The box shows the stored 1234.5678 rounded to three decimals, which is why the check expects
    // 1234.568.
    EXPECT_EQ(find<CNumEdit>("stopValueBox")->value(), 1234.568);
    EXPECT_TRUE(find<CSwitch>("startEdgeSwitch")->isOn());
    EXPECT_FALSE(find<CSwitch>("stopEdgeSwitch")->isOn());
    EXPECT_TRUE(find<CSwitch>("triggerModeSwitch")->isOn());
    // The model must equal what was applied: showing the run modes writes nothing back into them.
    EXPECT_EQ(modes(), m);

    // A start time that is no time of day shows as midnight; the model keeps its text.
    m.startTime = QStringLiteral("25:00:00");
    doc->ApplyRunModes(m);
    panel->Refresh();
    EXPECT_EQ(find<CNumEdit>("startTimeBox")->text(), "00:00:00");
    EXPECT_EQ(modes().startTime, "25:00:00");
}

TEST_F(TriggersPanel, EveryEditReachesTheScopesRunModes)
{
    open();
    CKnob* startMode = find<CKnob>("startModeKnob");
    // A click gives the knob the focus (and may land on a position's caption); keys turn it.
    click(startMode);
    // Home, Up and End turn the knob to its first position, one position up and its last position;
    // each turn is read straight from the run modes.
    QTest::keyClick(startMode, Qt::Key_Home);
    EXPECT_EQ(modes().runMode, 0);
    QTest::keyClick(startMode, Qt::Key_Up);
    EXPECT_EQ(modes().runMode, 1);
    QTest::keyClick(startMode, Qt::Key_End);
    EXPECT_EQ(modes().runMode, 2);
    CKnob* stopMode = find<CKnob>("stopModeKnob");
    click(stopMode);
    QTest::keyClick(stopMode, Qt::Key_Home);
    QTest::keyClick(stopMode, Qt::Key_Up);
    EXPECT_EQ(modes().stopMode, 1);

    enter(find<CNumEdit>("startTimeBox"), QStringLiteral("12:00:00"));
    EXPECT_EQ(modes().startTime, "12:00:00");
    // 26:00:05 is stored as 26 × 3600 + 5 = 93,605 seconds.
    enter(find<CNumEdit>("stopDurationBox"), QStringLiteral("26:00:05")); // a duration may pass a day
    EXPECT_EQ(modes().stopAfterTime, 26u * 3600 + 5);
    enter(find<CNumEdit>("startValueBox"), QStringLiteral("-12.375"));
    EXPECT_EQ(modes().startValue, -12.375);
    enter(find<CNumEdit>("stopValueBox"), QStringLiteral("0.5"));
    EXPECT_EQ(modes().stopValue, 0.5);

    for (const char* name : {"startEdgeSwitch", "stopEdgeSwitch", "triggerModeSwitch"})
        click(find<CSwitch>(name));
    EXPECT_EQ(modes().startEdgeType, 1);
    EXPECT_EQ(modes().stopEdgeType, 1);
    EXPECT_EQ(modes().triggerMode, 1);
    click(find<CSwitch>("startEdgeSwitch"));
    EXPECT_EQ(modes().startEdgeType, 0);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(TriggersPanel, ATimeTheBoxCannotTakeIsRefusedWithAWarning)
{
    RunModes m;
    m.startTime = QStringLiteral("08:00:00");
    m.stopAfterTime = 60;
    doc->ApplyRunModes(m);
    open();
    struct Case
    {
        const char* box;
        const char* typed;
    };
    // Covers the start time missing its seconds, an hour past the day, minutes out of range, a
    // short duration, and a second count of 60.
    const Case cases[] = {
        {"startTimeBox", "12:00"},    // no seconds
        {"startTimeBox", "24:00:00"}, // not a time of day
        {"startTimeBox", "12:75:00"}, {"stopDurationBox", "1:2"}, {"stopDurationBox", "00:00:60"},
    };
    for (const Case& c : cases) {
        prompt.shown.clear();
        CNumEdit* box = find<CNumEdit>(c.box);
        enter(box, QString::fromLatin1(c.typed));
        ASSERT_EQ(prompt.shown.size(), 1u) << c.typed;
        EXPECT_EQ(prompt.shown[0].text, kInvalidTime);
        EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
        // The refusal is shown only through the prompt; the box's own error display must stay off.
        EXPECT_FALSE(box->isShowingError()) << "the box's own display stays down";
        // After every refused entry the run modes must still equal what was applied before the
        // panel opened.
        EXPECT_EQ(modes(), m) << c.typed;
    }
    EXPECT_EQ(find<CNumEdit>("startTimeBox")->text(), "08:00:00");
    EXPECT_EQ(find<CNumEdit>("stopDurationBox")->text(), "00:01:00");
}

TEST_F(TriggersPanel, WithoutAScopeTheControlsEditNothing)
{
    // With no active document, the controls still react to clicks and keys, but none of them may
    // reach a run-mode model.
    host.doc = nullptr;
    open();
    EXPECT_EQ(entries(list("startSource")), QStringList{"None Selected"});
    CKnob* startMode = find<CKnob>("startModeKnob");
    click(startMode);
    QTest::keyClick(startMode, Qt::Key_End);
    enter(find<CNumEdit>("startTimeBox"), QStringLiteral("12:00:00"));
    // The panel keeps its source lists itself: a channel reported on still adds an entry even
    // without a document.
    panel->OnChannelChanged(ChannelId::analog(0), true);
    EXPECT_EQ(entries(list("stopSource")), (QStringList{"None Selected", "Channel 1"}));
    EXPECT_EQ(doc->runModes(), RunModes{});
}

TEST_F(TriggersPanel, WhileRunningTheStartControlsAndStopLevelAreLocked)
{
    open();
    const std::vector<QWidget*> locked = {find<CKnob>("startModeKnob"),    list("startSource"),
                                          find<CNumEdit>("startTimeBox"),  find<CSwitch>("startEdgeSwitch"),
                                          find<CNumEdit>("startValueBox"), find<CNumEdit>("stopValueBox")};
    const std::vector<QWidget*> open = {find<CKnob>("stopModeKnob"), find<CNumEdit>("stopDurationBox"),
                                        list("stopSource"), find<CSwitch>("stopEdgeSwitch"),
                                        find<CSwitch>("triggerModeSwitch")};
    // True only if every widget in the group is enabled.
    const auto enabled = [](const std::vector<QWidget*>& widgets) {
        return std::all_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isEnabled(); });
    };
    // True only if every widget in the group is disabled; a single enabled widget makes it false.
    const auto disabled = [](const std::vector<QWidget*>& widgets) {
        return std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isEnabled(); });
    };

    panel->OnRunState(RunState::Running);
    EXPECT_TRUE(disabled(locked));
    EXPECT_TRUE(enabled(open));
    // Clicks and keys on the locked start knob turn nothing; the stop knob still turns.
    CKnob* startMode = find<CKnob>("startModeKnob");
    click(startMode);
    QTest::keyClick(startMode, Qt::Key_End);
    // The knob's position and the stored run mode are both checked, so a locked knob that only
    // moved on screen also fails.
    EXPECT_EQ(startMode->position(), 0);
    EXPECT_EQ(modes().runMode, 0);
    CKnob* stopMode = find<CKnob>("stopModeKnob");
    click(stopMode);
    QTest::keyClick(stopMode, Qt::Key_End);
    EXPECT_EQ(modes().stopMode, 2);

    // Paused and Armed leave the controls as they are.
    panel->OnRunState(RunState::Paused);
    EXPECT_TRUE(disabled(locked));
    panel->OnRunState(RunState::Stopped);
    EXPECT_TRUE(enabled(locked));
    panel->OnRunState(RunState::Armed);
    EXPECT_TRUE(enabled(locked));
}

} // namespace

TEST_F(TriggersPanel, EditsMarkTheScopeChangedAndARefreshDoesNot)
{
    open();
    // Refresh and a hide/show cycle both reload the panel from the document; none of them may mark
    // it changed. Real edits from a knob and a switch then must.
    doc->setModified(false);
    panel->Refresh();
    panel->hide();
    panel->show();
    EXPECT_FALSE(doc->isModified());
    CKnob* stopMode = find<CKnob>("stopModeKnob");
    click(stopMode);
    QTest::keyClick(stopMode, Qt::Key_End);
    EXPECT_EQ(modes().stopMode, 2);
    EXPECT_TRUE(doc->isModified());
    doc->setModified(false);
    click(find<CSwitch>("triggerModeSwitch"));
    EXPECT_TRUE(doc->isModified());
}

TEST_F(TriggersPanel, TheStopDurationIsTheTimeTyped)
{
    open();
    struct Case
    {
        const char* typed;
        std::uint32_t seconds;
    };
    // Each typed duration goes through a day fraction on its way to seconds. 11, 61 and 170
    // seconds are among those whose fractions are not exact in binary, and each must still come
    // back as the same second and show as typed.
    for (const Case c :
         {Case{"00:00:11", 11}, Case{"00:01:01", 61}, Case{"00:02:50", 170}, Case{"01:00:00", 3600}}) {
        enter(find<CNumEdit>("stopDurationBox"), QString::fromLatin1(c.typed));
        EXPECT_EQ(modes().stopAfterTime, c.seconds) << c.typed;
        EXPECT_EQ(find<CNumEdit>("stopDurationBox")->text(), QString::fromLatin1(c.typed));
    }
}

TEST_F(TriggersPanel, ShowsTheRunModesOfAnotherEditorAndOfTheScopeActiveWhenShown)
{
    open();
    RunModes m = modes();
    m.stopMode = RunModes::StopAfterDuration;
    m.stopAfterTime = 90;
    // Run modes applied from outside the panel must still reach its knob and box.
    doc->ApplyRunModes(m); // automation, a loaded file: not the panel
    EXPECT_EQ(find<CKnob>("stopModeKnob")->position(), 2);
    EXPECT_EQ(find<CNumEdit>("stopDurationBox")->text(), "00:01:30");
    // The panel's copy is the scope's: an edit now keeps what the other editor set.
    click(find<CSwitch>("triggerModeSwitch"));
    EXPECT_EQ(modes().stopAfterTime, 90u);
    EXPECT_EQ(modes().stopMode, RunModes::StopAfterDuration);

    auto other = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
    RunModes o;
    o.runMode = RunModes::StartAtTime;
    other->ApplyRunModes(o);
    // The active scope is swapped while the panel is hidden. Showing it again reads the new
    // document, and later edits to the old one must not appear.
    panel->hide();
    host.doc = other.get();
    panel->show();
    EXPECT_EQ(find<CKnob>("startModeKnob")->position(), 2);
    m.stopAfterTime = 30;
    doc->ApplyRunModes(m); // the scope left behind is no longer shown
    EXPECT_EQ(find<CNumEdit>("stopDurationBox")->text(), "00:00:00");
    // The host and the panel are cleared here because `other` is destroyed at the end of this test
    // body, before TearDown runs.
    host.doc = doc.get();
    panel.reset();
}

TEST_F(TriggersPanel, TheTriggerModeSwitchIsOffAfterAScopeFileIsLoaded)
{
    // A scope saved in auto-reset mode: its file holds "Trigger Mode", which the reader skips.
    RunModes modes = doc->runModes();
    modes.triggerMode = RunModes::AutoReset;
    modes.runMode = RunModes::StartOnTrigger;
    doc->ApplyRunModes(modes);
    // The scope is saved to the temporary directory and read into a new document. The move below
    // destroys the first document, and the host is pointed at the loaded one before the panel
    // opens.
    const QString path = QDir::temp().filePath(QStringLiteral("autoreset.sco"));
    ASSERT_TRUE(doc->SaveScope(path, false));

    auto loaded = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
    ASSERT_TRUE(loaded->LoadScope(path));
    doc = std::move(loaded);
    host.doc = doc.get();
    open();
    EXPECT_FALSE(find<CSwitch>("triggerModeSwitch")->isOn());
    EXPECT_EQ(find<CKnob>("startModeKnob")->position(), RunModes::StartOnTrigger); // the rest is read back
}

// The pre-trigger box edits the run modes in seconds, within what the buffers hold at the
// sample rate (ChannelBufferMaxSize samples); the scope's edit command keeps to it too.
TEST_F(TriggersPanel, ThePreTriggerBoxIsKeptToTheBuffersDuration)
{
    // A buffer of 100 samples at a sample rate of 10 ms holds one second. After the rate becomes
    // 100 ms it holds 100 × 100 = 10,000 ms, which is why a requested 60,000 ms pre-trigger is
    // held to 10,000 ms and the box shows 10.
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("ChannelBufferMaxSize"),
                                       100);
    ASSERT_EQ(doc->chartData().sampleRate, 10); // 100 samples: one second
    open();
    doc->setModified(false);
    CNumEdit* box = find<CNumEdit>("preTriggerBox");
    enter(box, QStringLiteral("0.5"));
    EXPECT_EQ(modes().preTriggerMs, 500);
    EXPECT_TRUE(doc->isModified());
    enter(box, QStringLiteral("1.5")); // more than the buffers hold: refused
    EXPECT_EQ(modes().preTriggerMs, 500);

    ASSERT_TRUE(doc->setSampleRate(100).applied()); // now ten seconds
    enter(box, QStringLiteral("1.5"));
    EXPECT_EQ(modes().preTriggerMs, 1500);
    RunModes wanted = modes();
    wanted.preTriggerMs = 60000;
    doc->ApplyRunModes(wanted);
    EXPECT_EQ(modes().preTriggerMs, 10000);
    EXPECT_EQ(box->value(), 10.0);
}
