/*
 * Exercises the single and multiple parameter-selection dialogs and the channel-assignment rule
 * through their widgets, as a user would. The Dialogs fixture clears the shared SelectionMemory
 * and writes XML drive models into a temporary folder. It also holds a ScriptedUserPrompt: its
 * shown list records each message a dialog raises, and its answers list scripts the replies. Each
 * test sets the database folder, shows a dialog, and drives its lists, tree and edits. It then
 * accepts or rejects and checks the results, the prompts and what SelectionMemory kept. The
 * Multiple fixture adds a FakeScope whose callbacks route accepted lines through AssignChannel
 * into twelve channel records, and AssignChannelRule checks that rule on its own.
 */
#include "capture/channel.h"
#include "components/address/addressedit.h"
#include "paramdb/assignchannel.h"
#include "paramdb/dlgselectmultiple.h"
#include "paramdb/dlgselectparameter.h"
#include "paramdb/selectionmemory.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Two menus share number 3 and differ only by their mode attribute, so which one is listed shows
// the mode filter at work: row 5 under Open-Loop lists "menu 03 - Slaving", under RFC-S "menu 03 -
// Speed Loop". The version 9.9 is what the version field shows once a row loads this file.
const char* const kModel = R"(<?xml version="1.0"?>
<QRParamInfo version="9.9">
  <parameterset>
    <menu num="3" mode="Open-Loop"><caption>Slaving</caption>
      <parameter num="1"><caption>Final Frequency</caption><units>Hz</units></parameter></menu>
    <menu num="3" mode="RFC-A RFC-S"><caption>Speed Loop</caption>
      <parameter num="2"><caption>Feedback</caption><units>rpm</units></parameter></menu>
    <menu num="5"><caption>Motor</caption>
      <parameter num="3"><caption>Speed</caption><units>rpm</units></parameter>
      <parameter num="4"><caption>Power</caption><units>kW</units></parameter></menu>
  </parameterset>
</QRParamInfo>
)";

// Letter-menu model whose only menu carries the letter B and the number 1.
const char* const kLetterModel = R"(<?xml version="1.0"?>
<QRParamInfo version="L">
  <parameterset>
    <menu num="1" alpha="B"><caption>Ramps</caption>
      <parameter num="5"><caption>Accel</caption><units>s</units></parameter></menu>
  </parameterset>
</QRParamInfo>
)";

// Compared verbatim with the warning the multiple dialog raises for text it cannot parse, so any
// change to that message, spacing and line breaks included, must be made here too.
const QString kInvalidFormat = QStringLiteral(
    "Invalid parameter number format.\n\nValid formats are:\n#mm.ppp (Halvern family drives only)\n#ZZpp "
    "(Osprin drives only)\n#mm.pp \n#m.pp\n#mm.p\n#m.p\nWhere m = menu number, Z = menu letters A-Z, AA, AB "
    "and p = parameter number.");

class Dialogs : public ::testing::Test
{
protected:
    // Runs before each test, so every test starts from the same three files and an empty
    // SelectionMemory.
    void SetUp() override
    {
        SelectionMemory::instance() = {}; // the cases share a process when run together
        write(QStringLiteral("Halvern_D4.xml"), kModel);
        // Two stems get the same kModel content, so a row resolving to either file loads identical
        // menus.
        write(QStringLiteral("Halvern_Lite.xml"), kModel);
        write(QStringLiteral("Osprin_K1.xml"), kLetterModel);
    }

    // An ASSERT inside a helper returns only from the helper, so a failed open is reported but the
    // calling test goes on with the file missing.
    void write(const QString& name, const char* content)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    template <typename Dialog> void open(Dialog& dialog)
    {
        // The folder is set before show in every test, so anything the dialog reads while showing
        // comes from the temporary files.
        dialog.setDatabaseFolder(dir.path());
        dialog.show();
    }

    static QStandardItem* child(QStandardItem* parent, const QString& text)
    {
        // Returns the first direct child whose text matches exactly, or null; only one level is
        // searched, so a parameter must be looked up under its menu item.
        for (int i = 0; i < parent->rowCount(); ++i)
            if (parent->child(i)->text() == text)
                return parent->child(i);
        return nullptr;
    }

