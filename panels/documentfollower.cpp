#include "documentfollower.h"

CChartRecorderDoc* DocumentFollower::follow(CChartRecorderDoc* active)
{
    if (active == m_followed)
        return active;
    if (m_followed)
        QObject::disconnect(m_followed, nullptr, &m_panel, nullptr);
    m_followed = active;
    if (active)
        m_wire(*active);
    return active;
}
