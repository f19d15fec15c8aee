/*
 * Drives the whole application through gtest: each test builds a CQRLabApp, runs InitInstance,
 * then acts on the main frame, its panes, commands, scopes and help window, and checks the
 * settings, files and prompts that result. The helpers startApp and ownInstallFolder set up what
 * most tests share: environment variables naming the install and plugin folders, and the simulated
 * channels bound to the first document. Most tests also create a ScriptedUserPrompt that records
 * each message shown and supplies scripted answers. Settings written through SettingsStore by one
 * app instance are read back by a later one in the same test, so the order in which apps are
 * created and destroyed matters. Modal dialogs, which block the caller, are answered from a
 * polling timer set up by AnswerNextDialog.
 */
#include "app/appids.h"
#include "app/appuserprompt.h"
#include "app/childframe.h"
#include "app/framecommands.h"
#include "app/framepanes.h"
#include "app/helpwindow.h"
#include "app/layoutfile.h"
#include "app/mainframe.h"
#include "app/qrlabapp.h"
#include "app/scopelist.h"
#include "app/splashwnd.h"
#include "dialogs/dlgstartup.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "panels/panelchannels.h"
#include "panels/panelcursors.h"
#include "panels/panelsummary.h"
#include "panels/paneltriggers.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"
#include "qtprinters.h"
#include "simulatedchannels.h"
#include "view/chartrecorderview.h"
#include "waitfor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace AppIds;
using enum AppIds::Command;

namespace {

// An install folder of the test's own, so that a test may write the default layout
// or add language libraries without touching the build tree's.
QString ownInstallFolder()
{
    // The folder sits under the test's isolated root, and mkpath also succeeds when it already
    // exists, so a test may call this more than once.
    const QString folder = testsupport::isolatedRoot() + QStringLiteral("/install");
    QDir().mkpath(folder);
    // Tests that use this expect the default layout path and the splash picture under this folder,
    // so it must be set before startApp runs.
    qputenv("VARNESK_INSTALL_DIR", QFile::encodeName(folder));
    return folder;
}

// The default arguments carry "/nosplash"; passing an empty list asks for the splash, as the
// AppSplash test does.
std::unique_ptr<CQRLabApp> startApp(QStringList arguments = {QStringLiteral("/nosplash")})
{
    auto app = std::make_unique<CQRLabApp>(arguments);
    // On a failed start the caller gets nullptr and the app is destroyed here by the unique_ptr,
    // so callers must ASSERT_TRUE before dereferencing.
    if (!app->InitInstance())
        return nullptr;
    // A new scope has no channels; these tests record the simulated drives.
    if (CChartRecorderDoc* doc = app->mainFrame()->activeDocument())
        testsupport::bindSimulatedChannels(*doc);
    return app;
}

// True only if every pane's toggle command and the default-layout command all have the given
// enabled state; the first mismatch returns false.
bool allToggles(CMainFrame& frame, bool enabled)
{
    for (const PaneInfo& p : kPanes)
        if (frame.commands().action(p.toggleCommand)->isEnabled() != enabled)
            return false;
    return frame.commands().action(kDefaultLayout)->isEnabled() == enabled;
}

} // namespace