    // Opens a menu in the tree view and selects one of its parameters, as a user would.
    static QStandardItem* pick(CDlgParameterBase& dialog, const QString& menu, const QString& parameter)
    {
        QStandardItem* menuItem = child(dialog.database().root(), menu);
        // EXPECT rather than ASSERT lets the helper still return a value; callers wrap the result
        // in ASSERT_NE where they cannot go on without the item.
        EXPECT_NE(menuItem, nullptr) << menu.toStdString();
        if (!menuItem)
            return nullptr;
        // Expanding comes first because an unopened menu holds only a "Child" placeholder, as
        // ModeChangeRereadsTheMenuList shows, so the parameter rows exist only after expansion.
        dialog.tree()->expand(menuItem->index());
        QStandardItem* item = child(menuItem, parameter);
        EXPECT_NE(item, nullptr) << parameter.toStdString();
        // Making the item current is what fills the parameter, description and units fields that
        // the selection tests then read.
        if (item)
            dialog.tree()->setCurrentIndex(item->index());
        return item;
    }

    QTemporaryDir dir;
    // Messages the dialogs raise during a test are appended to shown and answered from answers;
    // tests clear shown when only the next message matters.
    ScriptedUserPrompt prompt;
};

// Row 0 is current on first show. The target list holds 40 models, matching
// DriveModels::displayNames, and row 0 offers its two modes. The initial text survives showing,
// while no file is loaded for row 0 here, so the version is empty and the root has no menus.
TEST_F(Dialogs, SelectParameterOpensOnRowZeroWithTheInitialText)
{
    CDlgSelectParameter dialog;
    dialog.setInitialParameterText(QStringLiteral("#01.002"));
    QSignalSpy help(&dialog, &CDlgParameterBase::helpRequested);
    open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Parameter"));
    EXPECT_EQ(dialog.targetList()->count(), 40);
    EXPECT_EQ(dialog.targetList()->currentIndex(), 0);
    EXPECT_EQ(dialog.modeList()->count(), 2);
    EXPECT_EQ(dialog.parameterEdit()->text(), QStringLiteral("#01.002"));
    EXPECT_EQ(dialog.versionValue()->text(), QString()); // no file for row 0 here
    EXPECT_EQ(dialog.database().root()->rowCount(), 0);

    // Finds the button by its caption, ampersand mnemonic included; one click must emit
    // helpRequested exactly once with topic 167.
    const auto buttons = dialog.findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->text() == QLatin1String("&Help"))
            button->click();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toInt(), 167);
}

// Row 19 is the only model with writeWindowOffered false in the DriveModels table, so the last
// signal carries false there and true after switching to row 5. Changing target also clears the
// typed text, loads the file and shows its version 9.9, and expands the root; row 19 has one mode,
// row 5 four.
TEST_F(Dialogs, TargetChangeLoadsTheModelAndRow19HidesTheWriteWindow)
{
    CDlgSelectParameter dialog;
    QSignalSpy offered(&dialog, &CDlgParameterBase::writeWindowOffered);
    open(dialog);
    dialog.parameterEdit()->setText(QStringLiteral("#01.001"));
    dialog.targetList()->setCurrentIndex(19);
    EXPECT_EQ(dialog.parameterEdit()->text(), QString());
    EXPECT_EQ(dialog.versionValue()->text(), QStringLiteral("9.9"));
    EXPECT_EQ(dialog.modeList()->count(), 1);
    EXPECT_TRUE(dialog.tree()->isExpanded(dialog.database().root()->index()));
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.last().at(0).toBool());
    dialog.targetList()->setCurrentIndex(5);
    EXPECT_TRUE(offered.last().at(0).toBool());
    EXPECT_EQ(dialog.modeList()->count(), 4);
}

