/*
 * The main window. It holds the scope windows in an MDI area, the dockable panels through
 * CFramePanes, the menus and toolbar through CFrameCommands, and four status panes. connectScope
 * wires each added scope: its view's mode and cursor signals and its document's status, file and
 * run-state signals reach the status bar, panels, layouts, write window and application.
 * bindPanels points every panel at the active document whenever scopes come or go. Commands act
 * only on the active scope, and several check again after a modal dialog that the same scope is
 * still active. Closing stores the window settings, asks each changed scope, closes them all, and
 * quits the application.
 */
#include "mainframe.h"

#include "appids.h"
#include "childframe.h"
#include "focusreturn.h"
#include "framecommands.h"
#include "framepanes.h"
#include "qrlabapp.h"
#include "scopelist.h"
#include "splashwnd.h"
#include "themes.h"

#include "comms/comms.h"
#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "dialogs/dlgentersomething.h"
#include "dialogs/dlghelper.h"
#include "dialogs/dlgoptionaldlgs.h"
#include "dialogs/dlgscopeinfo.h"
#include "dialogs/writedialog.h"
#include "files/chartrecorderdoc.h"
#include "panels/panelchannels.h"
#include "panels/panelcursors.h"
#include "panels/panelsummary.h"
#include "panels/paneltimebase.h"
#include "panels/paneltriggers.h"
#include "paramdb/assignchannel.h"
#include "paramdb/dlgselectmultiple.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"
#include "view/chartrecorderview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

// Settings groups: the toolbar's visibility is kept under CommandBars; the status bar's visibility
// and the maximised state are kept under Settings.
const QString kSettings = QStringLiteral("Settings");
const QString kCommandBars = QStringLiteral("CommandBars");

} // namespace

CMainFrame::CMainFrame(CQRLabApp& app)
    : m_app(app), m_mdi(new QMdiArea(this)), m_panes(new CFramePanes(*this, app, m_scopes, *this))
{
    // The notifications' argument types, for queued connections and for their observers.
    qRegisterMetaType<CChartRecorderDoc*>();
    qRegisterMetaType<RunState>();
    qRegisterMetaType<ChannelId>();
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(MainWindowTitle());
    // The window's keys must reach it again after every dialog, window manager or not.
    new CFocusReturn(*this);
    setCentralWidget(m_mdi);
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);

    SettingsStore& settings = SettingsStore::instance();
    // The palette first: set later it would repolish every widget already made.
    ApplyTheme(*this, m_app.theme());
    buildStatusBar();
    // The accelerator probe set up in connectPanes reads m_commands' actions, so the commands are
    // created before it.
    m_commands = new CFrameCommands(*this, m_app);
    connectPanes();
    // A stored 0 hides the bar. A missing key defaults to 1, so the bar is shown.
    if (settings.readInt(kCommandBars, QStringLiteral("ToolbarVisible"), 1) == 0)
        m_commands->toolbar()->hide();
    if (settings.readInt(kSettings, QStringLiteral("StatusBarVisible"), 1) == 0)
        statusBar()->hide();
    resize(1024, 720);

    // The session is ending: a running recording stops, and the session may end.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this] { QMetaObject::invokeMethod(this, &CMainFrame::StopCommand, Qt::QueuedConnection); });

    // Without a splash (splash switched off, or ShowSplash returning false), the start-up hand-off
    // is posted here; otherwise it is not posted by the constructor.
    if (!m_app.splashEnabled() || !CSplashWnd::ShowSplash(this, m_app.installFolder()))
        PostStartupHandoff();
    m_ready = true;
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // m_closing stops the panes' changed signal and onScopeClosing from updating the commands or
    // saving a layout during teardown.
    m_closing = true;
    // Scopes and panes go while this is still a whole frame: their signals reach it.
    const std::vector<CChildFrame*> scopes = m_scopes.takeAll();
    // Disconnected first, so deleting a scope sends nothing back to this half-destroyed frame.
    for (CChildFrame* scope : scopes)
        disconnect(scope, nullptr, this, nullptr);
    for (CChildFrame* scope : scopes)
        delete scope;
    // The panes go last, after every scope that was bound to them.
    m_panes->Destroy();
}

