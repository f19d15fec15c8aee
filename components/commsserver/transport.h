#pragma once

#include "commssettings.h"
#include "drive/commsresult.h"
#include "objectrecord.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class Clock;

// Why the link failed under the last request that ended in a communications failure, in
// terms a user can act on.
struct LinkProblem
{
    enum class Kind
    {
        None,
        NoAnswer,      // the node stayed silent for the response timeout
        NotConnected,  // no connection: `detail` has the system's words, or is empty when
                       // the destination did not answer within the response timeout
        DeviceMissing, // the serial device does not exist
        DeviceDenied,  // no permission to open the serial device
        DeviceBusy,    // another program holds the serial device
        DeviceFailed,  // the serial device would not open for another reason (`detail`)
    };
    Kind kind = Kind::None;
    QString where; // the destination ("127.0.0.1:1502") or the device path
    QString detail;

    bool operator==(const LinkProblem&) const = default;
};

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
    // What failed under the last communications failure; Kind::None for a transport that
    // cannot tell, or when the last request reached the node.
    virtual LinkProblem linkProblem() const { return {}; }
    // Does now what the first request would do first (read the drive model's table, connect
    // to `nodeAddress`; "" for no node in particular), so that the first loop read costs no
    // more than any other and its node's slots are not lost to it.
    virtual void prepare(const QString& nodeAddress) { (void)nodeAddress; }
};

// The transport for a protocol id, or nullptr when the protocol is not spoken here.
std::unique_ptr<Transport> CreateTransport(const CommsSettings& settings, const Clock& clock);
