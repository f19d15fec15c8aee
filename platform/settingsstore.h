#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user settings store (company "Dornwick", program "Varnesk"): sections of
// integer and text values, kept in ~/.config/Dornwick/Varnesk.conf. Every part of the
// program reads and writes its keys here with the defaults it owns.
class SettingsStore
{
public:
    static constexpr int kRecentFileCount = 9;

    SettingsStore();
    ~SettingsStore();

    // The process-wide store.
    static SettingsStore& instance();

    int readInt(const QString& section, const QString& key, int defaultValue) const;
    void writeInt(const QString& section, const QString& key, int value);
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const;
    void remove(const QString& section, const QString& key);

    // Section "HideDialogs", key "Dlg_%d".
    bool isDialogHidden(int dialogNumber) const;
    void setDialogHidden(int dialogNumber, bool hidden);

    // The recent-file list, newest first, at most kRecentFileCount paths.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

    // Writes pending changes to disk.
    void sync();
    // The file behind the store.
    QString fileName() const;

private:
    void writeRecentFiles(const QStringList& files);
    std::unique_ptr<QSettings> m_settings;
};