// Picking Speed fills the text, description and units; after one typed key the edit reads
// "#05.0031" and the description and both units values are empty.
TEST_F(Dialogs, SelectingATreeItemFillsTheFieldsAndTypingClearsThem)
{
    CDlgSelectParameter dialog;
    open(dialog);
    dialog.targetList()->setCurrentIndex(5);
    ASSERT_NE(pick(dialog, QStringLiteral("menu 05 - Motor"), QStringLiteral("#05.003 - Speed")), nullptr);
    EXPECT_EQ(dialog.parameterEdit()->text(), QStringLiteral("#05.003"));
    EXPECT_EQ(dialog.description(), QStringLiteral("Speed"));
    EXPECT_EQ(dialog.unitsValue()->text(), QStringLiteral("rpm"));

    QTest::keyClicks(dialog.parameterEdit(), QStringLiteral("1"));
    EXPECT_EQ(dialog.description(), QString());
    EXPECT_EQ(dialog.units(), QString());
    EXPECT_EQ(dialog.unitsValue()->text(), QString());
}

// A double-click on a menu leaves the dialog open; one on the current parameter accepts it and
// records the typed text, target row 5 and a cleared letter flag.
TEST_F(Dialogs, DoubleClickOpensMenusAndAcceptsParameters)
{
    CDlgSelectParameter dialog;
    open(dialog);
    dialog.targetList()->setCurrentIndex(5);
    QStandardItem* menu = child(dialog.database().root(), QStringLiteral("menu 05 - Motor"));
    ASSERT_NE(menu, nullptr);
    emit dialog.tree()->doubleClicked(menu->index());
    EXPECT_TRUE(dialog.isVisible());
    dialog.tree()->expand(menu->index());
    QStandardItem* speed = child(menu, QStringLiteral("#05.003 - Speed"));
    ASSERT_NE(speed, nullptr);
    dialog.tree()->setCurrentIndex(speed->index());
    emit dialog.tree()->doubleClicked(speed->index());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.typedText(), QStringLiteral("#05.003"));
    EXPECT_EQ(dialog.targetRow(), 5);
    EXPECT_FALSE(dialog.letterFlag());
}

TEST_F(Dialogs, OkParsesTheTypedText)
{
    // Each row gives the typed text, whether OK accepts it, the parameterText expected when the
    // letter flag is set, and that flag.
    struct Case
    {
        const char* typed;
        bool accepted;
        const char* parameterText;
        bool letter;
    };
    // "B05" is accepted with the letter flag and parameterText "#01.05", and "S1.02.003", the
    // slot-menu form, is accepted without it; "#5.3x", empty text and a plain caption are refused.
    const Case cases[] = {
        {"#05.003", true, "", false}, {"B05", true, "#01.05", true}, {"S1.02.003", true, "", false},
        {"#5.3x", false, "", false},  {"", false, "", false},        {"Speed", false, "", false},
    };
    for (const Case& c : cases) {
        // The fixture's prompt is shared across loop iterations, so its record is cleared per case
        // to count only this case's messages.
        prompt.shown.clear();
        CDlgSelectParameter dialog;
        open(dialog);
        dialog.parameterEdit()->setText(QString::fromLatin1(c.typed));
        // accept() is called directly, as OK would; a refused text leaves the dialog visible with
        // exactly one warning.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(prompt.shown.empty()) << c.typed;
            EXPECT_EQ(dialog.typedText(), QString::fromLatin1(c.typed));
            EXPECT_EQ(dialog.letterFlag(), c.letter) << c.typed;
            if (c.letter) {
                EXPECT_EQ(dialog.parameterText(), QString::fromLatin1(c.parameterText));
            }
        } else {
            ASSERT_EQ(prompt.shown.size(), 1u) << c.typed;
            EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Please select a parameter then click OK."));
            EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
        }
    }
}

