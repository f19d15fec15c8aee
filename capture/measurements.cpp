/*
 * Answers cursor-range statistics for each channel without scanning every sample. SampleIndex
 * divides the held samples into blocks of kBlock and keeps running totals up to each block
 * boundary: sums and squared sums of values minus the overall mean, rising and falling edge
 * counts, and time spent nonzero. It also keeps sparse tables of each block run's minimum and
 * maximum sample. A query first turns the two times into an index range, then reads those totals
 * and scans at most the partial blocks at either end. ScopeMeasurer caches one index per channel
 * slot and rebuilds it when the held samples change.
 */
#include "measurements.h"

#include <algorithm>
#include <bit>
#include <cmath>

SampleIndex::SampleIndex(CChannel::HeldSamples held) : m_held(std::move(held))
{
    const std::uint32_t n = m_held.count;
    if (n == 0)
        return;
    long double total = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        total += at(i).value;
    // Later sums use values minus this mean, which keeps the long double squared sums small and
    // reduces cancellation when variance is taken from them.
    m_centre = total / n;

    // This rounds up: with 10 samples and a block size of 4 there are 3 blocks. Each prefix array
    // has blocks+1 entries, and entry b totals samples [0, b*kBlock).
    const std::uint32_t blocks = (n + kBlock - 1) / kBlock;
    m_sum.assign(blocks + 1, 0);
    m_sumSq.assign(blocks + 1, 0);
    m_rising.assign(blocks + 1, 0);
    m_falling.assign(blocks + 1, 0);
    m_highMs.assign(blocks + 1, 0);
    std::vector<std::uint32_t> minOf(blocks), maxOf(blocks);
    long double sum = 0, sumSq = 0;
    std::uint64_t rising = 0, falling = 0;
    std::int64_t highMs = 0;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        // Each entry is stored before its block's samples are added, so m_sum[b] excludes block b.
        m_sum[b] = sum;
        m_sumSq[b] = sumSq;
        m_rising[b] = rising;
        m_falling[b] = falling;
        m_highMs[b] = highMs;
        const std::uint32_t begin = b * kBlock;
        const std::uint32_t end = std::min(n, begin + kBlock);
        // The comparisons are strict, so the first sample wins a tie within a block.
        std::uint32_t lo = begin, hi = begin;
        for (std::uint32_t i = begin; i < end; ++i) {
            const Sample& s = at(i);
            const long double d = static_cast<long double>(s.value) - m_centre;
            sum += d;
            sumSq += d * d;
            if (s.value < at(lo).value)
                lo = i;
            if (s.value > at(hi).value)
                hi = i;
            if (i > 0) {
                // An edge at sample i is the change from sample i-1, so sample 0 never counts as
                // one.
                const bool was = high(i - 1), is = s.value != 0;
                rising += !was && is;
                falling += was && !is;
            }
            // A nonzero sample stays high until the next sample's time, so the last sample adds no
            // high time.
            if (i + 1 < n && s.value != 0)
                highMs += std::int64_t(at(i + 1).time) - s.time;
        }
        minOf[b] = lo;
        maxOf[b] = hi;
    }
    m_sum[blocks] = sum;
    m_sumSq[blocks] = sumSq;
    m_rising[blocks] = rising;
    m_falling[blocks] = falling;
    m_highMs[blocks] = highMs;

    // Level k holds, for each starting block, the extreme over 2^k blocks, taken from two
    // half-width entries of level k-1. With 5 blocks the widths are 1, 2 and 4.
    for (auto* table : {&m_minTable, &m_maxTable}) {
        const bool wantMax = table == &m_maxTable;
        table->push_back(wantMax ? std::move(maxOf) : std::move(minOf));
        for (std::uint32_t width = 2; width <= blocks; width *= 2) {
            const std::vector<std::uint32_t>& below = table->back();
            std::vector<std::uint32_t> level(blocks - width + 1);
            for (std::uint32_t b = 0; b < level.size(); ++b)
                level[b] = better(below[b], below[b + width / 2], wantMax);
            table->push_back(std::move(level));
        }
    }
}

bool SampleIndex::covers(const CChannel::HeldSamples& held) const
{
    return held.ring == m_held.ring && held.start == m_held.start && held.count == m_held.count &&
           held.capacity == m_held.capacity;
}

std::uint32_t SampleIndex::better(std::uint32_t a, std::uint32_t b, bool wantMax) const
{
    // On equal values the lower index is returned, so the earliest sample is reported.
    const double va = at(a).value, vb = at(b).value;
    if (va == vb)
        return std::min(a, b);
    return (wantMax ? vb > va : vb < va) ? b : a;
}

