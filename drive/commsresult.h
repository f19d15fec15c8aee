#pragma once

#include "paramnumber.h"
#include "protocol.h"

#include <QString>

#include <cstdint>
#include <optional>

// Every result code that passes between the transports, the comms server and the program's
// comms link, in one place. The numbers cross the plugin boundary as plain int32 and are
// fixed for good, so a code travels as int32 and is compared with these by value.
enum class CommsResult : std::int32_t
{
    Ok = 0,
    // The status of a finished read or write that succeeded (PollReply).
    ReplySuccess = 1,

    // The comms link: the request finished without success, or the finished request was
    // not the one asked for.
    Failed = -1,
    UnexpectedReply = -2,

    // Registering a user.
    HardwareNotInitialised = -8,
    BaudMismatch = -15,
    ProtocolNotAvailable = -16,

    // Users and one-off requests.
    UnknownUser = -11,
    NotRegistered = -12,
    Busy = -13, // the user already has a read or write in flight
    // The wait for a reply ended without one: the user cancelled it, or its bound passed.
    NoReply = -14,
    // What the comms link's last status holds after a read it could not queue, and after
    // a read refused for want of a user.
    NotQueued = -10,
    NoUser = 10,

    // The loop: no sample left (also for an unknown user), object not on the loop.
    QueueEmpty = -101,
    NotOnLoop = -104,

    // One drive object.
    ParameterDoesNotExist = -151,
    ParameterDoesNotExistAlt = -156,
    CommsFailure = -172,
    BadNodeAddress = -173,
    // The drive refused the value written: outside the parameter's range, or more than the
    // register can hold (Modbus exception 03, "illegal data value").
    ValueRejected = -174,
    // The drive answered that it failed to carry out the request (Modbus exception 04).
    DeviceFailure = -175,
    // The drive answered that it is busy with a long request and took no new one (Modbus
    // exceptions 05 "acknowledge" and 06 "busy"): the node is there, ask again later.
    DriveBusy = -176,
    // Any other exception answer: the drive is there but refused the request.
    RequestRefused = -177,
    // The serial line could not be opened: no such device, no permission (on Linux the
    // user is not in the "dialout" group), or another program holds it.
    SerialDeviceMissing = -178,
    SerialDeviceDenied = -179,
    SerialDeviceBusy = -180,
};

// What the comms server's named settings calls answer: the same numbers as the link's
// failures, with their own meanings, so they are a type of their own.
enum class SettingsResult : std::int32_t
{
    Ok = 0,
    NotFound = -1,   // no such named set
    NotWritten = -2, // the set could not be stored
};

// What a finished request was (PollReply's reply kind).
enum class ReplyKind : std::int32_t
{
    ReadDone = 17,
    WriteDone = 18,
};

// The number a code travels as.
constexpr std::int32_t toCode(CommsResult result)
{
    return static_cast<std::int32_t>(result);
}
constexpr std::int32_t toCode(SettingsResult result)
{
    return static_cast<std::int32_t>(result);
}
constexpr std::int32_t toCode(ReplyKind kind)
{
    return static_cast<std::int32_t>(kind);
}
constexpr bool operator==(std::int32_t code, CommsResult result)
{
    return code == toCode(result);
}
constexpr bool operator==(std::int32_t code, SettingsResult result)
{
    return code == toCode(result);
}
constexpr bool operator==(std::int32_t code, ReplyKind kind)
{
    return code == toCode(kind);
}

// The drive answered the request, with its value or with a refusal of its own: the node
// is there.
constexpr bool DriveAnswered(std::int32_t status)
{
    return status == CommsResult::ReplySuccess || status == CommsResult::ParameterDoesNotExist ||
           status == CommsResult::ParameterDoesNotExistAlt || status == CommsResult::ValueRejected ||
           status == CommsResult::DeviceFailure || status == CommsResult::DriveBusy ||
           status == CommsResult::RequestRefused;
}

// What the user reads for a code, one function per place it is read.
namespace CommsResultText {

// Beside a channel, and in the tool: a communications failure, a parameter that does not
// exist (named in its error form, "#05.01"), the drive's refusals, a serial device that
// will not open, a wait for the reply cancelled or run out, any other code by its number.
QString channelError(std::int32_t code, int menu, int parameter);

// Why registering with the comms server failed (a user id below 1); empty for a user id.
QString goOnlineError(std::int32_t userId);

// The comms settings' Test: the line for one read of `parameter` from `node`, where the
// code alone says what happened; nullopt for a failure of the link, which the Test tells
// from what the transport saw. `value` is the value read, as text.
struct TestRead
{
    std::int32_t code = 0;
    QString node;
    ParamAddress parameter;
    Protocol protocol = kDefaultProtocol;
    int tcpPort = 0;
    QString value;
};
std::optional<QString> testAnswer(const TestRead& read);

} // namespace CommsResultText