// The first block rejects after choosing row 19, and SelectionMemory stays unset. The second block
// accepts row 5 with mode 2, and a new CDlgSelectMultiple then opens on that target and mode. Mode
// 2 of row 5 is RFC-S in the DriveModels table, which is why the filter and the first menu match.
// Each inner block destroys its dialog before the next one opens.
TEST_F(Dialogs, OkRemembersTargetAndModeAndCancelDoesNot)
{
    {
        CDlgSelectParameter dialog;
        open(dialog);
        dialog.targetList()->setCurrentIndex(19);
        dialog.reject();
    }
    EXPECT_FALSE(SelectionMemory::instance().set);
    {
        CDlgSelectParameter dialog;
        open(dialog);
        dialog.targetList()->setCurrentIndex(5);
        dialog.modeList()->setCurrentIndex(2);
        EXPECT_EQ(dialog.database().root()->child(0)->text(), QStringLiteral("menu 03 - Speed Loop"));
        dialog.parameterEdit()->setText(QStringLiteral("#05.003"));
        dialog.accept();
    }
    CDlgSelectMultiple next;
    next.setDatabaseFolder(dir.path());
    next.show();
    EXPECT_EQ(next.targetList()->currentIndex(), 5);
    EXPECT_EQ(next.modeList()->currentIndex(), 2);
    EXPECT_EQ(next.database().filter(), QStringLiteral("RFC-S"));
    EXPECT_EQ(next.database().root()->child(0)->text(), QStringLiteral("menu 03 - Speed Loop"));
}

// Menu 3 is expanded under Open-Loop before switching to mode 1, RFC-A. The list is rebuilt, and
// the menu 3 now shown is Speed Loop, unexpanded and holding only its placeholder.
TEST_F(Dialogs, ModeChangeRereadsTheMenuList)
{
    CDlgSelectParameter dialog;
    open(dialog);
    dialog.targetList()->setCurrentIndex(5);
    QStandardItem* menu = child(dialog.database().root(), QStringLiteral("menu 03 - Slaving"));
    ASSERT_NE(menu, nullptr);
    dialog.tree()->expand(menu->index());
    dialog.modeList()->setCurrentIndex(1);
    QStandardItem* loop = child(dialog.database().root(), QStringLiteral("menu 03 - Speed Loop"));
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(dialog.tree()->isExpanded(loop->index()));
    EXPECT_EQ(loop->child(0)->text(), QStringLiteral("Child"));
}

// The scope's twelve channels as the multiple dialog writes them.
struct FakeScope
{
    // Channels 8 to 11 form the digital group: the digital line in OverwriteOnPlacesLinesInOrder
    // lands at index 8, and AssignChannelRule fills 8 to 11 to exhaust digital channels.
    std::array<std::unique_ptr<CChannel>, 12> channels;
    // Counts every assignment the dialog asks for, so tests can tell that accept stopped early or
    // that cancel wrote nothing.
    int assignCalls = 0;
    QString information = QStringLiteral("old text");
    // Set only by the setter callback, so a test can tell an untouched text from one written back.
    bool informationSet = false;

    FakeScope()
    {
        for (auto& c : channels)
            c = std::make_unique<CChannel>();
    }
    CDlgSelectMultiple::Scope access()
    {
        // The Scope handed to the dialog has three parts: an assign callback, the current
        // information text and a setter. The assign callback counts the call and gives
        // AssignChannel a reader and a writer over channels; the writer copies the dialog's record
        // into whichever channel AssignChannel picks.
        return {[this](const CChannel& record, int index, bool overwrite) {
                    ++assignCalls;
                    AssignChannel(
                        [this](ChannelId id) -> const CChannel& { return *channels[id.scopeIndex()]; },
                        [&](ChannelId id) { channels[id.scopeIndex()]->CopyFrom(record); }, index, overwrite);
                },
                information,
                [this](const QString& text) {
                    information = text;
                    informationSet = true;
                }};
    }
    // Gives a channel a menu and parameter so that AssignChannel with overwrite off treats it as
    // taken.
    void use(int index, int menu, int parameter)
    {
        channels[index]->menu = menu;
        channels[index]->parameter = parameter;
    }
};

class Multiple : public Dialogs
{
protected:
    // Protocol and scope are given before open, so the dialog shows with both in place.
    void openMultiple(int protocol = protocolId(Protocol::QrRtu))
    {
        dialog.setProtocolId(protocol);
        dialog.setScope(scope.access());
        open(dialog);
    }
    // Clears, then types the text key by key so the edit reacts as it would to a user; the digital
    // box is set before select adds the line.
    void add(const QString& text, bool digital = false)
    {
        dialog.parameterEdit()->clear();
        QTest::keyClicks(dialog.parameterEdit(), text);
        dialog.digitalCheck()->setChecked(digital);
        dialog.select();
    }
    QStringList lines() const
    {
        QStringList texts;
        for (int i = 0; i < dialog.selectedList()->count(); ++i)
            texts << dialog.selectedList()->item(i)->text();
        return texts;
    }

