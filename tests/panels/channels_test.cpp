/*
 * Drives the channels panels through their widgets as a user would, against a real chart-recorder
 * document. Clicks, key presses and focus changes go in through QTest, and each test reads back
 * both the document's channels and what the widgets show. FakeHost hands the panel the fixture's
 * document, protocol and auto-enable setting. The fixture's ScriptedUserPrompt supplies answers
 * and colours and records the prompts shown. newScope makes a fresh document and destroys any
 * panel, so open must follow it; widgets are then found by object name.
 */
#include "panels/knobtip.h"
#include "panels/panelchannels.h"
#include "panels/panelhost.h"
#include "panels/panellook.h"

#include "capture/runmodes.h"
#include "comms/comms.h"
#include "components/address/addressedit.h"
#include "components/controls/knob.h"
#include "components/controls/numedit.h"
#include "components/controls/statebutton.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/dlgselectparameter.h"
#include "platform/clock.h"
#include "platform/initext.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The exact texts the panel's prompts must show.
const QString kNoParameter =
    QStringLiteral("A parameter must be selected before the channel can be enabled.");
const QString kClearQuestion = QStringLiteral("WARNING! This operation will clear scope data for this "
                                              "channel.\n To undo this operation, you must reopen the "
                                              "scope file.");

// A host whose answers each test sets directly through its public fields.
class FakeHost : public PanelHost
{
public:
    CChartRecorderDoc* activeDocument() const override { return doc; }
    int protocol() const override { return protocolId; }
    bool autoEnable() const override { return autoOn; }
    void showChannelPane(bool) override {}
    // Records the requested topics instead of showing anything.
    void showHelp(int topic) override { helpTopics.push_back(topic); }

    // Borrowed pointer; the fixture's doc owns the document, and newScope points this at each new
    // one.
    CChartRecorderDoc* doc = nullptr;
    // The default protocol, until a test switches it before calling open.
    int protocolId = ::protocolId(kDefaultProtocol);
    // With auto enable on, a newly read parameter switches its channel on.
    bool autoOn = true;
    std::vector<int> helpTopics;
};

class ChannelsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The knob tip is looked at in its own test; elsewhere it would only get in the way.
        SettingsStore::instance().writeInt(QStringLiteral("Settings"),
                                           QStringLiteral("KnobMultiTurnTipShown"), 1);
        // Every test starts with a document but no panel.
        newScope();
    }
    void TearDown() override
    {
        // The panel goes first, so it never outlives the document host.doc points at.
        panel.reset();
        doc.reset();
    }

    void newScope()
    {
        // The old panel is destroyed before its document is replaced, and the test must call open
        // again afterwards.
        panel.reset();
        doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(nullptr), Clock::system());
        host.doc = doc.get();
    }

    void open(ChannelId::Set set = ChannelId::Set::Analog)
    {
        panel.reset();
        // The digital set has its own panel class; any other set gets a CPanelChannels for that
        // set.
        if (set == ChannelId::Set::Digital)
            panel = std::make_unique<CPanelDigiChannels>(host);
        else
            panel = std::make_unique<CPanelChannels>(host, set);
        panel->resize(240, 600);
        panel->show();
        // The window must be active for clicks to move the focus and for key presses to reach the
        // focused widget.
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    template <typename T> T* find(const QString& name) const
    {
        // A widget missing by that name fails the test with the name, and null is returned.
        T* widget = panel->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit* parameterBox() const { return find<QLineEdit>(QStringLiteral("parameterBox")); }
    CStateButton* enabledButton() const { return find<CStateButton>(QStringLiteral("enabledButton")); }
    CAddressEdit* address() const { return find<CAddressEdit>(QStringLiteral("addressControl")); }

    ChannelId analog(int index) const { return ChannelId::analog(index); }
    const CChannel& channel(ChannelId id) const { return doc->channel(id); }
    const CChannel& channel(int index) const { return doc->channel(ChannelId::analog(index)); }
    // Sets a channel's source and state in the document directly, not through the panel.
    void bind(ChannelId id, int menu, int parameter, bool enabled)
    {
        doc->EditChannel(id, [&](CChannel& c) {
            c.menu = menu;
            c.parameter = parameter;
            c.enabled = enabled;
        });
    }

    // A left click at the widget's centre, which also gives the focus to a widget that takes it.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Types into a line edit as a user does: a click into it, the old text selected away.
    void typeInto(QLineEdit* edit, const QString& text)
    {
        click(edit);
        ASSERT_TRUE(edit->hasFocus()) << edit->objectName().toStdString();
        // Selecting all and deleting clears the old text; the keys that follow go one by one
        // through whatever key check the box applies.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Leaves the box by clicking into the description box.
    void leave() { click(find<QLineEdit>(QStringLiteral("descriptionBox"))); }

    FakeHost host;
    ScriptedUserPrompt prompt;
    // Owns the document; host.doc only borrows it.
    std::unique_ptr<CChartRecorderDoc> doc;
    // Holds either panel class, as CPanelDigiChannels is stored through a CPanelChannels pointer.
    std::unique_ptr<CPanelChannels> panel;
};

TEST_F(ChannelsPanel, TypedParameterIsReadWhenTheBoxLosesTheFocus)
{
    struct Case
    {
        const char* typed;
        bool autoEnable;
        int menu, parameter, bit;
        bool letter;
        bool enabled;
        const char* shown;
    };
    // A typed number or letter menu is stored as parsed and shown in its normalised form, such as
    // "503" as "#05.003" and "AB.12" as "AB12". The channel switches on only when the host has
    // auto enable on.
    const Case cases[] = {
        {"503", true, 5, 3, 0, false, true, "#05.003"},      {"503", false, 5, 3, 0, false, false, "#05.003"},
        {"A05", true, 0, 5, 0, true, true, "A05"},           {"AB.12", true, 27, 12, 0, true, true, "AB12"},
        {"5.3.7", true, 5, 3, 7, false, true, "#05.003.07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        newScope();
        // An old description, which a newly read parameter must clear.
        doc->EditChannel(analog(0), [](CChannel& ch) { ch.paramDesc = QStringLiteral("old"); });
        host.autoOn = c.autoEnable;
        open();
        typeInto(parameterBox(), QString::fromLatin1(c.typed));
        leave();
        const CChannel& ch = channel(0);
        EXPECT_EQ(ch.menu, c.menu);
        EXPECT_EQ(ch.parameter, c.parameter);
        EXPECT_EQ(ch.bitNumber, c.bit);
        EXPECT_EQ(ch.alphaMenu, c.letter);
        EXPECT_EQ(ch.enabled, c.enabled);
        EXPECT_EQ(enabledButton()->isOn(), c.enabled);
        EXPECT_TRUE(ch.paramDesc.isEmpty());
        EXPECT_EQ(parameterBox()->text(), QString::fromLatin1(c.shown));
        // Reading the parameter counts as an edit of the document.
        EXPECT_TRUE(doc->isModified());
    }
}

TEST_F(ChannelsPanel, ParameterBoxRefusesKeysOutOfPlace)
{
    open();
    typeInto(parameterBox(), QStringLiteral("#5#.0x3"));
    // The second "#" and the "x" are refused, leaving "#5.03".
    EXPECT_EQ(parameterBox()->text(), QStringLiteral("#5.03"));
    typeInto(parameterBox(), QStringLiteral("ab.1c2-"));
    // The "c" after the digits and the "-" are refused.
    EXPECT_EQ(parameterBox()->text(), QStringLiteral("ab.12"));
}

// Text that is no parameter number is refused whole, with the reason beside the box: the
// channel keeps its parameter and its state, and the box shows the channel's parameter
// again, so box, channel and summary agree.
TEST_F(ChannelsPanel, TextThatIsNoParameterIsRefusedWithItsReason)
{
    struct Case
    {
        const char* typed;
        bool enabled;
    };
    // Refusal must leave an enabled channel and a disabled channel alike, so "1234567" is tried
    // both ways.
    const Case cases[] = {
        {"5.2.99", true}, {"1234567", true}, {"5.1000", true}, {"1234567", false}, {"xyz", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        newScope();
        bind(analog(0), 5, 4, c.enabled);
        // Cleared, so the check below shows the refusal changed nothing in the document.
        doc->setModified(false);
        open();
        typeInto(parameterBox(), QString::fromLatin1(c.typed));
        leave();
        EXPECT_EQ(channel(0).menu, 5);
        EXPECT_EQ(channel(0).parameter, 4);
        EXPECT_EQ(channel(0).enabled, c.enabled);
        EXPECT_EQ(enabledButton()->isOn(), c.enabled);
        // The box goes back to the channel's own parameter, not the refused text.
        EXPECT_EQ(parameterBox()->text(), QStringLiteral("#05.004"));
        auto* reason = find<QLabel>(QStringLiteral("parameterRefusal"));
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), CChartRecorderDoc::kInvalidParameterText);
        EXPECT_FALSE(doc->isModified());
        // A good entry takes the reason away.
        typeInto(parameterBox(), QStringLiteral("5.7"));
        leave();
        EXPECT_FALSE(reason->isVisible());
        EXPECT_EQ(channel(0).parameter, 7);
    }
    // A letter menu stays a letter menu when a menu beyond the letters is refused.
    newScope();
    open();
    // Menu AB is 27, entered in letter form.
    typeInto(parameterBox(), QStringLiteral("AB.12"));
    leave();
    typeInto(parameterBox(), QStringLiteral("100.1"));
    leave();
    // After the refused "100.1", the box still shows the letter form.
    EXPECT_EQ(parameterBox()->text(), QStringLiteral("AB12"));
    EXPECT_EQ(channel(0).menu, 27);
}

// Leaving the box without typing reads nothing: the description stays, and a channel the
// user has just switched off stays off even with "Auto enable".
TEST_F(ChannelsPanel, LeavingTheParameterBoxUnchangedReadsNothing)
{
    doc->EditChannel(analog(0), [](CChannel& c) {
        c.menu = 5;
        c.parameter = 3;
        c.paramDesc = QStringLiteral("Speed");
        c.enabled = true;
    });
    open();
    // The user switches the channel off before the box is ever visited.
    click(enabledButton());
    ASSERT_FALSE(channel(0).enabled);
    // The focus enters and leaves the box with its text untouched.
    click(parameterBox());
    leave();
    EXPECT_FALSE(channel(0).enabled);
    EXPECT_EQ(channel(0).paramDesc, QStringLiteral("Speed"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("descriptionBox"))->text(), QStringLiteral("Speed"));
    // The button says what the channel is.
    EXPECT_EQ(enabledButton()->caption(), QStringLiteral("Off"));
    click(enabledButton());
    EXPECT_EQ(enabledButton()->caption(), QStringLiteral("On"));
}

TEST_F(ChannelsPanel, EnabledWithoutParameterShowsTheMessageAndStaysOff)
{
    open();
    click(enabledButton());
    // Exactly one information prompt, and the channel is not changed.
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, kNoParameter);
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Information);
    EXPECT_FALSE(channel(0).enabled);
    EXPECT_FALSE(enabledButton()->isOn());

    // With a parameter the same button switches the channel on, with the shown address.
    bind(analog(0), 5, 3, false);
    // bind edited the document behind the panel, and Refresh makes the panel take up that
    // parameter.
    panel->Refresh();
    click(enabledButton());
    EXPECT_TRUE(channel(0).enabled);
    // No further prompt appears once a parameter is set.
    EXPECT_EQ(prompt.shown.size(), 1u);
}