TEST(AppStartup, OpensAnEmptyScopeAndCleansUpAtExit)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    // The recorded prompt texts are streamed into the failure message, so a failed start shows the
    // messages that explain it.
    ASSERT_TRUE(app) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    CMainFrame* frame = app->mainFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(app->openScopeCount(), 1);
    ASSERT_TRUE(frame->activeScope());
    EXPECT_EQ(frame->activeScope()->title(), QStringLiteral("Varnesk1"));
    EXPECT_EQ(app->languageName(), QStringLiteral("English"));
    EXPECT_TRUE(app->userFolder().endsWith(QStringLiteral("/Dornwick/Varnesk/English")));
    EXPECT_TRUE(QDir(app->userFolder()).exists());
    EXPECT_TRUE(app->helpFolder().endsWith(QStringLiteral("/help/english/")));
    EXPECT_TRUE(app->skipStartupDialog()); // no splash asked for
    EXPECT_TRUE(app->startupComplete());
    EXPECT_TRUE(frame->isMaximized()); // "OpenMaximized" defaults to 1

    // The view records under the program's comms settings profile, which holds the settings.
    const QString profile = app->commsSettingsName();
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_TRUE(QFile::exists(profile));
    EXPECT_GT(QFile(profile).size(), 0);

    for (const PaneInfo& p : kPanes) {
        QDockWidget* dock = frame->panes().pane(p.id);
        ASSERT_TRUE(dock) << p.id;
        EXPECT_EQ(dock->windowTitle(), QString::fromLatin1(p.title));
        // Checked while in front: the analog channels and the timebase lead their columns' tabs.
        EXPECT_EQ(frame->commands().action(p.toggleCommand)->isChecked(),
                  p.id == kPaneAnalog || p.id == kPaneTimebase)
            << p.id;
    }
    // All four status panes start empty; with the arguments true, false, true, the cursors and pan
    // panes get their labels and the zoom pane stays empty.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(frame->statusPane(i)->text().isEmpty()) << i;
    frame->SetModeIndicators(true, false, true);
    EXPECT_EQ(frame->statusPane(CMainFrame::PaneCursors)->text(), QStringLiteral("Cursors"));
    EXPECT_TRUE(frame->statusPane(CMainFrame::PaneZoom)->text().isEmpty());
    EXPECT_EQ(frame->statusPane(CMainFrame::PanePan)->text(), QStringLiteral("Pan"));

    // Destroying the app must remove the comms profile file and release the single-instance lock,
    // which the next lines check.
    app.reset();
    EXPECT_FALSE(QFile::exists(profile));
    // acquire succeeds only if no live instance still holds the lock in the runtime folder.
    StartupRules::InstanceLock lock(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(lock.acquire()); // released at exit
    // Nothing at all may have been shown to the user during the whole start and exit.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(AppStartup, MissingCommsServerEndsWithTheMessage)
{
    // An empty plugin folder makes the comms server impossible to find.
    const QString empty = testsupport::isolatedRoot() + QStringLiteral("/no-plugins");
    QDir().mkpath(empty);
    // Set before the app is constructed, so the start-up check sees the empty folder.
    qputenv("VARNESK_PLUGIN_DIR", QFile::encodeName(empty));
    ScriptedUserPrompt prompt;
    CQRLabApp app({QStringLiteral("/nosplash")});
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("ERROR: The QRCommsServer component could not be found on "
                             "this system. Please install QRCommsServer V1.2.0 or later."));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Error);
    // A failed server check leaves no main frame and no comms profile behind.
    EXPECT_FALSE(app.mainFrame());
    EXPECT_TRUE(app.commsSettingsName().isEmpty());
}

TEST(AppStartup, OldCommsServerEndsWithTheMessage)
{
    // VARNESK_OLDSERVER_DIR is a build-time path holding a server too old to accept; the message
    // names its version.
    qputenv("VARNESK_PLUGIN_DIR", VARNESK_OLDSERVER_DIR);
    ScriptedUserPrompt prompt;
    CQRLabApp app({QStringLiteral("/nosplash")});
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("ERROR: The installed QRCommsServer component is V1.1.5. "
                                                   "Please install QRCommsServer V1.2.0 or later."));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Error);
}

TEST(AppStartup, LastQualifyingLanguageLibraryWins)
{
    // Both libraries qualify, and the one enumerated last by file name is used, so b_german beats
    // a_testish.
    const QString install = ownInstallFolder();
    // Name order is the enumeration order.
    ASSERT_TRUE(QFile::copy(VARNESK_TESTISH_LIB, install + QStringLiteral("/a_testish.so")));
    ASSERT_TRUE(QFile::copy(VARNESK_GERMAN_LIB, install + QStringLiteral("/b_german.so")));
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->languageName(), QStringLiteral("German"));
    EXPECT_TRUE(app->userFolder().endsWith(QStringLiteral("/Varnesk/German")));
    const QList<QAction*> menus = app->mainFrame()->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    // The first menu title and the analog pane title come from the loaded language library.
    EXPECT_EQ(menus.first()->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(app->mainFrame()->panes().pane(kPaneAnalog)->windowTitle(),
              QStringLiteral("Analogkan\u00e4le"));
    // Destroying the app frees the library, so translate falls back to the source text.
    app.reset();
    // The program's own texts are back once the library is freed.
    EXPECT_EQ(QCoreApplication::translate("CMainFrame", "&File"), QStringLiteral("&File"));

    // Renamed to c_testish, the Testish library now sorts after b_german and wins at the next
    // start.
    QFile::rename(install + QStringLiteral("/a_testish.so"), install + QStringLiteral("/c_testish.so"));
    auto second = startApp();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->languageName(), QStringLiteral("Testish"));
    EXPECT_EQ(second->mainFrame()->menuBar()->actions().first()->text(), QStringLiteral("&Testfile"));
}

