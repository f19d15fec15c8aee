#pragma once

#include "appids.h"

#include <QObject>

#include <array>
#include <functional>
#include <vector>

class CChartRecorderView;
class CMainFrame;
class CQRLabApp;
class QAction;
class QMenu;
class QToolBar;

// The main window's commands: the menus, the toolbar, the accelerators and the view's
// right-click menu, each command one named action; and their greying and checks for the
// state of the frame and its active scope.
class CFrameCommands : public QObject
{
    Q_OBJECT

public:
    CFrameCommands(CMainFrame& frame, CQRLabApp& app);

    QAction* action(AppIds::Command command) const { return m_actions[static_cast<std::size_t>(command)]; }
    // The File menu's recent file `index` (0 the newest).
    QAction* recentFile(int index) const { return m_recentFiles.at(static_cast<std::size_t>(index)); }
    QToolBar* toolbar() const { return m_toolbar; }
    // The active view's right-click menu "Recorder".
    QMenu* recorderMenu() const { return m_recorderMenu; }
    void ShowRecorderMenu(const QPoint& globalPosition);

    // Greys and checks the commands for the current state.
    void Update();

private:
    // A new action in `menu` (none: an accelerator of the window); kCount for an action that
    // is no named command (a recent file).
    QAction* add(QMenu* menu, AppIds::Command command, const QString& text, const QString& prompt);
    void buildFileMenu();
    void buildSettingsMenu();
    void buildChartCommands(QMenu* settingsMenu);
    void buildViewMenu();
    void buildHelpMenu();
    void buildToolbar();
    void buildRecorderMenu();
    void addReplotCommands(QMenu* menu, AppIds::Command replot, AppIds::Command restore,
                           const QString& replotText, const QString& restoreText);
    void updateRecentFiles();
    // Runs `command` on the active scope's view, if any, and refreshes the command states.
    void onChartCommand(const std::function<void(CChartRecorderView&)>& command);

    CMainFrame& m_frame;
    CQRLabApp& m_app;
    std::array<QAction*, static_cast<std::size_t>(AppIds::Command::kCount)> m_actions{};
    std::vector<QAction*> m_recentFiles;
    // Commands that work on a stopped chart only.
    std::vector<AppIds::Command> m_chartCommands;
    std::vector<QMenu*> m_menus;
    QToolBar* m_toolbar = nullptr;
    QMenu* m_recorderMenu = nullptr;
};
