/*
 * Wraps one QSettings in the native format and user scope, addressing each value as "section/key".
 * On top of the plain read and write calls it keeps a hidden flag per dialog number and a
 * recent-file list stored as keys File1 to File9 in one section.
 */
#include "settingsstore.h"

#include "folders.h"

#include <QSettings>

namespace {

QString fullKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

const QString kRecentSection = QStringLiteral("Recent File List");

} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromLatin1(Folders::kCompany),
                                             QString::fromLatin1(Folders::kProgram)))
{
}

SettingsStore::~SettingsStore() = default;

// Built on the first call and kept for the rest of the process.
SettingsStore& SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

int SettingsStore::readInt(const QString& section, const QString& key, int defaultValue) const
{
    // ok is false both for a missing key and for text that is not a whole number, and either gives
    // the default.
    bool ok = false;
    const int value = m_settings->value(fullKey(section, key)).toInt(&ok);
    return ok ? value : defaultValue;
}

void SettingsStore::writeInt(const QString& section, const QString& key, int value)
{
    m_settings->setValue(fullKey(section, key), value);
}

QString SettingsStore::readString(const QString& section, const QString& key,
                                  const QString& defaultValue) const
{
    const QVariant v = m_settings->value(fullKey(section, key));
    // Only a missing key gives the default; a stored empty string comes back empty.
    return v.isValid() ? v.toString() : defaultValue;
}

void SettingsStore::writeString(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(fullKey(section, key), value);
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return m_settings->contains(fullKey(section, key));
}

void SettingsStore::remove(const QString& section, const QString& key)
{
    m_settings->remove(fullKey(section, key));
}

bool SettingsStore::isDialogHidden(int dialogNumber) const
{
    return readInt(QStringLiteral("HideDialogs"), QStringLiteral("Dlg_%1").arg(dialogNumber), 0) != 0;
}

void SettingsStore::setDialogHidden(int dialogNumber, bool hidden)
{
    writeInt(QStringLiteral("HideDialogs"), QStringLiteral("Dlg_%1").arg(dialogNumber), hidden ? 1 : 0);
}

QStringList SettingsStore::recentFiles() const
{
    QStringList files;
    // Empty or missing slots are skipped, so the list closes up any gaps.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = readString(kRecentSection, QStringLiteral("File%1").arg(i));
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

void SettingsStore::writeRecentFiles(const QStringList& files)
{
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        // Slots past the list's end are removed, so a shorter list leaves no stale paths behind.
        if (i <= files.size())
            writeString(kRecentSection, key, files[i - 1]);
        else
            remove(kRecentSection, key);
    }
}

void SettingsStore::addRecentFile(const QString& path)
{
    // Worked: with a, b, c stored, adding b gives b, a, c; a tenth distinct path pushes the oldest
    // out. Matching is exact, so one path written with different case is kept twice.
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFileCount)
        files.removeLast();
    writeRecentFiles(files);
}

void SettingsStore::removeRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    writeRecentFiles(files);
}

void SettingsStore::sync()
{
    m_settings->sync();
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}