    // Declared before dialog, so the dialog, which was given callbacks into scope, is destroyed
    // first.
    FakeScope scope;
    CDlgSelectMultiple dialog;
};

// Overwrite starts checked, the information edit shows the scope's text, and the QrRtu node
// address is "1".
TEST_F(Multiple, OpensWithOverwriteCheckedAndTheScopeInformation)
{
    openMultiple(protocolId(Protocol::QrRtu));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Multiple Scope Parameters"));
    EXPECT_TRUE(dialog.overwriteCheck()->isChecked());
    EXPECT_EQ(dialog.informationEdit()->toPlainText(), QStringLiteral("old text"));
    EXPECT_EQ(dialog.nodeAddress(), QStringLiteral("1"));
    EXPECT_EQ(dialog.addressEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.helpTopic(), 217);
}

TEST_F(Multiple, TcpNodeAddressComesFromTheControl)
{
    // Address text is set before open; for TCP/IP the dialog reads the edit with outer spaces
    // trimmed, and a later edit is read at once.
    dialog.addressEdit()->setText(QStringLiteral("  (127.0.0.5)  "));
    openMultiple(protocolId(Protocol::TcpIp));
    EXPECT_EQ(dialog.nodeAddress(), QStringLiteral("(127.0.0.5)"));
    dialog.addressEdit()->setText(QStringLiteral("(127.0.0.9)"));
    EXPECT_EQ(dialog.nodeAddress(), QStringLiteral("(127.0.0.9)"));

    // "Settings..." reads the protocol again and sets the address up for it.
    dialog.setSettingsHandler([] { return 3; });
    // A handler returning 3 makes the dialog adopt protocol 3, pass it to the address edit and
    // reset the address to "1".
    dialog.settingsButton()->click();
    EXPECT_EQ(dialog.protocolId(), 3);
    EXPECT_EQ(dialog.addressEdit()->protocol(), 3);
    EXPECT_EQ(dialog.nodeAddress(), QStringLiteral("1"));
    EXPECT_EQ(dialog.addressEdit()->text(), QStringLiteral("1"));
}

// Each line reads kind, per-kind channel count, text, "Node:" with the address current at
// selection, and the description. Typed entries carry an empty description, which leaves the
// trailing space. Analog and digital are counted apart, so the third line is Analog CH02 after
// Digi CH01.
TEST_F(Multiple, LinesCarryKindCountTextNodeAndDescription)
{
    openMultiple(protocolId(Protocol::QrRtu));
    dialog.targetList()->setCurrentIndex(5);
    pick(dialog, QStringLiteral("menu 05 - Motor"), QStringLiteral("#05.003 - Speed"));
    EXPECT_EQ(dialog.descriptionValue()->text(), QStringLiteral("Speed"));
    dialog.select();
    dialog.addressEdit()->setText(QStringLiteral("7"));
    add(QStringLiteral("B05"), true);
    add(QStringLiteral("5.4"));
    EXPECT_EQ(lines(), (QStringList{"Analog CH01 #05.003 Node:1 Speed", "Digi CH01 B05 Node:7 ",
                                    "Analog CH02 5.4 Node:7 "}));
    // clearSelection empties the list and resets both counters to zero.
    dialog.clearSelection();
    EXPECT_EQ(dialog.selectedList()->count(), 0);
    EXPECT_EQ(dialog.analogCount(), 0);
    EXPECT_EQ(dialog.digitalCount(), 0);
}

