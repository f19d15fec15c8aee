#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The help set of one language folder: its pages (HTML), table of contents, keyword
// index, the topic pages of the dialogs' Help buttons, and a full-text search.
class HelpSet
{
public:
    struct Entry
    {
        QString title;
        QString page;  // file name inside the folder
        int level = 0; // contents nesting
    };

    // Reads "contents.txt", "index.txt" and "topics.txt" (tab-separated lines) from `folder`.
    explicit HelpSet(const QString& folder);

    const QString& folder() const { return m_folder; }
    const QList<Entry>& contents() const { return m_contents; }
    const QList<Entry>& index() const { return m_index; }
    // The page of a dialog's template number; empty when none.
    QString topicPage(int topic) const { return m_topics.value(topic); }
    // Pages whose text holds every word of `query` (any case), in contents order.
    QList<Entry> search(const QString& query) const;
    QString pagePath(const QString& page) const;

private:
    QString m_folder;
    QList<Entry> m_contents;
    QList<Entry> m_index;
    QMap<int, QString> m_topics;
};