TEST_F(ChannelsPanel, OffsetKnobCountsTurnsPastTheEndStop)
{
    doc->EditChannel(analog(0), [](CChannel& c) { c.offset = 95; });
    open();
    auto* knob = find<CKnob>(QStringLiteral("offsetKnob"));
    auto* box = find<CNumEdit>(QStringLiteral("offsetBox"));
    // The knob starts at the offset's position, 95 here.
    ASSERT_EQ(knob->position(), 95);
    // Gives the knob the focus so the arrow keys reach it.
    click(knob);
    // Every position the knob reports, with the offset the channel has after it.
    std::vector<int> positions, offsets;
    // Records each reported position together with the channel's offset as it stands when the
    // signal reaches this slot.
    QObject::connect(knob, &CKnob::positionChanged, [&](int position) {
        positions.push_back(position);
        offsets.push_back(channel(0).offset);
    });
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(knob, Qt::Key_Up);
    // Eight key presses report nine positions, so one press reports two of them.
    ASSERT_EQ(positions, (std::vector<int>{96, 97, 98, 99, 100, 0, 1, 2, 3}));
    // The pass to 0 keeps the offset; the next steps go on from the raised base.
    EXPECT_EQ(offsets, (std::vector<int>{96, 97, 98, 99, 100, 100, 101, 102, 103}));
    // The box follows the knob.
    EXPECT_EQ(box->text(), QStringLiteral("103"));

    // A typed offset sets the knob to match (a negative one shows a turn up).
    typeInto(box, QStringLiteral("-130"));
    // Return commits the typed value.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(channel(0).offset, -130);
    // -130 is base -100 with last -30, which the knob shows as 70.
    EXPECT_EQ(knob->position(), 70);
}

