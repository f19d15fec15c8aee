#include "mainframe.h"

#include "appids.h"
#include "childframe.h"
#include "pictures.h"
#include "qrlabapp.h"
#include "splashwnd.h"
#include "themes.h"

#include "capture/chartrecorderview.h"
#include "comms/comms.h"
#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "dialogs/dlgentersomething.h"
#include "files/chartrecorderdoc.h"
#include "paramdb/assignchannel.h"
#include "paramdb/dlgselectmultiple.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace {

// The order the panes are placed in by default (the summary goes below the timebase).
constexpr int kPaneOrder[] = {AppIds::kPaneCursors,  AppIds::kPaneAnalog,   AppIds::kPaneDigital,
                              AppIds::kPaneTriggers, AppIds::kPaneTimebase, AppIds::kPaneSummary};

const QString kSettings = QStringLiteral("Settings");
const QString kCommandBars = QStringLiteral("CommandBars");

// X11's key symbol of the right Control key: Qt names both Control keys alike.
constexpr quint32 kRightControlKeySym = 0xffe4;

class FrameEvent : public QEvent
{
public:
    explicit FrameEvent(int type) : QEvent(static_cast<QEvent::Type>(type)) {}
};

class RunStateEvent : public QEvent
{
public:
    RunStateEvent(CChartRecorderView* view, int state)
        : QEvent(static_cast<QEvent::Type>(AppIds::kMsgRunStateChanged)), view(view), state(state)
    {
    }
    QPointer<CChartRecorderView> view;
    int state;
};

// The pane icon strip: eight 16 x 16 slots, pure green transparent.
QIcon paneIcon(const QString& installFolder, int slot)
{
    static QImage strip;
    if (strip.isNull()) {
        strip = ReadBitmapFile(installFolder + QStringLiteral("/PaneIcons.bmp"))
                    .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (strip.pixel(x, y) == qRgb(0, 255, 0))
                    strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    if (slot < 0 || strip.isNull() || strip.width() < (slot + 1) * 16)
        return {};
    return QIcon(QPixmap::fromImage(strip.copy(slot * 16, 0, 16, qMin(16, strip.height()))));
}

} // namespace

CMainFrame::CMainFrame(CQRLabApp& app) : m_app(app), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Varnesk"));
    setCentralWidget(m_mdi);
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);

    SettingsStore& settings = SettingsStore::instance();
    // The palette first: set later it would repolish every widget already made.
    ApplyTheme(*this, m_app.theme());
    buildStatusBar();
    buildMenus();
    if (settings.readInt(kCommandBars, QStringLiteral("ToolbarVisible"), 1) == 0)
        m_toolbar->hide();
    if (settings.readInt(kSettings, QStringLiteral("StatusBarVisible"), 1) == 0)
        statusBar()->hide();
    resize(1024, 720);

    qApp->installEventFilter(this);
    m_rightControl = [this] { return m_rightControlDown; };
    // The session is ending: a running recording stops, and the session may end.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this] { QMetaObject::invokeMethod(this, &CMainFrame::stopCommand, Qt::QueuedConnection); });

    if (!m_app.splashEnabled() || !CSplashWnd::ShowSplash(this, m_app.installFolder()))
        PostStartupHandoff();
    m_ready = true;
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    m_closing = true;
    qApp->removeEventFilter(this);
    for (CChildFrame* scope : m_scopes)
        disconnect(scope, nullptr, this, nullptr);
    // Scopes and panes go while this is still a whole frame: their signals reach it.
    const std::vector<CChildFrame*> scopes = m_scopes;
    m_scopes.clear();
    for (CChildFrame* scope : scopes)
        delete scope;
    DestroyPanes();
}

QLabel* CMainFrame::statusPane(int index) const
{
    return index >= 1 && index <= 4 ? m_statusPanes[index] : nullptr;
}

void CMainFrame::buildStatusBar()
{
    m_readyLabel = new QLabel(tr("Ready"), this);
    statusBar()->addWidget(m_readyLabel, 1);
    const char* captions[] = {"Status", "Cursors", "Zoom", "Pan"};
    for (int i = 1; i <= 4; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(captions[i - 1]));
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
    m_statusPanes[PaneCursors]->setText(cursors ? tr("Cursors") : QString());
    m_statusPanes[PaneZoom]->setText(zoom ? tr("Zoom") : QString());
    m_statusPanes[PanePan]->setText(pan ? tr("Pan") : QString());
}

