#pragma once

#include <algorithm>

// Where a trace's line breaks, a rule of the recording that the view, the tool and reloaded
// files all share.

// A trace's line breaks where two consecutive samples lie further apart than this (ms): the
// channel was not read in between. A healthy trace never leaves such a gap, since hold
// points follow every plot tick and readings every sample period; so a reloaded file shows
// the breaks its recording drew, with nothing in the file to mark them.
constexpr int kTraceBreakPeriods = 5;
constexpr double TraceBreakGapMs(int plotPeriodMs, int samplePeriodMs)
{
    return double(kTraceBreakPeriods) * std::max(plotPeriodMs, samplePeriodMs);
}
