/*
 * Maps the protocol numbers stored in files and records to the Protocol enum, and maps each
 * protocol to its status-line name, its default node address and its addresses-file history key.
 */
#include "protocol.h"

#include "ipnode.h"

std::optional<Protocol> protocolFromId(std::int32_t id)
{
    // A number is accepted only when it equals a listed enumerator, so 6, 7 or 0 give nullopt even
    // though the cast itself compiles.
    switch (static_cast<Protocol>(id)) {
    case Protocol::Ansi:
    case Protocol::QrNet:
    case Protocol::QrRtu:
    case Protocol::TcpIp:
    case Protocol::Px41Mon:
    case Protocol::Simulated:
        return static_cast<Protocol>(id);
    }
    return std::nullopt;
}

Protocol protocolOr(std::int32_t id, Protocol fallback)
{
    return protocolFromId(id).value_or(fallback);
}

QString protocolShortName(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Simulated:
        return QStringLiteral("the simulated drives");
    case Protocol::QrRtu:
        return QStringLiteral("Modbus RTU");
    case Protocol::TcpIp:
        return QStringLiteral("Modbus TCP");
    default:
        // Protocols without a name of their own show their stored number, so Ansi reads "protocol
        // 1".
        return QStringLiteral("protocol %1").arg(protocolId(protocol));
    }
}

QString defaultNodeAddress(Protocol protocol)
{
    return isIpProtocol(protocol) ? QString::fromLatin1(kDefaultIpNodeAddress) : QStringLiteral("1");
}

QString protocolHistoryKey(Protocol protocol)
{
    // A linear scan of the five-entry table; Simulated has no entry and so gets the empty text.
    for (const ProtocolHistoryName& name : kProtocolHistory)
        if (name.protocol == protocol)
            return QString::fromLatin1(name.key);
    return {};
}
