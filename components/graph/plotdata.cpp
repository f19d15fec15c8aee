/*
 * Holds a plot's newest points in fixed-size blocks carved from owned chunks, and fills each
 * block's min/max summaries as push stores a point. append feeds push, which scrolls the oldest
 * point out through dropFront once the capacity is reached. Emptied blocks wait in m_free, which
 * takeBlock draws on before allocating. Steps back in X are kept as sequence numbers that survive
 * scrolling, so orderedRuns can cut the points into sorted runs for the searches, and yRange reads
 * the summaries in place of the points.
 */
#include "plotdata.h"

#include "hugepages.h"
#include "pointsearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

PlotData::PlotData(qsizetype capacity) : m_capacity(std::max<qsizetype>(capacity, 0)) {}
PlotData::~PlotData() = default;
// Moving keeps every Block pointer valid. The chunks move as unique_ptrs, so the memory that
// m_blocks and m_free point into stays where it is.
PlotData::PlotData(PlotData&&) noexcept = default;
PlotData& PlotData::operator=(PlotData&&) noexcept = default;

void PlotData::setCapacity(qsizetype capacity)
{
    m_capacity = std::max<qsizetype>(capacity, 0);
    if (m_size > m_capacity)
        dropFront(m_size - m_capacity);
}

bool PlotData::append(std::span<const double> x, std::span<const double> y)
{
    if (x.size() != y.size())
        return false;
    // Of a block larger than the capacity only the newest points could stay: skip the rest.
    size_t start = x.size();
    qsizetype kept = 0;
    // Walks back counting finite X until capacity is reached, and start is then the first index to
    // push. With capacity 3 and x = {1, NaN, 2, 3, 4}, start stops at 2 and only 2, 3 and 4 are
    // pushed. With capacity 0, nothing is pushed.
    while (start > 0 && kept < m_capacity) {
        --start;
        if (std::isfinite(x[start]))
            ++kept;
    }
    for (size_t i = start; i < x.size(); ++i) {
        if (std::isfinite(x[i]))
            push(x[i], y[i]);
    }
    // push bumps no version unless it scrolls points out, so the version is bumped here once per
    // call that examined any point, even if every X it examined was non-finite.
    if (start < x.size())
        ++m_version;
    return true;
}

void PlotData::clear()
{
    m_blocks.clear();
    m_head = 0;
    m_size = 0;
    m_stepsBack.clear();
    ++m_version;
    releaseMemory();
}

void PlotData::resetEmpty()
{
    // Keeps the blocks for reuse. With m_head back at 0, the next push opens a fresh block and
    // sets its baseX.
    m_free.insert(m_free.end(), m_blocks.begin(), m_blocks.end());
    m_blocks.clear();
    m_head = 0;
    m_size = 0;
    m_stepsBack.clear();
}

PlotData::Chunk::~Chunk()
{
    if (mapped)
        UnmapHugePages(memory, bytes);
    else
        std::free(memory);
}

void PlotData::releaseMemory()
{
    m_free.clear();
    m_chunks.clear();
    m_chunkBytes = 0;
}

PlotData::Block* PlotData::takeBlock()
{
    if (m_free.empty()) {
        // A long chart takes its blocks from 2 MB chunks the kernel may back with huge
        // pages: a walk over all columns touches a few pages per column, and with small pages
        // the page-table walks cost more than the reads. A short chart takes one at a time.
        constexpr size_t hugePage = size_t(2) << 20;
        constexpr size_t perChunk = hugePage / sizeof(Block);
        // With the Block layout shown, sizeof(Block) is 61,720 bytes, so perChunk is 33 and large
        // means a capacity of at least 16 × 4096 = 65,536 points.
        const bool large = m_capacity >= qsizetype(perChunk / 2) * BlockSize;
        const size_t count = large ? perChunk : 1;
        const size_t bytes = large ? hugePage : (sizeof(Block) + 63) / 64 * 64;
        void* memory = large ? MapHugePages(bytes) : std::aligned_alloc(64, bytes);
        if (!memory)
            throw std::bad_alloc();
        m_chunks.push_back(std::make_unique<Chunk>(memory, bytes, large));
        m_chunkBytes += qsizetype(bytes);
        // Blocks are pushed highest address first, so pop_back hands them out in address order. dx
        // and y stay unset until push writes them.
        for (size_t i = count; i-- > 0;)
            m_free.push_back(new (static_cast<std::byte*>(memory) + i * sizeof(Block)) Block);
    }
    Block* b = m_free.back();
    m_free.pop_back();
    return b;
}

