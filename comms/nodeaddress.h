#pragma once

#include "drive/ipnode.h"

#include <QString>

#include <cstdint>

// Node address rules shared by everyone who takes an address over from the address
// control or a file.

// The address with the defaults applied: an empty address or the loopback address in
// parentheses becomes the protocol's default node address (defaultNodeAddress); under Modbus
// RTU an address longer than three characters becomes "1".
QString ApplyNodeAddressDefaults(const QString& address, std::int32_t protocol);