TEST(AppFrame, LastScopeClosedRemovesPanesAndNewBringsThemBack)
{
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    EXPECT_TRUE(allToggles(frame, true));
    // Closing a pane both hides its dock and unchecks its View command.
    frame.panes().Close(kPaneTriggers);
    EXPECT_FALSE(frame.commands().action(kViewTriggers)->isChecked());
    EXPECT_TRUE(frame.panes().pane(kPaneTriggers)->isHidden());

    frame.activeScope()->close();
    // Closing a scope completes later, so the test polls until the scope list is empty.
    ASSERT_TRUE(testsupport::waitFor([&] { return frame.scopeList().all().empty(); }));
    EXPECT_EQ(app->openScopeCount(), 0);
    // With no scope left every pane is destroyed, not only hidden, and the pane toggles,
    // default-layout and start commands are disabled.
    EXPECT_FALSE(frame.panes().created());
    for (const PaneInfo& p : kPanes)
        EXPECT_FALSE(frame.panes().pane(p.id)) << p.id;
    EXPECT_TRUE(allToggles(frame, false));
    EXPECT_FALSE(frame.commands().action(kStartScope)->isEnabled());

    // Scope numbering continues from the first scope, so the new one is Varnesk2 although only one
    // scope is open.
    CChildFrame* scope = app->NewEmptyScope();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->title(), QStringLiteral("Varnesk2"));
    EXPECT_EQ(app->openScopeCount(), 1);
    EXPECT_TRUE(frame.panes().created());
    EXPECT_TRUE(allToggles(frame, true));
    // The user layout saved when the scope closed comes back with the panes.
    EXPECT_TRUE(frame.panes().pane(kPaneTriggers)->isHidden());
    EXPECT_TRUE(frame.panes().pane(kPaneAnalog) && !frame.panes().pane(kPaneAnalog)->isHidden());
    EXPECT_FALSE(frame.panes().analogHidden());
}

TEST(AppFrame, UserLayoutWithoutDigitalPaneIsReplacedByTheDefault)
{
    const QString userFolder =
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Dornwick/Varnesk/English"));
    const QString path = userFolder + QStringLiteral("/Varnesk Layout.xml");
    // A layout that hides Cursors, written before the digital pane existed.
    {
        // The inner block destroys this app before the file is edited, so the second start reads
        // the edited layout.
        auto app = startApp();
        ASSERT_TRUE(app);
        app->mainFrame()->panes().Toggle(kPaneCursors);
        ASSERT_TRUE(app->mainFrame()->panes().SaveUserLayout());
    }
    auto old = LayoutFile::read(path, QStringLiteral("MyLayout"));
    ASSERT_TRUE(old && old->hasPane(kPaneDigital));
    // Removing the digital pane makes the saved layout look like one written before that pane
    // existed.
    old->paneIds.removeAll(kPaneDigital);
    ASSERT_TRUE(LayoutFile::write(path, QStringLiteral("MyLayout"), *old));

    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // Not applied: Cursors shows again, and the file now holds a layout with every pane.
    EXPECT_FALSE(frame.panes().pane(kPaneCursors)->isHidden());
    const auto now = LayoutFile::read(path, QStringLiteral("MyLayout"));
    ASSERT_TRUE(now);
    // The rejected layout has been overwritten with one that lists every pane, digital included.
    EXPECT_TRUE(now->hasPane(kPaneDigital));
}