void PlotData::push(double x, double y)
{
    if (m_capacity == 0)
        return;
    if (m_size == m_capacity)
        dropFront(1);
    // Stored as the new point's sequence number (m_dropped + m_size before the increment), so it
    // needs no update as the front scrolls out.
    if (m_size > 0 && x < m_lastX)
        m_stepsBack.push_back(m_dropped + m_size);
    m_lastX = x;

    const qsizetype p = m_head + m_size;
    const qsizetype bi = p / BlockSize;
    const int off = int(p % BlockSize);
    if (bi == qsizetype(m_blocks.size())) {
        m_blocks.push_back(takeBlock());
        m_blocks.back()->baseX = x;
    }
    Block& b = *m_blocks[bi];
    b.dx[off] = float(x - b.baseX);
    b.y[off] = y;
    constexpr int perSuperGroup = SuperGroupSize / GroupSize;
    const int g = off / GroupSize;
    // A reused block still holds old summaries, so each entry is reset at the first point of its
    // group, super group or block. toHere carries on from the previous group and restarts at a
    // super group's first group.
    if (off % GroupSize == 0) {
        b.groups[g] = MinMax{};
        b.toHere[g] = g % perSuperGroup == 0 ? MinMax{} : b.toHere[g - 1];
    }
    if (off % SuperGroupSize == 0)
        b.superGroups[off / SuperGroupSize] = MinMax{};
    if (off == 0)
        b.all = MinMax{};
    b.groups[g].add(y);
    b.toHere[g].add(y);
    b.superGroups[off / SuperGroupSize].add(y);
    b.all.add(y);
    // At a super group's last point all its groups are complete, so fromHere is filled back to
    // front. At off 255, g is 15 and k runs from 15 down to 0.
    if (off % SuperGroupSize == SuperGroupSize - 1) {
        MinMax run;
        for (int k = g; k > g - perSuperGroup; --k) {
            run.add(b.groups[k]);
            b.fromHere[k] = run;
        }
    }
    ++m_size;
}

void PlotData::dropFront(qsizetype count)
{
    count = std::min(count, m_size);
    ++m_version;
    m_head += count;
    m_size -= count;
    m_dropped += count;
    // A step back at the oldest point held no longer splits anything.
    while (!m_stepsBack.empty() && m_stepsBack.front() <= m_dropped)
        m_stepsBack.pop_front();
    // Blocks wholly before the new head hold only scrolled-out points. A partly scrolled block
    // stays, with m_head as its first live offset.
    while (m_head >= BlockSize) {
        m_free.push_back(m_blocks.front());
        m_blocks.pop_front();
        m_head -= BlockSize;
    }
    if (m_size == 0)
        resetEmpty();
}

void PlotData::prefetch(qsizetype i) const
{
    if (i < 0 || i >= m_size)
        return;
    const qsizetype p = m_head + i;
    const Block& b = *m_blocks[p / BlockSize];
    const qsizetype o = p % BlockSize;
    __builtin_prefetch(&b.dx[o]);
    // These are what yRange reads for a range that starts or ends in i's group: the group's first
    // and last y, the group entry, toHere of the group before and fromHere of the group after.
    __builtin_prefetch(&b.y[o & ~qsizetype(GroupSize - 1)]);
    __builtin_prefetch(&b.y[o | (GroupSize - 1)]);
    __builtin_prefetch(&b.groups[o / GroupSize]);
    __builtin_prefetch(&b.toHere[std::max<qsizetype>(o / GroupSize - 1, 0)]);
    __builtin_prefetch(&b.fromHere[std::min<qsizetype>(o / GroupSize + 1, BlockSize / GroupSize - 1)]);
    __builtin_prefetch(&b.superGroups[o / SuperGroupSize]);
}

