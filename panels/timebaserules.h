#pragma once

#include "capture/chartdata.h"

#include <QString>

#include <cstdint>

// What the timebase panel computes, without widgets.
namespace TimebaseRules {

// The sample rates the panel offers, in milliseconds.
inline constexpr const auto& kSampleRates = ChartData::kSampleRates;
// A rate missing from the table shows as 100 ms.
inline constexpr int kFallbackRateIndex = 4;
int RateIndex(int sampleRateMs);

// How long `maxSamples` last at `rateMs` (at least 10 ms): "%dd %dh %dm" from a day on,
// else "%dh %dm %ds".
QString EstimateText(qint64 maxSamples, int rateMs);

// The time/div knob: one turn is 10,000 ms and six turns (0..5) cover the scope's 10 to
// 60,000 ms; the turn wraps from 5 to 0 and back.
inline constexpr int kTurnMs = 10000;
inline constexpr int kTurns = 6;
struct TimeDiv
{
    int turn = 0;
    int timePerDivMs = 0;
};
// Where the knob of a scope at `timePerDivMs` in `turn` has gone when it reports `position`.
// The bottom of the first turn stands for the shortest time the scope takes.
TimeDiv TimeDivKnobMoved(int timePerDivMs, int turn, int position);
// Where the knob set to `position` within its current `turn` leaves the time per division.
// A knob set by a program jumps, it is not turned: it stays in its turn, never wrapping.
TimeDiv TimeDivKnobSet(int turn, int position);
// Where a time per division shows: its turn and the knob's position in it. The longest
// time is the top of the last turn, not a seventh turn.
struct KnobPlace
{
    int turn = 0;
    int position = 0;
};
KnobPlace TimeDivPlace(int timePerDivMs);

// A Y limit as the Y boxes hold it, in hundredths, kept within the boxes' numbers.
int YBoxValue(std::int32_t limit);

} // namespace TimebaseRules