void CMainFrame::connectPanes()
{
    connect(m_panes, &CFramePanes::changed, this, [this] {
        if (!m_closing)
            UpdateCommandUI();
    });
    connect(m_panes, &CFramePanes::channelPanesShown, this, &CMainFrame::showChannelGraphs);
    connect(m_panes, &CFramePanes::defaultLayoutApplied, this, &CMainFrame::RefreshAllPanels);
    connect(m_panes, &CFramePanes::panelsCreated, this, &CMainFrame::connectPanels);
    // The panes use this probe to ask whether a key sequence belongs to a command. It scans every
    // command id below kCount and returns true as soon as an enabled action lists that sequence
    // among its shortcuts.
    m_panes->setAcceleratorProbe([this](const QKeySequence& keys) {
        for (int c = 0; c < static_cast<int>(AppIds::Command::kCount); ++c) {
            const QAction* action = m_commands->action(static_cast<AppIds::Command>(c));
            if (action && action->isEnabled() && action->shortcuts().contains(keys))
                return true;
        }
        return false;
    });
}

void CMainFrame::connectPanels()
{
    // Runs on each panelsCreated signal: it routes refreshPanels to every panel's Refresh and the
    // shown-pane changes to the summary, then refreshes everything once.
    CPanelChannels* analog = m_panes->channelsPanel(false);
    CPanelChannels* digital = m_panes->channelsPanel(true);
    CPanelCursors* cursors = m_panes->cursorsPanel();
    CPanelSummary* summary = m_panes->summaryPanel();
    // The panels follow the active scope's own announcements (bindPanels); the frame tells
    // them only of its own changes: comms settings, layouts, dialogs.
    for (CPanelChannels* channels : {analog, digital})
        connect(this, &CMainFrame::refreshPanels, channels, &CPanelChannels::Refresh);
    connect(this, &CMainFrame::refreshPanels, cursors, &CPanelCursors::Refresh);
    connect(this, &CMainFrame::refreshPanels, m_panes->triggersPanel(), &CPanelTriggers::Refresh);
    connect(this, &CMainFrame::refreshPanels, m_panes->timebasePanel(), &CPanelTimebase::Refresh);
    connect(this, &CMainFrame::refreshPanels, summary, &CPanelSummary::Refresh);
    // The summary hides the channel sets whose pane is not shown.
    connect(
        m_panes, &CFramePanes::channelPanesShown, summary,
        [summary](bool analogShown, bool digitalShown) { summary->SetHidden(!analogShown, !digitalShown); });
    RefreshAllPanels();
}

int CMainFrame::protocol() const
{
    return CComms::ProtocolOf(m_app.commsSettingsName());
}

bool CMainFrame::autoEnable() const
{
    return m_app.autoEnable();
}

void CMainFrame::showChannelPane(bool digital)
{
    // activateWindow also brings a floating pane's own window forward.
    const int id = digital ? AppIds::kPaneDigital : AppIds::kPaneAnalog;
    m_panes->Show(id);
    if (QDockWidget* dock = m_panes->pane(id))
        dock->activateWindow();
}

void CMainFrame::showHelp(int topic)
{
    m_app.ShowHelpTopic(topic);
}

void CMainFrame::setTimeDivKnob(int position)
{
    // Does nothing when no timebase panel exists; the same holds for the rate knob below.
    if (CPanelTimebase* panel = m_panes->timebasePanel())
        panel->SetTimeDivKnob(position);
}

void CMainFrame::setSampleRateKnob(int index)
{
    if (CPanelTimebase* panel = m_panes->timebasePanel())
        panel->SetRateKnob(index);
}

