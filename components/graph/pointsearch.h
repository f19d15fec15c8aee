#pragma once

#include "plotdata.h"

#include <QtGlobal>

#include <algorithm>

// Searches shared by the point stores: anything with x(i) and a size().

// First index in [begin, end) for which pred(x) fails, the X being in order there.
template <typename Points, typename Pred>
qsizetype PartitionPoint(const Points& points, Pred pred, qsizetype begin, qsizetype end)
{
    begin = std::clamp<qsizetype>(begin, 0, points.size());
    end = std::clamp<qsizetype>(end, begin, points.size());
    while (begin < end) {
        const qsizetype mid = begin + (end - begin) / 2;
        if (pred(points.x(mid)))
            begin = mid + 1;
        else
            end = mid;
    }
    return begin;
}

// lowerBound in [from, end) for a caller walking forward who can guess where the answer lies:
// the search gallops out from the guess, a few steps in memory already at hand when the guess
// is near.
template <typename Points>
qsizetype LowerBoundFrom(const Points& points, double value, qsizetype from, qsizetype guess, qsizetype end)
{
    end = std::clamp<qsizetype>(end, 0, points.size());
    from = std::clamp<qsizetype>(from, 0, end);
    const qsizetype g = std::clamp(guess, from, end);
    qsizetype lo, hi;
    if (g > from && points.x(g - 1) >= value) {
        // At or before the guess: gallop back.
        hi = g - 1;
        qsizetype step = 1;
        while (hi - step >= from && points.x(hi - step) >= value) {
            hi -= step;
            step *= 2;
        }
        lo = std::max(from, hi - step + 1);
    } else {
        // After it: gallop on.
        lo = g;
        qsizetype step = 1;
        while (lo + step <= end && points.x(lo + step - 1) < value) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step - 1, end);
    }
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (points.x(mid) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The X extent: the ends of each run in order.
template <typename Points> MinMax XRangeOfRuns(const Points& points)
{
    MinMax mm;
    if (points.isEmpty())
        return mm;
    for (const PlotData::IndexRange& run : points.orderedRuns()) {
        mm.add(points.x(run.begin));
        mm.add(points.x(run.end - 1));
    }
    return mm;
}
