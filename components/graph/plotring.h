#pragma once

#include "hugepages.h"
#include "plotdata.h"
#include "ringsample.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Points a plot draws straight from a ring its owner filled, without a copy: the owner's
// memory, kept alive through `owner`, read oldest first from `start`, shown through a linear
// map in extended precision (y = value x mul + add). A min/max pyramid over the raw values
// answers the Y range of any index range in a few dozen steps; the map is monotonic, so the
// range of the shown values is the map of the raw range's ends.
// Read only once built; the owner must not write into the ring while this holds it.
class PlotRing
{
public:
    struct Source
    {
        std::shared_ptr<const void> owner;
        const RingSample* ring = nullptr;
        qsizetype capacity = 0; // slots in the ring
        qsizetype start = 0;    // slot of the oldest point
        qsizetype count = 0;    // points held, at most capacity
        long double mul = 1.0L;
        long double add = 0.0L;
    };

    explicit PlotRing(Source source);

    // Builds the pyramid; until then the ring cannot be drawn. Throws std::bad_alloc when
    // memory for it cannot be had.
    void build();
    bool isBuilt() const { return m_built; }
    // build() of every ring, spread over the machine's cores when the work is large: the
    // threads only read the rings and each writes its own ring's pyramid, and all are done
    // before this returns. False, with the rings that failed left unbuilt, when memory ran out.
    static bool buildAll(std::span<PlotRing* const> rings);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Lowering it drops the oldest points, as a chart length does; it never grows.
    void keepNewest(qsizetype count);

    double x(qsizetype i) const { return at(i).time; }
    double y(qsizetype i) const { return show(at(i).value); }
    void prefetch(qsizetype i) const;

    using IndexRange = PlotData::IndexRange;
    std::vector<IndexRange> orderedRuns() const;
    bool isMonotonic() const { return m_stepsBack.empty(); }
    qsizetype lowerBound(double x, qsizetype begin, qsizetype end) const;
    qsizetype upperBound(double x, qsizetype begin, qsizetype end) const;
    qsizetype lowerBoundFrom(double x, qsizetype from, qsizetype guess, qsizetype end) const;

    MinMax yRange(qsizetype begin, qsizetype end) const;
    MinMax xRange() const;

    // Bytes of the pyramid; the ring's own memory is its owner's.
    qsizetype memoryBytes() const;
    // Unique among rings and never equal to a PlotData's version: a drawing made from one
    // ring is never taken for another's.
    quint64 version() const { return m_version; }

    // Every level groups this many entries of the one below.
    static constexpr int Fan = 16;

private:
    const RingSample& at(qsizetype i) const
    {
        qsizetype p = m_source.start + m_first + i;
        if (p >= m_source.capacity)
            p -= m_source.capacity;
        return m_source.ring[p];
    }
    double show(double raw) const
    {
        return double(static_cast<long double>(raw) * m_source.mul + m_source.add);
    }
    MinMax rawRange(qsizetype begin, qsizetype end) const;

    Source m_source;
    qsizetype m_first = 0; // points dropped from the front since the pyramid was built
    qsizetype m_size = 0;
    bool m_built = false;
    // m_levels[0] holds the min/max of every Fan points (a group), m_levels[1] of every Fan
    // of those (a block), ...
    template <typename T> using LongVector = std::vector<T, HugePageAllocator<T>>;
    std::vector<LongVector<MinMax>> m_levels;
    // Per group, the min/max from its block's start through it, and from it to its block's
    // end: a range over many groups reads two of these, next to where its ends lie, in place
    // of up to 2 x (Fan - 1) groups a cache line or more away.
    struct GroupEdges
    {
        MinMax toHere;
        MinMax fromHere;
    };
    LongVector<GroupEdges> m_edges;
    // Indexes (from the oldest point at build time) of points whose time is below the one before.
    std::vector<qsizetype> m_stepsBack;
    quint64 m_version = 0;
};
