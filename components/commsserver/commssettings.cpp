/*
 * Converts comms settings between the struct, the 19-element settings record and section "port" of
 * a profile file, driven by the kCommsSettingKeys table. Each row's member-pointer variant is
 * visited with Overloaded, so one loop serves ints, flags and texts alike. load() and fromRecord()
 * pass what they read through settled(). save() rewrites every key over the existing file, and
 * saveKey() writes one key. A compile-time check keeps each row's kind in step with its member's
 * type.
 */
#include "commssettings.h"

#include "platform/initext.h"

#include <QFileInfo>

#include <cstring>

namespace {

// Elements 9..18 hold the device path: ten int32 elements give exactly the kCommsDeviceBytes (40)
// bytes copied in and out.
constexpr int kDeviceFirst = 9;
constexpr std::int32_t kAccess32Flag = 1;
constexpr std::int32_t kLowWordFirstFlag = 2;
constexpr std::int32_t kUnitIdFlag = 4;
// Bits 8..15 of element 6 carry the unit id: unit 17 gives 4 | (17 << 8) = 0x1104 with its
// presence flag.
constexpr int kUnitIdShift = 8;

// Merges the lambdas into one visitor, so std::visit picks the overload by the member pointer's
// type; the deduction guide lets a braced list deduce F.
template <typename... F> struct Overloaded : F...
{
    using F::operator()...;
};
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

// Each row's member has the type its kind reads and writes.
constexpr bool kindsMatchMembers()
{
    for (const CommsSettingKey& k : kCommsSettingKeys) {
        const bool matches =
            std::visit(Overloaded{[&](std::int32_t CommsSettings::*) { return k.kind == CommsKeyKind::Int; },
                                  [&](bool CommsSettings::*) { return k.kind == CommsKeyKind::Flag; },
                                  [&](QString CommsSettings::*) {
                                      return k.kind == CommsKeyKind::Device || k.kind == CommsKeyKind::Name;
                                  }},
                       k.member);
        if (!matches)
            return false;
    }
    return true;
}
// A row whose kind disagrees with its member's type fails the build instead of reading or writing
// the member the wrong way.
static_assert(kindsMatchMembers());

QString keyText(QStringView name)
{
    // Wraps the table's static text without copying; the literals live for the whole program.
    return QString::fromRawData(name.data(), name.size());
}

// At most 39 bytes of UTF-8, cut on a character boundary so the text stays valid.
QByteArray deviceBytes(const QString& device)
{
    QByteArray bytes = device.toUtf8();
    if (bytes.size() < kCommsDeviceBytes)
        return bytes;
    // From 40 bytes on, the last byte is kept for the NUL. Start at index 39 and step back over
    // continuation bytes (10xxxxxx), so a multi-byte character is dropped whole: a 2-byte
    // character at 38..39 gives cut 38 and 38 bytes kept.
    int cut = kCommsDeviceBytes - 1;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

} // namespace

const CommsSettingKey& commsSettingKey(std::int32_t CommsSettings::*member)
{
    for (const CommsSettingKey& k : kCommsSettingKeys) {
        if (const auto* m = std::get_if<std::int32_t CommsSettings::*>(&k.member); m && *m == member)
            return k;
    }
    // Every int32 member has a row in the table, so the loop always returns before this point.
    Q_UNREACHABLE();
}

CommsSettings CommsSettings::settled() const
{
    const CommsSettings defaults;
    CommsSettings s = *this;
    for (const CommsSettingKey& k : kCommsSettingKeys) {
        std::visit(Overloaded{[&](std::int32_t CommsSettings::*m) {
                                  // An out-of-range value falls back to the member's default, not
                                  // the nearest bound: baud 0 becomes 19200, and parity 5 becomes
                                  // 0.
                                  if (s.*m < k.lowest || s.*m > k.highest)
                                      s.*m = defaults.*m;
                              },
                              [&](bool CommsSettings::*) {},
                              [&](QString CommsSettings::*m) {
                                  // The device is cut to at most 39 bytes, then ends at its first
                                  // NUL, so an embedded NUL drops everything after it.
                                  if (k.kind == CommsKeyKind::Device) {
                                      const QByteArray bytes = deviceBytes(s.*m);
                                      // A NUL ends the path in a record, and so here.
                                      s.*m = QString::fromUtf8(
                                          bytes.constData(),
                                          static_cast<qsizetype>(qstrnlen(bytes.constData(), bytes.size())));
                                  } else {
                                      s.*m = (s.*m).trimmed();
                                  }
                              }},
                   k.member);
    }
    return s;
}

CommsSettings CommsSettings::fromRecord(const CommsSettingsRecord& record)
{
    const auto& v = record.values;
    CommsSettings s;
    s.protocol = v[0];
    // A record that was never filled in (zeros) gives no baud rate or timeout of 0: settled().
    s.baud = v[1];
    s.parity = v[2];
    s.stopBits = v[3];
    s.tcpPort = v[4];
    s.timeoutMs = v[5];
    s.access32 = (v[6] & kAccess32Flag) != 0;
    s.lowWordFirst = (v[6] & kLowWordFirstFlag) != 0;
    // A record without a unit id (zeros) keeps the default rather than naming unit 0.
    if ((v[6] & kUnitIdFlag) != 0)
        s.tcpUnitId = (v[6] >> kUnitIdShift) & 0xFF;
    s.registerOffset = v[7];
    // settled() runs before the device is set, so the device is taken as the record holds it,
    // uncut. Element 8 is not read, so driveModel keeps its default.
    s = s.settled();
    // The device as the record holds it, all of its 40 bytes if it fills them.
    char bytes[kCommsDeviceBytes + 1] = {};
    std::memcpy(bytes, &v[kDeviceFirst], kCommsDeviceBytes);
    s.device = QString::fromUtf8(bytes, static_cast<qsizetype>(std::strlen(bytes)));
    return s;
}

CommsSettingsRecord CommsSettings::toRecord() const
{
    CommsSettingsRecord record;
    auto& v = record.values;
    v[0] = protocol;
    v[1] = baud;
    v[2] = parity;
    v[3] = stopBits;
    v[4] = tcpPort;
    v[5] = timeoutMs;
    // Both flags set and unit 1 give 1 | 2 | 4 | (1 << 8) = 0x107.
    v[6] = (access32 ? kAccess32Flag : 0) | (lowWordFirst ? kLowWordFirstFlag : 0);
    // A unit id outside 0..255 sets no presence bit, so fromRecord later keeps the default unit 1.
    if (tcpUnitId >= 0 && tcpUnitId <= 255)
        v[6] |= kUnitIdFlag | (tcpUnitId << kUnitIdShift);
    v[7] = registerOffset;
    const QByteArray bytes = deviceBytes(device);
    // deviceBytes caps the copy at 39 bytes, so at least one of the 40 bytes lies beyond the path.
    std::memcpy(&v[kDeviceFirst], bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return record;
}

bool CommsSettings::load(const QString& profilePath, CommsSettings& out)
{
    // An empty path, or a path that is not a regular file, returns false and leaves out untouched.
    if (profilePath.isEmpty() || !QFileInfo(profilePath).isFile())
        return false;
    const IniText ini = IniText::fromFile(profilePath);
    CommsSettings s;
    // Each read falls back to the member's own default value, so a missing key keeps it; any
    // nonzero flag reads as set.
    for (const CommsSettingKey& k : kCommsSettingKeys) {
        const QString key = keyText(k.name);
        std::visit(
            Overloaded{
                [&](std::int32_t CommsSettings::*m) { s.*m = ini.readInt(kCommsSection, key, s.*m); },
                [&](bool CommsSettings::*m) { s.*m = ini.readInt(kCommsSection, key, s.*m ? 1 : 0) != 0; },
                [&](QString CommsSettings::*m) { s.*m = ini.readString(kCommsSection, key, s.*m); }},
            k.member);
    }
    out = s.settled();
    return true;
}

bool CommsSettings::save(const QString& profilePath) const
{
    if (profilePath.isEmpty())
        return false;
    // Keep whatever else the file holds: the program writes its own keys there too.
    IniText ini = IniText::fromFile(profilePath);
    for (const CommsSettingKey& k : kCommsSettingKeys) {
        const QString key = keyText(k.name);
        std::visit(
            Overloaded{[&](std::int32_t CommsSettings::*m) { ini.writeInt(kCommsSection, key, this->*m); },
                       [&](bool CommsSettings::*m) { ini.writeInt(kCommsSection, key, this->*m ? 1 : 0); },
                       [&](QString CommsSettings::*m) { ini.writeString(kCommsSection, key, this->*m); }},
            k.member);
    }
    // The result is whether the whole file, other sections included, was written back.
    return ini.saveTo(profilePath);
}

bool CommsSettings::saveKey(const QString& profilePath, std::int32_t CommsSettings::*member,
                            std::int32_t value)
{
    // commsSettingKey supplies the key's name. The value is written as given, and load() settles
    // it later; an empty path is refused before the file is touched.
    return !profilePath.isEmpty() &&
           IniFile(profilePath).writeInt(kCommsSection, keyText(commsSettingKey(member).name), value);
}
