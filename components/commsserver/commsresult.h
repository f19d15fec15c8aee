#pragma once

#include <cstdint>

// Every result code that passes between the transports, the comms server and the program's
// comms link, in one place. The numbers cross the plugin boundary as plain int32 and are
// fixed for good; -1 and -2 serve two calls that never answer the same caller. What the
// user reads for a code is ObjectErrorText (comms/commstexts.h).
namespace CommsResult {

enum Code : std::int32_t
{
    Ok = 0,
    // The status of a finished read or write that succeeded (PollReply).
    ReplySuccess = 1,

    // Named settings (the server): no such set, or the set could not be stored.
    SettingsNotFound = -1,
    SettingsNotWritten = -2,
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

// What a finished request was (PollReply's reply kind).
enum ReplyKind : std::int32_t
{
    ReadDone = 17,
    WriteDone = 18,
};

// The drive answered the request, with its value or with a refusal of its own: the node
// is there.
constexpr bool DriveAnswered(std::int32_t status)
{
    return status == ReplySuccess || status == ParameterDoesNotExist || status == ParameterDoesNotExistAlt ||
           status == ValueRejected || status == DeviceFailure || status == DriveBusy ||
           status == RequestRefused;
}

} // namespace CommsResult
