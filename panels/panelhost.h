#pragma once

class CChartRecorderDoc;

// What the docking panels need of the main window: the active scope, the application's
// options and the doors to other panes. The main frame implements it; tests give their own.
class PanelHost
{
public:
    virtual ~PanelHost() = default;

    // The active scope's model; null while no scope is open.
    virtual CChartRecorderDoc* activeDocument() const = 0;
    // The protocol id of the current comms settings (GetProtocol).
    virtual int protocol() const = 0;
    // The "Auto enable" option: a channel switches itself on when a valid parameter is typed.
    virtual bool autoEnable() const = 0;
    // Shows and activates the analog or the digital channels pane.
    virtual void showChannelPane(bool digital) = 0;
    // Opens the help at a topic (a dialog's Help button).
    virtual void showHelp(int topic) = 0;
};
