/*
 * Drives the whole program through its command actions. Each test installs a ScriptedUserPrompt
 * before starting a CQRLabApp without the splash, so every message, question and file dialog is
 * answered from the prompt's queues and recorded. Modal dialogs are driven by whenDialogShows,
 * which runs a zero-delay timer that finds the active modal widget. Outcomes that arrive later,
 * such as a scope opening or a recording starting, are polled with testsupport::waitFor. Each test
 * then checks the documents, channels, panes, files and settings the command left.
 */
#include "app/appids.h"
#include "app/childframe.h"
#include "app/framecommands.h"
#include "app/framepanes.h"
#include "app/instancehandover.h"
#include "app/mainframe.h"
#include "app/newchart.h"
#include "app/qrlabapp.h"
#include "app/scopelist.h"
#include "app/scopeoutput.h"
#include "comms/comms.h"
#include "comms/nodeaddress.h"
#include "components/address/addressbook.h"
#include "components/commsserver/commsserver.h"
#include "components/commsserver/commssettings.h"
#include "components/graph/graph.h"
#include "dialogs/dlgentersomething.h"
#include "dialogs/dlgscopeinfo.h"
#include "dialogs/writedialog.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "output/copyimage.h"
#include "paramdb/dlgselectmultiple.h"
#include "paramdb/dlgselectparameter.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"
#include "simulatedchannels.h"
#include "tests/output/emfrecords.h"
#include "view/chartrecorderview.h"
#include "waitfor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>

using namespace AppIds;
using enum AppIds::Command;

namespace {

std::unique_ptr<CQRLabApp> startApp()
{
    // Each test builds its own application object; the unique_ptr ends it, and its windows, when
    // the test returns.
    auto app = std::make_unique<CQRLabApp>(QStringList{QStringLiteral("/nosplash")});
    // A failed start returns nullptr, which each test's ASSERT_TRUE(app) turns into a failure
    // before anything is driven.
    if (!app->InitInstance())
        return nullptr;
    // A new scope has no channels; these tests record the simulated drives.
    if (CChartRecorderDoc* doc = app->mainFrame()->activeDocument())
        testsupport::bindSimulatedChannels(*doc);
    return app;
}

// Runs `drive` on the modal dialog of type T once it shows; a missing dialog is rejected
// so that the test fails instead of hanging.
template <typename T> void whenDialogShows(bool& seen, std::function<void(T&)> drive)
{
    // A zero-delay timer fires from the event loop, which at that point is the one a modal
    // dialog's exec runs, so the dialog is already active. The lambda captures seen by reference,
    // so the caller's flag must live until the dialog has shown. If no modal widget is up, nothing
    // happens and seen stays as it was.
    QTimer::singleShot(0, [&seen, drive] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            seen = true;
            drive(*dialog);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            // A dialog of another type is rejected, so the command goes on without it and the
            // caller's seen stays false.
            other->reject();
        }
    });
}

} // namespace

TEST(AppCommands, SelectMultipleParametersLandsInTheChosenChannel)
{
    // The scripted prompt is installed before the app starts, so even start-up messages are
    // recorded and answered.
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    QAction* select = frame.commands().action(kSelectMultiple);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->text(), QStringLiteral("Select Multiple Parameters..."));
    ASSERT_TRUE(select->isEnabled());
    EXPECT_TRUE(frame.commands().action(kFileOpenPreset)); // always there: the install folder ships presets
    // Counts refreshPanels emissions during the command, so that the test can see the panels were
    // told of the new channel.
    QSignalSpy refresh(&frame, &CMainFrame::refreshPanels);

    bool seen = false;
    // The overwrite box is ticked, "5.4" is typed and Select is pressed before OK. The check below
    // reads menu 5, parameter 4 from analog channel 0.
    whenDialogShows<CDlgSelectMultiple>(seen, [](CDlgSelectMultiple& d) {
        d.overwriteCheck()->setChecked(true);
        d.parameterEdit()->setText(QStringLiteral("5.4"));
        d.select();
        d.accept();
    });
    select->trigger();
    ASSERT_TRUE(seen);
    const CChannel& first = frame.activeDocument()->engine().channel(ChannelId::analog(0));
    EXPECT_EQ(first.menu, 5);
    EXPECT_EQ(first.parameter, 4);
    EXPECT_TRUE(first.enabled);
    EXPECT_GE(refresh.count(), 1);
    // No message or question was shown; any text shown is joined into the failure note.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

// File > New: a recording is asked about once (Cancel ends the command there), then the New
// Scope dialog; OK replaces the scope with a new one of the dialog's channel.
TEST(AppCommands, NewAsksAboutTheRecordingOnceThenReplacesTheScope)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    QAction* newScope = frame.commands().action(kFileNew);
    EXPECT_EQ(newScope->text(), QStringLiteral("&New"));
    EXPECT_EQ(newScope->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QPointer<CChildFrame> old = frame.activeScope();
    // A short recording first, so that the document has held samples when New asks about it.
    frame.StartCommand();
    ASSERT_TRUE(
        testsupport::waitFor([&] { return old->document()->channel(ChannelId::analog(0)).heldCount() > 2; }));
    frame.StopCommand();

    bool seen = false;
    // Cancel answers the save question and ends the command before any dialog. The watcher then
    // finds no modal dialog, so seen stays false and the old scope remains.
    prompt.choices = {UserPrompt::Choice::Cancel};
    whenDialogShows<CNewChart>(seen, [](CNewChart& d) { d.reject(); });
    newScope->trigger();
    QCoreApplication::processEvents(); // the dialog's watch runs, and finds no dialog
    EXPECT_FALSE(seen);
    EXPECT_EQ(frame.activeScope(), old.data());

    // No drops the recording and goes on to the New Scope dialog, where "5.3" becomes menu 5,
    // parameter 3 on analog channel 0 only.
    prompt.choices = {UserPrompt::Choice::No};
    whenDialogShows<CNewChart>(seen, [](CNewChart& d) {
        d.findChild<QLineEdit*>(QStringLiteral("parameterBox"))->setText(QStringLiteral("5.3"));
        d.accept();
    });
    QSignalSpy refresh(&frame, &CMainFrame::refreshPanels);
    newScope->trigger();
    ASSERT_TRUE(seen);
    // The old scope went; the new one is the only one.
    EXPECT_EQ(frame.scopeList().count(), 1);
    // The QPointer would read null once the old frame is deleted; either way it differs from the
    // new active scope.
    EXPECT_NE(frame.activeScope(), old.data());
    const CChannel& first = frame.activeDocument()->channel(ChannelId::analog(0));
    EXPECT_EQ(first.menu, 5);
    EXPECT_EQ(first.parameter, 3);
    EXPECT_TRUE(first.enabled);
    EXPECT_FALSE(frame.activeDocument()->channel(ChannelId::analog(1)).enabled);
    EXPECT_GE(refresh.count(), 1);
    // Both triggers asked the save question, the cancelled one included, and nothing else was
    // shown.
    EXPECT_EQ(prompt.texts(),
              (QStringList{CChartRecorderDoc::kSaveChangesQuestion, CChartRecorderDoc::kSaveChangesQuestion}))
        << "one question for each New";
}