QAction* CMainFrame::addCommand(QMenu* menu, int id, const QString& text, const QString& prompt)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    const qsizetype cut = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(cut < 0 ? prompt : prompt.left(cut));
    if (cut >= 0) {
        // Toolbar buttons show the short name after the line break, as their tooltip does.
        action->setToolTip(prompt.mid(cut + 1));
        action->setIconText(prompt.mid(cut + 1));
    }
    if (menu)
        menu->addAction(action);
    else
        addAction(action); // accelerator only
    m_commands[id] = action;
    return action;
}

void CMainFrame::buildMenus()
{
    using namespace AppIds;
    QMenu* file = menuBar()->addMenu(tr("&File"));
    buildFileMenu(file);
    QAction* exit =
        addCommand(file, kAppExit, tr("E&xit"), tr("Quit the application; prompts to save documents\nExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* settingsMenu = menuBar()->addMenu(tr("&Settings"));
    QAction* comms = addCommand(settingsMenu, kCommsSettings, tr("&Communications..."),
                                tr("Edit communications settings\nComms Settings"));
    connect(comms, &QAction::triggered, this, &CMainFrame::OnCommsSettings);
    settingsMenu->addSeparator();
    QAction* start = addCommand(settingsMenu, kStartScope, tr("&Start Scope"), tr("Start recording\nStart"));
    start->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    connect(start, &QAction::triggered, this, &CMainFrame::startCommand);
    QAction* stop = addCommand(settingsMenu, kStopScope, tr("S&top Scope"), tr("Stop recording\nStop"));
    stop->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    connect(stop, &QAction::triggered, this, &CMainFrame::stopCommand);
    QAction* toggle = addCommand(nullptr, kStartStopToggle, QStringLiteral("Start/Stop"), QString());
    toggle->setShortcut(QKeySequence(Qt::Key_F9));
    connect(toggle, &QAction::triggered, this, [this] {
        CChartRecorderView* v = activeView();
        if (v && v->engine().runState() == RunState::Stopped)
            startCommand();
        else
            stopCommand();
    });
    settingsMenu->addSeparator();
    QMenu* themes = settingsMenu->addMenu(tr("Themes"));
    for (const ThemeInfo& t : kThemes) {
        QAction* a = addCommand(themes, t.command, QString::fromLatin1(t.name), tr("Select this theme"));
        a->setCheckable(true);
        const int number = t.number;
        connect(a, &QAction::triggered, this, [this, number] { SetTheme(number); });
    }
    buildChartCommands(settingsMenu);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    struct Toggle
    {
        int command;
        const char* text;
        const char* prompt;
        int pane;
    };
    // "Digital Channels Window" has no prompt of its own: it follows its analog sibling.
    const Toggle toggles[] = {
        {kViewAnalog, "Analog &Channels Window", "Show the analog channels window\nChannels", kPaneAnalog},
        {kViewDigital, "Di&gital Channels Window", "Show the digital channels window\nDigital Channels",
         kPaneDigital},
        {kViewTimebase, "&Timebase && Scaling Window",
         "Show the timebase & scaling window\nTimebase & Scaling", kPaneTimebase},
        {kViewTriggers, "Tr&iggers Window", "Show the triggers window\nTriggers", kPaneTriggers},
        {kViewCursors, "C&ursors Window", "Show the cursor window\nCursors", kPaneCursors},
        {kViewSummary, "C&hannel Summary", "Show the channel summary window", kPaneSummary},
    };
    for (const Toggle& t : toggles) {
        QAction* a = addCommand(view, t.command, tr(t.text), tr(t.prompt));
        a->setCheckable(true);
        const int pane = t.pane;
        connect(a, &QAction::triggered, this, [this, pane] { TogglePane(pane); });
    }
    view->addSeparator();
    QAction* toolbarToggle =
        addCommand(view, kViewToolbar, tr("&Toolbar"), tr("Show or hide the toolbar\nToggle ToolBar"));
    toolbarToggle->setCheckable(true);
    QAction* statusToggle = addCommand(view, kViewStatusBar, tr("&Status Bar"),
                                       tr("Show or hide the status bar\nToggle StatusBar"));
    statusToggle->setCheckable(true);
    connect(statusToggle, &QAction::triggered, this, [this](bool on) { statusBar()->setVisible(on); });
    view->addSeparator();
    QAction* defaultLayout =
        addCommand(view, kDefaultLayout, tr("&Default Window Layout"),
                   tr("Default the position of all the control windows\nDefault Window Layout"));
    connect(defaultLayout, &QAction::triggered, this, &CMainFrame::OnDefaultLayoutCommand);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* contents =
        addCommand(help, kHelpContents, tr("&Contents"), tr("Display the table of contents\nContents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, &m_app, &CQRLabApp::ShowHelpContents);
    connect(addCommand(help, kHelpIndex, tr("&Index"), tr("Displays the index of the help file\nIndex")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowHelpIndex);
    connect(addCommand(help, kHelpSearch, tr("&Search"), tr("Search the help file\nSearch")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowHelpSearch);
    help->addSeparator();
    connect(addCommand(help, kAppAbout, tr("&About Varnesk..."),
                       tr("Display program information, version number and copyright\nAbout")),
            &QAction::triggered, &m_app, &CQRLabApp::ShowAbout);

    for (QMenu* m : {file, settingsMenu, view, help})
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);

    m_toolbar = addToolBar(tr("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    const bool text = SettingsStore::instance().readInt(kSettings, QStringLiteral("ToolbarText"), 1) != 0;
    m_toolbar->setToolButtonStyle(text ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(18, 16));
    // The buttons whose commands work, in their groups; 0 separates groups.
    const std::pair<int, ToolbarGlyph> buttons[] = {
        {kFileOpen, ToolbarGlyph::Open},       {kFileSave, ToolbarGlyph::Save},   {0, {}},
        {kDefaultZoom, ToolbarGlyph::DefaultZoom}, {kZoom, ToolbarGlyph::Zoom},
        {kCursors, ToolbarGlyph::Cursors},     {kPan, ToolbarGlyph::Pan},         {kPanBoth, ToolbarGlyph::PanBoth},
        {0, {}},                               {kStopScope, ToolbarGlyph::Stop},  {kStartScope, ToolbarGlyph::Start},
        {0, {}},                               {kCommsSettings, ToolbarGlyph::Comms}};
    for (const auto& [id, glyph] : buttons) {
        if (id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = command(id);
        action->setIcon(ToolbarIcon(glyph));
        m_toolbar->addAction(action);
    }
    connect(toolbarToggle, &QAction::triggered, m_toolbar, &QWidget::setVisible);
    buildRecorderMenu();
}

void CMainFrame::buildFileMenu(QMenu* file)
{
    using namespace AppIds;
    QAction* open = addCommand(file, kFileOpen, tr("&Open..."), tr("Open an existing scope\nOpen"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(open, &QAction::triggered, this, [this] { onOpen(false); });
    // The install folder ships presets for the simulated drives.
    connect(addCommand(file, kFileOpenPreset, tr("Open &Pre-configured Scope..."),
                       tr("Open a preset configuration\nOpen Preset")),
            &QAction::triggered, this, [this] { onOpen(true); });
    QAction* save = addCommand(file, kFileSave, tr("&Save"), tr("Save the active chart\nSave"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(save, &QAction::triggered, this, [this] {
        if (CChildFrame* scope = activeScope())
            scope->document()->OnFileSave();
    });
    connect(addCommand(file, kFileSaveAs, tr("Save &As..."),
                       tr("Save the active chart with a new name\nSave As")),
            &QAction::triggered, this, [this] {
                if (CChildFrame* scope = activeScope())
                    scope->document()->OnFileSaveAs();
            });
    connect(addCommand(file, kFileSaveRawData, tr("Save &Raw Data..."),
                       tr("Export the scope data to a text file\nExport Raw Data")),
            &QAction::triggered, this, [this] {
                if (CChildFrame* scope = activeScope())
                    scope->document()->OnFileSaveRawData();
            });
    connect(addCommand(file, kFileClose, tr("&Close"), tr("Close the active scope\nClose")),
            &QAction::triggered, this, [this] {
                if (CChildFrame* scope = activeScope())
                    scope->close();
            });
    file->addSeparator();
    connect(addCommand(file, kSelectMultiple, tr("Select Multiple Parameters..."),
                       tr("Select multiple parameters for analog and digital scope channels\nSelect Multiple "
                          "Parameters")),
            &QAction::triggered, this, &CMainFrame::OnSelectMultiple);
    file->addSeparator();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* recent = addCommand(file, kRecentFileFirst + i, QString(), QString());
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, recent] {
            const QString path = recent->property("path").toString();
            if (!path.isEmpty())
                m_app.OpenScopeFile(path);
        });
        m_recentFiles.push_back(recent);
    }
    file->addSeparator();
}

void CMainFrame::buildChartCommands(QMenu* settingsMenu)
{
    using namespace AppIds;
    struct Chart
    {
        int id;
        const char* text;
        const char* prompt;
        void (CChartRecorderView::*run)();
    };
    static const Chart kCharts[] = {
        {kPan, "&Pan", "Pan mode\nPan", &CChartRecorderView::OnPan},
        {kPanBoth, "Pan &Both", "Pan both charts\nPan Both", &CChartRecorderView::OnPanBoth},
        {kCursors, "C&ursors", "Cursor mode\nCursors", &CChartRecorderView::ToggleCursorMode},
        {kZoom, "&Zoom", "Zoom mode\nZoom in", &CChartRecorderView::OnZoom},
        {kDefaultZoom, "De&fault Zoom", "Zoom out to default size\nDefault Zoom",
         &CChartRecorderView::DefaultZoom},
        {0, nullptr, nullptr, nullptr},
        {kShowGrid, "Show &Gridlines", "Show or hide the chart's gridlines", &CChartRecorderView::OnShowGrid},
        {kGridColour, "Set Grid Co&lour...", "Select the colour used for the gridlines",
         &CChartRecorderView::OnGridColour},
        {kBackColour, "Set Bac&kground Colour...", "Select the colour of the chart background",
         &CChartRecorderView::OnBackColour},
        {kGraphFont, "Set Graph Fo&nt...", "Set the font used for graph axis labels\nGraph Font",
         &CChartRecorderView::OnGraphFont},
        {kYAxisLabel, "Set &Y-Axis Label...", "Define a label to place against the Y-Axis", nullptr},
    };
    settingsMenu->addSeparator();
    for (const Chart& c : kCharts) {
        if (c.id == 0) {
            settingsMenu->addSeparator();
            continue;
        }
        QAction* a = addCommand(settingsMenu, c.id, tr(c.text), tr(c.prompt));
        m_chartCommands.push_back(c.id);
        if (c.run) {
            const auto run = c.run;
            connect(a, &QAction::triggered, this,
                    [this, run] { onChartCommand([run](CChartRecorderView& v) { (v.*run)(); }); });
        } else {
            connect(a, &QAction::triggered, this, &CMainFrame::OnYAxisLabel);
        }
    }
    command(kShowGrid)->setCheckable(true);
    auto replot = [this](bool fromFile) {
        onChartCommand([fromFile](CChartRecorderView& v) { v.Replot(fromFile); });
    };
    connect(addCommand(settingsMenu, kReplotData, tr("Replot Data"),
                       tr("Redisplay trace data with new offset and scaling values")),
            &QAction::triggered, this, [replot] { replot(false); });
    connect(addCommand(settingsMenu, kRestoreData, tr("Restore Data"),
                       tr("Redraw trace data with original offset and scaling values")),
            &QAction::triggered, this, [replot] { replot(true); });
    m_chartCommands.push_back(kReplotData);
    m_chartCommands.push_back(kRestoreData);
}

void CMainFrame::buildRecorderMenu()
{
    using namespace AppIds;
    m_recorderMenu = new QMenu(tr("Recorder"), this);
    QAction* start = m_recorderMenu->addAction(tr("&Start"));
    start->setData(kStartScope);
    connect(start, &QAction::triggered, this, &CMainFrame::startCommand);
    // The menu only opens on a stopped chart, so there is never anything to stop.
    QAction* stop = m_recorderMenu->addAction(tr("S&top"));
    stop->setData(kStopScope);
    stop->setEnabled(false);
    auto replot = [this](bool fromFile) {
        onChartCommand([fromFile](CChartRecorderView& v) { v.Replot(fromFile); });
    };
    connect(addCommand(m_recorderMenu, kRecorderReplot, tr("Replot data"),
                       tr("Redisplay trace data with new offset and scaling values")),
            &QAction::triggered, this, [replot] { replot(false); });
    connect(addCommand(m_recorderMenu, kRecorderRestore, tr("Restore data"),
                       tr("Redraw trace data with original offset and scaling values")),
            &QAction::triggered, this, [replot] { replot(true); });
    m_chartCommands.push_back(kRecorderReplot);
    m_chartCommands.push_back(kRecorderRestore);
}

void CMainFrame::ShowRecorderMenu(const QPoint& globalPosition)
{
    UpdateCommandUI();
    CChartRecorderView* v = activeView();
    m_recorderMenu->actions().value(0)->setEnabled(v && v->chartCommandsEnabled());
    m_recorderMenu->popup(globalPosition);
}

void CMainFrame::onChartCommand(const std::function<void(CChartRecorderView&)>& run)
{
    CChartRecorderView* v = activeView();
    if (v && v->chartCommandsEnabled())
        run(*v);
    UpdateCommandUI();
}

void CMainFrame::OnYAxisLabel()
{
    CChartRecorderView* v = activeView();
    if (!v || !v->chartCommandsEnabled())
        return;
    CDlgEnterSomething dialog(this);
    dialog.setPrompt(tr("Please enter a caption for the Y-Axis:"));
    dialog.setEmptyAllowed(true);
    dialog.setValue(v->engine().chartData().yAxisLabel);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The view may have gone while the dialog was open.
    if (CChartRecorderView* now = activeView(); now == v) {
        v->ApplyYAxisLabel(dialog.value());
    }
}

void CMainFrame::OnSelectMultiple()
{
    CChildFrame* scope = activeScope();
    if (!scope || !scope->view()->chartCommandsEnabled())
        return;
    CChartRecorderView* view = scope->view();
    CChartRecorderDoc* doc = scope->document();
    auto protocol = [this] {
        CComms comms;
        comms.setSettingsName(m_app.commsSettingsName());
        return comms.GetProtocol();
    };
    try {
        CDlgSelectMultiple dialog(this);
        dialog.setProtocolId(protocol());
        CDlgSelectMultiple::Scope target;
        target.assignChannel = [view, doc](const CChannel& record, int index, bool exact) {
            AssignChannel([doc](ChannelId id) -> const CChannel& { return doc->channel(id); },
                          [doc, &record](ChannelId id) {
                              doc->EditChannel(id, [&record](CChannel& c) { c.CopyFrom(record); });
                          },
                          index, exact);
            view->ApplyChartData();
        };
        target.userInformation = doc->scopeInfo();
        target.setUserInformation = [doc](const QString& text) {
            doc->setScopeInfo(text);
            doc->setModified(true);
        };
        dialog.setScope(std::move(target));
        dialog.setSettingsHandler([this, protocol] {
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
    RefreshAllPanels();
    ApplyUserLayout();
}

void CMainFrame::onOpen(bool preset)
{
    const UserPrompt::FileAnswer answer = UserPrompt::current().openFile(
        preset ? CChartRecorderDoc::OpenPresetRequest() : CChartRecorderDoc::OpenScopeRequest());
    if (!answer.path.isEmpty())
        m_app.OpenScopeFile(answer.path, preset);
}

void CMainFrame::updateRecentFiles()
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

QAction* CMainFrame::command(int id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::UpdateCommandUI()
{
    using namespace AppIds;
    const bool anyScope = m_app.openScopeCount() > 0;
    for (const PaneInfo& p : kPanes) {
        QAction* a = command(p.toggleCommand);
        a->setEnabled(anyScope);
        QDockWidget* dock = pane(p.id);
        a->setChecked(anyScope && dock && !dock->isHidden());
    }
    command(kDefaultLayout)->setEnabled(anyScope);
    for (const ThemeInfo& t : kThemes)
        command(t.command)->setChecked(t.number == m_app.theme());
    command(kViewToolbar)->setChecked(m_toolbar->isVisible() || (!isVisible() && !m_toolbar->isHidden()));
    command(kViewStatusBar)->setChecked(!statusBar()->isHidden());
    CChartRecorderView* v = activeView();
    const RunState state = v ? v->engine().runState() : RunState::Stopped;
    command(kStartScope)->setEnabled(v && state == RunState::Stopped);
    command(kStopScope)->setEnabled(v && state != RunState::Stopped);
    const bool stopped = v && v->chartCommandsEnabled();
    for (int id : m_chartCommands)
        command(id)->setEnabled(stopped);
    command(kShowGrid)->setChecked(v && v->engine().chartData().showGrid);
    command(kSelectMultiple)->setEnabled(stopped);
    for (int id : {kFileSave, kFileSaveAs, kFileSaveRawData, kFileClose})
        command(id)->setEnabled(v != nullptr);
    updateRecentFiles();
}

CChildFrame* CMainFrame::AddScope(CChildFrame* frame)
{
    m_scopes.push_back(frame);
    m_mdi->addSubWindow(frame);
    connect(frame, &CChildFrame::viewClosing, this, &CMainFrame::onScopeClosing);
    CChartRecorderView* view = frame->view();
    connect(view, &CChartRecorderView::contextMenuWanted, this, &CMainFrame::ShowRecorderMenu);
    connect(view, &CChartRecorderView::interactionModeChanged, this,
            [this](CChartRecorderView::InteractionMode mode) {
                using Mode = CChartRecorderView::InteractionMode;
                SetModeIndicators(mode == Mode::Cursors, mode == Mode::Zoom, mode == Mode::Pan);
            });
    connect(view, &CChartRecorderView::cursorsPanelWanted, this, [this] {
        if (QDockWidget* cursors = pane(AppIds::kPaneCursors); cursors && cursors->isHidden()) {
            cursors->show();
            UpdateCommandUI();
        }
    });
    CChartRecorderDoc* doc = frame->document();
    connect(doc, &CChartRecorderDoc::statusTextChanged, m_statusPanes[PaneStatus], &QLabel::setText);
    connect(doc, &CChartRecorderDoc::scopeReloaded, this, &CMainFrame::RefreshAllPanels);
    connect(doc, &CChartRecorderDoc::protocolLoaded, this, &CMainFrame::protocolChanged);
    connect(doc, &CChartRecorderDoc::scopeFileRead, this, &CMainFrame::ApplyProjectLayout);
    connect(doc, &CChartRecorderDoc::scopeFileWritten, this, [this, frame](const QString& path) {
        SaveProjectLayout(path);
        frame->setTitle(QFileInfo(path).fileName());
        if (frame == activeScope())
            setWindowTitle(QStringLiteral("Varnesk - %1").arg(frame->title()));
    });
    connect(&view->engine(), &RecordingEngine::runStateChanged, this, [this, view](RunState s) {
        // Posted, as the view's notification is: the frame handles it after the view's own work.
        QCoreApplication::postEvent(this, new RunStateEvent(view, static_cast<int>(s)));
    });
    frame->showMaximized();
    setWindowTitle(QStringLiteral("Varnesk - %1").arg(frame->title()));
    if (!m_panesCreated)
        CreatePanes();
    else
        AttachPanels();
    UpdateCommandUI();
    return frame;
}

std::vector<CChildFrame*> CMainFrame::scopes() const
{
    return m_scopes;
}

CChildFrame* CMainFrame::activeScope() const
{
    // One scope at a time: the newest is the active one.
    return m_scopes.empty() ? nullptr : m_scopes.back();
}

CChartRecorderView* CMainFrame::activeView() const
{
    CChildFrame* f = activeScope();
    return f ? f->view() : nullptr;
}

void CMainFrame::onScopeClosing(CChildFrame* frame)
{
    const auto it = std::find(m_scopes.begin(), m_scopes.end(), frame);
    if (it == m_scopes.end())
        return;
    if (!m_closing)
        SaveUserLayout();
    m_scopes.erase(it);
    m_app.DecrementScopeCount();
    setWindowTitle(m_scopes.empty() ? QStringLiteral("Varnesk")
                                    : QStringLiteral("Varnesk - %1").arg(m_scopes.back()->title()));
    if (m_app.openScopeCount() == 0 && m_scopes.empty())
        DestroyPanes();
    if (!m_closing)
        UpdateCommandUI();
}

QDockWidget* CMainFrame::pane(int id) const
{
    const auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

QDockWidget* CMainFrame::createPane(int id)
{
    const AppIds::PaneInfo* info = AppIds::findPane(id);
    auto* dock = new QDockWidget(tr(info->title), this);
    dock->setObjectName(QStringLiteral("Pane%1").arg(id));
    dock->setWindowIcon(paneIcon(m_app.installFolder(), info->iconSlot));
    // Until its panel exists the pane is an empty place that layouts and toggles can move.
    auto* placeholder = new QWidget(dock);
    placeholder->setMinimumSize(190, id == AppIds::kPaneSummary ? 30 : 120);
    dock->setWidget(placeholder);
    connect(dock, &QDockWidget::visibilityChanged, this, [this] {
        if (!m_closing)
            UpdateCommandUI();
    });
    m_panes[id] = dock;
    return dock;
}

void CMainFrame::placeDefault(QDockWidget* dock, int id)
{
    using namespace AppIds;
    switch (id) {
    case kPaneCursors:
        addDockWidget(Qt::LeftDockWidgetArea, dock);
        break;
    case kPaneSummary:
        if (QDockWidget* timebase = pane(kPaneTimebase))
            splitDockWidget(timebase, dock, Qt::Vertical);
        else
            addDockWidget(Qt::BottomDockWidgetArea, dock);
        break;
    case kPaneTimebase:
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        break;
    default:
        addDockWidget(Qt::RightDockWidgetArea, dock);
        break;
    }
    dock->show();
}

void CMainFrame::CreatePanes()
{
    using namespace AppIds;
    for (int id : kPaneOrder)
        placeDefault(createPane(id), id);
    // The user layout falls back to the default one by itself; applying the default
    // after it as well would overwrite the user's saved arrangement at every start.
    ApplyUserLayout();
    m_panesCreated = true;
    AttachPanels();
}

void CMainFrame::DestroyPanes()
{
    for (auto& [id, dock] : m_panes) {
        removeDockWidget(dock);
        delete dock;
    }
    m_panes.clear();
    m_panesCreated = false;
}

void CMainFrame::TogglePane(int id)
{
    QDockWidget* dock = pane(id);
    if (!dock)
        return;
    dock->setVisible(dock->isHidden());
    if (id == AppIds::kPaneAnalog)
        m_analogHidden = dock->isHidden();
    if (id == AppIds::kPaneDigital)
        m_digitalHidden = dock->isHidden();
    if (id == AppIds::kPaneAnalog || id == AppIds::kPaneDigital)
        ShowChannelGraphs();
    UpdateCommandUI();
}

void CMainFrame::AttachPanels()
{
    // The panels arrive later; the frame already tracks which channel panes are hidden.
    QDockWidget* analog = pane(AppIds::kPaneAnalog);
    QDockWidget* digital = pane(AppIds::kPaneDigital);
    m_analogHidden = !analog || analog->isHidden();
    m_digitalHidden = !digital || digital->isHidden();
    ShowChannelGraphs();
}

void CMainFrame::ShowChannelGraphs()
{
    // The view shows the graph of each channel set whose pane is shown.
    if (CChartRecorderView* v = activeView())
        v->setGraphsShown(!m_analogHidden, !m_digitalHidden);
}

QString CMainFrame::userLayoutPath() const
{
    return m_app.userFolder() + QLatin1Char('/') + QLatin1String(LayoutFile::kUserFileName);
}

QString CMainFrame::defaultLayoutPath() const
{
    return m_app.installFolder() + QLatin1Char('/') + QLatin1String(LayoutFile::kDefaultFileName);
}

LayoutFile::Layout CMainFrame::currentLayout() const
{
    LayoutFile::Layout layout;
    for (const auto& [id, dock] : m_panes)
        layout.paneIds.append(id);
    layout.dockState = saveState();
    return layout;
}

bool CMainFrame::makeCurrent(const LayoutFile::Layout& layout)
{
    return restoreState(layout.dockState);
}

void CMainFrame::RepairPanes()
{
    using namespace AppIds;
    if (m_panes.empty())
        return;
    for (const PaneInfo& p : kPanes) {
        if (!pane(p.id))
            placeDefault(createPane(p.id), p.id);
        // A layout saved under another language shows this language's titles.
        pane(p.id)->setWindowTitle(tr(p.title));
    }
}

void CMainFrame::ApplyUserLayout()
{
    if (m_panes.empty())
        return;
    const QString path = userLayoutPath();
    const std::optional<LayoutFile::Layout> layout =
        LayoutFile::read(path, QLatin1String(LayoutFile::kUserSection));
    if (layout && layout->hasPane(AppIds::kPaneDigital)) {
        makeCurrent(*layout);
    } else {
        // A layout from before the digital channels pane existed is thrown away.
        if (layout)
            QFile::remove(path);
        ApplyDefaultLayout();
    }
    RepairPanes();
    AttachPanels();
    UpdateCommandUI();
}

void CMainFrame::ApplyDefaultLayout()
{
    if (m_app.openScopeCount() < 1 || m_panes.empty())
        return;
    const QString path = defaultLayoutPath();
    if (m_rightControl && m_rightControl()) {
        LayoutFile::write(path, QLatin1String(LayoutFile::kDefaultSection), currentLayout());
    } else if (const auto layout = LayoutFile::read(path, QLatin1String(LayoutFile::kDefaultSection));
               layout && makeCurrent(*layout)) {
        RepairPanes();
    } else {
        // No usable default layout file: the built-in placement.
        for (const auto& [id, dock] : m_panes) {
            dock->setFloating(false);
            removeDockWidget(dock);
        }
        for (int id : kPaneOrder)
            if (QDockWidget* dock = pane(id))
                placeDefault(dock, id);
    }
    RefreshAllPanels();
    SaveUserLayout();
}

void CMainFrame::OnDefaultLayoutCommand()
{
    ApplyDefaultLayout();
    AttachPanels();
    SettingsStore::instance().writeInt(kSettings, QStringLiteral("KnobMultiTurnTipShown"), 0);
    UpdateCommandUI();
}

bool CMainFrame::ApplyProjectLayout(const QString& scopePath)
{
    const QString path = LayoutFile::projectLayoutPath(scopePath);
    const auto layout = LayoutFile::read(path, QLatin1String(LayoutFile::kProjectSection));
    if (!layout)
        return false;
    if (layout->hasPane(AppIds::kPaneDigital)) {
        makeCurrent(*layout);
        RepairPanes();
    } else {
        QFile::remove(path);
        ApplyDefaultLayout();
        RepairPanes();
    }
    AttachPanels();
    return true;
}

bool CMainFrame::SaveProjectLayout(const QString& scopePath)
{
    if (m_panes.empty())
        return false;
    return LayoutFile::write(LayoutFile::projectLayoutPath(scopePath),
                             QLatin1String(LayoutFile::kProjectSection), currentLayout());
}

bool CMainFrame::SaveUserLayout()
{
    if (m_panes.empty())
        return false;
    return LayoutFile::write(userLayoutPath(), QLatin1String(LayoutFile::kUserSection), currentLayout());
}

void CMainFrame::SetTheme(int number)
{
    number = AppIds::clampTheme(number);
    m_app.setTheme(number);
    ApplyTheme(*this, number);
    UpdateCommandUI();
}

void CMainFrame::StoreThemeAndLayout()
{
    SettingsStore::instance().writeInt(kSettings, QStringLiteral("Theme"), m_app.theme());
    SaveUserLayout();
}

void CMainFrame::RefreshAllPanels()
{
    emit refreshPanels();
    for (auto& [id, dock] : m_panes)
        dock->update();
}

void CMainFrame::ChannelChanged(int index12, bool enabled)
{
    emit channelChanged(index12, enabled);
    if (CChartRecorderView* v = activeView())
        v->engine().OnChannelChanged(ChannelId::fromScopeIndex(index12));
}

void CMainFrame::PostStartupHandoff()
{
    QCoreApplication::postEvent(this, new FrameEvent(AppIds::kMsgStartupHandoff));
}

void CMainFrame::onRunState(CChartRecorderView* view, RunState state)
{
    m_app.setRecording(state != RunState::Stopped);
    emit runStateChanged(view, static_cast<int>(state));
    UpdateCommandUI();
}

void CMainFrame::startCommand()
{
    if (CChartRecorderView* v = activeView())
        v->engine().StartCommand();
    UpdateCommandUI();
}

void CMainFrame::stopCommand()
{
    if (CChartRecorderView* v = activeView())
        v->engine().Stop(false);
    UpdateCommandUI();
}

void CMainFrame::OnCommsSettings()
{
    CChartRecorderView* v = activeView();
    const bool running = v && v->engine().runState() == RunState::Running;
    try {
        std::unique_ptr<ICommsSettingsDialog> dialog = CommsComponents::createSettingsDialog();
        if (dialog->ShowCommsSettings(this, m_app.commsSettingsName(), running ? 0x4000 : 0) != 1)
            return;
        m_app.RememberCommsSettings();
        CComms comms;
        comms.setSettingsName(m_app.commsSettingsName());
        const int protocol = comms.GetProtocol();
        // The protocol cannot change while recording, and the channels on the loop keep theirs.
        if (CChildFrame* scope = activeScope(); scope && scope->view()->engine().runState() == RunState::Stopped)
            scope->document()->ReAddressChannels(protocol);
        // The channel panels' address controls take it up.
        emit protocolChanged(protocol);
        RefreshAllPanels();
    } catch (const ComError& e) {
        UserPrompt::current().message(QString::fromLocal8Bit(e.what()), UserPrompt::Icon::Error);
    }
}

bool CMainFrame::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(AppIds::kMsgStartupHandoff)) {
        if (!m_app.skipStartupDialog())
            emit startupHandoff();
        return true;
    }
    if (e->type() == static_cast<QEvent::Type>(AppIds::kMsgRunStateChanged)) {
        auto* r = static_cast<RunStateEvent*>(e);
        onRunState(r->view, static_cast<RunState>(r->state));
        return true;
    }
    return QMainWindow::event(e);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Control && k->nativeVirtualKey() == kRightControlKeySym)
            m_rightControlDown = e->type() == QEvent::KeyPress;
    }
    return QMainWindow::eventFilter(watched, e);
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    StoreThemeAndLayout();
    SettingsStore& settings = SettingsStore::instance();
    settings.writeInt(kCommandBars, QStringLiteral("ToolbarVisible"), m_toolbar->isHidden() ? 0 : 1);
    settings.writeInt(kSettings, QStringLiteral("StatusBarVisible"), statusBar()->isHidden() ? 0 : 1);
    settings.writeInt(kSettings, QStringLiteral("OpenMaximized"), isMaximized() ? 1 : 0);
    // A scope whose document may not close yet (its save was cancelled or failed) keeps the
    // program open.
    for (CChildFrame* scope : scopes()) {
        if (!scope->close()) {
            e->ignore();
            return;
        }
    }
    m_closing = true;
    settings.sync();
    e->accept();
    // Help and splash windows must not keep the program alive without its main window.
    QCoreApplication::quit();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    e->acceptProposedAction();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            m_app.OpenScopeFile(url.toLocalFile());
}