std::uint32_t SampleIndex::blockExtreme(std::uint32_t firstBlock, std::uint32_t lastBlock, bool wantMax) const
{
    const auto& table = wantMax ? m_maxTable : m_minTable;
    // The level is floor(log2(block count)), and two windows of that width overlap to cover the
    // run. For blocks 3..8, the count of 6 gives level 2, with windows 3..6 and 5..8.
    const int level = std::bit_width(lastBlock - firstBlock + 1) - 1;
    return better(table[level][firstBlock], table[level][lastBlock - (1u << level) + 1], wantMax);
}

void SampleIndex::IndexRange(double fromMs, double toMs, std::uint32_t& first, std::uint32_t& last) const
{
    // The cursors may arrive in either order.
    const double lo = std::min(fromMs, toMs), hi = std::max(fromMs, toMs);
    // Times rise with the index, so two binary searches bound the range.
    const auto search = [this](auto before) {
        std::uint32_t a = 0, b = m_held.count;
        while (a < b) {
            const std::uint32_t mid = a + (b - a) / 2;
            if (before(at(mid).time))
                a = mid + 1;
            else
                b = mid;
        }
        return a;
    };
    // first is the first sample at or after lo, and end is the first sample after hi.
    first = search([lo](std::int32_t t) { return t < lo; });
    const std::uint32_t end = search([hi](std::int32_t t) { return t <= hi; });
    last = end - 1; // wraps to the maximum when end is 0: first > last, an empty range
    if (end == 0)
        first = 1, last = 0;
}

AnalogMeasurement SampleIndex::Analog(double fromMs, double toMs, long double factor, long double term) const
{
    AnalogMeasurement m;
    std::uint32_t first = 0, last = 0;
    IndexRange(fromMs, toMs, first, last);
    if (m_held.count == 0 || first > last)
        return m;
    m.count = last - first + 1;

    // Sums of (x - centre) over samples [0, k).
    const auto sums = [this](std::uint32_t k, long double& sum, long double& sumSq) {
        const std::uint32_t b = k / kBlock;
        sum = m_sum[b];
        sumSq = m_sumSq[b];
        for (std::uint32_t i = b * kBlock; i < k; ++i) {
            const long double d = static_cast<long double>(at(i).value) - m_centre;
            sum += d;
            sumSq += d * d;
        }
    };
    long double s0, q0, s1, q1;
    sums(first, s0, q0);
    sums(last + 1, s1, q1);
    const long double n = m.count;
    const long double meanOff = (s1 - s0) / n;
    const long double meanSqOff = (q1 - q0) / n;
    // displayed = factor x (x - centre) + shift
    const long double shift = factor * m_centre + term;
    m.mean = static_cast<double>(factor * meanOff + shift);
    // This is the mean of (factor*d + shift)^2 expanded into prefix terms, i.e. the RMS of the
    // displayed values. Clamping at zero absorbs rounding that dips slightly negative.
    const long double square = factor * factor * meanSqOff + 2 * factor * shift * meanOff + shift * shift;
    m.rms = static_cast<double>(std::sqrt(std::max(square, 0.0L)));

    // The raw extremes: whole blocks from the table, the ends scanned.
    std::uint32_t lo = first, hi = first;
    const auto scan = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t i = from; i < to; ++i) {
            lo = better(lo, i, false);
            hi = better(hi, i, true);
        }
    };
    // For a block size of 4 with first=5 and last=18, firstBlock=2 and endBlock=4. Blocks 2..3
    // (samples 8..15) come from the table, while samples 5..7 and 16..18 are scanned.
    const std::uint32_t firstBlock = (first + kBlock - 1) / kBlock;
    const std::uint32_t endBlock = (last + 1) / kBlock; // one past the last whole block
    if (firstBlock < endBlock) {
        scan(first, firstBlock * kBlock);
        lo = better(lo, blockExtreme(firstBlock, endBlock - 1, false), false);
        hi = better(hi, blockExtreme(firstBlock, endBlock - 1, true), true);
        scan(endBlock * kBlock, last + 1);
    } else {
        // This branch handles a range that contains no whole block.
        scan(first, last + 1);
    }
    if (factor < 0)
        std::swap(lo, hi); // a negative scaling turns the raw maximum into the displayed minimum
    else if (factor == 0)
        lo = hi = first;
    const auto shown = [&](std::uint32_t i) {
        return static_cast<double>(static_cast<long double>(at(i).value) * factor + term);
    };
    m.minimum = shown(lo);
    m.maximum = shown(hi);
    m.peakToPeak = m.maximum - m.minimum;
    m.minimumTimeMs = at(lo).time;
    m.maximumTimeMs = at(hi).time;
    return m;
}

