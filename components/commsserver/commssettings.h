#pragma once

#include "objectrecord.h"

#include "drive/protocol.h"

#include <QString>

#include <cstdint>

// The comms server's settings, decoded from the 19-element settings record.
// Element 0 is the protocol id (the only element the program reads); the rest is
// the server's own:
//   [1] baud rate            [2] parity 0 none, 1 odd, 2 even   [3] stop bits
//   [4] TCP port              [5] response timeout, ms
//   [6] flags: bit 0 32-bit access, bit 1 low word first, bit 2 a unit id in bits 8..15
//   [7] register offset: register = menu * 100 + parameter + offset (default -1)
//   [8] drive model: 0 the default, else a number the process gave the model's name
//   [9..18] serial device path, UTF-8, NUL padded (40 bytes)
// A named set is stored in the profile file named by the settings name, section
// "port": key "Protocol" (the program writes it too) and "Device", "Baud", "Parity",
// "StopBits", "TcpPort", "TimeoutMs", "Access32", "RegisterOffset", "DriveModel" (a file
// without it, written before the key existed, gives the default model), "LowWordFirst"
// and "TcpUnitId" (missing: high word first and unit id 1, as before they existed).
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

    static CommsSettings fromRecord(const CommsSettingsRecord& record);
    CommsSettingsRecord toRecord() const;

    // Reads section "port" of the profile file; keys that are missing keep their defaults.
    // False when the file does not exist.
    static bool load(const QString& profilePath, CommsSettings& out);
    // Writes every key of section "port"; false when the file cannot be written.
    bool save(const QString& profilePath) const;

    bool operator==(const CommsSettings&) const = default;
};
