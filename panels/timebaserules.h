#pragma once

#include <QString>

#include <array>

// What the timebase panel computes, without widgets.
namespace TimebaseRules {

// The sample rates the panel offers, in milliseconds.
inline constexpr std::array<int, 13> kSampleRates{1,   5,   10,   50,   100,  150,  200,
                                                  250, 500, 1000, 2000, 5000, 10000};
// A rate missing from the table shows as 100 ms.
inline constexpr int kFallbackRateIndex = 4;
int RateIndex(int sampleRateMs);

// How long `maxSamples` last at `rateMs` (at least 10 ms): "%dd %dh %dm" from a day on,
// else "%dh %dm %ds".
QString EstimateText(qint64 maxSamples, int rateMs);

// The time/div knob: one turn is 10,000 ms and six turns cover 0 to 59,999 ms; the turn
// wraps from 5 to 0 and back.
inline constexpr int kTurnMs = 10000;
inline constexpr int kTurns = 6;
struct TimeDiv
{
    int turn = 0;
    int timePerDivMs = 0;
};
// Where the knob of a scope at `timePerDivMs` in `turn` has gone when it reports `position`.
TimeDiv TimeDivKnobMoved(int timePerDivMs, int turn, int position);

} // namespace TimebaseRules
