/*
 * Builds the main frame's menu bar, toolbar and right-click recorder menu, and keeps every
 * command's QAction in a table indexed by Command so later code can reach it through action().
 * Triggered actions forward to the main frame, the application, the frame's pane manager, or the
 * active document or view. Update recomputes enabled and checked states from the active scope's
 * run state, the frame's windows and the application's settings. It runs whenever one of the four
 * top menus is about to open, after each chart command, after Auto enable is toggled and before
 * the recorder menu pops up. Check marks are never trusted from clicks alone: Update resets them
 * from the real state each time.
 */
#include "framecommands.h"

#include "childframe.h"
#include "framepanes.h"
#include "mainframe.h"
#include "pictures.h"
#include "qrlabapp.h"
#include "scopelist.h"
#include "scopeoutput.h"
#include "scopestarts.h"
#include "themes.h"

#include "dialogs/writedialog.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/dlgparameterbase.h"
#include "platform/settingsstore.h"
#include "view/chartrecorderview.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

using AppIds::Command;

// The order matters: buildToolbar looks up actions that the menu builders create, such as kFileNew
// and kViewToolbar, so every menu must exist before it runs. The recorder menu is kept out of
// m_menus, so ShowRecorderMenu calls Update itself.
CFrameCommands::CFrameCommands(CMainFrame& frame, CQRLabApp& app)
    : QObject(&frame), m_frame(frame), m_app(app)
{
    buildFileMenu();
    buildSettingsMenu();
    buildViewMenu();
    buildHelpMenu();
    // Only the four top-level menus are hooked; opening the Themes submenu first opens Settings,
    // which has already refreshed the theme check marks.
    for (QMenu* m : m_menus)
        connect(m, &QMenu::aboutToShow, this, &CFrameCommands::Update);
    buildToolbar();
    buildRecorderMenu();
}

// Splits the prompt at its first line break: the part before becomes the status tip, and the part
// after becomes both tooltip and icon text. For example, "Create a new scope\nNew" gives the
// status tip "Create a new scope" and the tooltip "New". A prompt with no break only sets the
// status tip. Actions are parented to the frame, so they live as long as it does.
QAction* CFrameCommands::add(QMenu* menu, Command command, const QString& text, const QString& prompt)
{
    auto* action = new QAction(text, &m_frame);
    const qsizetype cut = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(cut < 0 ? prompt : prompt.left(cut));
    if (cut >= 0) {
        // Toolbar buttons show the short name after the line break, as their tooltip does.
        action->setToolTip(prompt.mid(cut + 1));
        action->setIconText(prompt.mid(cut + 1));
    }
    // With no menu, the action is added to the frame itself so its shortcut still fires while it
    // has no menu entry.
    if (menu)
        menu->addAction(action);
    else
        m_frame.addAction(action); // accelerator only
    // kCount is the enum's last value and one past the table's end, so it marks actions that get
    // no slot, such as the recent-file entries.
    if (command != Command::kCount)
        m_actions[static_cast<std::size_t>(command)] = action;
    return action;
}