void CMainFrame::showChannelInPanel(ChannelId id)
{
    // Shows the pane of the channel's set, then selects the channel by its index within that set.
    showChannelPane(id.isDigital());
    if (CPanelChannels* panel = m_panes->channelsPanel(id.isDigital()))
        panel->SelectChannel(id.indexInSet());
}

void CMainFrame::showChannelOverview(std::function<void()> closed)
{
    const CChartRecorderDoc* doc = activeDocument();
    // With no scope, the callback runs at once, so the caller always hears back.
    if (!doc) {
        if (closed)
            closed();
        return;
    }
    std::array<ChannelSettings, CDlgHelper::kChannels> channels;
    // The overview shows the active document's analog channels 0 to kChannels - 1.
    for (int i = 0; i < CDlgHelper::kChannels; ++i)
        channels[std::size_t(i)] = doc->channel(ChannelId::analog(i));
    auto* dialog = new CDlgHelper(channels, this);
    // The dialog is application modal but opened with open(), so this method returns at once and
    // the answer arrives only through the callback.
    dialog->setWindowModality(Qt::ApplicationModal);
    // However it goes (OK, Escape, the program closing with it open), the caller hears of it
    // once.
    auto pending = std::make_shared<std::function<void()>>(std::move(closed));
    const auto answer = [pending] {
        // std::exchange empties the shared callback on its first run. Whichever of finished and
        // destroyed comes second then finds nothing to call.
        if (auto f = std::exchange(*pending, nullptr))
            f();
    };
    connect(dialog, &QDialog::finished, dialog, answer);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // destroyed covers a dialog deleted without finishing, such as one deleted together with its
    // parent.
    connect(dialog, &QObject::destroyed, answer);
    dialog->open();
}

QLabel* CMainFrame::statusPane(int index) const
{
    // The panes live at indexes 1 to 4; any other index gives null.
    return index >= 1 && index <= 4 ? m_statusPanes[index] : nullptr;
}

void CMainFrame::buildStatusBar()
{
    // The Ready text takes the stretching left part of the bar; the four panes sit on the right as
    // permanent widgets.
    m_readyLabel = new QLabel(tr("Ready"), this);
    statusBar()->addWidget(m_readyLabel, 1);
    const char* captions[] = {"Status", "Cursors", "Zoom", "Pan"};
    for (int i = 1; i <= 4; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(captions[i - 1]));
        // The labels start empty, and the caption only sets their width: its translated width plus
        // 8 pixels. For example, a 50-pixel caption gives 58, or 258 for the status pane, which
        // gets 200 more.
        const int width = label->fontMetrics().horizontalAdvance(tr(captions[i - 1])) + 8;
        label->setMinimumWidth(i == PaneStatus ? width + 200 : width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(label);
        m_statusPanes[i] = label;
    }
}

void CMainFrame::SetModeIndicators(bool cursors, bool zoom, bool pan)
{
    // Each pane shows its word only while its mode is on, and is blanked otherwise.
    m_statusPanes[PaneCursors]->setText(cursors ? tr("Cursors") : QString());
    m_statusPanes[PaneZoom]->setText(zoom ? tr("Zoom") : QString());
    m_statusPanes[PanePan]->setText(pan ? tr("Pan") : QString());
}

void CMainFrame::UpdateCommandUI()
{
    m_commands->Update();
}

CChildFrame* CMainFrame::AddScope(CChildFrame* frame)
{
    // The panes are created with the first scope and re-attached for each later one. bindPanels
    // then points them at whichever document is now active.
    m_scopes.add(frame);
    m_mdi->addSubWindow(frame);
    connectScope(frame);
    // Shown maximised, so UpdateTitle leaves the scope's name out of the frame's part of the
    // title.
    frame->showMaximized();
    UpdateTitle();
    if (!m_panes->created())
        m_panes->Create();
    else
        m_panes->AttachPanels();
    bindPanels();
    // The panes, the timebase's among them, stay while a scope is open.
    frame->document()->setTimebasePanelPresent(m_panes->pane(AppIds::kPaneTimebase) != nullptr);
    UpdateCommandUI();
    return frame;
}