TEST_F(ChannelsPanel, ScalingKnobNeverGoesBelowZero)
{
    doc->EditChannel(analog(0), [](CChannel& c) { c.scaling = 50; });
    open();
    auto* knob = find<CKnob>(QStringLiteral("scalingKnob"));
    auto* box = find<CNumEdit>(QStringLiteral("scalingBox"));
    // The box shows the scaling in thousandths, so 50 reads "0.050".
    ASSERT_EQ(box->text(), QStringLiteral("0.050"));
    click(knob);
    std::vector<int> scalings;
    // Records the scaling at every reported position, so the test can check that none went below
    // zero.
    QObject::connect(knob, &CKnob::positionChanged, [&](int) { scalings.push_back(channel(0).scaling); });
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(knob, Qt::Key_Down);
    // Fifty presses take 0.050 down to 0.000.
    EXPECT_EQ(channel(0).scaling, 0);
    EXPECT_EQ(box->text(), QStringLiteral("0.000"));
    // On down past the end stop and back: the scaling stays 0 until the knob has come back
    // up over the stop, then rises from 0.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(knob, Qt::Key_Down);
    EXPECT_EQ(knob->position(), 95);
    // Past the stop, the scaling holds at 0.
    EXPECT_EQ(channel(0).scaling, 0);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(knob, Qt::Key_Up);
    // Six presses up cross the stop again, and only then does the scaling rise, to 1 at position
    // 1.
    EXPECT_EQ(knob->position(), 1);
    EXPECT_EQ(channel(0).scaling, 1);
    EXPECT_EQ(box->text(), QStringLiteral("0.001"));
    EXPECT_GE(*std::min_element(scalings.begin(), scalings.end()), 0);

    typeInto(box, QStringLiteral("1.234"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(channel(0).scaling, 1234);
    // 1.234 is base 1200 with position 34, and the next step up adds one thousandth.
    EXPECT_EQ(knob->position(), 34);
    QTest::keyClick(knob, Qt::Key_Up);
    EXPECT_EQ(channel(0).scaling, 1235);
}

TEST_F(ChannelsPanel, WhileRecordingAnEnabledChannelsSourceIsLocked)
{
    // Channel 1 is enabled and channel 2 is not, so only channel 1's source locks while running.
    bind(analog(0), 5, 3, true);
    bind(analog(1), 5, 4, false);
    open();
    // True only when the parameter box, the browse button and the address control all accept
    // input.
    const auto sourceOpen = [this] {
        return parameterBox()->isEnabled() &&
               find<QToolButton>(QStringLiteral("browseButton"))->isEnabled() && address()->isEnabled();
    };
    EXPECT_TRUE(sourceOpen());
    // Called directly to put the panel into the running state.
    panel->OnRunState(RunState::Running);
    EXPECT_FALSE(parameterBox()->isEnabled());
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("browseButton"))->isEnabled());
    EXPECT_FALSE(address()->isEnabled());

    // Buttons are named from 1, so channelButton2 selects index 1.
    click(find<CStateButton>(QStringLiteral("channelButton2")));
    EXPECT_EQ(panel->selectedIndex(), 1);
    EXPECT_TRUE(sourceOpen());
    // A parameter typed while recording is taken but switches nothing on.
    typeInto(parameterBox(), QStringLiteral("506"));
    leave();
    // Host auto enable is on, yet recording keeps the channel off.
    EXPECT_EQ(channel(1).parameter, 6);
    EXPECT_FALSE(channel(1).enabled);

    click(find<CStateButton>(QStringLiteral("channelButton1")));
    // Back on the enabled channel, the lock holds until the run stops.
    EXPECT_FALSE(sourceOpen());
    panel->OnRunState(RunState::Stopped);
    EXPECT_TRUE(sourceOpen());
}