TEST(AppFrame, RightControlWritesTheDefaultLayoutInsteadOfReadingIt)
{
    const QString install = ownInstallFolder();
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    const QString defaultPath = install + QStringLiteral("/DefaultLayout.xml");
    // The default layout path follows the install folder set by ownInstallFolder.
    EXPECT_EQ(frame.panes().defaultLayoutPath(), defaultPath);
    // Setting the tip flag to 1 first makes its reset to 0 by the default-layout command visible.
    SettingsStore::instance().writeInt(QStringLiteral("Settings"), QStringLiteral("KnobMultiTurnTipShown"),
                                       1);

    bool rightControl = false;
    // The probe replaces the real right-control key check; it captures rightControl by reference,
    // so flipping the local changes the next command's behaviour.
    frame.panes().setRightControlProbe([&] { return rightControl; });
    // With the probe false the command reads the default layout; since no file exists yet, the
    // panes stay as they are and only the tip flag is reset.
    frame.panes().OnDefaultLayoutCommand(); // no default file: the panes stay as they are
    EXPECT_FALSE(QFile::exists(defaultPath));
    // The fallback 1 would be returned if the key were missing, so reading 0 proves the command
    // wrote it.
    EXPECT_EQ(SettingsStore::instance().readInt(QStringLiteral("Settings"),
                                                QStringLiteral("KnobMultiTurnTipShown"), 1),
              0);
    // The open analog panel shows its knobs' tip again at once.
    ASSERT_NE(frame.panes().channelsPanel(false), nullptr);
    EXPECT_NE(frame.panes().channelsPanel(false)->knobTip(), nullptr);

    // Summary is closed first so the written default layout is known to hide it.
    frame.panes().Close(kPaneSummary); // this arrangement becomes the default
    rightControl = true;
    // With the probe true the command writes the current arrangement to DefaultLayout.xml instead
    // of reading it.
    frame.panes().OnDefaultLayoutCommand();
    const auto written = LayoutFile::read(defaultPath, QStringLiteral("DefaultLayout"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->hasPane(kPaneDigital));
    EXPECT_TRUE(frame.panes().pane(kPaneSummary)->isHidden());

    rightControl = false;
    // Summary is shown again and the probe cleared, so the next command reads the file back and
    // hides Summary once more.
    frame.panes().Toggle(kPaneSummary);
    ASSERT_FALSE(frame.panes().pane(kPaneSummary)->isHidden());
    frame.panes().OnDefaultLayoutCommand(); // read back: Summary hidden again
    EXPECT_TRUE(frame.panes().pane(kPaneSummary)->isHidden());
    EXPECT_FALSE(frame.commands().action(kViewSummary)->isChecked());
}

TEST(AppFrame, ThemeIsCheckedAndRestoredAtTheNextStart)
{
    {
        auto app = startApp();
        ASSERT_TRUE(app);
        CMainFrame& frame = *app->mainFrame();
        // Cobalt is the checked theme on a first start.
        EXPECT_TRUE(frame.commands().action(kThemeCobalt)->isChecked());
        // Triggering Tungsten sets theme 2 and unchecks Cobalt, as the theme actions are
        // exclusive.
        frame.commands().action(kThemeTungsten)->trigger();
        EXPECT_EQ(app->theme(), 2);
        EXPECT_TRUE(frame.commands().action(kThemeTungsten)->isChecked());
        EXPECT_FALSE(frame.commands().action(kThemeCobalt)->isChecked());
        frame.statusBar()->hide();
        // The settings are read below, once the frame has closed and the inner app is destroyed.
        frame.close();
    }
    SettingsStore& s = SettingsStore::instance();
    // A fallback of -1 distinguishes a missing key from a stored value.
    EXPECT_EQ(s.readInt(QStringLiteral("Settings"), QStringLiteral("Theme"), -1), 2);
    EXPECT_EQ(s.readInt(QStringLiteral("Settings"), QStringLiteral("StatusBarVisible"), -1), 0);
    EXPECT_EQ(s.readInt(QStringLiteral("Settings"), QStringLiteral("OpenMaximized"), -1), 1);

    auto app = startApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->theme(), 2);
    EXPECT_TRUE(app->mainFrame()->commands().action(kThemeTungsten)->isChecked());
    EXPECT_TRUE(app->mainFrame()->statusBar()->isHidden());
}

