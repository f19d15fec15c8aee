// The New Scope dialog: how OK reads a parameter, then the dialog under real keys and
// clicks, its choices applied to a real scope model.
#include "app/newchart.h"
#include "app/newchartrules.h"

#include "comms/comms.h"
#include "components/address/addressedit.h"
#include "components/controls/knob.h"
#include "components/controls/numedit.h"
#include "drive/protocol.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/dlgselectparameter.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include "qtprinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using NewChartRules::Browsed;
using NewChartRules::Entry;

// A table of what OK makes of the box text and of any parameter picked by browsing; e.g. "503"
// gives menu 5, parameter 3, and "S1.02.003" gives slot 1, menu 2, parameter 3.
TEST(NewChartRules, OkReadsTheBrowsedParameterElseTheBox)
{
    // One case: the browsed choice, the box text, and the expected outcome with the address, slot
    // and letter-menu flag it should carry.
    struct Case
    {
        Browsed browsed;
        const char* box;
        Entry::Outcome outcome;
        int menu, parameter, bit, slot;
        bool letter;
    };
    // Short aliases keep each table row on one line.
    const auto P = Entry::Outcome::Parameter;
    const auto I = Entry::Outcome::Invalid;
    const auto E = Entry::Outcome::Empty;
    // A default Browsed: nothing picked, so the box text decides.
    const Browsed none;
    // "b05" reads as menu 1 and "AB12" as menu 27, lowercase included, each with the letter-menu
    // flag set.
    const Case cases[] = {
        {none, "5.3", P, 5, 3, 0, 0, false},
        {none, " #05.003.07 ", P, 5, 3, 7, 0, false},
        {none, "503", P, 5, 3, 0, 0, false}, // the point a short form leaves out
        {none, "b05", P, 1, 5, 0, 0, true},
        {none, "AB12", P, 27, 12, 0, 0, true},
        {none, "S1.02.003", P, 2, 3, 0, 1, false},
        {none, "s3.15.010", P, 15, 10, 0, 3, false},
        {none, "   ", E, 0, 0, 0, 0, false},
        {none, "5.x", I, 0, 0, 0, 0, false},
        {none, "#5.3.33", I, 0, 0, 0, 0, false},
        {none, "#100.1", I, 0, 0, 0, 0, false},
        {none, "5#3", I, 0, 0, 0, 0, false},
        {none, "XY.5", I, 0, 0, 0, 0, false}, // letters that name no menu
        {none, "S1.02.0x", I, 0, 0, 0, 0, false},
        // A browsed parameter stands for itself, whatever the box shows.
        {{"S2.15.010", "", false}, "#15.010", P, 15, 10, 0, 2, false},
        {{"#05.003", "", false}, "9.9", P, 5, 3, 0, 0, false},
        {{"B05", "#01.05", true}, "B05", P, 1, 5, 0, 0, true},
        {{"  ", "", false}, "7.1", P, 7, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        const Entry e = NewChartRules::InterpretOk(c.browsed, QString::fromLatin1(c.box));
        const std::string what = c.browsed.plain.toStdString() + " / " + c.box;
        EXPECT_EQ(e.outcome, c.outcome) << what;
        // Address, slot and flag only mean something for a Parameter outcome, so Empty and Invalid
        // cases stop at the outcome.
        if (c.outcome != P)
            continue;
        EXPECT_EQ(e.address.menu, c.menu) << what;
        EXPECT_EQ(e.address.parameter, c.parameter) << what;
        EXPECT_EQ(e.address.bit, c.bit) << what;
        EXPECT_EQ(e.slot, c.slot) << what;
        EXPECT_EQ(e.letterMenu, c.letter) << what;
    }

    // The box shows a browsed slot parameter in its drive form, anything else as chosen.
    EXPECT_EQ(NewChartRules::BoxText({"S1.02.003", "", false}), QStringLiteral("#02.003"));
    EXPECT_EQ(NewChartRules::BoxText({"#05.003", "", false}), QStringLiteral("#05.003"));
    // A letter-menu pick keeps its letter text, not the second text it carries.
    EXPECT_EQ(NewChartRules::BoxText({"B05", "#01.05", true}), QStringLiteral("B05"));
}

namespace {

// The exact warning for an unreadable entry, compared whole against the message the dialog shows.
const QString kInvalidFormat = QStringLiteral(
    "Invalid parameter number format.\n\nValid formats are:\n#mm.ppp (Halvern family drives only)\n#ZZpp "
    "(Osprin drives only)\n#mm.pp \n#m.pp\n#mm.p\n#m.p\nWhere m = menu number, Z = menu letters A-Z, AA, AB "
    "and p = parameter number.");

// Builds a CNewChart around a test-owned protocol and comms callback, runs it modally and works it
// through real mouse and key events.
class NewChartDialog : public ::testing::Test
{
protected:
    void SetUp() override { make(); }

    void make()
    {
        // The protocol is read through a callback at each call, so a test can change `protocol`
        // while the dialog is up; the second callback stands for running the comms settings and
        // counts each run.
        dialog = std::make_unique<CNewChart>([this] { return protocol; },
                                             [this] {
                                                 ++commsRuns;
                                                 if (onComms)
                                                     onComms();
                                             });
        // Shows the dialog even when its template dialog is marked hidden in the settings.
        dialog->setShowAlways(true);
    }

    // Runs the dialog modally; `user` acts once it is up. Returns the dialog's result.
    int run(const std::function<void()>& user)
    {
        // A zero timer fires only once exec's event loop runs, so `user` acts on the shown dialog;
        // activating the window first lets key clicks reach it.
        QTimer::singleShot(0, dialog.get(), [this, user] {
            // Records whether exec made the dialog visible before anything else ran.
            shownAtOnce = dialog->isVisible();
            QApplication::setActiveWindow(dialog.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            user();
            // A failed step must not leave the test waiting on an open dialog.
            if (dialog->isVisible())
                dialog->reject();
        });
        // Blocks until the dialog is accepted or rejected, and returns that result.
        return dialog->exec();
    }

    // Finds a named child widget, adding a failure that names it when absent.
    template <typename T> T* find(const char* name) const
    {
        T* widget = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    QLineEdit* parameterBox() const { return find<QLineEdit>("parameterBox"); }
    CAddressEdit* address() const { return find<CAddressEdit>("addressControl"); }

    static void click(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Clears by select-all and Backspace, then types, so the box ends with exactly `text`;
    // CAddressEdit goes through here as it is a QLineEdit.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        click(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void pressOk() const { click(button(QStringLiteral("&OK"))); }

    // Browses: the user types `text` into the selection dialog and presses its OK.
    void browse(const QString& text)
    {
        // Clicking the browse button blocks in the selection dialog's own modal loop, so a 10 ms
        // timer polls for that dialog and answers it from inside.
        bool answered = false;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* select = qobject_cast<CDlgSelectParameter*>(QApplication::activeModalWidget());
            if (!select)
                return;
            user.stop();
            // Whether the target list was enabled, checked later by the slot test.
            targetChoiceOffered = select->targetList()->isEnabled();
            select->parameterEdit()->setText(text);
            click(select->okButton());
            answered = true;
        });
        user.start();
        click(find<QToolButton>("browseButton"));
        // False when the selection dialog never became the active modal widget.
        EXPECT_TRUE(answered);
    }

    // Catches the dialog's warnings so tests can read their text and icon.
    ScriptedUserPrompt prompt;
    CChartRecorderDoc doc{std::make_unique<CComms>(nullptr), Clock::system()};
    int protocol = protocolId(Protocol::Simulated);
    int commsRuns = 0;
    // Run inside the comms callback when set, to change `protocol` as the settings dialog would.
    std::function<void()> onComms;
    std::unique_ptr<CNewChart> dialog;
    bool shownAtOnce = false;
    bool targetChoiceOffered = false;
};

} // namespace

// Group titles come in findChildren order; Help emits helpRequested once with the template id, and
// run then rejects the still-open dialog.
TEST_F(NewChartDialog, TitlesAndHelp)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Scope"));
    QStringList groups;
    for (const QGroupBox* g : dialog->findChildren<QGroupBox*>())
        groups << g->title();
    EXPECT_EQ(groups, (QStringList{"Channel 1", "Communications", "Scope &Information", "Timebase"}));
    EXPECT_EQ(find<QCheckBox>("digitalCheck")->text(), QStringLiteral("Digital Channel"));
    EXPECT_EQ(find<CKnob>("timeDivKnob")->caption(), QStringLiteral("Time / Div"));

    QSignalSpy help(dialog.get(), &CNewChart::helpRequested);
    run([&] { click(button(QStringLiteral("&Help"))); });
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0][0].toInt(), CNewChart::kTemplate);
}

