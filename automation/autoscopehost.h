#pragma once

#include "capture/channelid.h"

#include <functional>

class CChartRecorderDoc;

// What the automation object needs of the main window: the active scope, the comms protocol,
// the timebase panel's two knobs, the analog channels pane and the channel overview. The
// main frame implements it; tests may give their own.
class AutoScopeHost
{
public:
    virtual ~AutoScopeHost() = default;

    // The active scope's model; null while no scope is open.
    virtual CChartRecorderDoc* activeDocument() const = 0;
    // The protocol id of the current comms settings, under which node addresses are kept.
    virtual int protocol() const = 0;
    // Puts the timebase panel's time/div knob at `position` within its current turn, or its
    // sample-rate knob at `index`, and lets the knob's own handling edit the scope.
    virtual void setTimeDivKnob(int position) = 0;
    virtual void setSampleRateKnob(int index) = 0;
    // Shows the analog channels pane with `id` selected, its address in the address control.
    virtual void showChannelInPanel(ChannelId id) = 0;
    // Every panel reloads its controls from the active scope, and the panes are redrawn.
    virtual void RefreshAllPanels() = 0;
    // Opens the channel overview dialog modally without waiting for it; `closed` runs once
    // it is gone, however it went.
    virtual void showChannelOverview(std::function<void()> closed) = 0;
};
