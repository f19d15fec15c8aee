#pragma once

#include "layoutfile.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class CChartRecorderView;
class CChildFrame;
class CQRLabApp;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
enum class RunState : std::int32_t;

// The program's main window: menus, toolbar, status bar, the six docking panes, the
// three pane layouts, themes, and the notifications between panels and the active
// scope view. It routes; the rules it follows live in StartupRules and LayoutFile.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CQRLabApp& app);
    ~CMainFrame() override;

    // Status-bar panes 1..4 after the message pane.
    enum StatusPane
    {
        PaneStatus = 1,
        PaneCursors,
        PaneZoom,
        PanePan
    };
    QLabel* statusPane(int index) const;
    // The mode indicators: each pane shows its caption while its mode is on.
    void SetModeIndicators(bool cursors, bool zoom, bool pan);

    // The action of a command id; nullptr when the menu has no such entry.
    QAction* command(int id) const;
    // Greys and checks the commands for the current state.
    void UpdateCommandUI();

    // Scopes.
    CChildFrame* AddScope(CChildFrame* frame);
    CChildFrame* activeScope() const;
    CChartRecorderView* activeView() const;
    std::vector<CChildFrame*> scopes() const;

    // Panes: exist only while a scope is open.
    bool panesCreated() const { return m_panesCreated; }
    QDockWidget* pane(int id) const;
    void CreatePanes();
    void DestroyPanes();
    void TogglePane(int id);
    bool analogHidden() const { return m_analogHidden; }
    bool digitalHidden() const { return m_digitalHidden; }

    // Layouts.
    QString userLayoutPath() const;
    QString defaultLayoutPath() const;
    void ApplyUserLayout();
    void ApplyDefaultLayout();
    bool ApplyProjectLayout(const QString& scopePath);
    bool SaveProjectLayout(const QString& scopePath);
    bool SaveUserLayout();
    // The "Default Window Layout" command.
    void OnDefaultLayoutCommand();
    // Whether the right Control key is down; the default reads the keyboard.
    void setRightControlProbe(std::function<bool()> probe) { m_rightControl = std::move(probe); }

    // Themes: 0 Cobalt, 1 Titanium, 2 Tungsten, 3 Zinc.
    void SetTheme(int number);
    // Writes the theme and the user layout (Exit and the system-menu close).
    void StoreThemeAndLayout();

    // Notifications.
    void RefreshAllPanels();                        // 0x522
    void ChannelChanged(int index12, bool enabled); // 0x525 / 0x526
    void PostStartupHandoff();                      // 0x524

    // The Communications command: runs the comms settings dialog and re-applies addresses.
    void OnCommsSettings();
    // The "Select Multiple Parameters..." command: assigns channels of the active scope.
    void OnSelectMultiple();
    // The "Set Y-Axis Label..." command.
    void OnYAxisLabel();
    // The active view's right-click menu "Recorder", shown at a global position.
    QMenu* recorderMenu() const { return m_recorderMenu; }
    void ShowRecorderMenu(const QPoint& globalPosition);

    bool isReady() const { return m_ready; }

signals:
    // 0x522: each panel reloads its controls from the active view.
    void refreshPanels();
    // 0x525/0x526, forwarded to the triggers panel; the summary panel refreshes.
    void channelChanged(int index12, bool enabled);
    // 0x527, posted on to the cursors, channel, triggers and timebase panels.
    void runStateChanged(CChartRecorderView* view, int state);
    // 0x524: the start-up hand-off.
    void startupHandoff();
    // The comms protocol changed in the settings dialog.
    void protocolChanged(int protocol);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* addCommand(QMenu* menu, int id, const QString& text, const QString& prompt);
    void buildMenus();
    void buildStatusBar();
    QDockWidget* createPane(int id);
    void placeDefault(QDockWidget* dock, int id);
    // Passes the channel panes' hidden flags to the active view, which lays out again.
    void ShowChannelGraphs();
    LayoutFile::Layout currentLayout() const;
    bool makeCurrent(const LayoutFile::Layout& layout);
    void RepairPanes();
    void AttachPanels();
    void onScopeClosing(CChildFrame* frame);
    void onRunState(CChartRecorderView* view, RunState state);
    void startCommand();
    void stopCommand();
    void buildFileMenu(QMenu* file);
    void buildChartCommands(QMenu* settingsMenu);
    void buildRecorderMenu();
    void updateRecentFiles();
    void onOpen(bool preset);
    // Runs `command` on the active scope's view, if any, and refreshes the command states.
    void onChartCommand(const std::function<void(CChartRecorderView&)>& command);

    CQRLabApp& m_app;
    QMdiArea* m_mdi;
    QToolBar* m_toolbar = nullptr;
    QMenu* m_recorderMenu = nullptr;
    std::vector<QAction*> m_recentFiles;
    std::vector<int> m_chartCommands;
    std::map<int, QAction*> m_commands;
    std::map<int, QDockWidget*> m_panes;
    std::vector<CChildFrame*> m_scopes;
    QLabel* m_readyLabel = nullptr;
    QLabel* m_statusPanes[5] = {};
    std::function<bool()> m_rightControl;
    bool m_rightControlDown = false;
    bool m_panesCreated = false;
    bool m_analogHidden = true;
    bool m_digitalHidden = true;
    bool m_ready = false;
    bool m_closing = false;
};