// The main window names the active scope once: a maximised scope's title, status and all, in
// brackets after the program's name; a scope in a window of its own by its name alone.
TEST(AppFrame, TheWindowTitleNamesTheActiveScopeOnceWithItsStatus)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // While the scope is maximised, the title shows its name and run status in brackets after the
    // program's name.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnesk - [Varnesk1 {Stopped}]"));
    // The run state changes later, so the test polls for the Running title and prints the title
    // and any prompts on failure.
    frame.StartCommand();
    EXPECT_TRUE(testsupport::waitFor([&] {
        return frame.windowTitle() == QStringLiteral("Varnesk - [Varnesk1 {Running}]");
    })) << frame.windowTitle().toStdString()
        << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    frame.StopCommand();
    // Stopping updates the title at once, with no wait.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnesk - [Varnesk1 {Stopped}]"));

    CChildFrame* second = app->NewEmptyScope();
    ASSERT_TRUE(second);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnesk - [Varnesk2 {Stopped}]"));
    // A scope shown normally leaves only its name in the title, with no brackets or status.
    second->showNormal();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnesk - Varnesk2"));
    second->showMaximized();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnesk - [Varnesk2 {Stopped}]"));
    // Only the first scope recorded, so one save question comes up and No discards its recording.
    prompt.choices = {UserPrompt::Choice::No}; // the first scope's recording goes unsaved
    for (CChildFrame* scope : frame.scopeList().all())
        scope->close();
    ASSERT_TRUE(testsupport::waitFor([&] { return frame.scopeList().all().empty(); }));
    // With no scope left, the title is the program's name alone.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnesk"));
}

TEST(AppFrame, RunStateIsBroadcastAndSetsTheRecordingFlag)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // The spy is attached before the start, so it catches each runStateChanged emission with its
    // document and RunState.
    QSignalSpy spy(&frame, &CMainFrame::runStateChanged);
    EXPECT_TRUE(frame.commands().action(kStartScope)->isEnabled());
    EXPECT_FALSE(frame.commands().action(kStopScope)->isEnabled());

    frame.commands().action(kStartScope)->trigger();
    ASSERT_TRUE(testsupport::waitFor([&] { return app->recording(); }))
        << prompt.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_GE(spy.count(), 1);
    // The last signal names the active document and a state other than Stopped.
    EXPECT_EQ(spy.last().at(0).value<CChartRecorderDoc*>(), frame.activeDocument());
    EXPECT_NE(spy.last().at(1).value<RunState>(), RunState::Stopped);
    EXPECT_FALSE(frame.commands().action(kStartScope)->isEnabled());
    EXPECT_TRUE(frame.commands().action(kStopScope)->isEnabled());
    // Samples of the simulated drives arrive in the starter channels.
    CChannel& first = frame.activeDocument()->engine().channel(ChannelId::analog(0));
    // More than five samples in the first analog channel show the simulated drives are feeding the
    // recording.
    EXPECT_TRUE(testsupport::waitFor([&] { return first.totalCount() > 5; }));

    // The same toggle command starts a stopped scope and stops a running one.
    frame.commands().action(kStartStopToggle)->trigger(); // F9 stops a running scope
    ASSERT_TRUE(testsupport::waitFor([&] { return !app->recording(); }));
    // The last broadcast after stopping carries RunState::Stopped.
    EXPECT_EQ(spy.last().at(1).value<RunState>(), RunState::Stopped);
    EXPECT_TRUE(frame.commands().action(kStartScope)->isEnabled());
}

TEST(AppFrame, ChannelNotificationsReachThePanelsAndTheView)
{
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // The spy counts frame-wide refreshes, which channel edits must not cause.
    QSignalSpy refresh(&frame, &CMainFrame::refreshPanels);
    auto* sources = frame.panes().triggersPanel()->findChild<QComboBox*>(QStringLiteral("startSource"));
    ASSERT_TRUE(sources);
    const ChannelId id = ChannelId::digital(3); // no starter channel
    // Row 3 of the summary's digital list belongs to digital channel 3.
    QListWidgetItem* line = frame.panes().summaryPanel()->digitalList()->item(3);
    ASSERT_EQ(line->checkState(), Qt::Unchecked);
    // findData returns -1 when the channel is not among the trigger sources.
    ASSERT_EQ(sources->findData(id.scopeIndex()), -1);
    // An edit of the active scope's channel reaches the panels from the scope itself, with the
    // channel's state, and no refresh from the frame.
    frame.activeDocument()->EditChannel(id, [](CChannel& c) {
        // Menu, parameter and enabled are set together in one EditChannel call, so the panels see
        // the finished channel.
        c.menu = 10;
        c.parameter = 40;
        c.enabled = true;
    });
    // Enabling the channel checks its summary line and adds it to the trigger sources at once.
    EXPECT_EQ(line->checkState(), Qt::Checked);
    EXPECT_GE(sources->findData(id.scopeIndex()), 0);
    frame.activeDocument()->EditChannel(id, [](CChannel& c) { c.enabled = false; });
    EXPECT_EQ(line->checkState(), Qt::Unchecked);
    EXPECT_EQ(sources->findData(id.scopeIndex()), -1);
    // Both edits reached the panels without a refreshPanels signal; only RefreshAllPanels emits
    // one.
    EXPECT_EQ(refresh.count(), 0);
    frame.RefreshAllPanels();
    EXPECT_EQ(refresh.count(), 1);
}