// "5.3" lands as #05.003 on analog channel 1, enabled, with the default node "1"; the digital
// channel stays empty.
TEST_F(NewChartDialog, TypedShortFormGoesEnabledOntoAnalogChannelOne)
{
    const int result = run([&] {
        typeInto(parameterBox(), QStringLiteral("5.3"));
        typeInto(find<QLineEdit>("descriptionText"), QStringLiteral("Motor speed"));
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    dialog->ApplyToView(doc);

    const CChannel& c = doc.channel(ChannelId::analog(0));
    EXPECT_EQ(c.ParameterLabel(), QStringLiteral("#05.003"));
    EXPECT_EQ(c.objectType, 1);
    EXPECT_TRUE(c.enabled);
    EXPECT_FALSE(c.alphaMenu);
    EXPECT_EQ(c.paramDesc, QStringLiteral("Motor speed"));
    EXPECT_EQ(c.nodeAddr, QStringLiteral("1"));
    const CChannel& d = doc.channel(ChannelId::digital(0));
    EXPECT_EQ(d.menu, 0);
    EXPECT_EQ(d.parameter, 0);
    EXPECT_FALSE(d.enabled);
    EXPECT_EQ(doc.chartData().timePerDiv, 100); // untouched: the default
}

TEST_F(NewChartDialog, DigitalChannelOneLeavesAnalogOneEmpty)
{
    const int result = run([&] {
        // "#10.040.03" gives menu 10, parameter 40 and bit 3 on digital channel 1.
        typeInto(parameterBox(), QStringLiteral("#10.040.03"));
        QCheckBox* digital = find<QCheckBox>("digitalCheck");
        digital->setFocus();
        // Space on the focused box toggles it as a user would, rather than setting it directly.
        QTest::keyClick(digital, Qt::Key_Space);
        EXPECT_TRUE(digital->isChecked());
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    dialog->ApplyToView(doc);

    const CChannel& d = doc.channel(ChannelId::digital(0));
    EXPECT_EQ(d.menu, 10);
    EXPECT_EQ(d.parameter, 40);
    EXPECT_EQ(d.bitNumber, 3);
    EXPECT_TRUE(d.enabled);
    const CChannel& a = doc.channel(ChannelId::analog(0));
    EXPECT_EQ(a.menu, 0);
    EXPECT_EQ(a.parameter, 0);
    EXPECT_FALSE(a.enabled);
}

// The slot picked by browsing reaches both the address control and the channel, while the box
// shows only #02.003.
TEST_F(NewChartDialog, BrowsedSlotParameterKeepsItsSlotAndShowsTheDriveForm)
{
    const int result = run([&] {
        browse(QStringLiteral("S1.02.003"));
        EXPECT_EQ(parameterBox()->text(), QStringLiteral("#02.003"));
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(targetChoiceOffered);
    EXPECT_EQ(address()->slot(), QStringLiteral("1"));
    dialog->ApplyToView(doc);

    const CChannel& c = doc.channel(ChannelId::analog(0));
    EXPECT_EQ(c.slot, 1);
    EXPECT_EQ(c.menu, 2);
    EXPECT_EQ(c.parameter, 3);
    EXPECT_TRUE(c.enabled);
}

TEST_F(NewChartDialog, TypingOverABrowsedParameterReplacesIt)
{
    const int result = run([&] {
        browse(QStringLiteral("S1.02.003"));
        // Typing over the box drops the browsed choice, so the slot goes back to 0.
        typeInto(parameterBox(), QStringLiteral("7.1"));
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    dialog->ApplyToView(doc);
    const CChannel& c = doc.channel(ChannelId::analog(0));
    EXPECT_EQ(c.menu, 7);
    EXPECT_EQ(c.parameter, 1);
    EXPECT_EQ(c.slot, 0);
}

// The knob moves 10 ms per Up key; e.g. 59990 sits at position 9990 of the sixth turn, one Up
// gives 60000, the next wraps to 10 and the next to 20.
TEST_F(NewChartDialog, TimeDivKnobPastTheTopOfTheSixthTurnWrapsToTheFirst)
{
    const int result = run([&] {
        CNumEdit* seconds = find<CNumEdit>("secondsBox");
        CKnob* knob = find<CKnob>("timeDivKnob");
        // The decimal separator comes from the box, so the entry reads right in any locale.
        typeInto(seconds, QStringLiteral("59") + seconds->decimalSeparator() + QStringLiteral("99"));
        QTest::keyClick(seconds, Qt::Key_Return);
        EXPECT_EQ(dialog->chartData().timePerDiv, 59990);
        EXPECT_EQ(knob->position(), 9990);

        knob->setFocus();
        QTest::keyClick(knob, Qt::Key_Up); // the top of the sixth turn
        EXPECT_EQ(dialog->chartData().timePerDiv, 60000);
        QTest::keyClick(knob, Qt::Key_Up); // past it: the bottom of the first
        EXPECT_EQ(dialog->chartData().timePerDiv, 10);
        EXPECT_DOUBLE_EQ(seconds->value(), 0.01);
        QTest::keyClick(knob, Qt::Key_Up); // on in the first turn
        EXPECT_EQ(knob->position(), 20);
        EXPECT_DOUBLE_EQ(seconds->value(), 0.02);
        typeInto(parameterBox(), QStringLiteral("5.3"));
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    dialog->ApplyToView(doc);
    EXPECT_EQ(doc.chartData().timePerDiv, 20);
}

TEST_F(NewChartDialog, HiddenDialogEndsAtOnceAsOkWithTheDefaultsUnlessShownAlways)
{
    // Marks the template dialog hidden; with showAlways off, exec accepts without showing it.
    SettingsStore::instance().setDialogHidden(CNewChart::kTemplate, true);

    dialog->setShowAlways(false);
    bool wasShown = false;
    // Rejects the dialog if it ever becomes visible, which would turn the expected Accepted into
    // Rejected.
    QTimer::singleShot(0, dialog.get(), [&] {
        if (dialog->isVisible()) {
            wasShown = true;
            dialog->reject();
        }
    });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    QApplication::processEvents();
    EXPECT_FALSE(wasShown);
    // Moves time per division off the default so that applying the defaults shows: 500 goes back
    // to 100.
    doc.setTimePerDiv(500);
    doc.setModified(false);
    dialog->ApplyToView(doc);
    EXPECT_EQ(doc.chartData().timePerDiv, 100);
    EXPECT_EQ(doc.channel(ChannelId::analog(0)).menu, 0);
    EXPECT_FALSE(doc.channel(ChannelId::analog(0)).enabled);
    EXPECT_TRUE(doc.scopeInfo().isEmpty());

    // The New command and the start-up dialog show it all the same.
    make();
    // A new dialog has showAlways on again, so it shows despite the hidden flag and Cancel rejects
    // it.
    EXPECT_EQ(run([&] { click(button(QStringLiteral("&Cancel"))); }), QDialog::Rejected);
    EXPECT_TRUE(shownAtOnce);
}

// OK with an empty box warns and keeps the dialog; an invalid entry warns with the formats and
// puts focus back in the box; a valid one closes it with no third message.
TEST_F(NewChartDialog, EmptyAndInvalidEntriesAreRefusedAndTheDialogStays)
{
    const int result = run([&] {
        pressOk();
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Please enter a parameter number."));
        EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
        EXPECT_TRUE(dialog->isVisible());

        typeInto(parameterBox(), QStringLiteral("5.x"));
        pressOk();
        ASSERT_EQ(prompt.shown.size(), 2u);
        EXPECT_EQ(prompt.shown[1].text, kInvalidFormat);
        EXPECT_EQ(prompt.shown[1].icon, UserPrompt::Icon::Warning);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(parameterBox()->hasFocus());

        typeInto(parameterBox(), QStringLiteral("5.3"));
        pressOk();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompt.shown.size(), 2u);
}

TEST_F(NewChartDialog, ScopeInformationIsAppliedOnlyWhenItDiffers)
{
    // Defaults that match the new scope change nothing in it.
    SettingsStore::instance().setDialogHidden(CNewChart::kTemplate, true);
    // Hidden and accepted at once: its defaults match a new scope, so ApplyToView must neither
    // modify the document nor emit fileStateChanged.
    dialog->setShowAlways(false);
    ASSERT_EQ(dialog->exec(), QDialog::Accepted);
    QSignalSpy fileState(&doc, &CChartRecorderDoc::fileStateChanged);
    dialog->ApplyToView(doc);
    EXPECT_FALSE(doc.isModified());
    EXPECT_TRUE(fileState.isEmpty());

    make();
    const int result = run([&] {
        typeInto(parameterBox(), QStringLiteral("5.3"));
        QPlainTextEdit* info = find<QPlainTextEdit>("infoText");
        click(info);
        QTest::keyClicks(info, QStringLiteral("Line 3"));
        QTest::keyClick(info, Qt::Key_Return); // a new line, not OK
        QTest::keyClicks(info, QStringLiteral("Drive 2"));
        EXPECT_TRUE(dialog->isVisible());
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    dialog->ApplyToView(doc);
    // Both typed lines are kept, joined by a newline.
    EXPECT_EQ(doc.scopeInfo(), QStringLiteral("Line 3\nDrive 2"));
    EXPECT_TRUE(doc.isModified());
}

TEST_F(NewChartDialog, AddressFollowsTheProtocolAndGoesIntoTheChannel)
{
    // The dialog reads this protocol when it starts, so the address control opens in TCP/IP form.
    protocol = protocolId(Protocol::TcpIp);
    QString placeholder;
    const int result = run([&] {
        placeholder = address()->unsetIpText();
        EXPECT_EQ(address()->text(), placeholder); // node "1" is no IP address

        // The comms settings change the protocol: the address starts again in its form.
        onComms = [&] { protocol = protocolId(Protocol::QrRtu); };
        // The comms button runs the second callback, which switches the protocol; the address is
        // reset to the default node "1" in the new form.
        click(find<QPushButton>("commsButton"));
        EXPECT_EQ(address()->text(), QStringLiteral("1"));
        EXPECT_EQ(address()->protocol(), protocolId(Protocol::QrRtu));

        // An address the user typed stays while the protocol does.
        typeInto(address(), QStringLiteral("12"));
        onComms = nullptr;
        click(find<QPushButton>("commsButton"));
        EXPECT_EQ(address()->text(), QStringLiteral("12"));

        typeInto(parameterBox(), QStringLiteral("5.3"));
        pressOk();
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(commsRuns, 2);
    EXPECT_FALSE(placeholder.isEmpty());
    dialog->ApplyToView(doc);
    // The last address typed is what the channel gets.
    EXPECT_EQ(doc.channel(ChannelId::analog(0)).nodeAddr, QStringLiteral("12"));
}
