/*
 * Turns the int32 result codes that pass between the transports and the comms link into the text a
 * user reads, with one function for each place it is shown: beside a channel, when registering
 * with the comms server fails, and in the comms settings' Test. Each function casts the code to
 * CommsResult and switches on it, so a number that no case names falls to a default that shows it
 * raw. refusalWords supplies the short words for a drive's refusal inside the Test's line.
 */
#include "commsresult.h"

namespace {

// The exact words of the link's failures to go online.
constexpr const char* kQrNetHardware = "Unable to initialise QRNet hardware. Please check comms parameters";
constexpr const char* kBaudMismatch = "Unable to go online. Baud-rate mismatch, check comms settings.";
constexpr const char* kProtocolNotAvailable =
    "Unable to go online. The selected comms protocol is not available on this system.";
constexpr const char* kGoOnlineFailed = "Unable to go online. Please check comms parameters.\n\nError %1.";

// How the Test names a drive's refusal, after the Modbus exception it stands for.
QString refusalWords(std::int32_t code)
{
    // The cast holds for any int32 because the enum's underlying type is int32. RequestRefused has
    // no case of its own; like every code not named here, it takes the default words.
    switch (static_cast<CommsResult>(code)) {
    case CommsResult::ValueRejected:
        return QStringLiteral("illegal data value");
    case CommsResult::DeviceFailure:
        return QStringLiteral("device failure");
    case CommsResult::DriveBusy:
        return QStringLiteral("busy");
    default:
        return QStringLiteral("request refused");
    }
}

} // namespace

namespace CommsResultText {

QString channelError(std::int32_t code, int menu, int parameter)
{
    switch (static_cast<CommsResult>(code)) {
    case CommsResult::CommsFailure:
        return QStringLiteral("Communications failure - check connections.");
    case CommsResult::ParameterDoesNotExist:
    case CommsResult::ParameterDoesNotExistAlt:
        // ErrorLabel pads the parameter to two digits: menu 5, parameter 1 reads "Parameter #05.01
        // does not exist."
        return QStringLiteral("Parameter %1 does not exist.").arg(ParamNumber::ErrorLabel(menu, parameter));
    // The drive answered but did not do what was asked; say what it said.
    case CommsResult::ValueRejected:
        return QStringLiteral("Value refused by the drive (out of range).");
    case CommsResult::DeviceFailure:
        return QStringLiteral("Drive reports a device failure.");
    case CommsResult::DriveBusy:
        return QStringLiteral("Drive busy - try again.");
    case CommsResult::RequestRefused:
        return QStringLiteral("Request refused by the drive.");
    case CommsResult::SerialDeviceMissing:
        return QStringLiteral("Serial device not found - check the comms settings.");
    case CommsResult::SerialDeviceDenied:
        return QStringLiteral(
            "No permission to open the serial device - add your user to the \"dialout\" group.");
    case CommsResult::SerialDeviceBusy:
        return QStringLiteral("Serial device in use by another program.");
    case CommsResult::NoReply:
        return QStringLiteral("No answer from the drive - the wait was cancelled or ran out.");
    default:
        // Codes without a sentence, such as QueueEmpty, show by number: -101 gives "Error -101".
        return QStringLiteral("Error %1").arg(code);
    }
}

QString goOnlineError(std::int32_t userId)
{
    switch (static_cast<CommsResult>(userId)) {
    case CommsResult::HardwareNotInitialised:
        return QString::fromLatin1(kQrNetHardware);
    case CommsResult::BaudMismatch:
        return QString::fromLatin1(kBaudMismatch);
    case CommsResult::ProtocolNotAvailable:
        return QString::fromLatin1(kProtocolNotAvailable);
    default:
        // A user id of 1 or more means registration worked, so the text is empty. Any other code
        // below 1 gives the general line with its number: -12 gives "...Error -12." and 0 gives
        // "...Error 0.".
        return userId < 1 ? QString::fromLatin1(kGoOnlineFailed).arg(userId) : QString();
    }
}

std::optional<QString> testAnswer(const TestRead& read)
{
    // Bit 0 leaves the label without a bit part, and the parameter is padded to three digits: menu
    // 5, parameter 1 is "#05.001".
    const QString label = ParamNumber::ChannelLabel(read.parameter.menu, read.parameter.parameter, 0);
    const QString node = read.node;
    switch (static_cast<CommsResult>(read.code)) {
    case CommsResult::Ok:
        return QStringLiteral("Node %1 answered: %2 = %3").arg(node, label, read.value);
    case CommsResult::ParameterDoesNotExist:
    case CommsResult::ParameterDoesNotExistAlt:
        return QStringLiteral("Node %1 answered: %2 does not exist.").arg(node, label);
    case CommsResult::ValueRejected:
    case CommsResult::DeviceFailure:
    case CommsResult::DriveBusy:
    case CommsResult::RequestRefused:
        return QStringLiteral("Node %1 answered: the read of %2 was refused (%3).")
            .arg(node, label, refusalWords(read.code));
    case CommsResult::ProtocolNotAvailable:
        return QStringLiteral("The selected protocol is not available on this system.");
    case CommsResult::BadNodeAddress: {
        // An empty node would make the sentence start with a blank, so it is named in words
        // instead.
        const QString shown = node.isEmpty() ? QStringLiteral("An empty text") : node;
        // IP protocols are shown the quad forms that ParseIpNodeAddress accepts, with the
        // configured TCP port; other protocols are shown the node-number range.
        if (isIpProtocol(read.protocol))
            return QStringLiteral("%1 is not a node address: write (a.b.c.d), or (a.b.c.d:port) for a port "
                                  "other than %2.")
                .arg(shown)
                .arg(read.tcpPort);
        return QStringLiteral("%1 is not a node address: write a node number from 1 to 247.").arg(shown);
    }
    case CommsResult::CommsFailure:
    case CommsResult::SerialDeviceMissing:
    case CommsResult::SerialDeviceDenied:
    case CommsResult::SerialDeviceBusy:
        // These are failures of the link, not answers from a node; the caller builds their line
        // from what the transport saw.
        return std::nullopt;
    default:
        // Every code not named above, NoReply among them, is given by its number.
        return QStringLiteral("Error %1").arg(read.code);
    }
}

} // namespace CommsResultText
