#pragma once

#include "../transport.h"

#include <memory>

// Real drives over Modbus: a parameter menu.parameter is the holding register
// menu * 100 + parameter + registerOffset (default -1), 16-bit signed; with 32-bit
// access the value spans that register and the next (high word first).
std::unique_ptr<Transport> CreateModbusTcpTransport(const CommsSettings& settings);
std::unique_ptr<Transport> CreateModbusRtuTransport(const CommsSettings& settings);
