/*
 * Summarises an external ring buffer of time/value samples without copying it. build makes one
 * pass in ring order, recording group min/max, per-block edge entries and the positions where time
 * goes back, then stacks higher levels until one holds at most Fan entries. Indices are offsets
 * from m_first, so keepNewest drops old points by moving m_first alone. rawRange climbs the levels
 * to answer a Y range in a few steps, and a ring left unbuilt reports empty Y ranges.
 */
#include "plotring.h"

#include "parallel.h"
#include "pointsearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace {

std::atomic<quint64> g_ringVersions{0};

// The shared atomic counter gives each ring a distinct version, even when rings are made or
// trimmed on different threads.
quint64 newVersion()
{
    // The top bit keeps ring versions apart from a PlotData's own count.
    return (quint64(1) << 63) | ++g_ringVersions;
}

} // namespace

PlotRing::PlotRing(Source source) : m_source(std::move(source)), m_version(newVersion())
{
    // Clamps the source so that count ≤ capacity and start is a valid slot. A null ring gives an
    // empty plot.
    m_source.capacity = std::max<qsizetype>(m_source.capacity, 0);
    m_source.count = std::clamp<qsizetype>(m_source.count, 0, m_source.capacity);
    m_source.start =
        m_source.capacity > 0 ? std::clamp<qsizetype>(m_source.start, 0, m_source.capacity - 1) : 0;
    if (!m_source.ring)
        m_source.count = 0;
    m_size = m_source.count;
}

void PlotRing::build()
{
    // Builds into locals and moves them in at the end. If an allocation throws, the members keep
    // their earlier state and m_built stays false, so a later call tries again.
    if (m_built)
        return;
    const qsizetype n = m_source.count;
    std::vector<LongVector<MinMax>> levels;
    std::vector<qsizetype> stepsBack;
    LongVector<GroupEdges> edges;
    if (n > 0) {
        LongVector<MinMax>& groups = levels.emplace_back((n + Fan - 1) / Fan);
        // One pass in ring order: the ring is at most two runs of memory, each walked a group
        // at a time in a loop the compiler can keep in registers.
        std::int32_t previous = m_source.ring[m_source.start].time;
        qsizetype i = 0; // points done
        for (const qsizetype segmentStart : {m_source.start, qsizetype(0)}) {
            // With capacity 10, start 7 and count 5, the first segment is slots 7 to 9 and the
            // second is slots 0 and 1. When the first segment holds every point, the second is
            // empty.
            const qsizetype segmentLength = std::min(n - i, m_source.capacity - segmentStart);
            const RingSample* p = m_source.ring + segmentStart;
            for (qsizetype k = 0; k < segmentLength;) {
                // Each step stops at the next group edge in ring-order position. A group split by
                // the wrap is finished in the second segment, with lo and hi carrying on from what
                // the first part stored.
                const qsizetype take = std::min<qsizetype>(Fan - (i + k) % Fan, segmentLength - k);
                double lo = groups[(i + k) / Fan].min, hi = groups[(i + k) / Fan].max;
                for (qsizetype j = 0; j < take; ++j) {
                    const double v = p[k + j].value;
                    lo = v < lo ? v : lo; // NaN is never taken in
                    hi = v > hi ? v : hi;
                    // previous starts at the first sample's time, so position 0 is never a step.
                    // Steps are ring-order positions, which keepNewest leaves untouched.
                    if (p[k + j].time < previous) [[unlikely]]
                        stepsBack.push_back(i + k + j);
                    previous = p[k + j].time;
                }
                groups[(i + k) / Fan] = MinMax{lo, hi};
                k += take;
            }
            i += segmentLength;
        }
        edges.resize(groups.size());
        // For each block of Fan groups, toHere runs forward from the block's first group and
        // fromHere runs back from its last. A partial last block ends at the last group.
        for (size_t block = 0; block < groups.size(); block += Fan) {
            const size_t end = std::min(groups.size(), block + Fan);
            MinMax running;
            for (size_t g = block; g < end; ++g) {
                running.add(groups[g]);
                edges[g].toHere = running;
            }
            running = MinMax{};
            for (size_t g = end; g-- > block;) {
                running.add(groups[g]);
                edges[g].fromHere = running;
            }
        }
        // Each level folds Fan entries of the level below into one, until the top holds at most
        // Fan entries. Each levels[1] entry therefore covers one block of groups.
        while (levels.back().size() > size_t(Fan)) {
            const LongVector<MinMax>& below = levels.back();
            LongVector<MinMax> above((below.size() + Fan - 1) / Fan);
            for (size_t k = 0; k < below.size(); ++k)
                above[k / Fan].add(below[k]);
            levels.push_back(std::move(above));
        }
    }
    m_levels = std::move(levels);
    m_stepsBack = std::move(stepsBack);
    m_edges = std::move(edges);
    m_built = true;
}

