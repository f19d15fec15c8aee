#include "commstexts.h"

#include "comms.h"

QString ObjectErrorText(std::int32_t code, std::int32_t menu, std::int32_t parameter)
{
    if (code == -172)
        return QStringLiteral("Communications failure - check connections.");
    if (code == -156 || code == -151)
        return QStringLiteral("Parameter %1 does not exist.")
            .arg(QString::asprintf("#%02d.%02d", static_cast<int>(menu), static_cast<int>(parameter)));
    // The drive answered but did not do what was asked; say what it said.
    if (code == -174)
        return QStringLiteral("Value refused by the drive (out of range).");
    if (code == -175)
        return QStringLiteral("Drive reports a device failure.");
    if (code == -176)
        return QStringLiteral("Drive busy - try again.");
    if (code == -177)
        return QStringLiteral("Request refused by the drive.");
    if (code == CComms::kNoReply)
        return QStringLiteral("No answer from the drive - the wait was cancelled or ran out.");
    return QStringLiteral("Error %1").arg(code);
}
