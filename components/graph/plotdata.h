#pragma once

#include <QtGlobal>

#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// The smallest and largest of a set of values; empty while min > max. NaN is never taken in.
struct MinMax
{
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();

    bool isEmpty() const { return !(min <= max); }
    void add(double v)
    {
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }
    void add(const MinMax& other)
    {
        if (other.min < min)
            min = other.min;
        if (other.max > max)
            max = other.max;
    }
};

// The points one plot holds: a ring of fixed-size blocks that keeps the newest `capacity()`
// points (the chart length), with a min/max pyramid per block so that the Y range of any
// index range costs a few dozen steps however many points it spans.
class PlotData
{
public:
    static constexpr int BlockSize = 4096;
    static constexpr int GroupSize = 16;
    static constexpr int SuperGroupSize = 256;

    explicit PlotData(qsizetype capacity = 10000);
    ~PlotData();
    PlotData(PlotData&&) noexcept;
    PlotData& operator=(PlotData&&) noexcept;

    qsizetype capacity() const { return m_capacity; }
    // Lowering it scrolls out the oldest points at once; raising it keeps what is held.
    void setCapacity(qsizetype capacity);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Appends the points after those held, dropping the oldest beyond the capacity.
    // Points whose X is not finite are skipped: they have no place on a time axis.
    // Returns false, appending nothing, when the spans differ in length.
    bool append(std::span<const double> x, std::span<const double> y);
    void clear();

    // Index 0 is the oldest point held.
    double x(qsizetype i) const
    {
        const qsizetype p = m_head + i;
        const Block& b = *m_blocks[p / BlockSize];
        return b.baseX + double(b.dx[p % BlockSize]);
    }
    double y(qsizetype i) const
    {
        const qsizetype p = m_head + i;
        return m_blocks[p / BlockSize]->y[p % BlockSize];
    }
    // A hint that the points and pyramid entries around i are wanted soon: a walk over
    // columns asks for the next column's memory while it works on this one.
    void prefetch(qsizetype i) const;

    // The points held, as runs in which X never goes back, oldest first: one run while they
    // are in order. A step back (a restart) starts a new run; once it scrolls out, or at a
    // clear, the runs join again. The searches below need order, so they work on one run.
    struct IndexRange
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    std::vector<IndexRange> orderedRuns() const;
    bool isMonotonic() const { return m_stepsBack.empty(); }
    // First index in [begin, end) with X >= x, or with X > x; end when there is none.
    // Without a range they search all points, which must then be in order.
    qsizetype lowerBound(double x) const { return lowerBound(x, 0, m_size); }
    qsizetype upperBound(double x) const { return upperBound(x, 0, m_size); }
    qsizetype lowerBound(double x, qsizetype begin, qsizetype end) const;
    qsizetype upperBound(double x, qsizetype begin, qsizetype end) const;
    // lowerBound in [from, end) for a caller walking forward who can guess where the answer
    // lies: the search gallops out from the guess, a few steps in memory already at hand when
    // the guess is near.
    qsizetype lowerBoundFrom(double x, qsizetype from, qsizetype guess, qsizetype end) const;

    // Y range of the points [begin, end); NaN values are left out.
    MinMax yRange(qsizetype begin, qsizetype end) const;
    MinMax xRange() const;

    // Heap bytes held for the points and their pyramid, for the memory budget.
    qsizetype memoryBytes() const;

    // Changes whenever the points held change, so that drawings made from them can be kept.
    quint64 version() const { return m_version; }

private:
    // X is kept as a float offset from the block's first X: recording times are integer
    // milliseconds, exact in a float far beyond one block's span, and it saves 4 bytes a point.
    struct Block
    {
        double baseX = 0.0;
        float dx[BlockSize];
        double y[BlockSize];
        MinMax groups[BlockSize / GroupSize];
        MinMax superGroups[BlockSize / SuperGroupSize];
        MinMax all;
        // Per group, the min/max from its super group's start through it (kept as points
        // come), and from it to its super group's end (once that is full): a range over many
        // groups reads two of these, beside its ends, in place of up to 30 groups.
        MinMax toHere[BlockSize / GroupSize];
        MinMax fromHere[BlockSize / GroupSize];
    };

    template <typename Pred> qsizetype partitionPoint(Pred pred, qsizetype begin, qsizetype end) const;
    void push(double x, double y);
    void dropFront(qsizetype count);
    Block* takeBlock();
    void releaseMemory();
    void resetEmpty(); // keeps the memory

    // Memory blocks are carved from: one block, or a run of them mapped on a huge-page edge.
    struct Chunk
    {
        Chunk(void* memory, size_t bytes, bool mapped) : memory(memory), bytes(bytes), mapped(mapped) {}
        ~Chunk();
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        void* memory;
        size_t bytes;
        bool mapped;
    };
    std::deque<Block*> m_blocks;
    // Blocks come from chunks this store owns; scrolled-out blocks wait in m_free for reuse,
    // so a steady scroll-out allocates nothing.
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<Block*> m_free;
    qsizetype m_chunkBytes = 0;
    qsizetype m_capacity = 0;
    qsizetype m_head = 0; // offset of the oldest point in the first block
    qsizetype m_size = 0;
    double m_lastX = 0.0;
    // Points scrolled out since the start: a point's sequence number is this plus its index.
    qsizetype m_dropped = 0;
    // Sequence numbers of the held points whose X is below the one before, oldest first.
    std::deque<qsizetype> m_stepsBack;
    quint64 m_version = 0;
};