// "Scope Information...": only while stopped; OK with the text untouched changes nothing, an
// edited text becomes the scope's and marks it changed.
TEST(AppCommands, ScopeInformationEditsTheNotesOfAStoppedScope)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChartRecorderDoc& doc = *frame.activeDocument();
    QAction* info = frame.commands().action(kScopeInfo);
    EXPECT_EQ(info->text(), QStringLiteral("Scope &Information..."));
    frame.StartCommand();
    // UpdateCommandUI recomputes the enabled states; while recording, Scope Information is off.
    frame.UpdateCommandUI();
    EXPECT_FALSE(info->isEnabled());
    frame.StopCommand();
    // Any modified flag is cleared here, so the isModified checks below see only what the dialog
    // did.
    doc.DiscardChanges();
    frame.UpdateCommandUI();
    ASSERT_TRUE(info->isEnabled());

    bool seen = false;
    whenDialogShows<CDlgScopeInfo>(seen, [](CDlgScopeInfo& d) { d.accept(); });
    info->trigger();
    ASSERT_TRUE(seen);
    // OK with the text as it came is no change, so the document stays unmodified.
    EXPECT_FALSE(doc.isModified());

    seen = false;
    whenDialogShows<CDlgScopeInfo>(seen, [](CDlgScopeInfo& d) {
        // Typed into the dialog's edit, the text becomes the scope's notes on OK and marks the
        // document modified.
        QTest::keyClicks(d.edit(), QStringLiteral("Winder 4, after the gearbox change"));
        d.accept();
    });
    info->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(doc.scopeInfo(), QStringLiteral("Winder 4, after the gearbox change"));
    EXPECT_TRUE(doc.isModified());
    doc.DiscardChanges();
}

// The toolbar's Write Parameters button shows and hides the write window, made hidden with the
// frame; it is checked while the window shows, and its tip says what the next click does.
TEST(AppCommands, TheWriteParametersButtonShowsAndHidesTheWriteWindow)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // The write window exists from the start, hidden, and the action's checked state and tip
    // follow its visibility.
    ASSERT_TRUE(frame.writeWindow());
    EXPECT_FALSE(frame.writeWindow()->isVisible());
    QAction* write = frame.commands().action(kWriteParameters);
    frame.UpdateCommandUI();
    EXPECT_TRUE(write->isEnabled());
    EXPECT_FALSE(write->isChecked());
    EXPECT_EQ(write->toolTip(), QStringLiteral("Click to show Write Parameters dialog"));
    write->trigger();
    EXPECT_TRUE(frame.writeWindow()->isVisible());
    EXPECT_TRUE(write->isChecked());
    EXPECT_EQ(write->toolTip(), QStringLiteral("Click to hide Write Parameters dialog"));
    // Channel 1's node is the window's; the simulated drives ask nothing.
    EXPECT_EQ(frame.writeWindow()->nodeAddress(), QStringLiteral("1"));
    write->trigger();
    EXPECT_FALSE(frame.writeWindow()->isVisible());
    EXPECT_FALSE(write->isChecked());
    EXPECT_EQ(write->toolTip(), QStringLiteral("Click to show Write Parameters dialog"));

    // A parameter dialog aimed at row 19, whichever window opened it, hides the button;
    // aimed at another model it shows it again.
    {
        // The dialog lives only inside this block; setting its target list to row 19 hides the
        // toolbar button, and row 5 shows it again.
        CDlgSelectParameter dialog(&frame);
        dialog.initialise();
        EXPECT_TRUE(write->isVisible());
        dialog.targetList()->setCurrentIndex(19);
        EXPECT_FALSE(write->isVisible());
        dialog.targetList()->setCurrentIndex(5);
        EXPECT_TRUE(write->isVisible());
        dialog.targetList()->setCurrentIndex(19);
    }
    EXPECT_FALSE(write->isVisible()) << "the choice outlives the dialog";
    // A new dialog's initialise shows the button again, even though the last dialog left it
    // hidden.
    CDlgSelectParameter next(&frame);
    next.initialise();
    EXPECT_TRUE(write->isVisible());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppCommands, SaveAsThenOpenRestoresTheScopeAndFillsTheRecentList)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    const QString path = testsupport::isolatedRoot() + QStringLiteral("/motor.sco");

    // One queued answer for the save dialog: the path, with its single check box left unticked.
    prompt.files = {{path, {false}}};
    frame.commands().action(kFileSaveAs)->trigger();
    ASSERT_TRUE(QFile::exists(path)) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    // A successful Save As puts the path at the top of the recent list and names the scope after
    // the file.
    EXPECT_EQ(SettingsStore::instance().recentFiles().value(0), path);
    EXPECT_EQ(frame.activeScope()->title(), QStringLiteral("motor.sco"));
    frame.UpdateCommandUI();
    QAction* recent = frame.commands().recentFile(0);
    EXPECT_TRUE(recent->isVisible());
    EXPECT_TRUE(recent->text().endsWith(path));
    // Only one file has been saved, so the second recent entry stays hidden.
    EXPECT_FALSE(frame.commands().recentFile(1)->isVisible());

    // Change the open scope, then Open brings back what was saved in a new scope.
    CChildFrame* before = frame.activeScope();
    frame.activeDocument()->engine().channel(ChannelId::analog(0)).menu = 7;
    frame.activeScope()->document()->setModified(true);
    // true answers the question about the already open file: its changes are abandoned and the
    // file is read again.
    prompt.answers = {true}; // abandon the changes and re-load
    prompt.files = {{path, {false}}};
    frame.commands().action(kFileOpen)->trigger();
    // Two requests so far, the Save As and this Open, and the second carries the Open dialog's
    // title and filter.
    ASSERT_EQ(prompt.fileRequests.size(), 2u);
    EXPECT_EQ(prompt.fileRequests[1].title, QStringLiteral("Open Scope"));
    EXPECT_EQ(prompt.fileRequests[1].filter,
              QStringLiteral("Varnesk and Corvex data files (*.sco, *.dat) | *.sco;*.dat||"));
    // The reload happens later: polled until a single scope is left and it is not the one that was
    // changed.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return frame.scopeList().all().size() == 1 && frame.activeScope() != before; }));
    CChildFrame* opened = frame.activeScope();
    // Menu 5 is what the file holds; the 7 set before the Open was never saved.
    EXPECT_EQ(opened->document()->engine().channel(ChannelId::analog(0)).menu, 5);
    EXPECT_EQ(opened->document()->pathName(), path);
    EXPECT_EQ(opened->title(), QStringLiteral("motor.sco"));
    EXPECT_EQ(app->openScopeCount(), 1);

    // With the scope closed, the recent entry opens the file again.
    frame.commands().action(kFileClose)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return frame.scopeList().all().empty(); }));
    frame.UpdateCommandUI();
    frame.commands().recentFile(0)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return frame.scopeList().all().size() == 1; }));
    EXPECT_EQ(frame.activeScope()->document()->pathName(), path);
    // The reload question is the only text shown in the whole test.
    EXPECT_EQ(prompt.texts(),
              QStringList{QStringLiteral("The scope file is already open. Do you wish to abandon "
                                         "changes and re-load this file?")});
    EXPECT_EQ(prompt.fileRequests.size(), 2u);
}