TEST(AppFrame, PanelsFollowTheActiveScopeAndItsPanes)
{
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // The frame is shown so that isVisible checks on panel widgets are meaningful.
    frame.show();
    CPanelChannels* analog = frame.panes().channelsPanel(false);
    CPanelSummary* summary = frame.panes().summaryPanel();
    ASSERT_TRUE(analog && frame.panes().channelsPanel(true) && frame.panes().cursorsPanel() && summary);
    EXPECT_EQ(frame.panes().pane(kPaneAnalog)->findChild<CPanelChannels*>(), analog);

    // An edit of the active scope reaches the summary.
    frame.activeDocument()->EditChannel(ChannelId::analog(5), [](CChannel& c) {
        c.menu = 18;
        c.parameter = 11;
    });
    // Analog channel 5 is labelled Ch6, and menu 18 with parameter 11 reads #18.011, the parameter
    // padded to three digits.
    EXPECT_EQ(summary->analogList()->item(5)->text(), QStringLiteral("Ch6: #18.011"));

    // Hiding the digital pane gives the whole summary to the analog list.
    frame.panes().Close(kPaneDigital);
    EXPECT_FALSE(summary->digitalList()->isVisible());
    // With the digital list hidden, the analog list's geometry equals the whole summary rectangle.
    EXPECT_EQ(summary->analogList()->geometry(), summary->rect());

    // The cursors panel shows the view's readouts.
    emit frame.activeView()->cursorReadoutsChanged(false, CursorReadouts{1.25, 2, 3, 4, 0.75, 1});
    EXPECT_EQ(frame.panes().cursorsPanel()->findChild<QLineEdit*>(QStringLiteral("readout3"))->text(),
              QStringLiteral("1.250"));

    // "Auto enable" is an option of the Settings menu, on at start.
    QAction* autoEnable = frame.commands().action(kAutoEnable);
    EXPECT_TRUE(autoEnable->isChecked());
    EXPECT_TRUE(frame.autoEnable());
    // Triggering the checkable action clears both the check mark and the frame's flag.
    autoEnable->trigger();
    EXPECT_FALSE(frame.autoEnable());
    EXPECT_FALSE(autoEnable->isChecked());
}

TEST(AppFrame, KeysPressedInAPanelReachTheWindowsCommands)
{
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    frame.show();
    // The window must be active for key clicks sent to its handle to reach the focused box.
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    auto* box = frame.panes().channelsPanel(false)->findChild<QLineEdit*>(QStringLiteral("parameterBox"));
    ASSERT_TRUE(box);
    box->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    const QString text = box->text();

    // F9 is clicked while the parameter box has focus, yet it still starts the scope.
    QTest::keyClick(frame.windowHandle(), Qt::Key_F9);
    EXPECT_TRUE(testsupport::waitFor([&] { return app->recording(); }));
    // Ctrl+X stops the scope; it does not cut the box's text.
    box->selectAll();
    QTest::keyClick(frame.windowHandle(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(testsupport::waitFor([&] { return !app->recording(); }));
    // The box's text is unchanged, so Ctrl+X went to the stop command and not to cut.
    EXPECT_EQ(box->text(), text);
    // Other keys are the box's own (it was locked, and lost the focus, while recording).
    box->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return box->hasFocus(); }));
    // End then 7 are typed into the box, appending the digit to its old text.
    QTest::keyClick(frame.windowHandle(), Qt::Key_End);
    QTest::keyClick(frame.windowHandle(), Qt::Key_7);
    EXPECT_EQ(box->text(), text + QStringLiteral("7"));
}

