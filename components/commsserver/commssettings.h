#pragma once

#include "objectrecord.h"

#include "drive/protocol.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <span>
#include <variant>

// The comms server's settings, decoded from the 19-element settings record.
// Element 0 is the protocol id (the only element the program reads); the rest is
// the server's own:
//   [1] baud rate            [2] parity 0 none, 1 odd, 2 even   [3] stop bits
//   [4] TCP port              [5] response timeout, ms
//   [6] flags: bit 0 32-bit access, bit 1 low word first, bit 2 a unit id in bits 8..15
//   [7] register offset: register = menu * 100 + parameter + offset (default -1)
//   [8] 0: a record has no room for the drive model's name, so a record written over
//       settings leaves their model as it is; a whole named set carries it
//       (ICommsServer::ApplyNamedCommsSettings)
//   [9..18] serial device path, UTF-8, NUL padded (40 bytes)
// A named set is stored in the profile file named by the settings name, section "port",
// one key per member as kCommsSettingKeys lists them.
struct CommsSettings
{
    std::int32_t protocol = protocolId(kDefaultProtocol);
    std::int32_t baud = 19200;
    std::int32_t parity = 0;
    std::int32_t stopBits = 1;
    std::int32_t tcpPort = 502;
    std::int32_t timeoutMs = 200;
    bool access32 = false;
    bool lowWordFirst = false; // with 32-bit access: the low word comes first
    std::int32_t registerOffset = -1;
    // The Modbus unit id sent over TCP (0..255), where the IP address picks the drive but a
    // drive or gateway still checks the unit id.
    std::int32_t tcpUnitId = 1;
    QString device; // at most 39 bytes of UTF-8
    // The drive model on the link, as the text its database file name contains: a Modbus
    // register carries no decimal places, the model's database does. Empty: the model the
    // simulated drives answer as.
    QString driveModel;

    // The response timeout in force: at least 10 ms, whatever the set holds.
    int responseTimeoutMs() const { return timeoutMs < 10 ? 10 : timeoutMs; }

    // Each value out of its key's range replaced by the default, the device cut and the
    // model trimmed: what a set read from a file or a record holds.
    CommsSettings settled() const;

    static CommsSettings fromRecord(const CommsSettingsRecord& record);
    CommsSettingsRecord toRecord() const;

    // Reads section "port" of the profile file; keys that are missing keep their defaults,
    // values are settled(). False when the file does not exist.
    static bool load(const QString& profilePath, CommsSettings& out);
    // Writes every key of section "port"; false when the file cannot be written.
    bool save(const QString& profilePath) const;
    // Writes the key of `member` alone, leaving the rest of the file as it is.
    static bool saveKey(const QString& profilePath, std::int32_t CommsSettings::*member, std::int32_t value);

    bool operator==(const CommsSettings&) const = default;
};

// How a key is written and what its rule takes back from a file or a record.
enum class CommsKeyKind
{
    Int,    // decimal; outside [lowest, highest] it gives the default
    Flag,   // 0 or 1; any other number reads as set
    Device, // text of at most kCommsDeviceBytes - 1 bytes of UTF-8, cut on a character boundary
    Name,   // text without surrounding blanks
};

struct CommsSettingKey
{
    QStringView name;
    CommsKeyKind kind;
    std::variant<std::int32_t CommsSettings::*, bool CommsSettings::*, QString CommsSettings::*> member;
    std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t highest = std::numeric_limits<std::int32_t>::max();
};

// The room the settings record gives the device path, its terminating NUL included.
inline constexpr int kCommsDeviceBytes = 40;

inline const QString kCommsSection = QStringLiteral("port");

// Section "port" in the order it is written. The word order, the unit id and the model
// came later: a file without them reads high word first, unit 1 and the default model.
inline constexpr CommsSettingKey kCommsSettingKeys[] = {
    {u"Protocol", CommsKeyKind::Int, &CommsSettings::protocol},
    {u"Device", CommsKeyKind::Device, &CommsSettings::device},
    {u"Baud", CommsKeyKind::Int, &CommsSettings::baud, 1},
    {u"Parity", CommsKeyKind::Int, &CommsSettings::parity, 0, 2},
    {u"StopBits", CommsKeyKind::Int, &CommsSettings::stopBits, 1, 2},
    {u"TcpPort", CommsKeyKind::Int, &CommsSettings::tcpPort, 1, 65535},
    {u"TimeoutMs", CommsKeyKind::Int, &CommsSettings::timeoutMs, 1},
    {u"Access32", CommsKeyKind::Flag, &CommsSettings::access32},
    {u"RegisterOffset", CommsKeyKind::Int, &CommsSettings::registerOffset},
    {u"LowWordFirst", CommsKeyKind::Flag, &CommsSettings::lowWordFirst},
    {u"TcpUnitId", CommsKeyKind::Int, &CommsSettings::tcpUnitId, 0, 255},
    {u"DriveModel", CommsKeyKind::Name, &CommsSettings::driveModel},
};

// The row of `member`; every member has one.
const CommsSettingKey& commsSettingKey(std::int32_t CommsSettings::*member);