void CMainFrame::connectScope(CChildFrame* frame)
{
    connect(frame, &CChildFrame::viewClosing, this, &CMainFrame::onScopeClosing);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateTitle);
    CChartRecorderView* view = frame->view();
    connect(view, &CChartRecorderView::contextMenuWanted, m_commands, &CFrameCommands::ShowRecorderMenu);
    connect(view, &CChartRecorderView::interactionModeChanged, this,
            [this](CChartRecorderView::InteractionMode mode) {
                using Mode = CChartRecorderView::InteractionMode;
                SetModeIndicators(mode == Mode::Cursors, mode == Mode::Zoom, mode == Mode::Pan);
            });
    connect(view, &CChartRecorderView::cursorReadoutsChanged, this,
            [this, view](bool digital, const CursorReadouts& readouts) {
                // Readouts from a view that is not the active one are dropped, so a background
                // scope never overwrites the panel. The measurements below are filtered the same
                // way.
                if (CPanelCursors* cursors = m_panes->cursorsPanel(); cursors && view == activeView())
                    cursors->ShowReadouts(digital, readouts);
            });
    connect(view, &CChartRecorderView::cursorMeasurementsChanged, this,
            [this, view](const CursorMeasurements& measurements) {
                if (CPanelCursors* cursors = m_panes->cursorsPanel(); cursors && view == activeView())
                    cursors->ShowMeasurements(measurements);
            });
    connect(view, &CChartRecorderView::cursorsPanelWanted, this, [this] {
        if (!m_panes->shown(AppIds::kPaneCursors))
            m_panes->Show(AppIds::kPaneCursors);
    });
    CChartRecorderDoc* doc = frame->document();
    // The document's status text goes straight to the status pane.
    connect(doc, &CChartRecorderDoc::statusTextChanged, m_statusPanes[PaneStatus], &QLabel::setText);
    connect(doc, &CChartRecorderDoc::protocolLoaded, this, &CMainFrame::protocolChanged);
    // Reading a scope file applies the project layout stored beside it.
    connect(doc, &CChartRecorderDoc::scopeFileRead, m_panes, &CFramePanes::ApplyProjectLayout);
    // A loaded scope's channel 1 node becomes the write window's, without asking.
    connect(doc, &CChartRecorderDoc::scopeFileRead, this, [this, doc] {
        if (!m_writeWindow)
            return;
        m_writeWindow->RefreshComms();
        m_writeWindow->TakeOverChannel1(doc->channel(ChannelId::analog(0)).nodeAddr, false);
    });
    // A save stores the panes' layout beside the scope file and renames the window after the file.
    connect(doc, &CChartRecorderDoc::scopeFileWritten, this, [this, frame](const QString& path) {
        m_panes->SaveProjectLayout(path);
        frame->setTitle(QFileInfo(path).fileName());
        UpdateTitle();
    });
    connect(doc, &CChartRecorderDoc::runStateChanged, this, [this, doc](RunState state) {
        // Handled after the scope's own work on the change, as the panels expect.
        QMetaObject::invokeMethod(
            this,
            [this, scope = QPointer<CChartRecorderDoc>(doc), state] {
                // The QPointer becomes null if the document is deleted before the queued call
                // runs; the change is then dropped.
                if (scope)
                    onRunState(scope, state);
            },
            Qt::QueuedConnection);
    });
}

CChildFrame* CMainFrame::activeScope() const
{
    return m_scopes.active();
}

CChartRecorderDoc* CMainFrame::activeDocument() const
{
    CChildFrame* f = activeScope();
    return f ? f->document() : nullptr;
}

CChartRecorderView* CMainFrame::activeView() const
{
    CChildFrame* f = activeScope();
    return f ? f->view() : nullptr;
}