TEST(AppHelp, TopicsIndexSearchAndAboutFallback)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    // Topic number 175 maps to the scope-info dialog's page.
    app->ShowHelpTopic(175);
    CHelpWindow* help = app->helpWindow();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), QStringLiteral("dlg_scopeinfo.html"));
    app->ShowHelpSearch();
    EXPECT_EQ(help->searchResults()->count(), 0); // opens with an empty query
    // Searching "status bar" yields exactly one hit, the main-window page.
    help->search(QStringLiteral("status bar"));
    ASSERT_EQ(help->searchResults()->count(), 1);
    EXPECT_EQ(help->searchResults()->item(0)->text(), QStringLiteral("The main window"));
    app->ShowHelpContents();
    EXPECT_FALSE(help->currentPage().isEmpty());

    app->ShowAbout(); // no about library: the version box
    ASSERT_EQ(prompt.shown.size(), 1u);
    // The shown text must equal VersionBoxText, which carries the program version.
    EXPECT_EQ(prompt.shown[0].text, CQRLabApp::VersionBoxText());
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("Version 2.6.5.0")));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Information);
}

TEST(AppStartup, MissingScopeFileIsReported)
{
    ScriptedUserPrompt prompt;
    // A scope file named on the command line but absent makes the start fail with a warning.
    CQRLabApp app({QStringLiteral("/nosplash"), testsupport::isolatedRoot() + QStringLiteral("/gone.sco")});
    EXPECT_FALSE(app.InitInstance());
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Scope file does not exist"));
    EXPECT_EQ(prompt.shown[0].icon, UserPrompt::Icon::Warning);
}

TEST(AppSplash, MissingPictureHandsOverAtOnceAndAKeyHidesTheSplash)
{
    const QString install = ownInstallFolder();
    // The hand-off is what is watched here; the start-up dialog it leads to ends at once.
    SettingsStore::instance().setDialogHidden(CDlgStartup::kTemplate, true);
    {
        // No /nosplash argument, so a splash is wanted, but the install folder holds no picture.
        auto app = startApp({}); // splash wanted, but there is no picture
        ASSERT_TRUE(app);
        EXPECT_FALSE(CSplashWnd::current());
        // Because a splash was asked for, the start-up dialog is not skipped; it is hidden through
        // the setting above, so it ends at once.
        EXPECT_FALSE(app->skipStartupDialog());
        QSignalSpy handoff(app->mainFrame(), &CMainFrame::startupHandoff);
        // The spy is created after startApp returns and still sees one hand-off, so the hand-off
        // happens later from the event loop.
        EXPECT_TRUE(testsupport::waitFor([&] { return handoff.count() == 1; }));
    }

    // Copying the picture into the install folder makes the next start show the splash.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNESK_BUILD_DATA_DIR) + QStringLiteral("/Splash.bmp"),
                            install + QStringLiteral("/Splash.bmp")));
    auto app = startApp({});
    ASSERT_TRUE(app);
    CSplashWnd* splash = CSplashWnd::current();
    ASSERT_TRUE(splash);
    EXPECT_EQ(CSplashWnd::VersionText(), QStringLiteral("Version 2.6.5.0"));
    QSignalSpy handoff(app->mainFrame(), &CMainFrame::startupHandoff);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Any key press sent to the main frame closes the splash and triggers the hand-off.
    QCoreApplication::sendEvent(app->mainFrame(), &press);
    EXPECT_TRUE(testsupport::waitFor([&] { return !CSplashWnd::current() && handoff.count() == 1; }));
}

