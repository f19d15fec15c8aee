#pragma once

#include <QString>

// The key a channel's node address is kept under in an addresses file ("CH1"): analog
// channels 1 to 8 and digital channels 1 to 4 share "CH1" to "CH8".
inline QString channelAddressKey(int channelNumber)
{
    return QStringLiteral("CH%1").arg(channelNumber);
}