// Needs pred to hold on a prefix of [begin, end) and fail after it, as lowerBound and upperBound
// give on one of the orderedRuns.
template <typename Pred> qsizetype PlotData::partitionPoint(Pred pred, qsizetype begin, qsizetype end) const
{
    begin = std::clamp<qsizetype>(begin, 0, m_size);
    end = std::clamp<qsizetype>(end, begin, m_size);
    if (begin == end)
        return begin;
    // Find the block by its first X in the range, then search inside it.
    const qsizetype firstBlock = (m_head + begin) / BlockSize;
    // The first block is entered at begin rather than at its own start. With m_head 100, block 1
    // starts at index 4096 − 100 = 3996.
    const auto blockStart = [&](qsizetype block) {
        return block == firstBlock ? begin : block * BlockSize - m_head;
    };
    qsizetype lo = firstBlock, hi = (m_head + end - 1) / BlockSize + 1; // first block whose start fails pred
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (pred(x(blockStart(mid))))
            lo = mid + 1;
        else
            hi = mid;
    }
    // If even the first X in range fails pred, begin is the answer. Otherwise the answer lies in
    // block lo − 1, no further than the next block's start or end.
    if (lo == firstBlock)
        return begin;
    const qsizetype block = lo - 1;
    qsizetype first = blockStart(block);
    qsizetype last = std::min(end, (block + 1) * BlockSize - m_head);
    while (first < last) {
        const qsizetype mid = (first + last) / 2;
        if (pred(x(mid)))
            first = mid + 1;
        else
            last = mid;
    }
    return first;
}

qsizetype PlotData::lowerBound(double value, qsizetype begin, qsizetype end) const
{
    return partitionPoint([value](double v) { return v < value; }, begin, end);
}

qsizetype PlotData::upperBound(double value, qsizetype begin, qsizetype end) const
{
    return partitionPoint([value](double v) { return v <= value; }, begin, end);
}

qsizetype PlotData::lowerBoundFrom(double value, qsizetype from, qsizetype guess, qsizetype end) const
{
    return LowerBoundFrom(*this, value, from, guess, end);
}

std::vector<PlotData::IndexRange> PlotData::orderedRuns() const
{
    std::vector<IndexRange> runs;
    if (m_size == 0)
        return runs;
    runs.reserve(m_stepsBack.size() + 1);
    qsizetype begin = 0;
    for (const qsizetype step : m_stepsBack) {
        // With 10 points dropped, a step at sequence number 15 and 20 points held, the runs are
        // [0, 5) and [5, 20).
        const qsizetype i = step - m_dropped;
        runs.push_back({begin, i});
        begin = i;
    }
    runs.push_back({begin, m_size});
    return runs;
}

MinMax PlotData::yRange(qsizetype begin, qsizetype end) const
{
    MinMax mm;
    begin = std::max<qsizetype>(begin, 0);
    end = std::min(end, m_size);
    qsizetype p = m_head + begin;
    const qsizetype pEnd = m_head + end;
    while (p < pEnd) {
        const qsizetype bi = p / BlockSize;
        const Block& b = *m_blocks[bi];
        int o = int(p - bi * BlockSize);
        const int o1 = int(std::min<qsizetype>(pEnd - bi * BlockSize, BlockSize));
        p = bi * BlockSize + o1;
        // A group is used only when the range covers it whole, so groups that still hold
        // scrolled-out points (before m_head) or are half filled are never misread.
        if (o == 0 && o1 == BlockSize) {
            mm.add(b.all);
            continue;
        }
        int e = o1;
        while (o < e && o % GroupSize)
            mm.add(b.y[o++]);
        while (e > o && e % GroupSize)
            mm.add(b.y[--e]);
        // Whole groups [g0, g1). Across super groups, the first one is full (the range goes
        // on past it), so its edges are there, and the last one's are kept as points come.
        constexpr int perSuperGroup = SuperGroupSize / GroupSize;
        const int g0 = o / GroupSize, g1 = e / GroupSize;
        // Within one super group, up to 16 groups are read one by one. Across super groups, two
        // edge entries and the whole super groups between them stand in for the groups.
        if (g0 < g1 && g0 / perSuperGroup != (g1 - 1) / perSuperGroup) {
            mm.add(b.fromHere[g0]);
            mm.add(b.toHere[g1 - 1]);
            for (int sg = g0 / perSuperGroup + 1; sg < (g1 - 1) / perSuperGroup; ++sg)
                mm.add(b.superGroups[sg]);
        } else {
            for (int k = g0; k < g1; ++k)
                mm.add(b.groups[k]);
        }
    }
    return mm;
}

MinMax PlotData::xRange() const
{
    return XRangeOfRuns(*this);
}

qsizetype PlotData::memoryBytes() const
{
    return m_chunkBytes + qsizetype(sizeof(*this));
}