TEST(AppCommands, PresetOpensUntitledOutsideTheRecentListAndHidesTheUnusedPane)
{
    // A private install folder with an empty presets folder. The variable is set before startApp
    // so that the app takes its presets from there.
    const QString install = testsupport::isolatedRoot() + QStringLiteral("/install");
    QDir().mkpath(install + QStringLiteral("/presets"));
    qputenv("VARNESK_INSTALL_DIR", QFile::encodeName(install));
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    QAction* openPreset = frame.commands().action(kFileOpenPreset);
    ASSERT_TRUE(openPreset);

    // An analog-only preset.
    CChartRecorderView& view = *frame.activeView();
    // Menu and parameter are zeroed on scope indices 8 to 11, which leaves only analog channels in
    // the saved preset.
    for (int i = 8; i < 12; ++i)
        view.document().engine().channel(ChannelId::fromScopeIndex(i)).menu =
            view.document().engine().channel(ChannelId::fromScopeIndex(i)).parameter = 0;
    const QString saved = testsupport::isolatedRoot() + QStringLiteral("/saved.sco");
    ASSERT_TRUE(frame.activeScope()->document()->SaveScope(saved, false));
    const QString preset = install + QStringLiteral("/presets/pump.sco");
    ASSERT_TRUE(QFile::copy(saved, preset));
    ASSERT_FALSE(frame.panes().pane(kPaneDigital)->isHidden());

    // The preset's path answers the file dialog of the Open Pre-configured Scope command.
    prompt.files = {{preset, {false}}};
    openPreset->trigger();
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(prompt.fileRequests[0].title, QStringLiteral("Open Pre-configured Scope"));
    // The starting folder is a path with a pattern: the presets folder plus *.sco.
    EXPECT_EQ(prompt.fileRequests[0].folder, install + QStringLiteral("/presets/*.sco"));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return frame.activeView() != &view && frame.scopeList().all().size() == 1; }));
    CChildFrame* opened = frame.activeScope();
    // A preset opens as an untitled scope: it gets a generated title instead of the file's name,
    // has no path and stays out of the recent list.
    EXPECT_EQ(opened->title(), QStringLiteral("Varnesk2"));
    EXPECT_TRUE(opened->document()->pathName().isEmpty());
    EXPECT_FALSE(SettingsStore::instance().recentFiles().contains(preset));
    EXPECT_EQ(opened->document()->engine().channel(ChannelId::analog(0)).menu, 5);
    // The preset has no digital channels, so the digital pane is hidden and the analog one stays.
    EXPECT_TRUE(frame.panes().pane(kPaneDigital)->isHidden());
    EXPECT_FALSE(frame.panes().pane(kPaneAnalog)->isHidden());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppCommands, OpeningTheOpenFileAgainAsksOnlyWhenItWasChanged)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    const QString path = testsupport::isolatedRoot() + QStringLiteral("/again.sco");
    ASSERT_TRUE(frame.activeScope()->document()->SaveScope(path, false));
    CChildFrame* scope = frame.activeScope();

    // Opening an unchanged open file returns its frame as it is, with no question.
    EXPECT_EQ(app->OpenScopeFile(path), scope); // unchanged: it is the result
    EXPECT_TRUE(prompt.shown.empty());

    scope->document()->setModified(true);
    // Once the scope is modified, false to the reload question keeps the changed scope and returns
    // it.
    prompt.answers = {false};
    EXPECT_EQ(app->OpenScopeFile(path), scope);
    ASSERT_EQ(prompt.texts(),
              QStringList{QStringLiteral("The scope file is already open. Do you wish to abandon "
                                         "changes and re-load this file?")});

    prompt.answers = {true}; // abandon: re-read without the save dialog
    // Abandoning gives a new frame read from the file; the old one is replaced, so one scope
    // remains.
    CChildFrame* reloaded = app->OpenScopeFile(path);
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, scope);
    // No save dialog was asked for, because the changes were dropped instead of saved.
    EXPECT_TRUE(prompt.fileRequests.empty());
    EXPECT_EQ(reloaded->document()->pathName(), path);
    EXPECT_TRUE(testsupport::waitFor([&] { return frame.scopeList().all().size() == 1; }));
}

