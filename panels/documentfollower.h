#pragma once

#include "files/chartrecorderdoc.h"

#include <QPointer>

#include <functional>

// The active scope a panel follows: when another becomes active, the panel's connections to
// the one before go, and `wire` connects the panel to the new one.
class DocumentFollower
{
public:
    using Wire = std::function<void(CChartRecorderDoc&)>;
    DocumentFollower(QObject& panel, Wire wire) : m_panel(panel), m_wire(std::move(wire)) {}

    // Follows `active` (null while no scope is open) and hands it back.
    CChartRecorderDoc* follow(CChartRecorderDoc* active);
    CChartRecorderDoc* followed() const { return m_followed; }

private:
    QObject& m_panel;
    Wire m_wire;
    QPointer<CChartRecorderDoc> m_followed;
};
