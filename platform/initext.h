#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// An INI text of "[Section]" and "key=value" lines with CR LF line ends, kept in the
// order the keys were first written. It is the settings text embedded in scope files,
// the addresses file and the comms settings profile, so its output must be byte-exact:
// QSettings reorders and escapes and cannot serve here. Section and key names match
// without regard to case, as the classic profile functions do.
class IniText
{
public:
    IniText() = default;

    // Parses a text with CR LF or LF line ends. Lines before the first section and
    // lines without "=" are ignored; the first "=" splits key from value.
    static IniText fromText(const QByteArray& text);
    // Reads a whole file; an unreadable or missing file gives an empty text.
    static IniText fromFile(const QString& path);

    // The whole text: each section's header then its keys, CR LF after every line.
    QByteArray text() const;
    // Writes text() to the file; false when the file cannot be written.
    bool saveTo(const QString& path) const;

    // A new key goes to the end of its section, a new section to the end of the
    // text; rewriting a key changes its value in place.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, qint64 value);

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // As the profile integer reader: an optional sign and the leading decimal digits of
    // the value; the default when the key is missing or has no leading digits.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    bool contains(const QString& section, const QString& key) const;

    // The binary structure form: two upper-case hex digits per byte, then two hex digits
    // of the byte sum modulo 256.
    void writeStruct(const QString& section, const QString& key, const QByteArray& bytes);
    // The bytes of a structure of `size` bytes; nothing when the key is missing, the text
    // has the wrong length, odd length, a non-hex digit, or a checksum that does not match.
    std::optional<QByteArray> readStruct(const QString& section, const QString& key, int size) const;
    static QString encodeStruct(const QByteArray& bytes);
    static std::optional<QByteArray> decodeStruct(const QString& text, int size);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool isEmpty() const { return m_sections.empty(); }

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;

    std::vector<Section> m_sections;
};

// A profile file: every write goes to disk at once, as the classic profile writer does,
// so another reader of the file (the scope file writer, the comms server) sees it.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    // Re-reads the file from disk (another writer may have changed it).
    void reload();
    const IniText& text() const { return m_text; }

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, qint64 value);
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInt(const QString& section, const QString& key, int defaultValue) const;

private:
    QString m_path;
    IniText m_text;
};