bool PlotRing::buildAll(std::span<PlotRing* const> rings)
{
    qsizetype points = 0;
    for (const PlotRing* r : rings)
        points += r->m_source.count;
    std::atomic<bool> failed{false};
    // Below a few hundred thousand points a thread costs more than it saves.
    constexpr qsizetype kWorthAThread = 256 * 1024;
    // Each ring builds only its own state. A ring that runs out of memory stays unbuilt while the
    // others go on, and false tells the caller that some failed.
    RunInParallel(rings.size(), points >= kWorthAThread, [&](size_t k) {
        try {
            rings[k]->build();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    return !failed;
}

void PlotRing::keepNewest(qsizetype count)
{
    count = std::max<qsizetype>(count, 0);
    if (count >= m_size)
        return;
    // The summaries cover positions in ring order, so moving m_first past the dropped points needs
    // no rebuild, only a new version.
    m_first += m_size - count;
    m_size = count;
    m_version = newVersion();
}

void PlotRing::prefetch(qsizetype i) const
{
    if (i < 0 || i >= m_size || m_levels.empty())
        return;
    // What a range ending or starting at i reads: the records of i's group, the edges of
    // the groups beside it, and its block.
    const qsizetype j = m_first + i;
    const qsizetype group = j & ~qsizetype(Fan - 1);
    for (qsizetype k = 0; k < Fan; k += 4)
        __builtin_prefetch(&at(std::min(group + k, m_first + m_size - 1) - m_first));
    __builtin_prefetch(&m_edges[std::max<qsizetype>(j / Fan - 1, 0)]);
    __builtin_prefetch(&m_edges[std::min<qsizetype>(j / Fan + 1, qsizetype(m_edges.size()) - 1)]);
    if (m_levels.size() > 1)
        __builtin_prefetch(&m_levels[1][j / (Fan * Fan)]);
}

std::vector<PlotRing::IndexRange> PlotRing::orderedRuns() const
{
    std::vector<IndexRange> runs;
    if (m_size == 0)
        return runs;
    qsizetype begin = 0;
    // Steps at or before m_first are skipped. A step at m_first now falls on index 0 and splits
    // nothing.
    for (auto it = std::upper_bound(m_stepsBack.begin(), m_stepsBack.end(), m_first); it != m_stepsBack.end();
         ++it) {
        const qsizetype i = *it - m_first;
        runs.push_back({begin, i});
        begin = i;
    }
    runs.push_back({begin, m_size});
    return runs;
}

qsizetype PlotRing::lowerBound(double value, qsizetype begin, qsizetype end) const
{
    return PartitionPoint(
        *this, [value](double v) { return v < value; }, begin, end);
}

qsizetype PlotRing::upperBound(double value, qsizetype begin, qsizetype end) const
{
    return PartitionPoint(
        *this, [value](double v) { return v <= value; }, begin, end);
}

qsizetype PlotRing::lowerBoundFrom(double value, qsizetype from, qsizetype guess, qsizetype end) const
{
    return LowerBoundFrom(*this, value, from, guess, end);
}

MinMax PlotRing::rawRange(qsizetype begin, qsizetype end) const
{
    MinMax mm;
    // Points first, then each level: the ragged ends at one level, the whole entries between
    // them one level up. An entry is taken only when the range covers all of it.
    qsizetype b = begin, e = end;
    while (b < e && b % Fan)
        mm.add(at(b++ - m_first).value);
    while (e > b && e % Fan)
        mm.add(at(--e - m_first).value);
    if (b >= e || m_levels.empty())
        return mm;
    b /= Fan;
    e /= Fan;
    // Groups [b, e): across blocks, the edges give the ragged ends at once.
    if (b / Fan != (e - 1) / Fan) {
        mm.add(m_edges[b].fromHere);
        mm.add(m_edges[e - 1].toHere);
        b = b / Fan + 1;
        e = (e - 1) / Fan;
        for (size_t level = 1; level < m_levels.size() && b < e; ++level) {
            const LongVector<MinMax>& entries = m_levels[level];
            // Below the top level, ragged entries are taken one by one and the rest moves up a
            // level. At the top, whatever remains is read entry by entry.
            if (level + 1 < m_levels.size()) {
                while (b < e && b % Fan)
                    mm.add(entries[b++]);
                while (e > b && e % Fan)
                    mm.add(entries[--e]);
                b /= Fan;
                e /= Fan;
            } else {
                while (b < e)
                    mm.add(entries[b++]);
            }
        }
        return mm;
    }
    while (b < e)
        mm.add(m_levels[0][b++]);
    return mm;
}

MinMax PlotRing::yRange(qsizetype begin, qsizetype end) const
{
    begin = std::max<qsizetype>(begin, 0);
    end = std::min(end, m_size);
    if (begin >= end || !m_built)
        return {};
    const MinMax raw = rawRange(m_first + begin, m_first + end);
    if (raw.isEmpty())
        return raw;
    // Both ends pass through show and go into a fresh MinMax, so the result is ordered whichever
    // way show maps them.
    MinMax shown;
    shown.add(show(raw.min));
    shown.add(show(raw.max));
    return shown;
}

MinMax PlotRing::xRange() const
{
    return XRangeOfRuns(*this);
}

qsizetype PlotRing::memoryBytes() const
{
    // The sample buffer the source points to is not counted.
    qsizetype bytes = qsizetype(sizeof(*this) + m_stepsBack.capacity() * sizeof(qsizetype) +
                                m_edges.capacity() * sizeof(GroupEdges));
    for (const LongVector<MinMax>& level : m_levels)
        bytes += qsizetype(level.capacity() * sizeof(MinMax));
    return bytes;
}