void CMainFrame::UpdateTitle()
{
    CChildFrame* scope = activeScope();
    // A maximised scope's own title, with its status, follows in brackets (the MDI area adds
    // it), so the frame's part then names no scope, or the name would show twice.
    const bool maximised = scope && scope->isMaximized();
    // For example, a scope titled "Run1" that is not maximised adds Run1 to the frame title;
    // maximised, the frame's part is the bare program title.
    setWindowTitle(MainWindowTitle(scope && !maximised ? scope->title() : QString()));
}

void CMainFrame::onScopeClosing(CChildFrame* frame)
{
    // The user's layout is saved before each scope closes, except during the frame's own teardown.
    // A frame not in the list stops here.
    if (!m_closing)
        m_panes->SaveUserLayout();
    if (!m_scopes.remove(frame))
        return;
    UpdateTitle();
    // The last scope leaving destroys the panes; otherwise they are rebound to the scope that is
    // now active.
    if (m_scopes.isEmpty())
        m_panes->Destroy();
    else
        bindPanels();
    if (!m_closing)
        UpdateCommandUI();
}

void CMainFrame::showChannelGraphs(bool analog, bool digital)
{
    // The view shows the graph of each channel set whose pane is shown.
    if (CChartRecorderView* v = activeView())
        v->setGraphsShown(analog, digital);
}

void CMainFrame::bindPanels()
{
    CChartRecorderDoc* doc = activeDocument();
    for (bool digital : {false, true})
        if (CPanelChannels* channels = m_panes->channelsPanel(digital))
            channels->Bind(doc);
    if (CPanelCursors* cursors = m_panes->cursorsPanel())
        cursors->Bind(doc);
    if (CPanelTriggers* triggers = m_panes->triggersPanel())
        triggers->Bind(doc);
    if (CPanelTimebase* timebase = m_panes->timebasePanel())
        timebase->Bind(doc);
    if (CPanelSummary* summary = m_panes->summaryPanel())
        summary->Bind(doc);
}

void CMainFrame::RefreshAllPanels()
{
    // Refreshes every connected panel, then repaints each pane dock that exists.
    emit refreshPanels();
    for (const AppIds::PaneInfo& p : AppIds::kPanes)
        if (QDockWidget* dock = m_panes->pane(p.id))
            dock->update();
}

void CMainFrame::PostStartupHandoff()
{
    // Queued, so the signal is emitted only after the constructor has returned. skipStartupDialog
    // is read at that later moment, not now.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_app.skipStartupDialog())
                emit startupHandoff();
        },
        Qt::QueuedConnection);
}

void CMainFrame::onRunState(CChartRecorderDoc* doc, RunState state)
{
    // Any state other than Stopped counts as recording for the application.
    m_app.setRecording(state != RunState::Stopped);
    emit runStateChanged(doc, state);
    UpdateCommandUI();
}

bool CMainFrame::AgreeToCloseScopes()
{
    // Stops at the first scope whose SaveModified returns false; the scopes before it may already
    // have been saved.
    for (CChildFrame* scope : m_scopes.all())
        if (!scope->document()->SaveModified())
            return false;
    return true;
}

void CMainFrame::CloseAgreedScopes()
{
    for (CChildFrame* scope : m_scopes.all()) {
        // Every scope has already been agreed to, so its changes are dropped before close() is
        // called.
        scope->document()->DiscardChanges();
        scope->close();
    }
}

void CMainFrame::StartCommand()
{
    if (CChartRecorderDoc* doc = activeDocument())
        doc->StartCommand();
    UpdateCommandUI();
}

void CMainFrame::StopCommand()
{
    if (CChartRecorderDoc* doc = activeDocument())
        doc->StopCommand();
    UpdateCommandUI();
}

