#include "nodeaddress.h"

#include "drive/protocol.h"

QString ApplyNodeAddressDefaults(const QString& address, std::int32_t protocol)
{
    if (address.isEmpty() || address == QLatin1String("(127.0.0.1)"))
        return defaultNodeAddress(protocolOr(protocol, kDefaultProtocol));
    // Serial node numbers have at most three digits; anything longer came from another protocol.
    if (protocol == Protocol::QrRtu && address.size() > 3)
        return QStringLiteral("1");
    return address;
}