// Eight analog lines are the most, so the ninth gets the analog warning. Four digital lines fill
// the rest, and after 8 + 4 = 12 lines the select button is disabled. After clearing, a fifth
// digital line gets the digital warning.
TEST_F(Multiple, InvalidTextMaximaAndTheTwelfthLine)
{
    openMultiple(protocolId(Protocol::QrRtu));
    add(QStringLiteral("#5.3x"));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, kInvalidFormat);
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
    EXPECT_EQ(dialog.selectedList()->count(), 0);
    // Empty text adds nothing and raises no warning, so the count stays at one.
    add(QString());
    EXPECT_EQ(prompt.shown.size(), 1u);

    // "#01.%1" yields "#01.1" to "#01.8", the #mm.p form from the list of valid formats.
    for (int i = 1; i <= 8; ++i)
        add(QStringLiteral("#01.%1").arg(i));
    prompt.shown.clear();
    add(QStringLiteral("#01.009"));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("Cannot accept this parameter as maximum analog channels have been specified."));
    for (int i = 1; i <= 3; ++i)
        add(QStringLiteral("#02.%1").arg(i), true);
    EXPECT_TRUE(dialog.selectButton()->isEnabled());
    add(QStringLiteral("#02.004"), true);
    EXPECT_EQ(dialog.selectedList()->count(), 12);
    EXPECT_FALSE(dialog.selectButton()->isEnabled());

    dialog.clearSelection();
    for (int i = 1; i <= 4; ++i)
        add(QStringLiteral("#02.%1").arg(i), true);
    prompt.shown.clear();
    add(QStringLiteral("#02.005"), true);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(
        prompt.shown[0].text,
        QStringLiteral("Cannot accept this parameter as maximum digital channels have been specified."));
}

// A repeated text first asks with OK/Cancel. A scripted false keeps the list at one line; a
// scripted true adds the line, here as a digital one.
TEST_F(Multiple, DuplicatesAskFirst)
{
    openMultiple(protocolId(Protocol::QrRtu));
    add(QStringLiteral("#05.003"));
    prompt.answers = {false};
    add(QStringLiteral("#05.003"));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("Duplicate parameter found. Click OK to add it to your list."));
    EXPECT_EQ(prompt.shown[0].kind, ScriptedUserPrompt::Shown::Kind::OkCancel);
    EXPECT_EQ(dialog.selectedList()->count(), 1);
    prompt.answers = {true};
    add(QStringLiteral("#05.003"), true);
    EXPECT_EQ(dialog.selectedList()->count(), 2);
}

