#include "commssettings.h"

#include "platform/initext.h"

#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <mutex>

namespace {

const QString kSection = QStringLiteral("port");
constexpr int kDeviceFirst = 9;
constexpr int kDeviceBytes = 40;
constexpr std::int32_t kAccess32Flag = 1;
constexpr std::int32_t kLowWordFirstFlag = 2;
constexpr std::int32_t kUnitIdFlag = 4;
constexpr int kUnitIdShift = 8;

// At most 39 bytes of UTF-8, cut on a character boundary so the text stays valid.
QByteArray deviceBytes(const QString& device)
{
    QByteArray bytes = device.toUtf8();
    if (bytes.size() < kDeviceBytes)
        return bytes;
    int cut = kDeviceBytes - 1;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

// The record has no room for a name, and records never leave the process: a model's name
// travels as its number in this process-wide list (1 and up; 0 is the default model).
std::mutex g_modelsMutex;
QStringList g_models;

std::int32_t modelNumber(const QString& model)
{
    if (model.isEmpty())
        return 0;
    std::lock_guard lock(g_modelsMutex);
    qsizetype at = g_models.indexOf(model);
    if (at < 0) {
        g_models.append(model);
        at = g_models.size() - 1;
    }
    return static_cast<std::int32_t>(at + 1);
}

QString modelOfNumber(std::int32_t number)
{
    std::lock_guard lock(g_modelsMutex);
    return number >= 1 && number <= g_models.size() ? g_models[number - 1] : QString();
}

} // namespace

CommsSettings CommsSettings::fromRecord(const CommsSettingsRecord& record)
{
    const auto& v = record.values;
    const CommsSettings defaults;
    CommsSettings s;
    s.protocol = v[0];
    // A record that was never filled in (zeros) must not give a baud rate or timeout of 0.
    s.baud = v[1] > 0 ? v[1] : defaults.baud;
    s.parity = v[2] >= 0 && v[2] <= 2 ? v[2] : defaults.parity;
    s.stopBits = v[3] == 1 || v[3] == 2 ? v[3] : defaults.stopBits;
    s.tcpPort = v[4] > 0 && v[4] <= 65535 ? v[4] : defaults.tcpPort;
    s.timeoutMs = v[5] > 0 ? v[5] : defaults.timeoutMs;
    s.access32 = (v[6] & kAccess32Flag) != 0;
    s.lowWordFirst = (v[6] & kLowWordFirstFlag) != 0;
    // A record without a unit id (zeros) keeps the default rather than naming unit 0.
    s.tcpUnitId = (v[6] & kUnitIdFlag) != 0 ? (v[6] >> kUnitIdShift) & 0xFF : defaults.tcpUnitId;
    s.registerOffset = v[7];
    s.driveModel = modelOfNumber(v[8]);
    char bytes[kDeviceBytes + 1] = {};
    std::memcpy(bytes, &v[kDeviceFirst], kDeviceBytes);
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
    v[6] = (access32 ? kAccess32Flag : 0) | (lowWordFirst ? kLowWordFirstFlag : 0);
    if (tcpUnitId >= 0 && tcpUnitId <= 255)
        v[6] |= kUnitIdFlag | (tcpUnitId << kUnitIdShift);
    v[7] = registerOffset;
    v[8] = modelNumber(driveModel);
    const QByteArray bytes = deviceBytes(device);
    std::memcpy(&v[kDeviceFirst], bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return record;
}

bool CommsSettings::load(const QString& profilePath, CommsSettings& out)
{
    if (profilePath.isEmpty() || !QFileInfo(profilePath).isFile())
        return false;
    const IniText ini = IniText::fromFile(profilePath);
    CommsSettings s;
    s.protocol = ini.readInt(kSection, QStringLiteral("Protocol"), s.protocol);
    s.device = ini.readString(kSection, QStringLiteral("Device"), s.device);
    s.baud = ini.readInt(kSection, QStringLiteral("Baud"), s.baud);
    s.parity = ini.readInt(kSection, QStringLiteral("Parity"), s.parity);
    s.stopBits = ini.readInt(kSection, QStringLiteral("StopBits"), s.stopBits);
    s.tcpPort = ini.readInt(kSection, QStringLiteral("TcpPort"), s.tcpPort);
    s.timeoutMs = ini.readInt(kSection, QStringLiteral("TimeoutMs"), s.timeoutMs);
    s.access32 = ini.readInt(kSection, QStringLiteral("Access32"), s.access32 ? 1 : 0) != 0;
    s.registerOffset = ini.readInt(kSection, QStringLiteral("RegisterOffset"), s.registerOffset);
    s.lowWordFirst = ini.readInt(kSection, QStringLiteral("LowWordFirst"), s.lowWordFirst ? 1 : 0) != 0;
    s.tcpUnitId = ini.readInt(kSection, QStringLiteral("TcpUnitId"), s.tcpUnitId);
    s.driveModel = ini.readString(kSection, QStringLiteral("DriveModel"), s.driveModel).trimmed();
    // Values out of range and an over-long device are taken the way a settings record takes them.
    out = fromRecord(s.toRecord());
    return true;
}

bool CommsSettings::save(const QString& profilePath) const
{
    if (profilePath.isEmpty())
        return false;
    // Keep whatever else the file holds: the program writes its own keys there too.
    IniText ini = IniText::fromFile(profilePath);
    ini.writeInt(kSection, QStringLiteral("Protocol"), protocol);
    ini.writeString(kSection, QStringLiteral("Device"), device);
    ini.writeInt(kSection, QStringLiteral("Baud"), baud);
    ini.writeInt(kSection, QStringLiteral("Parity"), parity);
    ini.writeInt(kSection, QStringLiteral("StopBits"), stopBits);
    ini.writeInt(kSection, QStringLiteral("TcpPort"), tcpPort);
    ini.writeInt(kSection, QStringLiteral("TimeoutMs"), timeoutMs);
    ini.writeInt(kSection, QStringLiteral("Access32"), access32 ? 1 : 0);
    ini.writeInt(kSection, QStringLiteral("RegisterOffset"), registerOffset);
    ini.writeInt(kSection, QStringLiteral("LowWordFirst"), lowWordFirst ? 1 : 0);
    ini.writeInt(kSection, QStringLiteral("TcpUnitId"), tcpUnitId);
    ini.writeString(kSection, QStringLiteral("DriveModel"), driveModel);
    return ini.saveTo(profilePath);
}
