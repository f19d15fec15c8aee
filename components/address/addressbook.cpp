/*
 * Reads and writes node address entries in an INI addresses file and judges typed node addresses.
 * Each key has two sections, one for the address and protocol and one for the history. Loading
 * fills a fresh entry and copies it over the caller's only when an address is stored. Saving
 * merges the history the file already holds, the entry's history and, optionally, the current
 * address. The address checks answer Invalid, Intermediate or Acceptable, so an input validator
 * can allow text that is still being typed.
 */
#include "addressbook.h"

#include "drive/ipnode.h"
#include "platform/initext.h"

#include <algorithm>

#include <array>

namespace {

QString CommsSection(const QString& key)
{
    return key + QLatin1String(AddressBook::kCommsSuffix);
}

QString HistorySection(const QString& key)
{
    return key + QLatin1String(AddressBook::kHistorySuffix);
}

bool IsDigits(QStringView text)
{
    // An empty view counts as digits, so callers test emptiness themselves where it matters.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

namespace AddressBook {

bool LoadAddress(const QString& file, const QString& key, AddressEntry& entry)
{
    const IniText ini = IniText::fromFile(file);
    const QString comms = CommsSection(key);
    const QString addressKey = QLatin1String(kAddressKey);
    if (!ini.contains(comms, addressKey))
        return false;
    AddressEntry loaded;
    loaded.address = ini.readString(comms, addressKey);
    // The caller's protocol is the fallback when the file has an address but no protocol.
    loaded.protocol = ini.readInt(comms, QLatin1String(kProtocolKey), entry.protocol);
    const QString history = HistorySection(key);
    for (const ProtocolHistoryName& h : kProtocolHistory) {
        const QString value = ini.readString(history, QString::fromLatin1(h.key));
        // Empty history values are skipped, so a protocol with no saved address has no map entry.
        if (!value.isEmpty())
            loaded.history[protocolId(h.protocol)] = value;
    }
    entry = loaded;
    return true;
}

bool SaveAddress(const QString& file, const QString& key, const AddressEntry& entry, bool keepHistory)
{
    IniFile ini(file);
    const QString comms = CommsSection(key);
    bool ok = ini.writeString(comms, QLatin1String(kAddressKey), entry.address);
    // Each write is done even after an earlier one failed; ok only remembers that one failed.
    ok = ini.writeInt(comms, QLatin1String(kProtocolKey), entry.protocol) && ok;

    const QString section = HistorySection(key);
    for (const ProtocolHistoryName& h : kProtocolHistory) {
        const QString name = QString::fromLatin1(h.key);
        // The file's value is the starting point, so protocols absent from the entry keep what was
        // stored.
        QString value = ini.readString(section, name);
        if (const auto it = entry.history.find(protocolId(h.protocol)); it != entry.history.end())
            value = it->second;
        // With keepHistory the current address wins over both earlier values for its own protocol.
        if (keepHistory && entry.protocol == h.protocol)
            value = entry.address;
        ok = ini.writeString(section, name, value) && ok;
    }
    return ok;
}

} // namespace AddressBook

namespace NodeAddressRules {

namespace {

Validity CheckIp(const QString& text)
{
    if (ParseIpNodeAddress(text))
        return Validity::Acceptable;
    // While typing, any prefix of "(a.b.c.d)" or "(a.b.c.d:port)" is on its way, and so is
    // the bare form, which Fixup puts in parentheses.
    QStringView body(text);
    const bool opened = body.startsWith(QLatin1Char('('));
    if (opened)
        body = body.mid(1);
    const bool closed = body.endsWith(QLatin1Char(')'));
    if (closed)
        body.chop(1);
    // A closing bracket without an opening one, or any bracket inside the body, can never become
    // valid.
    if ((closed && !opened) || body.contains(QLatin1Char(')')) || body.contains(QLatin1Char('(')))
        return Validity::Invalid;
    const qsizetype colon = body.indexOf(QLatin1Char(':'));
    const QStringView host = colon >= 0 ? body.left(colon) : body;
    const auto parts = host.split(QLatin1Char('.'));
    if (parts.size() > 4)
        return Validity::Invalid;
    for (QStringView part : parts) {
        // Empty parts are allowed because the user may be between dots, e.g. "(192.168." gives the
        // parts "192", "168" and "" and is Intermediate.
        if (part.size() > 3 || !IsDigits(part) || (!part.isEmpty() && part.toInt() > 255))
            return Validity::Invalid;
    }
    if (colon >= 0) {
        // A port follows a whole address only.
        const QStringView port = body.mid(colon + 1);
        const bool wholeHost = parts.size() == 4 && std::none_of(parts.begin(), parts.end(),
                                                                 [](QStringView p) { return p.isEmpty(); });
        if (!wholeHost || port.size() > 5 || !IsDigits(port) || (!port.isEmpty() && port.toInt() > 65535))
            return Validity::Invalid;
    }
    return Validity::Intermediate;
}

Validity CheckNodeNumber(const QString& text)
{
    if (text.isEmpty())
        return Validity::Intermediate;
    if (text.size() > 3 || !IsDigits(text))
        return Validity::Invalid;
    const int node = text.toInt();
    if (node > 247)
        return Validity::Invalid;
    // "0" or "000" may still grow into a valid number, so they are Intermediate; "248" is Invalid.
    return node >= 1 ? Validity::Acceptable : Validity::Intermediate;
}

} // namespace

Validity Check(const QString& text, std::int32_t protocol)
{
    return protocol == Protocol::TcpIp ? CheckIp(text) : CheckNodeNumber(text);
}

QString Fixup(const QString& text, std::int32_t protocol)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    if (protocol == Protocol::TcpIp && !out.isEmpty() && !out.startsWith(QLatin1Char('(')) &&
        !out.endsWith(QLatin1Char(')')))
        out = QLatin1Char('(') + out + QLatin1Char(')');
    return out;
}

} // namespace NodeAddressRules
