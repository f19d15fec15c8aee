/*
 * Reads, edits and writes INI text as an ordered list of sections, each an ordered list of key and
 * value pairs, so text() gives keys back in the order they were first met. IniText works only in
 * memory: fromText builds it, the read and write calls reach it through the case-blind findSection
 * and findEntry, and text or saveTo turn it back into bytes. Binary structures pass through it as
 * hex with a trailing checksum. IniFile wraps one path, re-reading the file before each write and
 * saving at once, while its reads use the copy held since the last reload.
 */
#include "initext.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniText IniText::fromText(const QByteArray& text)
{
    IniText ini;
    Section* current = nullptr;
    // A header seen twice resumes the section made first, and a key repeated in a section keeps
    // its first position but takes the last value. The header name is the text between the
    // brackets as it stands, so "[ A ]" names " A ".
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString s = QString::fromUtf8(line);
        const QString trimmed = s.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2);
            current = ini.findSection(name);
            if (!current) {
                // Pushing may move the vector's storage, so current is taken from back()
                // afterwards rather than kept from before.
                ini.m_sections.push_back(Section{name, {}});
                current = &ini.m_sections.back();
            }
            continue;
        }
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue;
        // Only the key is trimmed; the value keeps any spaces after "=", so "k = v" stores " v".
        const QString key = s.left(eq).trimmed();
        const QString value = s.mid(eq + 1);
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (sameName(e.key, key)) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back(Entry{key, value});
    }
    return ini;
}

IniText IniText::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromText(file.readAll());
}

QByteArray IniText::text() const
{
    QByteArray out;
    // An empty IniText gives an empty byte array; values go out as stored, so spaces kept by
    // fromText round-trip unchanged.
    for (const Section& section : m_sections) {
        out += '[';
        out += section.name.toUtf8();
        out += "]\r\n";
        for (const Entry& e : section.entries) {
            out += e.key.toUtf8();
            out += '=';
            out += e.value.toUtf8();
            out += "\r\n";
        }
    }
    return out;
}

bool IniText::saveTo(const QString& path) const
{
    // Written whole and swapped in, so a reader never sees half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text();
    // On a short write or a failed commit, QSaveFile drops its temporary copy and the file at path
    // keeps its old contents.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

IniText::Section* IniText::findSection(const QString& name)
{
    for (Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniText::Section* IniText::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniText::Entry* IniText::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry& e : s->entries)
        if (sameName(e.key, key))
            return &e;
    return nullptr;
}

void IniText::writeString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries) {
        if (sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back(Entry{key, value});
}

void IniText::writeInt(const QString& section, const QString& key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

QString IniText::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = findEntry(section, key);
    return e ? e->value : defaultValue;
}

int IniText::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* e = findEntry(section, key);
    if (!e)
        return defaultValue;
    // Worked: "3000000000" wraps to -1294967296; "-5" becomes 4294967291 as quint32 and so -5;
    // "12abc" stops at 'a' and gives 12; "+" alone has no digits and gives the default. The ASCII
    // test keeps other scripts' digits, which isDigit accepts, out.
    const QString v = e->value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) {
        negative = v[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    // Digit runs past 4294967295 stay at that value, which the final cast turns into -1, or 1 when
    // negative.
    qint64 value = 0;
    while (i < v.size() && v[i].isDigit() && v[i].unicode() < 128) {
        value = value * 10 + (v[i].unicode() - '0');
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL; // saturate rather than overflow on absurd input
        ++i;
    }
    if (i == firstDigit)
        return defaultValue;
    // 32-bit wrap-around, as the classic reader gives for values above INT_MAX.
    return static_cast<int>(static_cast<quint32>(negative ? -value : value));
}

bool IniText::contains(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniText::encodeStruct(const QByteArray& bytes)
{
    // Worked: bytes 01 FF give "01FF", and their sum 0x100 keeps only 00, so the text is "01FF00";
    // an empty array gives just "00".
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 2 + 2);
    unsigned sum = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        sum += b;
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0xF]);
    }
    sum &= 0xFF;
    out += QLatin1Char(digits[sum >> 4]);
    out += QLatin1Char(digits[sum & 0xF]);
    return out;
}

std::optional<QByteArray> IniText::decodeStruct(const QString& text, int size)
{
    // The text must hold exactly size data pairs plus the checksum pair: size 2 needs 6
    // characters. Lower-case hex is accepted although encodeStruct writes upper case.
    if (size < 0 || text.size() % 2 != 0 || text.size() != 2 * size + 2)
        return std::nullopt;
    auto hex = [](QChar c) -> int {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(size);
    unsigned sum = 0;
    // The loop runs one pair past the data; that last pair (i == size) is compared with the low
    // byte of the running sum instead of being stored.
    for (int i = 0; i <= size; ++i) {
        const int hi = hex(text[2 * i]);
        const int lo = hex(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        const int b = hi * 16 + lo;
        if (i == size) {
            if (static_cast<unsigned>(b) != (sum & 0xFF))
                return std::nullopt;
        } else {
            sum += static_cast<unsigned>(b);
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}

void IniText::writeStruct(const QString& section, const QString& key, const QByteArray& bytes)
{
    writeString(section, key, encodeStruct(bytes));
}

std::optional<QByteArray> IniText::readStruct(const QString& section, const QString& key, int size) const
{
    const Entry* e = findEntry(section, key);
    if (!e)
        return std::nullopt;
    // A bad value gives nothing just as a missing key does, so callers cannot tell the two apart.
    return decodeStruct(e->value, size);
}

QStringList IniText::sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList IniText::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            out << e.key;
    return out;
}

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    reload();
}

// Replaces the held text whole; an unreadable file leaves it empty, so reads then give their
// defaults.
void IniFile::reload()
{
    m_text = IniText::fromFile(m_path);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Re-reading first keeps keys another writer added since the last load; without it saveTo
    // would write the stale copy over them. If saving fails, the new value stays in memory but not
    // on disk.
    reload();
    m_text.writeString(section, key, value);
    return m_text.saveTo(m_path);
}

bool IniFile::writeInt(const QString& section, const QString& key, qint64 value)
{
    return writeString(section, key, QString::number(value));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // Reads the copy held since the last reload or write, not the disk; call reload first to see
    // another writer's changes.
    return m_text.readString(section, key, defaultValue);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    return m_text.readInt(section, key, defaultValue);
}