TEST(AppCommands, ACancelledSaveKeepsTheScopeAndTheProgramOpen)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChildFrame* scope = frame.activeScope();
    scope->document()->setModified(true); // untitled and changed: Yes asks for a name

    // Cancel, and Yes with the save dialog cancelled, keep the scope; also on Exit.
    prompt.choices = {UserPrompt::Choice::Cancel, UserPrompt::Choice::Yes, UserPrompt::Choice::Yes};
    frame.commands().action(kFileClose)->trigger();
    EXPECT_TRUE(prompt.fileRequests.empty());
    frame.commands().action(kFileClose)->trigger();
    ASSERT_EQ(prompt.fileRequests.size(), 1u);
    EXPECT_EQ(prompt.fileRequests[0].title, QStringLiteral("Save Scope Data To File"));
    // close returns false because the save was cancelled, so the program and the scope both
    // remain.
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(prompt.fileRequests.size(), 2u);
    EXPECT_EQ(frame.activeScope(), scope);
    EXPECT_EQ(app->openScopeCount(), 1);

    const QString path = testsupport::isolatedRoot() + QStringLiteral("/kept.sco");
    // Now a path is queued, so Yes saves to it and the close goes through.
    prompt.files = {{path, {false}}};
    prompt.choices = {UserPrompt::Choice::Yes};
    frame.commands().action(kFileClose)->trigger();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(testsupport::waitFor([&] { return frame.scopeList().all().empty(); }));
    EXPECT_EQ(app->openScopeCount(), 0);
    frame.UpdateCommandUI();
    // With no scope open, Save and Select Multiple are disabled.
    EXPECT_FALSE(frame.commands().action(kFileSave)->isEnabled());
    EXPECT_FALSE(frame.commands().action(kSelectMultiple)->isEnabled());
}

TEST(AppCommands, ChartCommandsFollowTheRunStateAndTheGridToggleChangesTheChart)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // Chart commands that are expected on while stopped and off while recording.
    const Command chartIds[] = {kShowGrid,   kGridColour,  kBackColour,    kGraphFont, kYAxisLabel,
                                kReplotData, kRestoreData, kDefaultZoom,   kPan,       kPanBoth,
                                kZoom,       kCursors,     kSelectMultiple};
    // True only when every listed action's enabled state equals the argument.
    auto allEnabled = [&](bool enabled) {
        for (Command id : chartIds)
            if (frame.commands().action(id)->isEnabled() != enabled)
                return false;
        return true;
    };
    EXPECT_TRUE(allEnabled(true));

    frame.commands().action(kStartScope)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return app->recording(); }));
    EXPECT_TRUE(allEnabled(false));
    frame.commands().action(kStopScope)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return !app->recording(); }));
    EXPECT_TRUE(allEnabled(true));

    CChartRecorderView& view = *frame.activeView();
    QAction* grid = frame.commands().action(kShowGrid);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_TRUE(view.analogGraph().xAxis().gridVisible());
    // A zoomed view stays zoomed: the command toggles the grid and nothing else.
    view.analogGraph().xAxis().setMinMax(120, 180);
    view.analogGraph().yAxis().setMinMax(-3, 4);
    grid->trigger();
    // The grid flag lives in the document's chart data; both graphs and the action's check follow
    // it.
    EXPECT_FALSE(view.document().engine().chartData().showGrid);
    EXPECT_FALSE(view.analogGraph().xAxis().gridVisible());
    EXPECT_FALSE(view.digitalGraph().yAxis().gridVisible());
    EXPECT_FALSE(grid->isChecked());
    EXPECT_EQ(view.analogGraph().xAxis().minimum(), 120);
    EXPECT_EQ(view.analogGraph().xAxis().maximum(), 180);
    EXPECT_EQ(view.analogGraph().yAxis().minimum(), -3);
    EXPECT_EQ(view.analogGraph().yAxis().maximum(), 4);
    grid->trigger();
    EXPECT_TRUE(view.analogGraph().yAxis().gridVisible());
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(view.analogGraph().xAxis().minimum(), 120);
}

TEST(AppCommands, EnteringCursorModeShowsTheCursorsPane)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    QDockWidget* cursors = frame.panes().pane(kPaneCursors);
    ASSERT_TRUE(cursors);
    // Hidden first, so the pane showing afterwards is the Cursors command's doing.
    cursors->hide();
    frame.commands().action(kCursors)->trigger();
    EXPECT_EQ(frame.activeView()->interactionMode(), CChartRecorderView::InteractionMode::Cursors);
    EXPECT_TRUE(cursors->isVisible());
    frame.commands().action(kCursors)->trigger(); // leaving cursor mode leaves the pane as it is
    EXPECT_NE(frame.activeView()->interactionMode(), CChartRecorderView::InteractionMode::Cursors);
    EXPECT_TRUE(cursors->isVisible());
}

TEST(AppCommands, YAxisLabelAndRecorderMenu)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChartRecorderView& view = *frame.activeView();

    bool seen = false;
    QString shownPrompt;
    whenDialogShows<CDlgEnterSomething>(seen, [&shownPrompt](CDlgEnterSomething& d) {
        // The last label with text is taken as the dialog's prompt.
        for (QLabel* label : d.findChildren<QLabel*>())
            if (!label->text().isEmpty())
                shownPrompt = label->text();
        d.edit()->setText(QStringLiteral("Torque"));
        d.accept();
    });
    frame.commands().action(kYAxisLabel)->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(shownPrompt, QStringLiteral("Please enter a caption for the Y-Axis:"));
    EXPECT_EQ(view.document().engine().chartData().yAxisLabel, QStringLiteral("Torque"));

    // An empty label is allowed, and the dialog starts from the current one.
    seen = false;
    QString startedWith;
    whenDialogShows<CDlgEnterSomething>(seen, [&startedWith](CDlgEnterSomething& d) {
        // The edit starts from the current caption, "Torque"; clearing it and pressing OK leaves
        // an empty caption.
        startedWith = d.edit()->text();
        d.edit()->clear();
        d.accept();
    });
    frame.commands().action(kYAxisLabel)->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(startedWith, QStringLiteral("Torque"));
    EXPECT_TRUE(view.document().engine().chartData().yAxisLabel.isEmpty());

    // The view asks for its context menu; the recorder menu opens from that and is polled until it
    // shows.
    emit view.contextMenuWanted(QPoint(20, 20));
    QMenu* menu = frame.commands().recorderMenu();
    ASSERT_TRUE(testsupport::waitFor([&] { return menu->isVisible(); }));
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Start"), QStringLiteral("S&top"),
                                  QStringLiteral("Replot data"), QStringLiteral("Restore data")}));
    // While stopped, Start is enabled and Stop is not.
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    menu->actions()[0]->trigger(); // Start from the menu
    EXPECT_TRUE(testsupport::waitFor([&] { return app->recording(); }));
    menu->hide();
}

