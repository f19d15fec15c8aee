#pragma once

#include <vector>

// The spacing of a scale's labelled marks: the smallest of 1, 2, 5, 10, 20, 50, ... that
// puts no more than `maxMarks` intervals over `range`.
inline int ScaleStep(long long range, int maxMarks)
{
    if (range <= 0 || maxMarks <= 0)
        return 1;
    for (long long decade = 1;; decade *= 10) {
        for (const int m : {1, 2, 5}) {
            const long long step = m * decade;
            if (range <= step * maxMarks)
                return int(step);
        }
    }
}

// The labelled values of a scale: both ends, and the round multiples of `step` between
// them that stand at least half a step clear of the ends.
inline std::vector<long long> ScaleLabels(long long min, long long max, int step)
{
    std::vector<long long> out{min};
    if (max <= min || step <= 0)
        return out;
    // The first multiple of the step above min (floor division for negative minima).
    long long v = (min / step) * step;
    if (v <= min)
        v += step;
    for (; v < max; v += step) {
        if (2 * (v - min) >= step && 2 * (max - v) >= step)
            out.push_back(v);
    }
    out.push_back(max);
    return out;
}