TEST_F(ChannelsPanel, LeavingChannelOneUnderTcpIpHandsItsAddressToChannelsWithoutOne)
{
    host.protocolId = ::protocolId(Protocol::TcpIp);
    doc->EditChannel(analog(2), [](CChannel& c) { c.nodeAddr = QStringLiteral("(127.0.0.9)"); });
    doc->EditChannel(
        analog(5), [](CChannel& c) { c.nodeAddr = QString::fromLatin1(CAddressEdit::kDefaultUnsetIpText); });
    open();
    // A new scope shows channel 1 with the unset text under TCP/IP.
    EXPECT_EQ(address()->address(), address()->unsetIpText());
    typeInto(address(), QStringLiteral("(127.0.0.2)"));
    // Selecting another channel leaves channel 1, and leaving it hands its address on.
    click(find<CStateButton>(QStringLiteral("channelButton2")));

    EXPECT_EQ(channel(0).nodeAddr, QStringLiteral("(127.0.0.2)"));
    // Every other channel takes the address except index 2, which keeps its own.
    for (int i = 1; i < kAnalogChannelCount; ++i)
        EXPECT_EQ(channel(i).nodeAddr, i == 2 ? QStringLiteral("(127.0.0.9)") : QStringLiteral("(127.0.0.2)"))
            << i;
    EXPECT_EQ(address()->address(), QStringLiteral("(127.0.0.2)"));
    // The new selection is also stored in the document.
    EXPECT_EQ(doc->chartData().selectedChannel, 1);

    // Under node numbers nothing is handed on.
    newScope();
    // Under a node-number protocol, "7" stays with channel 1 and channel 2 keeps "1".
    host.protocolId = ::protocolId(Protocol::QrRtu);
    open();
    typeInto(address(), QStringLiteral("7"));
    click(find<CStateButton>(QStringLiteral("channelButton2")));
    EXPECT_EQ(channel(0).nodeAddr, QStringLiteral("7"));
    EXPECT_EQ(channel(1).nodeAddr, QStringLiteral("1"));
}

TEST_F(ChannelsPanel, ClearAsksThenResetsTheChannelAndDropsItsSamples)
{
    // The same clear runs on an analog and a digital channel at index 2, once cancelled and once
    // confirmed.
    for (const ChannelId::Set set : {ChannelId::Set::Analog, ChannelId::Set::Digital}) {
        const ChannelId id = ChannelId::inSet(set, 2);
        SCOPED_TRACE(id.text().toStdString());
        for (const bool ok : {false, true}) {
            newScope();
            doc->EditChannel(id, [](CChannel& c) {
                c.menu = 5;
                c.parameter = 3;
                c.paramDesc = QStringLiteral("Speed");
                c.nodeAddr = QStringLiteral("5");
                c.enabled = true;
                c.scaling = 2500;
                c.offset = 37;
                // Configure and the two Pushes give the channel two held samples, which a
                // confirmed clear must drop.
                c.Configure(16, 64, 16);
                c.Push(0, 1.0);
                c.Push(10, 2.0);
            });
            open(set);
            // Index 2 is selected so the clear button acts on it.
            panel->SelectChannel(2);
            // The prompt answers the one question with ok.
            prompt.answers = {ok};
            prompt.shown.clear();
            click(find<QPushButton>(QStringLiteral("clearButton")));
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0].kind, ScriptedUserPrompt::Shown::Kind::OkCancel);
            EXPECT_EQ(prompt.shown[0].text, kClearQuestion);
            EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
            const CChannel& c = channel(id);
            // Cancelled: the source, samples and state are as before.
            if (!ok) {
                EXPECT_EQ(c.menu, 5);
                EXPECT_EQ(c.heldCount(), 2u);
                EXPECT_TRUE(c.enabled);
                continue;
            }
            // Confirmed: the source and description are emptied and the node goes to "1". Scaling
            // becomes 1000, shown as "1.000", and offset becomes 0, or 4 for digital index 2. The
            // samples go and the channel is off, and the widgets show all of this.
            EXPECT_EQ(c.menu, 0);
            EXPECT_EQ(c.parameter, 0);
            EXPECT_TRUE(c.paramDesc.isEmpty());
            EXPECT_EQ(c.nodeAddr, QStringLiteral("1"));
            EXPECT_FALSE(c.enabled);
            EXPECT_EQ(c.scaling, 1000);
            EXPECT_EQ(c.offset, set == ChannelId::Set::Digital ? 4 : 0);
            EXPECT_EQ(c.heldCount(), 0u);
            EXPECT_EQ(find<CNumEdit>(QStringLiteral("scalingBox"))->text(), QStringLiteral("1.000"));
            EXPECT_EQ(address()->address(), QStringLiteral("1"));
            EXPECT_EQ(parameterBox()->text(), QString());
            EXPECT_FALSE(enabledButton()->isOn());
        }
    }
}