TEST(AppCommands, RestoreDataBringsBackTheSettingsOfTheLastStop)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChartRecorderView& view = *frame.activeView();
    CChannel& first = view.document().engine().channel(ChannelId::analog(0));
    first.offset = 3;
    frame.commands().action(kStartScope)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return first.heldCount() > 2; }));
    frame.commands().action(kStopScope)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return !app->recording(); }));

    // Changed after the stop; Restore Data brings back the offset of 3 and the scaling of 1000
    // that held at the stop.
    first.offset = 77;
    first.scaling = 2000;
    frame.commands().action(kRestoreData)->trigger();
    EXPECT_EQ(first.offset, 3);
    EXPECT_EQ(first.scaling, 1000);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppCommands, OpenAndSaveKeepEveryChannelSettingTheFileHolds)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    RecordingEngine& engine = frame.activeDocument()->engine();
    // The new scope's channels, with colours of the user's own and a few samples each.
    const std::pair<int, std::uint32_t> colours[] = {
        {0, 0x112233}, {2, 0x0000AA}, {8, 0x445566}, {9, 0x778899}};
    for (const auto& [index12, colour] : colours) {
        CChannel& c = engine.channel(ChannelId::fromScopeIndex(index12));
        c.colour = colour;
        c.Configure(16, 64, 16);
        // Samples at t = 0, 10, 20 and 30, four per channel, with values running from the index
        // upward by 1.
        for (int t = 0; t < 40; t += 10)
            c.Push(t, index12 + t / 10.0);
    }
    const QString path = testsupport::isolatedRoot() + QStringLiteral("/colours.sco");
    // The save dialog's check box is ticked this time, and the saved file then holds the samples:
    // DigiChannel_2 has the four of index 9.
    prompt.files = {{path, {true}}};
    frame.commands().action(kFileSaveAs)->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    const QByteArray original = saved.readAll();
    saved.close();
    ASSERT_TRUE(original.contains("<DigiChannel_2 NumElements=\"4\""));

    // A copy, so that it opens in a scope of its own.
    const QString copy = testsupport::isolatedRoot() + QStringLiteral("/copy.sco");
    ASSERT_TRUE(QFile::copy(path, copy));
    CChildFrame* before = frame.activeScope();
    prompt.files = {{copy, {false}}};
    frame.commands().action(kFileOpen)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return frame.activeScope() && frame.activeScope() != before; }));
    RecordingEngine& opened = frame.activeDocument()->engine();
    for (const auto& [index12, colour] : colours)
        EXPECT_EQ(opened.channel(ChannelId::fromScopeIndex(index12)).colour, colour) << index12;
    // digital(1) is the channel of scope index 9, and it read back the four samples.
    EXPECT_EQ(opened.channel(ChannelId::digital(1)).heldCount(), 4u);

    // Save writes the same bytes back.
    frame.activeScope()->document()->setModified(true);
    // Yes to the save question. Save writes to the copy's own path with no file dialog, and the
    // bytes match the first save.
    prompt.choices = {UserPrompt::Choice::Yes};
    frame.commands().action(kFileSave)->trigger();
    QFile resaved(copy);
    ASSERT_TRUE(resaved.open(QIODevice::ReadOnly));
    EXPECT_EQ(resaved.readAll(), original);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Do you wish to save changes to this scope file?")});
}

TEST(AppCommands, CommsSettingsChosenByTheUserAreThereAtTheNextStart)
{
    ScriptedUserPrompt prompt;
    QString firstProfile;
    {
        auto app = startApp();
        ASSERT_TRUE(app);
        firstProfile = app->commsSettingsName();
        bool seen = false;
        // QDialog matches whatever dialog the command shows; its controls are found by object
        // name.
        whenDialogShows<QDialog>(seen, [](QDialog& d) {
            d.findChild<QSpinBox*>(QStringLiteral("tcpPortSpin"))->setValue(1502);
            d.findChild<QSpinBox*>(QStringLiteral("timeoutSpin"))->setValue(750);
            d.findChild<QComboBox*>(QStringLiteral("deviceCombo"))
                ->setEditText(QStringLiteral("/dev/ttyUSB3"));
            d.findChild<QSpinBox*>(QStringLiteral("offsetSpin"))->setValue(0);
            d.findChild<QSpinBox*>(QStringLiteral("unitIdSpin"))->setValue(7);
            d.findChild<QCheckBox*>(QStringLiteral("access32Check"))->setChecked(true);
            auto* protocol = d.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
            // The combo's items carry protocol ids as data, so findData selects TCP/IP.
            protocol->setCurrentIndex(protocol->findData(protocolId(Protocol::TcpIp)));
            d.accept();
        });
        app->mainFrame()->commands().action(kCommsSettings)->trigger();
        ASSERT_TRUE(seen);
    }
    EXPECT_FALSE(QFile::exists(firstProfile)); // the profile itself is still a temporary file
    {
        // The comms server of a new process starts on its defaults, the simulated drives.
        const QString defaults = testsupport::isolatedRoot() + QStringLiteral("/defaults.ini");
        ASSERT_TRUE(CommsSettings().save(defaults));
        CComms comms;
        comms.setSettingsName(defaults);
        ASSERT_TRUE(comms.ApplyNamedSettings());
    }

    auto app = startApp();
    ASSERT_TRUE(app);
    QFile profile(app->commsSettingsName());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray text = profile.readAll();
    // LowWordFirst=0 was never set in the dialog; the profile holds it as well.
    for (const char* line : {"Protocol=4", "TcpPort=1502", "TimeoutMs=750", "Device=/dev/ttyUSB3",
                             "RegisterOffset=0", "TcpUnitId=7", "Access32=1", "LowWordFirst=0"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
    // The program runs with that protocol, and so do requests outside a recording.
    EXPECT_EQ(app->mainFrame()->protocol(), protocolId(Protocol::TcpIp));
    CommsSettingsRecord record;
    // GetSettings returns 0 on success; the server then reports the TCP protocol and unit id 7
    // from the profile.
    ASSERT_EQ(CommsComponents::createServer()->GetSettings(record), 0);
    const CommsSettings current = CommsSettings::fromRecord(record);
    EXPECT_EQ(current.protocol, protocolId(Protocol::TcpIp));
    EXPECT_EQ(current.tcpUnitId, 7);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppCommands, AScopeOpensWithItsAnalogAxisScaledToItsTraces)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChannel& first = frame.activeDocument()->engine().channel(ChannelId::analog(0));
    first.Configure(16, 64, 16);
    // Two samples, -50 and 149. With autoscaleY on, the reopened scope's y axis must reach both.
    first.Push(0, -50);
    first.Push(40, 149);
    ASSERT_TRUE(frame.activeDocument()->engine().chartData().autoscaleY);
    const QString path = testsupport::isolatedRoot() + QStringLiteral("/range.sco");
    ASSERT_TRUE(frame.activeScope()->document()->SaveScope(path, true));
    const QString copy = testsupport::isolatedRoot() + QStringLiteral("/range-copy.sco");
    // A copy, so that Open reads a new scope instead of finding the saved file already open.
    ASSERT_TRUE(QFile::copy(path, copy));

    CChildFrame* before = frame.activeScope();
    prompt.files = {{copy, {false}}};
    frame.commands().action(kFileOpen)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return frame.activeScope() && frame.activeScope() != before; }));
    const CGraphAxis& y = frame.activeView()->analogGraph().yAxis();
    EXPECT_LE(y.minimum(), -50);
    EXPECT_GE(y.maximum(), 149);
}