void CFrameCommands::buildFileMenu()
{
    QMenu* file = m_frame.menuBar()->addMenu(tr("&File"));
    m_menus.push_back(file);
    QAction* newScope = add(file, Command::kFileNew, tr("&New"), tr("Create a new scope\nNew"));
    newScope->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    connect(newScope, &QAction::triggered, &m_frame, [this] { m_app.scopeStarts().NewScope(); });
    QAction* open = add(file, Command::kFileOpen, tr("&Open..."), tr("Open an existing scope\nOpen"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(open, &QAction::triggered, &m_frame, [this] { m_frame.OnOpen(false); });
    // The install folder ships presets for the simulated drives.
    connect(add(file, Command::kFileOpenPreset, tr("Open &Pre-configured Scope..."),
                tr("Open a preset configuration\nOpen Preset")),
            &QAction::triggered, &m_frame, [this] { m_frame.OnOpen(true); });
    // Turns a document member function into a slot that runs it on whichever document is active at
    // click time. It does nothing when no scope is open, and it drops the bool the function
    // returns.
    auto onDocument = [this](bool (CChartRecorderDoc::*run)()) {
        return [this, run] {
            if (CChartRecorderDoc* doc = m_frame.activeDocument())
                (doc->*run)();
        };
    };
    QAction* save = add(file, Command::kFileSave, tr("&Save"), tr("Save the active chart\nSave"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(save, &QAction::triggered, &m_frame, onDocument(&CChartRecorderDoc::OnFileSave));
    connect(add(file, Command::kFileSaveAs, tr("Save &As..."),
                tr("Save the active chart with a new name\nSave As")),
            &QAction::triggered, &m_frame, onDocument(&CChartRecorderDoc::OnFileSaveAs));
    connect(add(file, Command::kFileSaveRawData, tr("Save &Raw Data..."),
                tr("Export the scope data to a text file\nExport Raw Data")),
            &QAction::triggered, &m_frame, [this] {
                CChartRecorderDoc* doc = m_frame.activeDocument();
                if (!doc)
                    return;
                // The analog cursors' times, when shown, offer an export between them.
                std::optional<std::pair<double, double>> cursors;
                // The pair is filled only when there is an active view and the document's chart
                // data says the cursors are visible. It holds the x positions of cursors 1 and 2
                // in that order. Otherwise an empty optional is passed.
                if (CChartRecorderView* v = m_frame.activeView(); v && doc->chartData().cursorsVisible)
                    cursors.emplace(v->analogGraph().cursor(1)->x(), v->analogGraph().cursor(2)->x());
                doc->OnFileSaveRawData(cursors);
            });
    connect(add(file, Command::kFileClose, tr("&Close"), tr("Close the active scope\nClose")),
            &QAction::triggered, &m_frame, [this] {
                // close() goes through CChildFrame::closeEvent, which may keep the window open
                // when SaveModified declines.
                if (CChildFrame* scope = m_frame.activeScope())
                    scope->close();
            });
    QAction* copyImage = add(file, Command::kCopyGraphImage, tr("Copy graph &image"),
                             tr("Copy the graph image to the clipboard."));
    copyImage->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    connect(copyImage, &QAction::triggered, &m_frame, [this] { m_app.scopeOutput().CopyGraphImage(); });
    QAction* print = add(file, Command::kFilePrint, tr("&Print..."), tr("Print the active document\nPrint"));
    print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(print, &QAction::triggered, &m_frame, [this] { m_app.scopeOutput().Print(); });
    connect(add(file, Command::kFilePrintPreview, tr("Print Pre&view"),
                tr("Show the printout's pages as they will print\nPrint Preview")),
            &QAction::triggered, &m_frame, [this] { m_app.scopeOutput().PrintPreview(); });
    // Pictures are taken of a scope at rest.
    m_chartCommands.insert(m_chartCommands.end(),
                           {Command::kCopyGraphImage, Command::kFilePrint, Command::kFilePrintPreview});
    file->addSeparator();
    connect(add(file, Command::kSelectMultiple, tr("Select Multiple Parameters..."),
                tr("Select multiple parameters for analog and digital scope channels\nSelect Multiple "
                   "Parameters")),
            &QAction::triggered, &m_frame, &CMainFrame::OnSelectMultiple);
    connect(add(file, Command::kScopeInfo, tr("Scope &Information..."),
                tr("Edit user information for this scope\nScope information")),
            &QAction::triggered, &m_frame, &CMainFrame::OnScopeInfo);
    file->addSeparator();
    // Nine hidden placeholders are created up front and kept in m_recentFiles. updateRecentFiles
    // later fills in their text and a "path" property. Each slot reads the property when it is
    // clicked, so it always opens the file currently shown, and it ignores an empty path.
    for (int i = 0; i < AppIds::kRecentFileCount; ++i) {
        QAction* recent = add(file, Command::kCount, QString(), QString());
        recent->setVisible(false);
        connect(recent, &QAction::triggered, &m_frame, [this, recent] {
            const QString path = recent->property("path").toString();
            if (!path.isEmpty())
                m_app.OpenScopeFile(path);
        });
        m_recentFiles.push_back(recent);
    }
    file->addSeparator();
    QAction* exit = add(file, Command::kAppExit, tr("E&xit"),
                        tr("Quit the application; prompts to save documents\nExit"));
    // Exit closes the main frame rather than quitting outright, so the frame's own close handling
    // runs first.
    connect(exit, &QAction::triggered, &m_frame, &QWidget::close);
}

void CFrameCommands::buildSettingsMenu()
{
    QMenu* settingsMenu = m_frame.menuBar()->addMenu(tr("&Settings"));
    m_menus.push_back(settingsMenu);
    connect(add(settingsMenu, Command::kCommsSettings, tr("&Communications..."),
                tr("Edit communications settings\nComms Settings")),
            &QAction::triggered, &m_frame, &CMainFrame::OnCommsSettings);
    connect(add(settingsMenu, Command::kOptionalDialogs, tr("&Optional Dialogs..."),
                tr("Show/hide optional dialogs")),
            &QAction::triggered, &m_frame, &CMainFrame::OnOptionalDialogs);
    // Auto enable is checkable, but its slot flips the application's stored flag rather than
    // reading the action's checked state. The following Update then sets the check mark back to
    // match the stored value.
    QAction* autoEnable = add(settingsMenu, Command::kAutoEnable, tr("Auto enable"),
                              tr("Select to automatically enable channel after losing focus with a valid "
                                 "parameter in the parameter edit box."));
    autoEnable->setCheckable(true);
    connect(autoEnable, &QAction::triggered, this, [this] {
        m_app.setAutoEnable(!m_app.autoEnable());
        Update();
    });
    settingsMenu->addSeparator();
    QAction* start =
        add(settingsMenu, Command::kStartScope, tr("&Start Scope"), tr("Start recording\nStart"));
    start->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    connect(start, &QAction::triggered, &m_frame, &CMainFrame::StartCommand);
    QAction* stop = add(settingsMenu, Command::kStopScope, tr("S&top Scope"), tr("Stop recording\nStop"));
    stop->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    connect(stop, &QAction::triggered, &m_frame, &CMainFrame::StopCommand);
    // This action has no menu, so add() puts it on the frame and F9 works anywhere in the window.
    // Its text is left untranslated.
    QAction* toggle = add(nullptr, Command::kStartStopToggle, QStringLiteral("Start/Stop"), QString());
    toggle->setShortcut(QKeySequence(Qt::Key_F9));
    connect(toggle, &QAction::triggered, &m_frame, &CMainFrame::StartStopCommand);
    settingsMenu->addSeparator();
    QMenu* themes = settingsMenu->addMenu(tr("Themes"));
    // Each theme's number is captured by value. The theme actions share no exclusive group: Update
    // checks only the one whose number equals m_app.theme().
    for (const AppIds::ThemeInfo& t : AppIds::kThemes) {
        QAction* a = add(themes, t.command, QString::fromLatin1(t.name), tr("Select this theme"));
        a->setCheckable(true);
        const int number = t.number;
        connect(a, &QAction::triggered, &m_frame, [this, number] { m_frame.panes().SetTheme(number); });
    }
    buildChartCommands(settingsMenu);
}

void CFrameCommands::buildChartCommands(QMenu* settingsMenu)
{
    // One row per chart command. A row whose command is kCount stands for a separator. A null
    // member pointer routes the command to the main frame instead of the active view; the Y-axis
    // label is the only such row.
    struct Chart
    {
        Command command;
        const char* text;
        const char* prompt;
        void (CChartRecorderView::*run)();
    };
    // The table is static, so it is built once and the member pointers copied from it stay valid.
    static const Chart kCharts[] = {
        {Command::kPan, "&Pan", "Pan mode\nPan", &CChartRecorderView::OnPan},
        {Command::kPanBoth, "Pan &Both", "Pan both charts\nPan Both", &CChartRecorderView::OnPanBoth},
        {Command::kCursors, "C&ursors", "Cursor mode\nCursors", &CChartRecorderView::ToggleCursorMode},
        {Command::kZoom, "&Zoom", "Zoom mode\nZoom in", &CChartRecorderView::OnZoom},
        {Command::kDefaultZoom, "De&fault Zoom", "Zoom out to default size\nDefault Zoom",
         &CChartRecorderView::DefaultZoom},
        {Command::kCount, nullptr, nullptr, nullptr},
        {Command::kShowGrid, "Show &Gridlines", "Show or hide the chart's gridlines",
         &CChartRecorderView::OnShowGrid},
        {Command::kGridColour, "Set Grid Co&lour...", "Select the colour used for the gridlines",
         &CChartRecorderView::OnGridColour},
        {Command::kBackColour, "Set Bac&kground Colour...", "Select the colour of the chart background",
         &CChartRecorderView::OnBackColour},
        {Command::kGraphFont, "Set Graph Fo&nt...", "Set the font used for graph axis labels\nGraph Font",
         &CChartRecorderView::OnGraphFont},
        {Command::kYAxisLabel, "Set &Y-Axis Label...", "Define a label to place against the Y-Axis", nullptr},
    };
    settingsMenu->addSeparator();
    for (const Chart& c : kCharts) {
        if (c.command == Command::kCount) {
            settingsMenu->addSeparator();
            continue;
        }
        // Every chart command joins m_chartCommands, so Update enables it only while the active
        // view accepts chart commands.
        QAction* a = add(settingsMenu, c.command, tr(c.text), tr(c.prompt));
        m_chartCommands.push_back(c.command);
        if (c.run) {
            const auto run = c.run;
            // The member pointer is copied out of the row. Each click wraps it for onChartCommand,
            // which checks the active view and refreshes states afterwards.
            connect(a, &QAction::triggered, &m_frame,
                    [this, run] { onChartCommand([run](CChartRecorderView& v) { (v.*run)(); }); });
        } else {
            connect(a, &QAction::triggered, &m_frame, &CMainFrame::OnYAxisLabel);
        }
    }
    // Show Grid is made checkable after the loop because the table has no flag for it. Update
    // takes its check mark from the document's chartData().showGrid.
    action(Command::kShowGrid)->setCheckable(true);
    addReplotCommands(settingsMenu, Command::kReplotData, Command::kRestoreData, tr("Replot Data"),
                      tr("Restore Data"));
}

// Shared by the Settings menu and the recorder menu. Each caller passes its own pair of Command
// ids, so the two copies occupy separate table slots. Both copies go into m_chartCommands and are
// therefore greyed unless the active view accepts chart commands.
void CFrameCommands::addReplotCommands(QMenu* menu, Command replot, Command restore,
                                       const QString& replotText, const QString& restoreText)
{
    connect(add(menu, replot, replotText, tr("Redisplay trace data with new offset and scaling values")),
            &QAction::triggered, &m_frame,
            [this] { onChartCommand([](CChartRecorderView& v) { v.Replot(false); }); });
    connect(add(menu, restore, restoreText, tr("Redraw trace data with original offset and scaling values")),
            &QAction::triggered, &m_frame,
            [this] { onChartCommand([](CChartRecorderView& v) { v.RestoreData(); }); });
    m_chartCommands.push_back(replot);
    m_chartCommands.push_back(restore);
}

void CFrameCommands::buildViewMenu()
{
    QMenu* view = m_frame.menuBar()->addMenu(tr("&View"));
    m_menus.push_back(view);
    struct Toggle
    {
        Command command;
        const char* text;
        const char* prompt;
        int pane;
    };
    // "Digital Channels Window" has no prompt of its own: it follows its analog sibling.
    const Toggle toggles[] = {
        {Command::kViewAnalog, "Analog &Channels Window", "Show the analog channels window\nChannels",
         AppIds::kPaneAnalog},
        {Command::kViewDigital, "Di&gital Channels Window",
         "Show the digital channels window\nDigital Channels", AppIds::kPaneDigital},
        {Command::kViewTimebase, "&Timebase && Scaling Window",
         "Show the timebase & scaling window\nTimebase & Scaling", AppIds::kPaneTimebase},
        {Command::kViewTriggers, "Tr&iggers Window", "Show the triggers window\nTriggers",
         AppIds::kPaneTriggers},
        {Command::kViewCursors, "C&ursors Window", "Show the cursor window\nCursors", AppIds::kPaneCursors},
        {Command::kViewSummary, "C&hannel Summary", "Show the channel summary window", AppIds::kPaneSummary},
    };
    // Each pane id is captured by value and handed to the pane manager's Toggle. The checked state
    // the click produces is overwritten by Update from panes().shown(id).
    for (const Toggle& t : toggles) {
        QAction* a = add(view, t.command, tr(t.text), tr(t.prompt));
        a->setCheckable(true);
        const int pane = t.pane;
        connect(a, &QAction::triggered, &m_frame, [this, pane] { m_frame.panes().Toggle(pane); });
    }
    view->addSeparator();
    // The Toolbar toggle is connected in buildToolbar, once the toolbar it shows and hides exists.
    add(view, Command::kViewToolbar, tr("&Toolbar"), tr("Show or hide the toolbar\nToggle ToolBar"))
        ->setCheckable(true);
    QAction* statusToggle = add(view, Command::kViewStatusBar, tr("&Status Bar"),
                                tr("Show or hide the status bar\nToggle StatusBar"));
    statusToggle->setCheckable(true);
    // The status bar follows the checked argument of triggered directly. Update reads it back
    // through isHidden.
    connect(statusToggle, &QAction::triggered, &m_frame,
            [this](bool on) { m_frame.statusBar()->setVisible(on); });
    view->addSeparator();
    connect(add(view, Command::kDefaultLayout, tr("&Default Window Layout"),
                tr("Default the position of all the control windows\nDefault Window Layout")),
            &QAction::triggered, &m_frame, [this] { m_frame.panes().OnDefaultLayoutCommand(); });
}

void CFrameCommands::buildHelpMenu()
{
    QMenu* help = m_frame.menuBar()->addMenu(tr("&Help"));
    m_menus.push_back(help);
    QAction* contents =
        add(help, Command::kHelpContents, tr("&Contents"), tr("Display the table of contents\nContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, &m_app, &CQRLabApp::ShowHelpContents);
    connect(add(help, Command::kHelpIndex, tr("&Index"), tr("Displays the index of the help file\nIndex")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowHelpIndex);
    connect(add(help, Command::kHelpSearch, tr("&Search"), tr("Search the help file\nSearch")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowHelpSearch);
    help->addSeparator();
    connect(add(help, Command::kHelpWebsite, tr("Dornwick &Website"),
                tr("Visit the Orvane Dornwick Website\nQR Website")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowWebsite);
    connect(add(help, Command::kAppAbout, tr("&About Varnesk..."),
                tr("Display program information, version number and copyright\nAbout")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowAbout);
}

void CFrameCommands::buildToolbar()
{
    // The write window's button lives on the toolbar alone.
    QAction* write = add(nullptr, Command::kWriteParameters, tr("Write Parameters"),
                         tr("Show or hide the parameter write window\nWrite Parameters"));
    write->setCheckable(true);
    // The Write Parameters action is created here with no menu, so buildToolbar's lookup of
    // kWriteParameters below finds it.
    connect(write, &QAction::triggered, &m_frame, &CMainFrame::OnWriteParameters);
    // A parameter dialog aimed at a model the write window does not serve hides the button
    // until a dialog is aimed at one it does.
    connect(&ParameterDialogNews::instance(), &ParameterDialogNews::writeWindowOffered, write,
            &QAction::setVisible);
    m_toolbar = m_frame.addToolBar(tr("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    // The "ToolbarText" setting in the "Settings" section defaults to 1, which shows text beside
    // the icons; a stored 0 shows icons only.
    const bool text =
        SettingsStore::instance().readInt(QStringLiteral("Settings"), QStringLiteral("ToolbarText"), 1) != 0;
    m_toolbar->setToolButtonStyle(text ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(18, 16));
    // The buttons whose commands work, in their groups; kCount separates groups.
    const std::pair<Command, ToolbarGlyph> buttons[] = {{Command::kFileNew, ToolbarGlyph::New},
                                                        {Command::kFileOpen, ToolbarGlyph::Open},
                                                        {Command::kFileSave, ToolbarGlyph::Save},
                                                        {Command::kFilePrint, ToolbarGlyph::Print},
                                                        {Command::kScopeInfo, ToolbarGlyph::ScopeInfo},
                                                        {Command::kCount, {}},
                                                        {Command::kDefaultZoom, ToolbarGlyph::DefaultZoom},
                                                        {Command::kZoom, ToolbarGlyph::Zoom},
                                                        {Command::kCursors, ToolbarGlyph::Cursors},
                                                        {Command::kPan, ToolbarGlyph::Pan},
                                                        {Command::kPanBoth, ToolbarGlyph::PanBoth},
                                                        {Command::kCount, {}},
                                                        {Command::kStopScope, ToolbarGlyph::Stop},
                                                        {Command::kStartScope, ToolbarGlyph::Start},
                                                        {Command::kCount, {}},
                                                        {Command::kCommsSettings, ToolbarGlyph::Comms},
                                                        {Command::kCount, {}},
                                                        {Command::kWriteParameters, ToolbarGlyph::WriteShow}};
    // Every command listed must already have an action. All of them are created by the earlier
    // builders or at the top of this function; kCount rows only add separators.
    for (const auto& [command, glyph] : buttons) {
        if (command == Command::kCount) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* a = action(command);
        a->setIcon(ToolbarIcon(glyph));
        m_toolbar->addAction(a);
    }
    // The toolbar's visibility follows the action's checked state directly.
    connect(action(Command::kViewToolbar), &QAction::triggered, m_toolbar, &QWidget::setVisible);
}

void CFrameCommands::buildRecorderMenu()
{
    // The recorder menu is parented to the frame but not placed in the menu bar; ShowRecorderMenu
    // pops it up. Its first action must stay Start, because ShowRecorderMenu enables
    // actions().value(0).
    m_recorderMenu = new QMenu(tr("Recorder"), &m_frame);
    QAction* start = m_recorderMenu->addAction(tr("&Start"));
    connect(start, &QAction::triggered, &m_frame, &CMainFrame::StartCommand);
    // The menu only opens on a stopped chart, so there is never anything to stop.
    m_recorderMenu->addAction(tr("S&top"))->setEnabled(false);
    addReplotCommands(m_recorderMenu, Command::kRecorderReplot, Command::kRecorderRestore, tr("Replot data"),
                      tr("Restore data"));
}

// Update runs first so the recorder menu's Replot and Restore entries get their enabled state from
// m_chartCommands. Start is then enabled from the view's chart-command permission, unlike the
// Settings menu's Start, which follows the document's run state. popup() returns at once, without
// waiting for a choice.
void CFrameCommands::ShowRecorderMenu(const QPoint& globalPosition)
{
    Update();
    CChartRecorderView* v = m_frame.activeView();
    m_recorderMenu->actions().value(0)->setEnabled(v && v->chartCommandsEnabled());
    m_recorderMenu->popup(globalPosition);
}

// The command is skipped when there is no active view or the view refuses chart commands. Update
// runs in every case, so check marks such as Show Grid reflect any change the command made.
void CFrameCommands::onChartCommand(const std::function<void(CChartRecorderView&)>& run)
{
    CChartRecorderView* v = m_frame.activeView();
    if (v && v->chartCommandsEnabled())
        run(*v);
    Update();
}

// files.value(i) gives an empty string past the end of the stored list, which hides that slot.
// Entries beyond the ninth are ignored. The text reads, for example, "&1 C:\data\run.scp", giving
// mnemonics 1 to 9. Native separators appear only in the text; the property keeps the stored path.
void CFrameCommands::updateRecentFiles()
{
    const QStringList files = SettingsStore::instance().recentFiles();
    for (int i = 0; i < int(m_recentFiles.size()); ++i) {
        QAction* a = m_recentFiles[i];
        const QString path = files.value(i);
        a->setProperty("path", path);
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        a->setVisible(!path.isEmpty());
    }
}

void CFrameCommands::Update()
{
    // With no scope open, the pane toggles and Default Window Layout are greyed and unchecked,
    // whatever state the panes are in.
    const bool anyScope = !m_frame.scopeList().isEmpty();
    for (const AppIds::PaneInfo& p : AppIds::kPanes) {
        QAction* a = action(p.toggleCommand);
        a->setEnabled(anyScope);
        a->setChecked(anyScope && m_frame.panes().shown(p.id));
    }
    action(Command::kDefaultLayout)->setEnabled(anyScope);
    // The write window's button: greyed with no scope, checked while the window shows, its
    // picture and tip saying what a click does.
    QAction* write = action(Command::kWriteParameters);
    // The write window may not exist yet, so it is tested for null before its visibility is read.
    const bool writeShown = m_frame.writeWindow() && m_frame.writeWindow()->isVisible();
    write->setEnabled(anyScope);
    write->setChecked(writeShown);
    write->setIcon(ToolbarIcon(writeShown ? ToolbarGlyph::WriteHide : ToolbarGlyph::WriteShow));
    write->setToolTip(writeShown ? tr("Click to hide Write Parameters dialog")
                                 : tr("Click to show Write Parameters dialog"));
    for (const AppIds::ThemeInfo& t : AppIds::kThemes)
        action(t.command)->setChecked(t.number == m_app.theme());
    action(Command::kAutoEnable)->setChecked(m_app.autoEnable());
    // While the frame is not yet shown, isVisible is false for the toolbar too, so the toolbar's
    // own hidden flag decides. A toolbar that is not explicitly hidden then counts as checked.
    action(Command::kViewToolbar)
        ->setChecked(m_toolbar->isVisible() || (!m_frame.isVisible() && !m_toolbar->isHidden()));
    action(Command::kViewStatusBar)->setChecked(!m_frame.statusBar()->isHidden());
    CChartRecorderDoc* doc = m_frame.activeDocument();
    CChartRecorderView* v = m_frame.activeView();
    // No active document is treated as Stopped, but the doc test on the next two lines still greys
    // both Start and Stop.
    const RunState state = doc ? doc->runState() : RunState::Stopped;
    action(Command::kStartScope)->setEnabled(doc && state == RunState::Stopped);
    action(Command::kStopScope)->setEnabled(doc && state != RunState::Stopped);
    // Stopped here is the view's own verdict, not the document's run state. The chart commands,
    // the picture commands and Select Multiple follow it.
    const bool stopped = v && v->chartCommandsEnabled();
    for (Command c : m_chartCommands)
        action(c)->setEnabled(stopped);
    action(Command::kShowGrid)->setChecked(doc && doc->chartData().showGrid);
    action(Command::kSelectMultiple)->setEnabled(stopped);
    // The scope's notes are edited while it is stopped.
    action(Command::kScopeInfo)->setEnabled(doc && state == RunState::Stopped);
    // Save, Save As, raw export and Close need only an active document, whatever its run state.
    for (Command c :
         {Command::kFileSave, Command::kFileSaveAs, Command::kFileSaveRawData, Command::kFileClose})
        action(c)->setEnabled(doc != nullptr);
    // Recent files are re-read from the settings store on every Update, so changes saved elsewhere
    // show the next time a menu opens.
    updateRecentFiles();
}