std::int64_t SampleIndex::highUpTo(std::uint32_t i) const
{
    const std::uint32_t b = i / kBlock;
    std::int64_t ms = m_highMs[b];
    for (std::uint32_t j = b * kBlock; j < i; ++j)
        if (high(j))
            ms += std::int64_t(at(j + 1).time) - at(j).time;
    return ms;
}

DigitalMeasurement SampleIndex::Digital(double fromMs, double toMs) const
{
    DigitalMeasurement m;
    std::uint32_t first = 0, last = 0;
    IndexRange(fromMs, toMs, first, last);
    if (m_held.count == 0 || first > last)
        return m;
    m.count = last - first + 1;
    // Edges at samples [1, k).
    const auto edges = [this](std::uint32_t k, std::uint64_t& rising, std::uint64_t& falling) {
        const std::uint32_t b = k / kBlock;
        rising = m_rising[b];
        falling = m_falling[b];
        // Starting at index 1 keeps j-1 in range when k falls in block 0.
        for (std::uint32_t j = std::max(b * kBlock, 1u); j < k; ++j) {
            rising += !high(j - 1) && high(j);
            falling += high(j - 1) && !high(j);
        }
    };
    std::uint64_t r0, f0, r1, f1;
    // Using first+1 leaves out the change into first. With first=3 and last=5, only the edges at
    // samples 4 and 5 count.
    edges(first + 1, r0, f0);
    edges(last + 1, r1, f1);
    m.rising = r1 - r0;
    m.falling = f1 - f0;
    // When the range spans no time, the share is simply the state of the first sample.
    const std::int64_t span = std::int64_t(at(last).time) - at(first).time;
    m.highShare =
        span > 0 ? double(highUpTo(last) - highUpTo(first)) / double(span) : (high(first) ? 1.0 : 0.0);
    return m;
}

const SampleIndex* ScopeMeasurer::indexFor(ChannelId id, const CChannel& channel)
{
    // There is one cache slot per channel slot. The index is rebuilt only when the ring, start,
    // count or capacity differs from the one it was built on.
    std::unique_ptr<SampleIndex>& index = m_indexes[id.scopeIndex()];
    CChannel::HeldSamples held = channel.ShareHeld();
    if (held.count == 0) {
        // An empty channel drops its index, and the callers then return default measurements.
        index.reset();
        return nullptr;
    }
    if (!index || !index->covers(held))
        index = std::make_unique<SampleIndex>(std::move(held));
    return index.get();
}

AnalogMeasurement ScopeMeasurer::Analog(ChannelId id, const CChannel& channel, double fromMs, double toMs)
{
    const SampleIndex* index = indexFor(id, channel);
    return index ? index->Analog(fromMs, toMs, channel.TransformFactor(), channel.TransformTerm())
                 : AnalogMeasurement{};
}

DigitalMeasurement ScopeMeasurer::Digital(ChannelId id, const CChannel& channel, double fromMs, double toMs)
{
    const SampleIndex* index = indexFor(id, channel);
    return index ? index->Digital(fromMs, toMs) : DigitalMeasurement{};
}

void ScopeMeasurer::Drop()
{
    for (auto& index : m_indexes)
        index.reset();
}

CursorMeasurements ScopeMeasurer::Measure(bool digital, double fromMs, double toMs,
                                          const std::function<const CChannel&(ChannelId)>& channel)
{
    // Rows follow channel-id order and skip disabled channels. Only the analog or the digital part
    // of each row is filled in.
    CursorMeasurements out;
    out.shown = true;
    out.digital = digital;
    out.fromMs = fromMs;
    out.toMs = toMs;
    for (const ChannelId id : digital ? ChannelId::digitals() : ChannelId::analogs()) {
        const CChannel& c = channel(id);
        if (!c.enabled)
            continue;
        CursorMeasurements::Row row{id, id.text(), {}, {}};
        if (digital)
            row.digital = Digital(id, c, fromMs, toMs);
        else
            row.analog = Analog(id, c, fromMs, toMs);
        out.rows.push_back(std::move(row));
    }
    return out;
}
