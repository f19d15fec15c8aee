/*
 * Converts between the triggers panel's list entries and time boxes and the values kept in run
 * modes. Source entries are named from channel indices and read back from their last character.
 * Start times and stop durations pass between fractions of a day and text or whole seconds.
 */
#include "triggerrules.h"

#include "capture/channelid.h"
#include "capture/runmodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TriggerRules {

namespace {

constexpr double kSecondsPerDay = 86400.0;

QString Words(bool digital, int number)
{
    return QStringLiteral("%1 %2")
        .arg(digital ? QStringLiteral("DigiChannel") : QStringLiteral("Channel"))
        .arg(number);
}

} // namespace

QString SourceText(int channelIndex)
{
    return channelIndex < kAnalogChannelCount ? Words(false, channelIndex + 1)
                                              : Words(true, channelIndex - kAnalogChannelCount + 1);
}

std::optional<int> SourceInsertPlace(const QList<int>& itemData, int channelIndex)
{
    // A duplicate gives nothing, so a channel switched on twice is not listed twice.
    if (itemData.contains(channelIndex))
        return std::nullopt;
    for (int i = 0; i < itemData.size(); ++i)
        if (itemData[i] > channelIndex)
            return i;
    // The index is greater than every listed one, so it is appended at the end.
    return int(itemData.size());
}

std::int32_t SourceValueOf(int position, const QString& text)
{
    if (position == 0 || text.isEmpty())
        return 0;
    // Only the final character counts, so a source number must be one digit; text not ending in a
    // digit gives 0, the same as no source.
    const int digit = text.back().digitValue();
    if (digit < 0)
        return 0;
    return text.startsWith(QLatin1String("Digi")) ? digit + kAnalogChannelCount : digit;
}

std::optional<int> SourceEntryFor(const QStringList& texts, std::int32_t value)
{
    if (value <= 0)
        return 0;
    const QString wanted =
        value > kAnalogChannelCount ? Words(true, value - kAnalogChannelCount) : Words(false, value);
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].startsWith(wanted))
            return i;
    return std::nullopt;
}

QString StartTimeText(double dayFraction)
{
    // The 1e-7 nudge makes a product a few billionths under a whole second count that second
    // before truncation.
    const double seconds = std::trunc(dayFraction * kSecondsPerDay + 0.0000001);
    // Non-finite input gives 0, and the seconds are held within 0..1e12, so a negative fraction
    // shows 00:00:00.
    const long long s =
        std::isfinite(seconds) ? static_cast<long long>(std::max(0.0, std::min(seconds, 1e12))) : 0;
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
}

double StartTimeFraction(const QString& startTime)
{
    const std::optional<QTime> time = ParseTimeOfDay(startTime);
    if (!time)
        return 0.0;
    // E.g. "06:00:00" gives 21600 / 86400 = 0.25.
    return (time->hour() * 3600 + time->minute() * 60 + time->second()) / kSecondsPerDay;
}

std::uint32_t StopDurationSeconds(double dayFraction)
{
    // Rounded: a typed whole second seldom survives as a day fraction, and often lands just
    // under itself.
    const double seconds = std::round(dayFraction * kSecondsPerDay);
    // Written as !(x > 0) so that NaN, zero and negative durations all give 0.
    if (!(seconds > 0))
        return 0;
    // Saturates at the largest uint32 rather than converting an out-of-range double.
    return seconds >= double(std::numeric_limits<std::uint32_t>::max())
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(seconds);
}

double StopDurationFraction(std::uint32_t seconds)
{
    return seconds / kSecondsPerDay;
}

} // namespace TriggerRules