TEST(AppCommands, HidingAChannelPaneHidesItsGraph)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChartRecorderView& view = *frame.activeView();
    EXPECT_FALSE(view.digitalGraph().isHidden());
    // Behind the analog channels' tab the digital pane is open: its command brings it to the
    // front, and the graph stays; the command again closes it, and the graph goes.
    ASSERT_FALSE(frame.commands().action(kViewDigital)->isChecked());
    frame.commands().action(kViewDigital)->trigger();
    EXPECT_TRUE(frame.commands().action(kViewDigital)->isChecked());
    EXPECT_FALSE(frame.commands().action(kViewAnalog)->isChecked());
    EXPECT_FALSE(view.digitalGraph().isHidden());
    frame.commands().action(kViewDigital)->trigger();
    EXPECT_FALSE(frame.commands().action(kViewDigital)->isChecked());
    EXPECT_TRUE(view.digitalGraph().isHidden());
    EXPECT_FALSE(view.analogGraph().isHidden());
    // With the digital graph hidden, the analog graph grows to more than half the view's height.
    EXPECT_GT(view.analogGraph().height(), view.height() / 2);      // the analog graph takes the room
    ASSERT_TRUE(frame.commands().action(kViewAnalog)->isChecked()); // alone in front again
    frame.commands().action(kViewAnalog)->trigger();
    EXPECT_TRUE(view.analogGraph().isHidden());
    // Each pane's command shows its pane again, and both graphs return.
    frame.commands().action(kViewDigital)->trigger();
    frame.commands().action(kViewAnalog)->trigger();
    EXPECT_FALSE(view.analogGraph().isHidden());
    EXPECT_FALSE(view.digitalGraph().isHidden());
}

TEST(AppCommands, TheModePanesShowTheDragModeThatIsOn)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    const auto panes = [&frame] {
        return QStringList{frame.statusPane(CMainFrame::PaneCursors)->text(),
                           frame.statusPane(CMainFrame::PaneZoom)->text(),
                           frame.statusPane(CMainFrame::PanePan)->text()};
    };
    // Each status pane shows its mode's name only while that mode is on and is empty otherwise.
    frame.commands().action(kZoom)->trigger();
    EXPECT_EQ(panes(), (QStringList{QString(), "Zoom", QString()}));
    frame.commands().action(kCursors)->trigger();
    EXPECT_EQ(panes(), (QStringList{"Cursors", QString(), QString()}));
    frame.commands().action(kPan)->trigger();
    EXPECT_EQ(panes(), (QStringList{QString(), QString(), "Pan"}));
}

TEST(AppCommands, TheToolbarHoldsEveryWorkingCommandInItsGroups)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("Toolbar"));
    ASSERT_TRUE(toolbar);
    // No command has the id kCount, so it marks separators in the list.
    constexpr Command kSeparator = kCount; // an entry that is no command
    std::vector<std::optional<Command>> ids;
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator()) {
            ids.push_back(kSeparator);
            continue;
        }
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        // An action matching none of the listed commands stays nullopt, and the list comparison
        // below then fails.
        std::optional<Command> id; // none: an action of no known command
        for (Command candidate :
             {kFileNew, kFileOpen, kFileSave, kFilePrint, kScopeInfo, kDefaultZoom, kZoom, kCursors, kPan,
              kPanBoth, kStopScope, kStartScope, kCommsSettings, kWriteParameters})
            if (frame.commands().action(candidate) == a)
                id = candidate;
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::optional<Command>>{
                       kFileNew, kFileOpen, kFileSave, kFilePrint, kScopeInfo, kSeparator, kDefaultZoom,
                       kZoom, kCursors, kPan, kPanBoth, kSeparator, kStopScope, kStartScope, kSeparator,
                       kCommsSettings, kSeparator, kWriteParameters}));
    // A button is its command: Zoom from the toolbar switches the view to zoom.
    auto* zoomButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(frame.commands().action(kZoom)));
    ASSERT_TRUE(zoomButton);
    // Clicking the tool button triggers the same action, and the view goes into zoom mode.
    zoomButton->click();
    EXPECT_EQ(frame.activeView()->interactionMode(), CChartRecorderView::InteractionMode::Zoom);
}

