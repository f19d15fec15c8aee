#pragma once

#include <QString>

#include <vector>

class CChildFrame;

// The main window's title: the program's name, then the active scope's title if any.
QString MainWindowTitle(const QString& scopeTitle = QString());

// The open scopes, oldest first; the newest is the active one. The program's one list
// of them: the frame, the application and, later, the panels and automation ask it.
class CScopeList
{
public:
    void add(CChildFrame* scope);
    // False when `scope` is not in the list.
    bool remove(CChildFrame* scope);
    // Empties the list without announcing anything (the frame is going).
    std::vector<CChildFrame*> takeAll();

    CChildFrame* active() const { return m_scopes.empty() ? nullptr : m_scopes.back(); }
    const std::vector<CChildFrame*>& all() const { return m_scopes; }
    int count() const { return static_cast<int>(m_scopes.size()); }
    bool isEmpty() const { return m_scopes.empty(); }

private:
    std::vector<CChildFrame*> m_scopes;
};
