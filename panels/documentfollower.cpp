/*
 * Keeps a panel connected to one scope document at a time. follow removes every connection from
 * the old document to the panel, then runs the wire callback on the new one. onRunState is a
 * helper for wires: it defers a run-state handler through the panel's event queue and skips it
 * once the document is destroyed.
 */
#include "documentfollower.h"

CChartRecorderDoc* DocumentFollower::follow(CChartRecorderDoc* active)
{
    // The same document again is neither disconnected nor rewired, so wiring runs only once per
    // switch.
    if (active == m_followed)
        return active;
    // A null signal and null slot disconnect everything from the old document to the panel,
    // including lambdas that use the panel as their context.
    if (m_followed)
        QObject::disconnect(m_followed, nullptr, &m_panel, nullptr);
    m_followed = active;
    if (active)
        m_wire(*active);
    return active;
}

void DocumentFollower::onRunState(CChartRecorderDoc& doc, std::function<void(RunState)> handler)
{
    QObject* panel = &m_panel;
    QObject::connect(&doc, &CChartRecorderDoc::runStateChanged, panel,
                     [panel, scope = QPointer<CChartRecorderDoc>(&doc), handler](RunState state) {
                         QMetaObject::invokeMethod(
                             panel,
                             [scope, handler, state] {
                                 // The QPointer is checked when the queued call runs, because the
                                 // document may be gone by then.
                                 if (scope)
                                     handler(state);
                             },
                             Qt::QueuedConnection);
                     });
}
