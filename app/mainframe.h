#pragma once

#include "scopelist.h"

#include "automation/autoscopehost.h"
#include "capture/channelid.h"
#include "panels/panelhost.h"

#include <QMainWindow>

#include <cstdint>

class CChartRecorderDoc;
class CChartRecorderView;
class CChildFrame;
class CFrameCommands;
class CFramePanes;
class CQRLabApp;
class CWriteDialog;
class QLabel;
class QMdiArea;
enum class RunState : std::int32_t;

// The program's main window. It holds its three parts, the scope list, the commands
// (menus, toolbar, enabling) and the panes (docks, layouts, themes), and routes between
// them and the active scope: a new scope gets the panes, the active scope's model
// reaches the panels through the notifications below, and the commands that open a
// dialog for the active scope live here. It is the panels' and the automation object's host.
class CMainFrame : public QMainWindow, public PanelHost, public AutoScopeHost
{
    Q_OBJECT

public:
    explicit CMainFrame(CQRLabApp& app);
    ~CMainFrame() override;

    const CScopeList& scopeList() const { return m_scopes; }
    CFrameCommands& commands() const { return *m_commands; }
    CFramePanes& panes() const { return *m_panes; }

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

    // Greys and checks the commands for the current state.
    void UpdateCommandUI();

    // Scopes: a new scope becomes the active one.
    CChildFrame* AddScope(CChildFrame* frame);
    CChildFrame* activeScope() const;
    CChartRecorderDoc* activeDocument() const override;
    CChartRecorderView* activeView() const;
    // The title follows the active scope's.
    void UpdateTitle();

    // Every panel reloads its controls from the active scope.
    void RefreshAllPanels() override;
    // The start-up hand-off runs once the event loop is up (after the splash, if any).
    void PostStartupHandoff();

    // Commands on the active scope.
    // Asks about each changed scope (save, let go unsaved, or cancel); true when every scope
    // may go. CloseAgreedScopes then closes them all without asking again.
    bool AgreeToCloseScopes();
    void CloseAgreedScopes();
    void StartCommand();
    void StopCommand();
    // F9: starts a stopped scope, stops any other.
    void StartStopCommand();
    void OnOpen(bool preset);
    // Runs the comms settings dialog and re-applies the addresses.
    void OnCommsSettings();
    // "Select Multiple Parameters...": assigns channels of the active scope.
    void OnSelectMultiple();
    // "Set Y-Axis Label...".
    void OnYAxisLabel();
    // "Scope Information...": the active scope's notes, while it is stopped.
    void OnScopeInfo();
    // "Optional Dialogs...".
    void OnOptionalDialogs();
    // The parameter write window: made hidden once the comms settings name exists, shown and
    // hidden by its toolbar button; refreshed after a comms change or a scope load.
    void CreateWriteWindow(const QString& settingsName);
    CWriteDialog* writeWindow() const { return m_writeWindow; }
    void OnWriteParameters();

    bool isReady() const { return m_ready; }

    // The panels' host.
    int protocol() const override;
    bool autoEnable() const override;
    void showChannelPane(bool digital) override;
    void showHelp(int topic) override;

    // The automation object's host (the active scope and the protocol are the panels').
    void setTimeDivKnob(int position) override;
    void setSampleRateKnob(int index) override;
    void showChannelInPanel(ChannelId id) override;
    void showChannelOverview(std::function<void()> closed) override;

signals:
    // Each panel reloads its controls from the active scope.
    void refreshPanels();
    // The active scope's run state changed, after the scope's own handling of it.
    void runStateChanged(CChartRecorderDoc* scope, RunState state);
    // The start-up hand-off.
    void startupHandoff();
    // The comms protocol changed in the settings dialog.
    void protocolChanged(int protocol);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildStatusBar();
    void connectPanes();
    // The panels observe the active scope through the frame's notifications.
    void connectPanels();
    void connectScope(CChildFrame* frame);
    void onScopeClosing(CChildFrame* frame);
    // The panels follow the active scope's announcements from now on.
    void bindPanels();
    void onRunState(CChartRecorderDoc* doc, RunState state);
    void showChannelGraphs(bool analog, bool digital);

    CQRLabApp& m_app;
    QMdiArea* m_mdi;
    CScopeList m_scopes;
    CFramePanes* m_panes;
    CFrameCommands* m_commands = nullptr;
    QLabel* m_readyLabel = nullptr;
    QLabel* m_statusPanes[5] = {};
    CWriteDialog* m_writeWindow = nullptr;
    bool m_ready = false;
    bool m_closing = false;
};
