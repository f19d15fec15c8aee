#pragma once

#include "channel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Figures of one channel over the samples between two times (inclusive, either order),
// computed on the values as displayed: raw x Scaling / 1000 + Offset.
struct AnalogMeasurement
{
    std::uint32_t count = 0; // samples in range; 0 leaves every figure blank
    double minimum = 0, maximum = 0, peakToPeak = 0, mean = 0, rms = 0;
    double minimumTimeMs = 0, maximumTimeMs = 0; // the first sample that takes the extreme
};

// A digital channel's edges between consecutive samples in range, and the share of the
// range (from its first to its last sample in it, each value held until the next) it was high.
struct DigitalMeasurement
{
    std::uint32_t count = 0;
    std::uint64_t rising = 0, falling = 0;
    double highShare = 0; // 0..1; a range of one sample takes that sample's state
};

// One set's figures between its two cursors, for the cursors panel: one row per enabled
// channel, in channel order.
struct CursorMeasurements
{
    struct Row
    {
        ChannelId id;
        QString label;
        AnalogMeasurement analog;   // analog channels
        DigitalMeasurement digital; // digital channels
    };
    bool shown = false; // the cursors are shown on a stopped scope
    bool digital = false;
    double fromMs = 0, toMs = 0; // the cursors' times, as placed
    std::vector<Row> rows;
    double spanSeconds() const { return (toMs > fromMs ? toMs - fromMs : fromMs - toMs) / 1000.0; }
};

// Answers range figures of one channel's held samples in time independent of the range's
// length: block sums and counts in prefix form, a sparse table over block extremes, and at
// most two partial blocks scanned. It keeps the samples it was built on alive, so a later
// change to the channel (which moves the channel to a store of its own) cannot alter them.
class SampleIndex
{
public:
    static constexpr std::uint32_t kBlock = 64;

    explicit SampleIndex(CChannel::HeldSamples held);
    // Whether `held` names the very samples this index was built on.
    bool covers(const CChannel::HeldSamples& held) const;
    std::uint32_t size() const { return m_held.count; }

    // Held sample indexes [first, last] with fromMs <= time <= toMs; first > last when none.
    void IndexRange(double fromMs, double toMs, std::uint32_t& first, std::uint32_t& last) const;
    // `factor` and `term` as CChannel::TransformFactor / TransformTerm give them.
    AnalogMeasurement Analog(double fromMs, double toMs, long double factor, long double term) const;
    DigitalMeasurement Digital(double fromMs, double toMs) const;

private:
    const Sample& at(std::uint32_t i) const
    {
        std::uint32_t slot = m_held.start + i;
        if (slot >= m_held.capacity)
            slot -= m_held.capacity;
        return m_held.ring[slot];
    }
    bool high(std::uint32_t i) const { return at(i).value != 0; }
    // Index of the smaller (`wantMax` false) or larger value, the earlier on a tie.
    std::uint32_t better(std::uint32_t a, std::uint32_t b, bool wantMax) const;
    std::uint32_t blockExtreme(std::uint32_t firstBlock, std::uint32_t lastBlock, bool wantMax) const;
    // Time the channel was high from its first sample to sample i.
    std::int64_t highUpTo(std::uint32_t i) const;

    CChannel::HeldSamples m_held;
    long double m_centre = 0; // sums are kept about the mean, so a large level costs no precision
    // Per block boundary b (b x kBlock samples before it): the sums and counts before it.
    std::vector<long double> m_sum, m_sumSq;
    std::vector<std::uint64_t> m_rising, m_falling; // edges at samples 1..b x kBlock - 1
    std::vector<std::int64_t> m_highMs;             // high time from sample 0 to sample b x kBlock
    // m_minTable[level][b]: the index of the block extreme over blocks b .. b + 2^level - 1.
    std::vector<std::vector<std::uint32_t>> m_minTable, m_maxTable;
};

// The indexes of a scope's channels, each built on first use and rebuilt once the channel's
// samples changed.
class ScopeMeasurer
{
public:
    AnalogMeasurement Analog(ChannelId id, const CChannel& channel, double fromMs, double toMs);
    DigitalMeasurement Digital(ChannelId id, const CChannel& channel, double fromMs, double toMs);
    // The rows of one set's enabled channels between fromMs and toMs.
    CursorMeasurements Measure(bool digital, double fromMs, double toMs,
                               const std::function<const CChannel&(ChannelId)>& channel);
    // Lets the samples held for the indexes go (a recording starts).
    void Drop();

private:
    const SampleIndex* indexFor(ChannelId id, const CChannel& channel);
    std::unique_ptr<SampleIndex> m_indexes[kScopeChannelCount];
};
