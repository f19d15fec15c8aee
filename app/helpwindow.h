#pragma once

#include "helpset.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// The help window: contents, index and full-text search beside the page shown.
class CHelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CHelpWindow(const QString& helpFolder, QWidget* parent = nullptr);

    void showContents();
    void showIndex();
    // Opens the search with an empty query.
    void showSearch();
    // The page of a dialog's template number (160, 163, 167, 175, 177, 217).
    void showTopic(int dialogTemplate);
    // Runs a search and lists the hits.
    void search(const QString& query);

    const HelpSet& helpSet() const { return m_set; }
    QString currentPage() const;
    QListWidget* searchResults() const { return m_results; }

private:
    void showPage(const QString& page);
    void bringUp(int tab);

    HelpSet m_set;
    QTabWidget* m_tabs;
    QTreeWidget* m_contents;
    QLineEdit* m_indexFilter;
    QListWidget* m_index;
    QLineEdit* m_query;
    QListWidget* m_results;
    QTextBrowser* m_browser;
    QString m_page;
};
