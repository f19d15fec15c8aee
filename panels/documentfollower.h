#pragma once

#include "files/chartrecorderdoc.h"

#include <QPointer>

#include <functional>

// The active scope a panel follows: when another becomes active, the panel's connections to
// the one before go, and `wire` connects the panel to the new one. Panels learn of the scope's
// changes from the scope itself; the frame only says which scope is active.
class DocumentFollower
{
public:
    using Wire = std::function<void(CChartRecorderDoc&)>;
    DocumentFollower(QObject& panel, Wire wire) : m_panel(panel), m_wire(std::move(wire)) {}

    // Follows `active` (null while no scope is open) and hands it back.
    CChartRecorderDoc* follow(CChartRecorderDoc* active);
    CChartRecorderDoc* followed() const { return m_followed; }

    // For a wire: `handler` takes the scope's run state once the scope's own work on the
    // change is done (queued), and only while the scope lives.
    void onRunState(CChartRecorderDoc& doc, std::function<void(RunState)> handler);

private:
    QObject& m_panel;
    Wire m_wire;
    QPointer<CChartRecorderDoc> m_followed;
};