TEST(AppOpen, ScopeFileSizeQuestionAndReader)
{
    ScriptedUserPrompt prompt;
    auto app = startApp();
    ASSERT_TRUE(app);
    CChildFrame* first = app->mainFrame()->activeScope();
    // Each file holds only newline bytes, so its line count equals the number given.
    auto writeLines = [](const QString& path, int lines) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(lines, '\n'));
    };
    const QString exact = testsupport::isolatedRoot() + QStringLiteral("/exact.sco");
    const QString over = testsupport::isolatedRoot() + QStringLiteral("/over.sco");
    // 500,000 line breaks sit exactly at the limit; 500,001 is one over and triggers the size
    // question.
    writeLines(exact, 500000);
    writeLines(over, 500001);

    // Without a reader nothing is opened and the active scope stays.
    app->setScopeReader({});
    EXPECT_FALSE(app->OpenScopeFile(exact));
    EXPECT_EQ(app->mainFrame()->activeScope(), first);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].kind, ScriptedUserPrompt::Shown::Kind::Message);

    QStringList read;
    // This reader records each path it is given and reports success without reading the file.
    app->setScopeReader([&](CChildFrame&, const QString& path) {
        read << path;
        return true;
    });
    prompt.shown.clear();
    CChildFrame* opened = app->OpenScopeFile(exact); // exactly 500,000 line breaks: no question
    ASSERT_TRUE(opened);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(read, QStringList{exact});
    // A successful open puts the file first in the recent-files list.
    EXPECT_EQ(SettingsStore::instance().recentFiles().value(0), exact);
    // After the open the list holds one scope, so the empty first scope does not stay beside the
    // opened one.
    EXPECT_TRUE(testsupport::waitFor([&] { return app->mainFrame()->scopeList().all().size() == 1; }));
    EXPECT_EQ(app->openScopeCount(), 1);

    // The scripted false answers No to the size question.
    prompt.answers = {false};
    EXPECT_FALSE(app->OpenScopeFile(over)); // one more asks, and No opens nothing
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("Chosen scope file is very large and may take a long time to "
                             "load.\nDo you really want to do this?"));
    EXPECT_EQ(app->mainFrame()->activeScope(), opened);
    // After No the reader was not called again and the active scope is unchanged.
    EXPECT_EQ(read.size(), 1);
}

namespace {

// Answers the next modal dialog as a user would: `fileName` in a file dialog, OK in any other.
void AnswerNextDialog(const QString& fileName)
{
    // Parented to qApp, the timer outlives the call; it polls every 10 ms because the dialog's
    // modal loop blocks the code that opened it.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, fileName] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Until a visible modal dialog exists, each tick does nothing, so the timer may be armed
        // before the dialog opens.
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        // Stopping at once keeps a second tick from answering another dialog before deleteLater
        // takes effect.
        poll->stop();
        if (auto* files = qobject_cast<QFileDialog*>(dialog))
            files->selectFile(fileName);
        dialog->accept();
    });
    poll->start(10);
}

} // namespace

TEST(AppFrame, WindowKeysWorkAgainOnceADialogCloses)
{
    auto app = startApp();
    ASSERT_TRUE(app);
    CMainFrame& frame = *app->mainFrame();
    // The program's own dialogs, as the program installs them.
    AppUserPrompt prompt(&frame);
    UserPrompt* const previous = UserPrompt::install(&prompt);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    const QString saved = testsupport::isolatedRoot() + QStringLiteral("/keys.sco");
    // Each F9 starts anew without asking about the recording before it.
    SettingsStore::instance().setDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog, true);
    const struct
    {
        const char* dialog;
        std::function<void()> run;
    } cases[] = {
        // A new scope holds no samples, so no saving box comes up after the dialog.
        {"the save dialog", [&] { frame.commands().action(kFileSaveAs)->trigger(); }},
        {"a message box",
         [] { UserPrompt::current().message(QStringLiteral("Note"), UserPrompt::Icon::None); }},
    };
    for (const auto& c : cases) {
        // The answer is armed before run, because run blocks inside the dialog's modal loop until
        // the timer accepts it.
        AnswerNextDialog(saved);
        c.run();
        // The frame must be the active window again before keys sent to it can reach its commands.
        EXPECT_TRUE(testsupport::waitFor([&] { return QApplication::activeWindow() == &frame; })) << c.dialog;
        QTest::keyClick(frame.windowHandle(), Qt::Key_F9);
        EXPECT_TRUE(testsupport::waitFor([&] { return app->recording(); })) << c.dialog;
        QTest::keyClick(frame.windowHandle(), Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(testsupport::waitFor([&] { return !app->recording(); })) << c.dialog;
    }
    // The save dialog's case wrote the scope to the chosen path.
    EXPECT_TRUE(QFileInfo::exists(saved));
    UserPrompt::install(previous);
    SettingsStore::instance().setDialogHidden(CChartRecorderDoc::kDiscardRecordingDialog, false);
    // The last recording is discarded so that closing the scope at the end asks nothing.
    frame.activeDocument()->DiscardChanges();
}
