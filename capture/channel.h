#pragma once

#include "channelid.h"
#include "channelsettings.h"

#include "components/graph/ringsample.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IniText;

// One buffer slot: time in ms since time 0 of the recording, raw value as received. The
// graphs read the buffer in place, so a slot is the graph's ring record.
using Sample = RingSample;

// A block of trace points handed to a plot or to export: n times, then n values.
struct TraceBlock
{
    std::vector<double> data; // 2 x count: times first, then values
    std::size_t count = 0;

    const double* times() const { return data.data(); }
    const double* values() const { return data.data() + count; }
};

// One capture channel: binds a drive object to a trace and keeps that trace's
// samples in a growable ring buffer, with the display transform and the
// bookkeeping that ties it to the comms loop while recording.
class CChannel : public ChannelSettings
{
public:
    static constexpr int kStringLimit = 254; // texts read back from a settings file are cut here

    CChannel();
    virtual ~CChannel();
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    // Set by the channel panels and the selection dialogs; not saved.
    std::int32_t driveModelRow = 0; // the drive model row the parameter was chosen for
    std::int32_t slot = 0;          // option slot of a slot-menu parameter; 0 a drive menu

    // Comms loop bookkeeping of the recording view.
    ChannelId id; // which channel of the scope this is
    std::int32_t loopMenu = 0;
    std::int32_t loopParameter = 0;
    QString loopNodeAddr;
    std::int32_t commsError = 0;
    std::int64_t slotsDropped = 0; // sample slots of this recording the server could not fill
    bool onLoop = false;
    bool loopUsed = false;

    // Buffer state.
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t maxCapacity() const { return m_maxCapacity; }
    // Slots with memory behind them. The store grows with the samples up to the capacity,
    // so a capacity costs memory only once it is filled.
    std::uint32_t storeSize() const { return m_stored; }
    std::int32_t growStep() const { return m_growStep; }
    std::int32_t writeIndex() const { return static_cast<std::int32_t>(m_writeIndex); }
    std::int32_t readIndex() const { return m_readIndex; }
    // 64 bits: at one sample a millisecond 32 bits would wrap after 49 days, and the count
    // of samples held would collapse with it.
    std::uint64_t totalCount() const { return m_totalCount; }
    // Samples held: min(totalCount, capacity).
    std::uint32_t heldCount() const
    {
        return m_totalCount < m_capacity ? static_cast<std::uint32_t>(m_totalCount) : m_capacity;
    }
    // The i-th held sample, oldest first (i < heldCount()). Inline: writers and exports
    // call it for every one of millions of samples.
    const Sample& heldSample(std::uint32_t i) const
    {
        // Before the ring has wrapped the oldest sample is in slot 0, afterwards at writeIndex.
        const std::uint32_t start = m_totalCount > m_capacity ? static_cast<std::uint32_t>(m_writeIndex) : 0;
        std::uint32_t slot = start + i;
        if (slot >= m_capacity)
            slot -= m_capacity;
        return m_samples[slot];
    }
    // The most recent sample; only when heldCount() > 0.
    const Sample& lastSample() const;

