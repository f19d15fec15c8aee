#pragma once

#include "layoutfile.h"

#include <QObject>

#include <functional>
#include <map>

class CPanelChannels;
class CPanelCursors;
class CPanelSummary;
class CPanelTimebase;
class CPanelTriggers;
class CQRLabApp;
class CScopeList;
class PanelHost;
class QDockWidget;
class QKeySequence;
class QMainWindow;
class QTabBar;

// The main window's six docking panes with their panels, their three layouts (the user's,
// the default one and a scope file's own) and the themes. The panes exist only while a
// scope is open.
class CFramePanes : public QObject
{
    Q_OBJECT

public:
    CFramePanes(QMainWindow& window, CQRLabApp& app, const CScopeList& scopes, PanelHost& host);
    ~CFramePanes() override;

    bool created() const { return m_created; }
    QDockWidget* pane(int id) const;
    // The panels, while the panes exist.
    CPanelChannels* channelsPanel(bool digital) const { return digital ? m_digitalPanel : m_analogPanel; }
    CPanelCursors* cursorsPanel() const { return m_cursorsPanel; }
    CPanelSummary* summaryPanel() const { return m_summaryPanel; }
    CPanelTimebase* timebasePanel() const { return m_timebasePanel; }
    CPanelTriggers* triggersPanel() const { return m_triggersPanel; }
    // Creates the panes with their panels (announced by panelsCreated).
    void Create();
    void Destroy();
    // The View menu's toggle of a pane: shows a closed pane, brings one behind another's
    // tab to the front, closes one in front.
    void Toggle(int id);
    // Opens a pane and brings it in front; closes a pane.
    void Show(int id);
    void Close(int id);
    // The pane is open and in front of any it shares its place with.
    bool shown(int id) const;
    bool analogHidden() const { return m_analogHidden; }
    bool digitalHidden() const { return m_digitalHidden; }
    // Reads which channel panes are hidden and announces it.
    void AttachPanels();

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
    // Which keys are the main window's accelerators: pressed in a panel, they go to the
    // window rather than to the panel's box (Ctrl+X stops the scope, it does not cut).
    void setAcceleratorProbe(std::function<bool(const QKeySequence&)> probe)
    {
        m_isAccelerator = std::move(probe);
    }

    // Themes: 0 Cobalt, 1 Titanium, 2 Tungsten, 3 Zinc.
    void SetTheme(int number);
    // Writes the theme and the user layout (Exit and the system-menu close).
    void StoreThemeAndLayout();

signals:
    // A pane was shown, hidden or replaced, or the theme changed: the commands' checks follow.
    void changed();
    // Which channel sets have their pane shown; the active view shows their graphs.
    void channelPanesShown(bool analog, bool digital);
    // The default layout was put back; the panels reload.
    void defaultLayoutApplied();
    // The panes and their panels were created; their observers connect now.
    void panelsCreated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDockWidget* createPane(int id);
    QWidget* createPanel(int id, QDockWidget* dock);
    bool inPane(const QObject* object) const;
    // The tab bar showing the pane's tab, and the tab's index there; none for a pane alone.
    const QTabBar* tabBarOf(const QDockWidget* dock, int& index) const;
    bool behindTab(const QDockWidget* dock) const;
    int tabsWidth(const QDockWidget* dock) const;
    // The channel panes share the left column, the others the right one.
    static bool inSetupColumn(int id);
    void placeDefault(QDockWidget* dock, int id);
    void placeAllDefault();
    void sizeDefault();
    LayoutFile::Layout currentLayout() const;
    void RepairPanes();

    QMainWindow& m_window;
    CQRLabApp& m_app;
    const CScopeList& m_scopes;
    PanelHost& m_host;
    CPanelChannels* m_analogPanel = nullptr;
    CPanelChannels* m_digitalPanel = nullptr;
    CPanelCursors* m_cursorsPanel = nullptr;
    CPanelSummary* m_summaryPanel = nullptr;
    CPanelTimebase* m_timebasePanel = nullptr;
    CPanelTriggers* m_triggersPanel = nullptr;
    std::function<bool(const QKeySequence&)> m_isAccelerator;
    std::map<int, QDockWidget*> m_panes;
    std::function<bool()> m_rightControl;
    bool m_rightControlDown = false;
    bool m_created = false;
    bool m_analogHidden = true;
    bool m_digitalHidden = true;
};
