/*
 * Keeps the open scopes as non-owning pointers in opening order, the last being active, and builds
 * the main window's title.
 */
#include "scopelist.h"

#include <algorithm>

QString MainWindowTitle(const QString& scopeTitle)
{
    return scopeTitle.isEmpty() ? QStringLiteral("Varnesk") : QStringLiteral("Varnesk - %1").arg(scopeTitle);
}

void CScopeList::add(CChildFrame* scope)
{
    m_scopes.push_back(scope);
}

bool CScopeList::remove(CChildFrame* scope)
{
    const auto it = std::find(m_scopes.begin(), m_scopes.end(), scope);
    if (it == m_scopes.end())
        return false;
    m_scopes.erase(it);
    return true;
}

std::vector<CChildFrame*> CScopeList::takeAll()
{
    // Hands back the whole vector and leaves the member empty in one step.
    return std::exchange(m_scopes, {});
}