    void Configure(std::uint32_t size, std::uint32_t maxSize, std::int32_t grow);
    // Empties the channel; a new capacity lets the store go, and memory comes as samples do.
    void Resize(std::uint32_t size);
    void Reset();
    // Push for each of `n` samples in order (anything with `time` and `value`), copied
    // straight into the store between the points where Push would do more than store.
    template <typename S> void PushBlock(const S* s, std::size_t n)
    {
        if (m_storeShared) [[unlikely]]
            Unshare();
        while (n > 0) {
            // The last free slot is left to Push: there the store grows or wraps.
            const std::size_t room = m_stored > m_writeIndex + 1 ? m_stored - m_writeIndex - 1 : 0;
            Sample* const out = m_samples + m_writeIndex;
            std::size_t k = 0;
            for (const std::size_t most = std::min(n, room); k < most && s[k].time != 0; ++k)
                out[k] = Sample{s[k].time, s[k].value};
            if (k == 0) {
                Push(s->time, s->value); // time 0, or the store's last slot
                k = 1;
            } else {
                m_writeIndex += k;
                m_totalCount += k;
            }
            s += k;
            n -= k;
        }
    }
    void Push(std::int32_t time, double value)
    {
        if (time == 0)
            Reset(); // a sample at time 0 always starts a new trace
        if (m_storeShared) [[unlikely]]
            Unshare();
        if (m_stored == 0 && !Grow()) [[unlikely]]
            return; // no store at all: nothing can be kept
        m_samples[m_writeIndex] = Sample{time, value};
        ++m_totalCount;
        if (++m_writeIndex == m_stored && !Grow())
            m_writeIndex = 0;
    }
    // Backs the first `count` slots (at most the capacity) with memory and maps in their
    // pages, ahead of a run of pushes known to come: one call costs less than growing the
    // store step by step and a fault for each page. Only a hint; nothing held changes.
    void Reserve(std::uint32_t count);
    // Makes room at the end of the store: more of the capacity backed with memory, else the
    // capacity grown by the grow step. False when the ring must wrap; if memory runs out
    // before the capacity is backed, the ring shrinks to what is.
    bool Grow();
    // Gives the held samples at `from` ms or later the value `value(time)` returns for their
    // time, where it returns one: values recorded before they were known.
    void ReviseValuesFrom(std::int32_t from, const std::function<std::optional<double>(std::int32_t)>& value);
    // Extends the trace to `time` with its last value; a channel never read stays empty.
    void HoldTo(std::int32_t time);
    // The samples since the last call; with `hold`, extended to `time` by a hold point
    // (stored when `storeHold`). Without it (the channel's reads are failing) only what
    // arrived: a recorder must not carry a value on through an outage.
    TraceBlock TakeNew(std::int32_t time, bool scaled, bool storeHold, bool hold = true);
    TraceBlock TakeAll(bool scaled) const;
    // The samples held, for a reader that keeps them without a copy (the graphs after a
    // stop or a load): `owner` keeps the memory alive. Later changes to this channel never
    // touch what a reader holds: the first write while it is held moves the channel to a
    // store of its own, copied only if the samples are to be kept.
    struct HeldSamples
    {
        std::shared_ptr<const void> owner;
        const Sample* ring = nullptr;
        std::uint32_t capacity = 0;
        std::uint32_t start = 0; // slot of the oldest sample
        std::uint32_t count = 0;
    };
    HeldSamples ShareHeld() const;
    std::vector<double> Resample(std::int32_t span, std::int32_t step) const;
    void CopyFrom(const CChannel& other);
    // Every setting and the loop bookkeeping as a new scope gives them to this channel: a
    // new channel's, with the palette colour of its index within its set and, digital, its
    // band of the 0..7 axis. The buffer is kept.
    void ResetSettings(ChannelId id);

    // displayed value = value x Scaling / 1000 + Offset, in extended precision.
    double Transform(double value) const;
    // Transform's factor and term: displayed = double(value x factor + term).
    long double TransformFactor() const { return static_cast<long double>(scaling) / 1000.0L; }
    long double TransformTerm() const { return static_cast<long double>(offset); }
    bool Matches(const QString& node, std::int32_t menu, std::int32_t parameter, std::int32_t arrayIndex,
                 std::int32_t bitNumber) const;
    QString ParameterLabel() const;
    void SetDefaultColour(int paletteIndex);
    static std::uint32_t DefaultColour(int paletteIndex);

    // The channel's settings section (ChannelId::settingsSection), keys as settingkeys.h
    // lists them. Loading needs a "Channel 1 Settings" section in the file, else it is
    // refused and nothing changes.
    bool SaveSettings(ChannelId id, IniText& file) const;
    bool LoadSettings(ChannelId id, const IniText& file);
    // Digital channels always draw in their own band, two units high, of the digital
    // graph's fixed 0..kDigitalAxisMax axis.
    void ForceDigitalDisplay(int index);
    static constexpr int kDigitalAxisMax = 2 * kDigitalChannelCount - 1;

private:
    bool storeTo(std::uint32_t size);
    // Before a write: a store a reader holds is left to it.
    void Unshare();
    void DropStore();

    // malloc'ed, so growth can use realloc: large blocks grow by remapping pages, not copying.
    struct Store
    {
        explicit Store(Sample* samples) : samples(samples) {}
        ~Store();
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        Sample* samples;
    };
    std::shared_ptr<Store> m_store;
    Sample* m_samples = nullptr;        // m_store's samples, at hand for every push
    mutable bool m_storeShared = false; // ShareHeld has handed the store out
    std::uint32_t m_capacity = 0;
    std::uint32_t m_stored = 0; // never above m_capacity; equal to it once the ring has wrapped
    std::uint32_t m_maxCapacity = 0;
    std::int32_t m_growStep = 0;
    // Wider than the int32 sample times on purpose: a store of a time cannot alias them,
    // so the push loop keeps them in registers.
    std::uint64_t m_writeIndex = 0;
    std::int32_t m_readIndex = -1;
    std::uint64_t m_totalCount = 0;
};
