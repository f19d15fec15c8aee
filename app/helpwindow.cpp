/*
 * Shows the help set in a top-level window: a tab widget holds the Contents tree, the Index list
 * with its type-ahead box, and the Search page, beside a text browser. Every list item keeps its
 * page file name under Qt::UserRole. A click or activation passes that name to showPage, which
 * loads the page from the help folder and records it in m_page. The show* methods pick a tab and
 * bring the window to the front.
 */
#include "helpwindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(const QString& helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_set(helpFolder), m_tabs(new QTabWidget), m_contents(new QTreeWidget),
      m_indexFilter(new QLineEdit), m_index(new QListWidget), m_query(new QLineEdit),
      m_results(new QListWidget), m_browser(new QTextBrowser)
{
    setWindowTitle(QStringLiteral("Varnesk Help"));
    resize(900, 600);
    m_contents->setHeaderHidden(true);
    QList<QTreeWidgetItem*> parents;
    // parents holds the chain of open items, cut back to the entry's level. Levels 0,1,1,0 give A,
    // then B and C under A, then D at the root. A jump from 0 to 2 nests the item only one deeper,
    // under the last item.
    for (const HelpSet::Entry& e : m_set.contents()) {
        while (parents.size() > e.level)
            parents.removeLast();
        auto* item =
            parents.isEmpty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, e.title);
        item->setData(0, Qt::UserRole, e.page);
        parents.append(item);
    }
    m_contents->expandAll();
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { showPage(item->data(0, Qt::UserRole).toString()); });
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showPage(item->data(0, Qt::UserRole).toString()); });

    for (const HelpSet::Entry& e : m_set.index()) {
        auto* item = new QListWidgetItem(e.title, m_index);
        item->setData(Qt::UserRole, e.page);
    }
    // The filter hides nothing; it selects the first title that starts with the typed text, in any
    // case. When nothing matches, the selection stays where it was.
    connect(m_indexFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (int i = 0; i < m_index->count(); ++i) {
            QListWidgetItem* item = m_index->item(i);
            if (item->text().startsWith(text, Qt::CaseInsensitive)) {
                m_index->setCurrentItem(item);
                break;
            }
        }
    });
    auto open = [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); };
    connect(m_index, &QListWidget::itemActivated, this, open);
    connect(m_index, &QListWidget::itemClicked, this, open);
    connect(m_results, &QListWidget::itemActivated, this, open);
    connect(m_results, &QListWidget::itemClicked, this, open);

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_index);
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchRow = new QHBoxLayout;
    auto* listTopics = new QPushButton(QStringLiteral("&List Topics"));
    searchRow->addWidget(m_query);
    searchRow->addWidget(listTopics);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(m_results);
    connect(listTopics, &QPushButton::clicked, this, [this] { search(m_query->text()); });
    connect(m_query, &QLineEdit::returnPressed, this, [this] { search(m_query->text()); });

    m_tabs->addTab(m_contents, QStringLiteral("Contents"));
    m_tabs->addTab(indexPage, QStringLiteral("Index"));
    m_tabs->addTab(searchPage, QStringLiteral("Search"));
    // The browser follows links itself, and sourceChanged keeps m_page on the page that is shown.
    m_browser->setSearchPaths({m_set.folder()});
    m_browser->setOpenLinks(true);
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this](const QUrl& url) { m_page = url.fileName(); });

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // The browser gets three times the spare width given to the tabs.
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

QString CHelpWindow::currentPage() const
{
    return m_page;
}

void CHelpWindow::showPage(const QString& page)
{
    // An entry without a page leaves the current page in place.
    if (page.isEmpty())
        return;
    m_browser->setSource(QUrl::fromLocalFile(m_set.pagePath(page)));
    m_page = page;
}

// The tab numbers follow the addTab order: 0 Contents, 1 Index, 2 Search.
void CHelpWindow::bringUp(int tab)
{
    m_tabs->setCurrentIndex(tab);
    show();
    raise();
    activateWindow();
}

void CHelpWindow::showContents()
{
    // Loads the first contents page only when no page has been shown yet; otherwise the current
    // page stays.
    if (m_page.isEmpty() && !m_set.contents().isEmpty())
        showPage(m_set.contents().first().page);
    bringUp(0);
}

void CHelpWindow::showIndex()
{
    bringUp(1);
    m_indexFilter->setFocus();
}

void CHelpWindow::showSearch()
{
    // Each opening of Search starts with an empty query and no results.
    m_query->clear();
    m_results->clear();
    bringUp(2);
    m_query->setFocus();
}

void CHelpWindow::showTopic(int dialogTemplate)
{
    const QString page = m_set.topicPage(dialogTemplate);
    // A topic with no page falls back to the first contents page. With no contents either, the
    // empty name is ignored by showPage.
    showPage(page.isEmpty() && !m_set.contents().isEmpty() ? m_set.contents().first().page : page);
    bringUp(0);
}

void CHelpWindow::search(const QString& query)
{
    // The query is put in the box, so a search started from outside shows what it looked for.
    m_query->setText(query);
    m_results->clear();
    for (const HelpSet::Entry& e : m_set.search(query)) {
        auto* item = new QListWidgetItem(e.title, m_results);
        item->setData(Qt::UserRole, e.page);
    }
}
