/*
 * Reads a help folder's three tab-separated tables into the contents, index and topic map once, at
 * construction, and later searches the contents' pages for whole words. readTable feeds all three
 * tables, and plainText strips markup so that a search matches only a page's visible text. Results
 * follow contents order, with each page at most once.
 */
#include "helpset.h"

#include <QDir>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// Yields no rows when the file cannot be opened, so a missing table leaves its list or map empty.
// Blank lines and lines starting with '#' are skipped.
QList<QStringList> readTable(const QString& path)
{
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        rows.append(line.split(QLatin1Char('\t')));
    }
    return rows;
}

// Tags become spaces rather than nothing, so words on either side stay apart:
// "<td>A</td><td>B</td>" gives " A  B ", where \b finds both A and B.
QString plainText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(tags, QStringLiteral(" "));
    return text;
}

} // namespace

HelpSet::HelpSet(const QString& folder) : m_folder(QDir(folder).absolutePath())
{
    for (const QStringList& row : readTable(pagePath(QStringLiteral("contents.txt")))) {
        if (row.size() < 2)
            continue;
        // Leading spaces give the nesting, two per level: "    Cursors" has four spaces, so its
        // level is 2. Rows with fewer than two fields are dropped.
        int level = 0;
        QString title = row[0];
        while (title.startsWith(QLatin1Char(' '))) {
            title.remove(0, 1);
            ++level;
        }
        m_contents.append({title, row[1].trimmed(), level / 2});
    }
    for (const QStringList& row : readTable(pagePath(QStringLiteral("index.txt"))))
        if (row.size() >= 2)
            m_index.append({row[0].trimmed(), row[1].trimmed(), 0});
    for (const QStringList& row : readTable(pagePath(QStringLiteral("topics.txt"))))
        if (row.size() >= 2)
            m_topics.insert(row[0].trimmed().toInt(), row[1].trimmed());
}

QString HelpSet::pagePath(const QString& page) const
{
    return m_folder + QLatin1Char('/') + page;
}

QList<HelpSet::Entry> HelpSet::search(const QString& query) const
{
    QList<Entry> hits;
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank query finds nothing, rather than every page.
    if (words.isEmpty())
        return hits;
    for (const Entry& e : m_contents) {
        // Every search reads each page from disk again; a page that cannot be opened is skipped.
        QFile file(pagePath(e.page));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = plainText(QString::fromUtf8(file.readAll()));
        bool all = true;
        for (const QString& w : words) {
            // Whole words: "bar" should not find every "toolbar".
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(w)),
                                          QRegularExpression::CaseInsensitiveOption);
            all = all && text.contains(word);
        }
        // A page listed twice in the contents is kept only once, at its first place.
        if (all && std::none_of(hits.begin(), hits.end(), [&](const Entry& h) { return h.page == e.page; }))
            hits.append(e);
    }
    return hits;
}