TEST(AppCommands, CommunicationsReAddressesTheChannelsForTheNewProtocol)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    CChildFrame& scope = *frame.activeScope();
    // Channel 2 was used over TCP/IP before; the others never were.
    ASSERT_TRUE(AddressBook::SaveAddress(scope.document()->addressesFile(), "CH2",
                                         {"7", 3, {{4, "(127.0.0.2)"}, {3, "7"}}}));
    const auto chooseProtocol = [&frame](int protocol) {
        bool seen = false;
        whenDialogShows<QDialog>(seen, [protocol](QDialog& d) {
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("protocolCombo"));
            combo->setCurrentIndex(combo->findData(protocol));
            d.accept();
        });
        frame.commands().action(kCommsSettings)->trigger();
        return seen;
    };
    ASSERT_TRUE(chooseProtocol(protocolId(Protocol::TcpIp)));
    RecordingEngine& engine = scope.document()->engine();
    EXPECT_EQ(engine.channel(ChannelId::analog(0)).nodeAddr, QStringLiteral("(192.168.100.10)"));
    EXPECT_EQ(engine.channel(ChannelId::analog(1)).nodeAddr, QStringLiteral("(127.0.0.2)"));
    EXPECT_EQ(engine.channel(ChannelId::digital(1)).nodeAddr,
              QStringLiteral("(127.0.0.2)")); // digital 2 shares the key
    ASSERT_TRUE(chooseProtocol(protocolId(Protocol::QrRtu)));
    // Back on protocol 3, each channel takes its own history's entry for that protocol, or "1"
    // when there is none.
    EXPECT_EQ(engine.channel(ChannelId::analog(0)).nodeAddr, QStringLiteral("1"));
    EXPECT_EQ(engine.channel(ChannelId::analog(1)).nodeAddr, QStringLiteral("7"));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppCommands, TheShippedPresetsOpenWithTheirChannelsBound)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // The presets shipped in the install folder, each with the channels and labels it must bind.
    const QDir presets(app->installFolder() + QStringLiteral("/presets"));
    const struct
    {
        const char* file;
        std::vector<std::pair<int, QString>> bound; // channel index and label
    } cases[] = {
        {"Motor speed and current.sco",
         {{0, "#05.004"}, {1, "#04.001"}, {2, "#04.002"}, {8, "#10.001"}, {9, "#10.002"}}},
        {"DC bus and power.sco", {{0, "#05.005"}, {1, "#05.003"}, {2, "#05.002"}}},
        {"Status bits.sco",
         {{0, "#05.004"}, {8, "#10.040.01"}, {9, "#10.040.02"}, {10, "#10.040.03"}, {11, "#10.040.04"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = presets.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::exists(path));
        // Each preset also has a non-empty information preview.
        EXPECT_FALSE(CChartRecorderDoc::InfoPreview(path).value_or(QString()).isEmpty());
        CChildFrame* before = frame.activeScope();
        prompt.files = {{path, {false}}};
        frame.commands().action(kFileOpenPreset)->trigger();
        // Counts enabled channels across all scope channels, so a preset that enables more than it
        // lists fails the wait below.
        const auto enabledCount = [&frame] {
            int enabled = 0;
            for (int i = 0; i < kScopeChannelCount; ++i)
                enabled +=
                    frame.activeDocument()->engine().channel(ChannelId::fromScopeIndex(i)).enabled ? 1 : 0;
            return enabled;
        };
        // The new scope shows first; the preset is read into it right after.
        EXPECT_TRUE(testsupport::waitFor([&] {
            return frame.activeScope() && frame.activeScope() != before &&
                   frame.activeDocument()
                           ->channel(ChannelId::fromScopeIndex(c.bound.back().first))
                           .ParameterLabel() == c.bound.back().second &&
                   enabledCount() == static_cast<int>(c.bound.size());
        }));
        const RecordingEngine& engine = frame.activeDocument()->engine();
        for (const auto& [index12, label] : c.bound) {
            EXPECT_TRUE(engine.channel(ChannelId::fromScopeIndex(index12)).enabled) << index12;
            EXPECT_EQ(engine.channel(ChannelId::fromScopeIndex(index12)).ParameterLabel(), label) << index12;
            EXPECT_FALSE(engine.channel(ChannelId::fromScopeIndex(index12)).paramDesc.isEmpty()) << index12;
        }
    }
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppCommands, DefaultWindowLayoutPutsEveryPaneBack)
{
    // Once with the shipped default layout file, once with an install folder without it.
    for (const bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "shipped file" : "built-in placement");
        const QString empty = testsupport::isolatedRoot() + QStringLiteral("/bare-install");
        QDir().mkpath(empty);
        // The variable is saved here and restored at the end of each pass; the second pass points
        // it at a folder without the layout file.
        const QByteArray install = qgetenv("VARNESK_INSTALL_DIR");
        if (!shipped)
            qputenv("VARNESK_INSTALL_DIR", QFile::encodeName(empty));
        {
            ScriptedUserPrompt prompt;
            auto app = startApp();
            ASSERT_TRUE(app);
            CMainFrame& frame = *app->mainFrame();
            EXPECT_EQ(QFile::exists(app->installFolder() + QStringLiteral("/DefaultLayout.xml")), shipped);
            QDockWidget* cursors = frame.panes().pane(kPaneCursors);
            QDockWidget* triggers = frame.panes().pane(kPaneTriggers);
            // The layout is disturbed three ways: the triggers pane closed, the cursors pane
            // floating, and the timebase pane moved to the right area.
            frame.panes().Close(kPaneTriggers);
            cursors->setFloating(true);
            frame.addDockWidget(Qt::RightDockWidgetArea, frame.panes().pane(kPaneTimebase));
            ASSERT_TRUE(triggers->isHidden());
            frame.commands().action(kDefaultLayout)->trigger();
            EXPECT_FALSE(triggers->isHidden());
            EXPECT_FALSE(cursors->isFloating());
            // The channel panels share the left column's tabs, the other four the right one's.
            QDockWidget* analog = frame.panes().pane(kPaneAnalog);
            EXPECT_EQ(frame.dockWidgetArea(analog), Qt::LeftDockWidgetArea);
            EXPECT_EQ(frame.tabifiedDockWidgets(analog),
                      QList<QDockWidget*>{frame.panes().pane(kPaneDigital)});
            EXPECT_EQ(frame.dockWidgetArea(cursors), Qt::RightDockWidgetArea);
            QList<QDockWidget*> right = frame.tabifiedDockWidgets(cursors);
            // Both lists are sorted, so only membership is compared and not the tab order.
            std::sort(right.begin(), right.end());
            QList<QDockWidget*> others{triggers, frame.panes().pane(kPaneTimebase),
                                       frame.panes().pane(kPaneSummary)};
            std::sort(others.begin(), others.end());
            EXPECT_EQ(right, others);
            // In front: the analog channels and the timebase.
            EXPECT_TRUE(frame.commands().action(kViewAnalog)->isChecked());
            EXPECT_TRUE(frame.commands().action(kViewTimebase)->isChecked());
            EXPECT_FALSE(frame.commands().action(kViewCursors)->isChecked());
        }
        qputenv("VARNESK_INSTALL_DIR", install);
    }
}

