/*
 * Turns comms result codes into the messages shown to the user. ObjectErrorText covers a failed
 * read or write of one object and names the parameter where the code says it does not exist.
 * GoOnlineErrorText covers registration as a user: known failure codes get their fixed texts,
 * other values below 1 get a general text carrying the number, and a real user id gets an empty
 * string.
 */
#include "commstexts.h"

#include "components/commsserver/commsresult.h"
#include "paramdb/paramnumber.h"

QString ObjectErrorText(std::int32_t code, std::int32_t menu, std::int32_t parameter)
{
    switch (code) {
    case CommsResult::CommsFailure:
        return QStringLiteral("Communications failure - check connections.");
    case CommsResult::ParameterDoesNotExist:
    case CommsResult::ParameterDoesNotExistAlt:
        // Both codes give the same text, with the parameter labelled from its menu and parameter
        // number.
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
        // An unlisted code still tells the user its number, e.g. code 42 gives "Error 42".
        return QStringLiteral("Error %1").arg(code);
    }
}

QString GoOnlineErrorText(std::int32_t userId)
{
    switch (userId) {
    case CommsResult::HardwareNotInitialised:
        return QString::fromLatin1(CommsTexts::kQrNetHardware);
    case CommsResult::BaudMismatch:
        return QString::fromLatin1(CommsTexts::kBaudMismatch);
    case CommsResult::ProtocolNotAvailable:
        return QString::fromLatin1(CommsTexts::kProtocolNotAvailable);
    default:
        // An id of 1 or more is a successful registration, so there is nothing to show; 0 and
        // negatives show the general text with the code inserted.
        return userId < 1 ? QString::fromLatin1(CommsTexts::kGoOnlineFailed).arg(userId) : QString();
    }
}
