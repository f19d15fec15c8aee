#include "modbustransports.h"

// Placeholder until the Modbus transports land: no Modbus protocol is spoken yet.
std::unique_ptr<Transport> CreateModbusTcpTransport(const CommsSettings&)
{
    return nullptr;
}

std::unique_ptr<Transport> CreateModbusRtuTransport(const CommsSettings&)
{
    return nullptr;
}