TEST_F(ChannelsPanel, DigitalPanelHasFourChannelsWithFixedOffsetsItCannotEdit)
{
    // The offset 9 set here does not hold: each digital channel reads back an offset of twice its
    // index.
    doc->EditChannel(ChannelId::digital(1), [](CChannel& c) {
        c.offset = 9;
        c.menu = 10;
        c.parameter = 40;
    });
    open(ChannelId::Set::Digital);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(find<CStateButton>(QStringLiteral("channelButton%1").arg(n))->isVisible()) << n;
    EXPECT_EQ(panel->findChild<CStateButton*>(QStringLiteral("channelButton5")), nullptr);
    // The digital panel has no knobs, and so no knob tip either.
    EXPECT_EQ(panel->findChild<CKnob*>(), nullptr);
    EXPECT_EQ(panel->knobTip(), nullptr);
    for (int i = 0; i < kDigitalChannelCount; ++i)
        EXPECT_EQ(channel(ChannelId::digital(i)).offset, 2 * i) << i;

    // An index out of range selects index 0.
    panel->SelectChannel(4); // there is no fifth
    EXPECT_EQ(panel->selectedIndex(), 0);
    click(find<CStateButton>(QStringLiteral("channelButton2")));
    EXPECT_EQ(panel->selectedIndex(), 1);
    // The digital selection is stored apart from the analog one, which stays 0.
    EXPECT_EQ(doc->chartData().selectedDigiChannel, 1);
    EXPECT_EQ(doc->chartData().selectedChannel, 0);
    EXPECT_EQ(parameterBox()->text(), QStringLiteral("#10.040"));

    auto* offset = find<CNumEdit>(QStringLiteral("offsetBox"));
    auto* scaling = find<CNumEdit>(QStringLiteral("scalingBox"));
    EXPECT_EQ(offset->text(), QStringLiteral("2"));
    EXPECT_EQ(scaling->text(), QStringLiteral("1.000"));
    // Both boxes are read-only, so typing 7 with Return must change neither the offset 2 nor the
    // scaling 1000.
    for (CNumEdit* box : {offset, scaling}) {
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->textColour(), CNumEdit::readOnlyTextColour());
        QTest::keyClicks(box, QStringLiteral("7"));
        QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_EQ(channel(ChannelId::digital(1)).offset, 2);
    EXPECT_EQ(channel(ChannelId::digital(1)).scaling, 1000);
    EXPECT_EQ(address()->foreColour(), 0xFAFAFAu);

    // Digital channel 2's address goes under the digital channel's own number.
    typeInto(address(), QStringLiteral("4"));
    click(enabledButton());
    EXPECT_TRUE(channel(ChannelId::digital(1)).enabled);
    EXPECT_FALSE(channel(analog(1)).enabled);
    EXPECT_EQ(channel(ChannelId::digital(1)).nodeAddr, QStringLiteral("4"));
    // The address is written to the addresses file under the digital channel's number counted from
    // 1, so CH2 for index 1.
    EXPECT_EQ(IniText::fromFile(doc->addressesFile())
                  .readString(QStringLiteral("CH2Comms"), QStringLiteral("Address")),
              QStringLiteral("4"));
}

TEST_F(ChannelsPanel, EditsMadeElsewhereShowAndTypingStaysWithItsChannel)
{
    bind(analog(2), 5, 3, false);
    open();
    // A parameter being typed when another channel is picked stays with its own channel.
    typeInto(parameterBox(), QStringLiteral("507"));
    panel->SelectChannel(3);
    // The pending text went to index 0, not the newly picked channel, and the box now shows index
    // 3's empty parameter.
    EXPECT_EQ(channel(0).parameter, 7);
    EXPECT_EQ(channel(3).parameter, 0);
    EXPECT_EQ(parameterBox()->text(), QString());

    // The model's edits from elsewhere (the summary, automation) show in the panel.
    doc->selectChannel(analog(2));
    EXPECT_EQ(panel->selectedIndex(), 2);
    EXPECT_EQ(parameterBox()->text(), QStringLiteral("#05.003"));
    ASSERT_TRUE(doc->setChannelEnabled(analog(2), true).applied());
    EXPECT_TRUE(enabledButton()->isOn());
    doc->setOffset(analog(2), 340);
    EXPECT_EQ(find<CNumEdit>(QStringLiteral("offsetBox"))->text(), QStringLiteral("340"));
    // None of these edits raised a prompt.
    EXPECT_TRUE(prompt.shown.empty());
}

