#pragma once

#include "commssettings.h"
#include "objectrecord.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class Clock;

// Result codes the transports give for an object.
namespace CommsCodes {
inline constexpr std::int32_t Ok = 0;
inline constexpr std::int32_t QueueEmpty = -101;
inline constexpr std::int32_t ParameterDoesNotExist = -151;
inline constexpr std::int32_t ParameterDoesNotExistAlt = -156;
inline constexpr std::int32_t CommsFailure = -172;
inline constexpr std::int32_t BadNodeAddress = -173;
// The drive refused the value written: outside the parameter's range, or more than the
// register can hold (Modbus exception 03, "illegal data value").
inline constexpr std::int32_t ValueRejected = -174;
// The drive answered that it failed to carry out the request (Modbus exception 04).
inline constexpr std::int32_t DeviceFailure = -175;
// The drive answered that it is busy with a long request and took no new one (Modbus
// exceptions 05 "acknowledge" and 06 "busy"): the node is there, ask again later.
inline constexpr std::int32_t DriveBusy = -176;
// Any other exception answer: the drive is there but refused the request.
inline constexpr std::int32_t RequestRefused = -177;
inline constexpr std::int32_t ProtocolNotAvailable = -16;
} // namespace CommsCodes

// One way to reach drives. A transport is created, used and destroyed on the comms
// server's I/O thread only; its calls block that thread (a transport built on
// asynchronous Qt clients runs a local event loop until the answer or its timeout).
class Transport
{
public:
    virtual ~Transport() = default;

    // Reads every record of one node, in as few requests as the node allows. For each
    // record it fills the value (object types 1 and 3: rawValue and decimals; others:
    // floatValue) and sets status[i] to 0 or an error code. Time stamps are the caller's.
    virtual void read(const QString& nodeAddress, std::span<ObjectRecord> records,
                      std::span<std::int32_t> status) = 0;
    // Writes one object (value as in read); 0 or an error code.
    virtual std::int32_t write(const QString& nodeAddress, const ObjectRecord& record) = 0;
};

// The transport for a protocol id, or nullptr when the protocol is not spoken here.
std::unique_ptr<Transport> CreateTransport(const CommsSettings& settings, const Clock& clock);