void CMainFrame::StartStopCommand()
{
    CChartRecorderDoc* doc = activeDocument();
    // With no scope, control goes to StopCommand, which then only updates the commands.
    if (doc && doc->runState() == RunState::Stopped)
        StartCommand();
    else
        StopCommand();
}

void CMainFrame::OnOpen(bool preset)
{
    const UserPrompt::FileAnswer answer = UserPrompt::current().openFile(
        preset ? CChartRecorderDoc::OpenPresetRequest() : CChartRecorderDoc::OpenScopeRequest());
    // An empty path opens nothing.
    if (!answer.path.isEmpty())
        m_app.OpenScopeFile(answer.path, preset);
}

void CMainFrame::OnYAxisLabel()
{
    CChartRecorderView* v = activeView();
    // Acts only on an active view that allows chart commands; setEmptyAllowed lets the caption be
    // cleared.
    if (!v || !v->chartCommandsEnabled())
        return;
    CDlgEnterSomething dialog(this);
    dialog.setPrompt(tr("Please enter a caption for the Y-Axis:"));
    dialog.setEmptyAllowed(true);
    dialog.setValue(activeDocument()->chartData().yAxisLabel);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The view may have gone while the dialog was open.
    if (CChartRecorderView* now = activeView(); now == v)
        v->ApplyYAxisLabel(dialog.value());
}

void CMainFrame::OnScopeInfo()
{
    CChartRecorderDoc* doc = activeDocument();
    // Only a stopped scope's information can be edited.
    if (!doc || doc->runState() != RunState::Stopped)
        return;
    CDlgScopeInfo dialog(this);
    dialog.setText(doc->scopeInfo());
    connect(&dialog, &CDlgScopeInfo::helpRequested, &m_app, &CQRLabApp::ShowHelpTopic);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The scope may have gone while the dialog was open; an unchanged text changes nothing.
    if (activeDocument() == doc)
        doc->setScopeInfo(dialog.text());
}

void CMainFrame::CreateWriteWindow(const QString& settingsName)
{
    // The write window is created hidden, and every later protocol change refreshes its comms.
    m_writeWindow = new CWriteDialog(settingsName, this);
    m_writeWindow->hide();
    connect(this, &CMainFrame::protocolChanged, m_writeWindow, &CWriteDialog::RefreshComms);
}

void CMainFrame::OnWriteParameters()
{
    if (!m_writeWindow)
        return;
    // The command toggles the window. Before showing it, the comms are refreshed and the active
    // scope's channel 1 node is passed, here with true, where the file-read case passes false.
    if (m_writeWindow->isVisible()) {
        m_writeWindow->hide();
    } else {
        m_writeWindow->RefreshComms();
        if (const CChartRecorderDoc* doc = activeDocument())
            m_writeWindow->TakeOverChannel1(doc->channel(ChannelId::analog(0)).nodeAddr, true);
        // First shown over the middle of the window; after that where the user left it.
        if (!m_writeWindow->property("placed").toBool()) {
            m_writeWindow->adjustSize();
            QRect place = m_writeWindow->frameGeometry();
            // For example, a 400x300 frame over a main window centred at (512, 360) moves to (312,
            // 210).
            place.moveCenter(frameGeometry().center());
            m_writeWindow->move(place.topLeft());
            m_writeWindow->setProperty("placed", true);
        }
        m_writeWindow->show();
        m_writeWindow->raise();
    }
    UpdateCommandUI();
}

void CMainFrame::OnOptionalDialogs()
{
    CDlgOptionalDlgs dialog(this);
    connect(&dialog, &CDlgOptionalDlgs::helpRequested, &m_app, &CQRLabApp::ShowHelpTopic);
    dialog.exec();
}