// What a new user types into the offset and scaling boxes is taken as meant or refused with
// its reason beside the box, never read as another number; box and channel agree.
TEST_F(ChannelsPanel, TypedOffsetAndScalingAreTakenAsMeantOrRefused)
{
    struct Case
    {
        const char* box;
        const char* typed;
        const char* shown;
        int offset;
        int scaling;
        bool refused;
    };
    // "12.7" would become 127 if the dot were dropped, and "3,5" would become 35.000 if the comma
    // were read as a group separator. The first is refused with the old 0 shown; the second is
    // taken as 3.5.
    const Case cases[] = {
        {"offsetBox", "12.7", "0", 0, 1000, true}, // not 127
        {"offsetBox", "-40", "-40", -40, 1000, false},
        {"scalingBox", "3,5", "3.500", 0, 3500, false}, // not 35.000
        {"scalingBox", "2.25", "2.250", 0, 2250, false},
    };
    const QLocale saved;
    // Fixed to US English, so the dot and comma cases mean the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        newScope();
        open();
        auto* box = find<CNumEdit>(QString::fromLatin1(c.box));
        typeInto(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(box->isShowingError(), c.refused);
        EXPECT_EQ(channel(0).offset, c.offset);
        EXPECT_EQ(channel(0).scaling, c.scaling);
        // A refused entry leaves the document unmodified; a taken one marks it modified.
        EXPECT_EQ(doc->isModified(), !c.refused);
    }
    // Restores the default locale for the tests that follow.
    QLocale::setDefault(saved);
}

// Asked for again (Default Window Layout), the knobs' tip comes back on a panel that was
// opened after it had been learnt.
TEST_F(ChannelsPanel, ALearntKnobTipComesBackOnAnOpenPanel)
{
    open();
    // SetUp marked the tip as seen, so the panel opens without it.
    ASSERT_EQ(panel->knobTip(), nullptr);
    CKnobTip::Relearn();
    EXPECT_NE(panel->knobTip(), nullptr);
    // Marks the tip as seen again, as SetUp left it.
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("KnobMultiTurnTipShown"),
                                       1);
}

TEST_F(ChannelsPanel, ColourAndDescriptionAreTheChannels)
{
    bind(analog(0), 5, 3, true);
    open();
    // The next colour dialog answers with this colour.
    prompt.colours = {0x123456u};
    click(find<QToolButton>(QStringLiteral("colourButton")));
    EXPECT_EQ(channel(0).colour, 0x123456u);
    EXPECT_TRUE(doc->isModified());

    doc->setModified(false);
    // A cancelled colour dialog changes nothing and leaves the document unmodified.
    prompt.colours = {std::nullopt};
    click(find<QToolButton>(QStringLiteral("colourButton")));
    EXPECT_EQ(channel(0).colour, 0x123456u);
    EXPECT_FALSE(doc->isModified());

    typeInto(find<QLineEdit>(QStringLiteral("descriptionBox")), QStringLiteral("Motor speed"));
    // Moving the focus to the parameter box commits the description.
    click(parameterBox());
    EXPECT_EQ(channel(0).paramDesc, QStringLiteral("Motor speed"));
    EXPECT_TRUE(doc->isModified());
}

TEST_F(ChannelsPanel, BrowseTakesASlotParameterFromTheSelectionDialog)
{
    open();
    // The user's part in the modal dialog, once it is up.
    bool answered = false;
    // The dialog runs modally inside the click below. A timer therefore polls every 10 ms until
    // the dialog is the active modal widget, then fills it in and accepts it.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgSelectParameter*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        user.stop();
        dialog->parameterEdit()->setText(QStringLiteral("S1.02.003"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        answered = true;
    });
    user.start();
    // Returns only after the dialog has closed.
    click(find<QToolButton>(QStringLiteral("browseButton")));
    // Fails if the timer never found the dialog.
    ASSERT_TRUE(answered);
    const CChannel& c = channel(0);
    EXPECT_EQ(c.slot, 1);
    EXPECT_EQ(c.menu, 2);
    EXPECT_EQ(c.parameter, 3);
    // The chosen parameter is type 1, and with auto enable on it switches the channel on.
    EXPECT_EQ(c.objectType, 1);
    EXPECT_TRUE(c.enabled);
    // The slot goes into the address control.
    EXPECT_EQ(address()->slot(), QStringLiteral("1"));
    EXPECT_EQ(parameterBox()->text(), QStringLiteral("#02.003"));
}

