/*
 * Holds the arithmetic behind the timebase panel: sample-rate rows, the recording-length estimate,
 * and conversions between the time per division and a six-turn knob position.
 */
#include "timebaserules.h"

#include <algorithm>
#include <limits>

namespace TimebaseRules {

int RateIndex(int sampleRateMs)
{
    const auto* at = std::find(kSampleRates.begin(), kSampleRates.end(), sampleRateMs);
    // The pointer difference from the table's start gives the row.
    return at == kSampleRates.end() ? kFallbackRateIndex : int(at - kSampleRates.begin());
}

QString EstimateText(qint64 maxSamples, int rateMs)
{
    const int rate = std::max(rateMs, 10);
    // Samples are divided by samples per second and truncated; e.g. 100000 samples at 100 ms give
    // 10000 s, shown as "2h 46m 40s".
    const qint64 seconds = static_cast<qint64>(double(maxSamples) / (1000.0 / rate));
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60;
    if (days > 0)
        return QStringLiteral("%1d %2h %3m").arg(days).arg(hours % 24).arg(minutes % 60);
    return QStringLiteral("%1h %2m %3s").arg(hours).arg(minutes % 60).arg(seconds % 60);
}

TimeDiv TimeDivKnobMoved(int timePerDivMs, int turn, int position)
{
    const int current = timePerDivMs - turn * kTurnMs;
    // A jump of more than 9000 means the knob crossed an end; e.g. from 9950 in turn 0, a report
    // of 50 moves to turn 1 and 10050 ms.
    if (current - position > 9000)
        turn = (turn + 1) % kTurns; // over the top going up
    else if (position - current > 9000)
        turn = (turn + kTurns - 1) % kTurns; // under the bottom going down
    return {turn,
            std::clamp(position + turn * kTurnMs, ChartData::kMinTimePerDiv, ChartData::kMaxTimePerDiv)};
}

TimeDiv TimeDivKnobSet(int turn, int position)
{
    const int within = std::clamp(position, 0, kTurnMs);
    return {turn, std::clamp(within + turn * kTurnMs, ChartData::kMinTimePerDiv, ChartData::kMaxTimePerDiv)};
}

KnobPlace TimeDivPlace(int timePerDivMs)
{
    const int t = std::clamp(timePerDivMs, 0, kTurns * kTurnMs);
    // The min keeps 60000 in turn 5 at position 10000, rather than turn 6 at 0.
    const int turn = std::min(t / kTurnMs, kTurns - 1);
    return {turn, t - turn * kTurnMs};
}

int YBoxValue(std::int32_t limit)
{
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    // Widened to 64 bits before multiplying, so a large limit clamps to the int range instead of
    // overflowing.
    return int(std::clamp<qint64>(qint64(limit) * 100, -kMax - 1, kMax));
}

} // namespace TimebaseRules
