// The Modbus transports as a module of their own: the comms server loads it, and with it
// Qt's network and serial bus libraries, only when a Modbus protocol is first used.
#include "modbustransports.h"

#include "components/commsserver/commsserver.h"

extern "C" Q_DECL_EXPORT Transport* VarneskCreateModbusTransport(std::int32_t protocol,
                                                                 const CommsSettings& settings)
{
    switch (static_cast<Protocol>(protocol)) {
    case Protocol::TcpIp:
        return CreateModbusTcpTransport(settings).release();
    case Protocol::QrRtu:
        return CreateModbusRtuTransport(settings).release();
    default:
        return nullptr;
    }
}