TEST_F(ChannelsPanel, KnobTipCountsItsClosesAndLeavesAfterTheThird)
{
    const QString section = QStringLiteral("Settings");
    const QString key = QStringLiteral("KnobMultiTurnTipShown");
    open();
    EXPECT_EQ(panel->knobTip(), nullptr); // the key says it has been seen

    // 0 means the tip is not yet learnt, so a newly opened panel has one.
    SettingsStore::instance().writeInt(section, key, 0);
    open();
    CKnobTip* tip = panel->knobTip();
    ASSERT_NE(tip, nullptr);
    // The close count comes from the class rather than the panel, so the test works from its
    // current value.
    const int before = CKnobTip::closeCount();
    ASSERT_LT(before, CKnobTip::kClosesToLearn);
    auto* offsetKnob = find<CKnob>(QStringLiteral("offsetKnob"));
    auto* scalingKnob = find<CKnob>(QStringLiteral("scalingKnob"));

    // Enter and leave events are sent straight to the knob, as hovering would send them.
    const auto hover = [](QWidget* knob) {
        QEnterEvent enter(QPointF(5, 5), knob->mapTo(knob->window(), QPointF(5, 5)),
                          knob->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(knob, &enter);
    };
    const auto unhover = [](QWidget* knob) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(knob, &leave);
    };

    hover(offsetKnob);
    ASSERT_TRUE(tip->isShowing());
    auto* title = tip->balloon()->findChild<QLabel*>(QStringLiteral("knobTipTitle"));
    auto* text = tip->balloon()->findChild<QLabel*>(QStringLiteral("knobTipText"));
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->text(), QStringLiteral("This is a multi-turn knob"));
    EXPECT_EQ(text->text(),
              QStringLiteral("You may also alter the value by using the up/down keys or\nby directly "
                             "typing a value into the box below."));
    unhover(offsetKnob);
    EXPECT_FALSE(tip->isShowing());
    // Leaving the knob closes the tip, and that counts once.
    EXPECT_EQ(CKnobTip::closeCount(), before + 1);
    unhover(offsetKnob); // not showing: nothing closes
    EXPECT_EQ(CKnobTip::closeCount(), before + 1);

    // A click on the knob closes it too.
    int closes = before + 1;
    // Clicks on the scaling knob close the tip until the count reaches kClosesToLearn; until then
    // the key stays 0.
    while (closes < CKnobTip::kClosesToLearn) {
        hover(scalingKnob);
        ASSERT_TRUE(tip->isShowing());
        EXPECT_EQ(SettingsStore::instance().readInt(section, key, -1), 0);
        QTest::mousePress(scalingKnob, Qt::LeftButton);
        QTest::mouseRelease(scalingKnob, Qt::LeftButton);
        EXPECT_EQ(CKnobTip::closeCount(), ++closes);
    }
    // Reaching the count writes 1 and the panel drops its tip. After that, hovering no longer
    // shows the tip and the count stops.
    EXPECT_EQ(SettingsStore::instance().readInt(section, key, -1), 1);
    EXPECT_EQ(panel->knobTip(), nullptr);
    EXPECT_FALSE(tip->isShowing());
    hover(offsetKnob);
    EXPECT_FALSE(tip->isShowing());
    EXPECT_EQ(CKnobTip::closeCount(), closes);
}

} // namespace

// Declared after the anonymous namespace, but it uses that namespace's fixture, which the rest of
// the file can see.
TEST_F(ChannelsPanel, BoxesShowTheLongestParameterAndNodeWholeAtThePanelsNarrowestWidth)
{
    // A bit parameter in the parameter box and an IP node address with its port in the node
    // box, with the panel squeezed to the narrowest its layout allows (in the font it has).
    for (const ChannelId::Set set : {ChannelId::Set::Analog, ChannelId::Set::Digital}) {
        open(set);
        // The panel's minimum width from its layout is the narrowest it can be made.
        panel->resize(panel->minimumSizeHint().width(), 600);
        // Lets the resize reach the child widgets' geometry before their widths are read.
        QApplication::processEvents();
        struct Box
        {
            QLineEdit* edit;
            QString text;
        };
        // The longest texts expected: a parameter with menu, parameter and bit, and an IP address
        // with its port.
        for (const Box& box : {Box{parameterBox(), QStringLiteral("#10.040.32")},
                               Box{address(), QStringLiteral("(192.168.100.100:65535)")}}) {
            box.edit->setText(box.text);
            // The box must be at least as wide as PanelLook says the framed text needs.
            EXPECT_GE(box.edit->width(), PanelLook::FramedWidth(box.edit, box.text))
                << box.edit->objectName().toStdString() << " is " << box.edit->width() << " wide";
            // What the box draws its text in holds the whole text.
            QStyleOptionFrame frame;
            frame.initFrom(box.edit);
            // The style's contents rectangle of the line edit is where its text is drawn.
            const QRect inside =
                box.edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box.edit);
            EXPECT_GE(inside.width(), box.edit->fontMetrics().horizontalAdvance(box.text))
                << box.edit->objectName().toStdString();
        }
    }
}