// Print and Print Preview give the active scope's two pages; like the other pictures of a
// scope, they wait for it to stop.
TEST(AppCommands, PrintAndPreviewGiveTheScopesTwoPagesOnceItStops)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    testsupport::bindSimulatedChannels(*frame.activeDocument());
    CScopeOutput& output = app->scopeOutput();
    const QString pdf = testsupport::isolatedRoot() + QStringLiteral("/printed.pdf");
    // The printer hook prints to a PDF file instead of showing a print dialog; returning true lets
    // printing go ahead.
    output.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    int previewPages = 0;
    // The preview hook takes the place of running the dialog. It shows the dialog, waits for the
    // first page, notes the page count and closes it.
    output.runPreview = [&](QPrintPreviewDialog& dialog) {
        dialog.show();
        auto* pages = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(pages);
        ASSERT_TRUE(testsupport::waitFor([&] { return pages->pageCount() > 0; }));
        previewPages = pages->pageCount();
        dialog.close();
    };

    frame.commands().action(kStartScope)->trigger();
    frame.UpdateCommandUI();
    // While recording, printing, preview and image copy are all off.
    for (Command c : {kFilePrint, kFilePrintPreview, kCopyGraphImage})
        EXPECT_FALSE(frame.commands().action(c)->isEnabled()) << int(c);
    frame.commands().action(kStopScope)->trigger();
    frame.UpdateCommandUI();
    for (Command c : {kFilePrint, kFilePrintPreview, kCopyGraphImage})
        EXPECT_TRUE(frame.commands().action(c)->isEnabled()) << int(c);
    EXPECT_EQ(frame.commands().action(kFilePrint)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(frame.commands().action(kCopyGraphImage)->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));

    frame.commands().action(kFilePrint)->trigger();
    QProcess info;
    // The external pdfinfo tool must be on the path; its report must say two pages.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\n")));
    frame.commands().action(kFilePrintPreview)->trigger();
    EXPECT_EQ(previewPages, 2);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

// The copy asks which graph, empties the clipboard and leaves only the new picture there in
// its three forms; the metafile in the user folder is overwritten by each copy.
TEST(AppCommands, CopyGraphImageLeavesTheLatestPictureOnTheClipboardAndInTheUserFolder)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    testsupport::bindSimulatedChannels(*frame.activeDocument());
    // Text placed beforehand, so a cancelled copy can be seen to leave the clipboard as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier text"));
    const auto copy = [&](const char* button) {
        bool seen = false;
        whenDialogShows<CCopyImage>(seen, [button](CCopyImage& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Copy  Graph Image to Clipboard"));
            EXPECT_EQ(
                d.findChild<QLabel*>(QStringLiteral("copyImageText"))->text(),
                QStringLiteral("Select graph image to copy to clipboard.\nImage metafile may also be found "
                               "in user's AppData folder."));
            // The copy dialog's buttons are found by object name, and the named one is clicked.
            d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        frame.commands().action(kCopyGraphImage)->trigger();
        EXPECT_TRUE(seen);
        QCoreApplication::processEvents();
    };
    const QString metafile = QDir(app->userFolder()).filePath(QStringLiteral("tanalog.wmf"));

    // Cancel writes no metafile and leaves the earlier text on the clipboard.
    copy("cancelButton");
    EXPECT_FALSE(QFile::exists(metafile));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("earlier text"));

    copy("analogButton");
    QFile first(metafile);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstPicture = first.readAll();
    first.close();
    // The clipboard holds exactly three formats, in this order, and no longer the earlier text.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(),
              (QStringList{QStringLiteral("image/svg+xml"), QStringLiteral("image/png"),
                           QStringLiteral("image/x-emf")}));

    // Another look of the graph, copied again: one file, holding the second picture.
    frame.activeDocument()->engine().chartData().yAxisMax = 400;
    frame.activeDocument()->engine().chartData().autoscaleY = false;
    frame.activeView()->ApplyChartData();
    copy("analogButton");
    QFile second(metafile);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QByteArray secondPicture = second.readAll();
    EXPECT_FALSE(secondPicture.isEmpty());
    EXPECT_NE(secondPicture, firstPicture);
    // The clipboard's EMF bytes are the file's bytes, the second picture.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/x-emf")), secondPicture);
    const emf::File records = emf::parse(secondPicture);
    ASSERT_TRUE(records.error.isEmpty()) << records.error.toStdString();
    ASSERT_FALSE(records.records.empty());
    // The first record's description is "AnalogGraph Data" followed by two null characters.
    EXPECT_EQ(emf::header(records.records.front()).description,
              QStringLiteral("AnalogGraph Data") + QChar() + QChar());
    // Still one analog metafile: the second copy overwrote it.
    EXPECT_EQ(QDir(app->userFolder()).entryList({QStringLiteral("t*.wmf")}), QStringList{"tanalog.wmf"});

    copy("digitalButton");
    EXPECT_TRUE(QFile::exists(QDir(app->userFolder()).filePath(QStringLiteral("tdigital.wmf"))));
    // The PNG on the clipboard has the same size as the digital graph widget.
    EXPECT_TRUE(QImage::fromData(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")))
                    .size() == frame.activeView()->digitalGraph().size());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

// Files handed over by later starts wait while the program starts up or a dialog waits for
// an answer, and then open one after the other, in the order they came.
TEST(InstanceHandoverTest, HandedFilesWaitUntilTheProgramIsFreeAndOpenInTurn)
{
    bool ready = false;
    QStringList opened;
    // The handover takes a function that opens a path and a test of whether the program is free;
    // Open only queues while that test is false.
    InstanceHandover handover([&](const QString& path) { opened << path; }, [&] { return ready; });
    EXPECT_TRUE(handover.Open(QStringLiteral("/data/a.sco")));
    EXPECT_TRUE(handover.Open(QStringLiteral("/data/b.sco")));
    // Events run while the program is not free, and nothing opens; both paths stay pending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(handover.pending().size(), 2);
    ready = true;
    // Once free, the queued paths open in arrival order and the pending list empties.
    ASSERT_TRUE(testsupport::waitFor([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/data/a.sco"), QStringLiteral("/data/b.sco")}));
    EXPECT_TRUE(handover.pending().isEmpty());
}