// With overwrite on, lines go to channels in order within each group. The two analog lines replace
// what use() set at 0 and 1, and the digital line goes to 8, while channel 2 keeps menu 9. "B05"
// lands as menu 1, parameter 5 with alphaMenu, and "#10.040.03" as menu 10 with bit 3.
// informationSet stays false here, where the information text was left as it was, and accept
// stores SelectionMemory.
TEST_F(Multiple, OverwriteOnPlacesLinesInOrder)
{
    openMultiple(protocolId(Protocol::QrRtu));
    scope.use(0, 9, 9);
    scope.use(1, 9, 9);
    scope.use(2, 9, 9);
    add(QStringLiteral("#05.003"));
    add(QStringLiteral("B05"));
    add(QStringLiteral("#10.040.03"), true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(scope.channels[0]->menu, 5);
    EXPECT_EQ(scope.channels[0]->parameter, 3);
    EXPECT_TRUE(scope.channels[0]->enabled);
    EXPECT_EQ(scope.channels[0]->nodeAddr, QStringLiteral("1"));
    EXPECT_EQ(scope.channels[1]->menu, 1);
    EXPECT_EQ(scope.channels[1]->parameter, 5);
    EXPECT_TRUE(scope.channels[1]->alphaMenu);
    EXPECT_EQ(scope.channels[2]->menu, 9); // untouched
    EXPECT_EQ(scope.channels[8]->menu, 10);
    EXPECT_EQ(scope.channels[8]->bitNumber, 3);
    EXPECT_FALSE(scope.informationSet);
    EXPECT_TRUE(SelectionMemory::instance().set);
}

// With overwrite off, each line takes the first free channel of its group. Channels 0 and 2 are
// taken, so #05.003 goes to 1 and #05.004 to 3. All of 8 to 11 are taken, so the digital line is
// dropped and they keep their parameters. The changed information text reaches the scope's setter.
TEST_F(Multiple, OverwriteOffFillsFreeChannelsAndDropsWhatDoesNotFit)
{
    openMultiple(protocolId(Protocol::QrRtu));
    scope.use(0, 9, 1);
    scope.use(2, 9, 3);
    for (int i = 8; i < 12; ++i)
        scope.use(i, 9, i);
    add(QStringLiteral("#05.003"));
    add(QStringLiteral("#05.004"));
    add(QStringLiteral("#05.005"), true);
    dialog.overwriteCheck()->setChecked(false);
    dialog.informationEdit()->setPlainText(QStringLiteral("new text"));
    dialog.accept();
    EXPECT_EQ(scope.channels[1]->parameter, 3);
    EXPECT_EQ(scope.channels[3]->parameter, 4);
    EXPECT_EQ(scope.channels[0]->parameter, 1);
    EXPECT_EQ(scope.channels[2]->parameter, 3);
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(scope.channels[i]->parameter, i);
    EXPECT_TRUE(scope.informationSet);
    EXPECT_EQ(scope.information, QStringLiteral("new text"));
}

// Editing the second line to an unparsable text makes accept stop there. Only the first line is
// assigned, so assignCalls is 1 and channel 2 keeps parameter 0.
TEST_F(Multiple, LineThatDoesNotParseStopsTheRest)
{
    openMultiple(protocolId(Protocol::QrRtu));
    add(QStringLiteral("#05.003"));
    add(QStringLiteral("#05.004"));
    add(QStringLiteral("#05.005"));
    dialog.selectedList()->item(1)->setText(QStringLiteral("Analog CH02 #ZZ.1 Node:1 Broken"));
    dialog.accept();
    EXPECT_EQ(scope.assignCalls, 1);
    EXPECT_EQ(scope.channels[0]->parameter, 3);
    EXPECT_EQ(scope.channels[2]->parameter, 0);
}

// Rejecting writes no channel and no information and leaves SelectionMemory unset, even with a
// line listed and the text edited.
TEST_F(Multiple, CancelChangesNothing)
{
    openMultiple(protocolId(Protocol::QrRtu));
    add(QStringLiteral("#05.003"));
    dialog.informationEdit()->setPlainText(QStringLiteral("changed"));
    dialog.reject();
    EXPECT_EQ(scope.assignCalls, 0);
    EXPECT_FALSE(scope.informationSet);
    EXPECT_EQ(scope.channels[0]->menu, 0);
    EXPECT_FALSE(SelectionMemory::instance().set);
}

// AssignChannel returns the channel it wrote, or nullopt. With overwrite true it writes index 0
// even though menu 1 is there. With overwrite off it takes the first free channel of the index's
// group, not the index itself: index 5 gets analog(1) because channel 0 now holds menu 4, and
// index 9 gets digital(0). Once 8 to 11 are all taken, index 8 gets nullopt, and 12 and -1 fall
// outside the twelve and give nullopt even with overwrite.
TEST(AssignChannelRule, ExactAndFirstFree)
{
    std::array<std::unique_ptr<CChannel>, 12> channels;
    for (auto& c : channels)
        c = std::make_unique<CChannel>();
    auto at = [&](ChannelId id) -> const CChannel& { return *channels[id.scopeIndex()]; };
    CChannel record;
    record.menu = 4;
    record.parameter = 2;
    auto write = [&](ChannelId id) { channels[id.scopeIndex()]->CopyFrom(record); };
    channels[0]->menu = 1;
    EXPECT_EQ(AssignChannel(at, write, 0, true), ChannelId::analog(0));
    EXPECT_EQ(channels[0]->menu, 4);
    EXPECT_EQ(AssignChannel(at, write, 5, false), ChannelId::analog(1));
    EXPECT_EQ(AssignChannel(at, write, 9, false), ChannelId::digital(0));
    for (int i = 8; i < 12; ++i)
        channels[i]->parameter = 1;
    EXPECT_EQ(AssignChannel(at, write, 8, false), std::nullopt);
    EXPECT_EQ(AssignChannel(at, write, 12, true), std::nullopt);
    EXPECT_EQ(AssignChannel(at, write, -1, true), std::nullopt);
}

} // namespace
