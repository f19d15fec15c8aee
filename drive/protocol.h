#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The comms protocols by the fixed numbers the comms settings, the addresses file and the
// settings record's first element carry.
enum class Protocol : std::int32_t
{
    Ansi = 1,      // not spoken here: registering fails with ProtocolNotAvailable
    QrNet = 2,     // not spoken here
    QrRtu = 3,     // Modbus RTU on a serial line; node numbers 1..247
    TcpIp = 4,     // Modbus TCP; node "(a.b.c.d)" or "(a.b.c.d:port)"
    Px41Mon = 5,   // not spoken here
    Simulated = 8, // simulated drives built into the server; the default
};

inline constexpr Protocol kDefaultProtocol = Protocol::Simulated;

// The number a file or record stores for a protocol.
constexpr std::int32_t protocolId(Protocol protocol)
{
    return static_cast<std::int32_t>(protocol);
}
// The protocol of a stored number; nullopt for a number no protocol has.
std::optional<Protocol> protocolFromId(std::int32_t id);
// As protocolFromId, and `fallback` for a number no protocol has.
Protocol protocolOr(std::int32_t id, Protocol fallback);

// A protocol as a status line names it ("Modbus TCP").
QString protocolShortName(Protocol protocol);

// Whether nodes are reached by IP address rather than by node number.
constexpr bool isIpProtocol(Protocol protocol)
{
    return protocol == Protocol::TcpIp;
}

// The node address a channel takes under a protocol when none is chosen: the example IP
// node address under TCP/IP, node "1" under every other protocol.
QString defaultNodeAddress(Protocol protocol);

// The addresses file keeps the last address used under each protocol; these are the
// keys, in the order the address control writes them. The simulated drives have none.
struct ProtocolHistoryName
{
    Protocol protocol;
    const char* key;
};
inline constexpr std::array<ProtocolHistoryName, 5> kProtocolHistory{{
    {Protocol::TcpIp, "LastTCP"},
    {Protocol::QrRtu, "LastQRRTU"},
    {Protocol::Ansi, "LastANSI"},
    {Protocol::Px41Mon, "LastPX41Mon"},
    {Protocol::QrNet, "LastQRNet"},
}};
// The history key of a protocol, or an empty text for a protocol without one.
QString protocolHistoryKey(Protocol protocol);

// A protocol number as stored (which may name no protocol) compares with a protocol by its
// number.
constexpr bool operator==(std::int32_t id, Protocol protocol)
{
    return id == protocolId(protocol);
}