void CMainFrame::OnSelectMultiple()
{
    CChildFrame* scope = activeScope();
    if (!scope || !scope->view()->chartCommandsEnabled())
        return;
    CChartRecorderView* view = scope->view();
    CChartRecorderDoc* doc = scope->document();
    // The dialog assigns records through callbacks: each assignment changes the document and then
    // redraws the view. The settings handler opens the comms settings and returns the protocol
    // that results. A ComError from any of this is shown as an error and skips the refresh below.
    try {
        CDlgSelectMultiple dialog(this);
        dialog.setProtocolId(protocol());
        CDlgSelectMultiple::Scope target;
        target.assignChannel = [view, doc](const CChannel& record, int index, bool exact) {
            AssignChannel([doc](ChannelId id) -> const CChannel& { return doc->channel(id); },
                          [doc, &record](ChannelId id) { doc->assignChannel(id, record); }, index, exact);
            view->ApplyChartData();
        };
        target.userInformation = doc->scopeInfo();
        target.setUserInformation = [doc](const QString& text) { doc->setScopeInfo(text); };
        dialog.setScope(std::move(target));
        dialog.setSettingsHandler([this] {
            OnCommsSettings();
            return protocol();
        });
        connect(&dialog, &CDlgParameterBase::helpRequested, &m_app, &CQRLabApp::ShowHelpTopic);
        if (dialog.exec() != QDialog::Accepted)
            return;
    } catch (const ComError& e) {
        UserPrompt::current().message(QString::fromLocal8Bit(e.what()), UserPrompt::Icon::Error);
        return;
    }
    // Reached only after OK: the panels refresh and the user layout is applied again.
    RefreshAllPanels();
    m_panes->ApplyUserLayout();
}

void CMainFrame::OnCommsSettings()
{
    CChartRecorderDoc* doc = activeDocument();
    // The flag value is passed only while the active scope is Running; any other state passes 0.
    const bool running = doc && doc->runState() == RunState::Running;
    try {
        std::unique_ptr<ICommsSettingsDialog> dialog = CommsComponents::createSettingsDialog();
        // Only a result of 1 goes on; anything else leaves this method without remembering or
        // applying anything.
        if (dialog->ShowCommsSettings(this, m_app.commsSettingsName(), running ? 0x4000 : 0) != 1)
            return;
        m_app.RememberCommsSettings();
        // The protocol is read again from the settings name that was just remembered.
        const int protocol = CComms::ProtocolOf(m_app.commsSettingsName());
        // The protocol cannot change while recording, and the channels on the loop keep theirs.
        if (CChartRecorderDoc* now = activeDocument(); now && now->runState() == RunState::Stopped)
            now->ReAddressChannels(protocol);
        // The channel panels' address controls take it up.
        emit protocolChanged(protocol);
        RefreshAllPanels();
    } catch (const ComError& e) {
        UserPrompt::current().message(QString::fromLocal8Bit(e.what()), UserPrompt::Icon::Error);
    }
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // Theme, layout and bar settings are stored even when the close is cancelled below.
    m_panes->StoreThemeAndLayout();
    SettingsStore& settings = SettingsStore::instance();
    settings.writeInt(kCommandBars, QStringLiteral("ToolbarVisible"),
                      m_commands->toolbar()->isHidden() ? 0 : 1);
    settings.writeInt(kSettings, QStringLiteral("StatusBarVisible"), statusBar()->isHidden() ? 0 : 1);
    settings.writeInt(kSettings, QStringLiteral("OpenMaximized"), isMaximized() ? 1 : 0);
    // Every changed scope is asked about first: one Cancel (or a failed save) keeps the
    // program and every scope open.
    if (!AgreeToCloseScopes()) {
        e->ignore();
        return;
    }
    CloseAgreedScopes();
    m_closing = true;
    // sync writes the stored values out before the program quits.
    settings.sync();
    e->accept();
    // Help and splash windows must not keep the program alive without its main window.
    QCoreApplication::quit();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    // Any drag that carries URLs is accepted here; dropEvent then keeps only local files.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    e->acceptProposedAction();
    // Each local file is opened in turn; other URLs are ignored.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            m_app.OpenScopeFile(url.toLocalFile());
}
