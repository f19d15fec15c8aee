/*
 * Keeps one capture channel's samples in a ring of m_capacity slots, whose backing store of
 * m_stored slots is allocated lazily and grown in steps by Grow and storeTo, and later by
 * m_growStep up to m_maxCapacity. ShareHeld hands a reader a shared reference to the store; any
 * later write path calls Unshare first, which copies the samples if a reader still holds them, so
 * the reader's view never changes under it. TakeNew reads the samples between the read and write
 * indices for incremental drawing, while TakeAll, Resample and ReviseValuesFrom walk the whole
 * held window. The channel's settings are saved and loaded through the kChannelKeys table.
 */
#include "channel.h"

#include "drive/paramnumber.h"
#include "settingkeys.h"

#include "platform/initext.h"
#include "platform/userprompt.h"

#include "components/graph/hugepages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Indexed by DefaultColour and SetDefaultColour; both accept only indices 0 to 7.
constexpr std::uint32_t kPalette[] = {0x00FFFF, 0x0000FF, 0x00FF00, 0xFFFFFF,
                                      0xFFFF00, 0xFF0000, 0xFF00FF, 0x008080};

// The rounded multiply-divide of the classic integer helper (halves away from zero).
std::int64_t mulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The sign is taken off, the magnitude rounded, and the sign put back: 7*1/2 gives (7+1)/2 =
    // 4, and -7*1/2 gives -4.
    const std::int64_t product = a * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return negative ? -magnitude : magnitude;
}

} // namespace

CChannel::CChannel() = default;
CChannel::~CChannel() = default;

const Sample& CChannel::lastSample() const
{
    // The slot before the write index, wrapping to the ring's last slot: with capacity 4 and write
    // index 0 it is slot 3. Callers must know a sample exists, as HoldTo checks.
    const std::uint64_t slot = m_writeIndex > 0 ? m_writeIndex - 1 : m_capacity - 1;
    return m_samples[slot];
}

void CChannel::Configure(std::uint32_t size, std::uint32_t maxSize, std::int32_t grow)
{
    // Stored before Resize, which resets the samples; Grow reads both later.
    m_maxCapacity = maxSize;
    m_growStep = grow;
    Resize(size);
}

// Gives the store `size` slots, the new ones zeroed; the store is untouched when memory
// cannot be had.
bool CChannel::storeTo(std::uint32_t size)
{
    // The store only grows; a smaller size keeps it as it is.
    if (size <= m_stored)
        return true;
    Unshare(); // a reader's store is never moved under it
    if (m_stored == 0) {
        // Fresh zeroed pages, mapped in only when written.
        auto* fresh = static_cast<Sample*>(std::calloc(size, sizeof(Sample)));
        if (!fresh)
            return false;
        try {
            // make_shared can throw; the buffer is freed so that failure leaks nothing.
            m_store = std::make_shared<Store>(fresh);
        } catch (const std::bad_alloc&) {
            std::free(fresh);
            return false;
        }
        AdviseHugePages(fresh, std::size_t(size) * sizeof(Sample));
    } else {
        auto* grown =
            static_cast<Sample*>(std::realloc(m_store->samples, std::size_t(size) * sizeof(Sample)));
        if (!grown)
            return false;
        // A long store is drawn a few samples per pixel column, pages apart: advised before
        // the new pages are touched.
        AdviseHugePages(grown, std::size_t(size) * sizeof(Sample));
        // Only the new tail is zeroed, matching the zeroed pages a fresh calloc gives.
        std::memset(static_cast<void*>(grown + m_stored), 0, std::size_t(size - m_stored) * sizeof(Sample));
        // Replaced only after realloc succeeded; on failure realloc leaves the old block valid,
        // which is how the store stays untouched.
        m_store->samples = grown;
    }
    // m_samples is a cached raw pointer and must follow every change of the store.
    m_samples = m_store->samples;
    m_stored = size;
    return true;
}

CChannel::Store::~Store()
{
    // Freed with free to match the calloc and realloc that made it.
    std::free(samples);
}

// Drops this channel's reference only; a reader's shared pointer keeps the buffer alive until it
// lets go.
void CChannel::DropStore()
{
    m_store.reset();
    m_samples = nullptr;
    m_stored = 0;
    m_storeShared = false;
}

void CChannel::Unshare()
{
    if (!m_storeShared)
        return;
    // Cleared before storeTo below, whose own call to Unshare then returns at once instead of
    // recursing.
    m_storeShared = false;
    if (!m_store || m_store.use_count() == 1)
        return; // the readers are gone
    // `held` keeps the old buffer alive for the copy; with m_stored set to 0, storeTo allocates a
    // fresh buffer instead of reallocating the reader's.
    const std::shared_ptr<Store> held = std::move(m_store);
    m_samples = nullptr;
    const std::uint32_t stored = m_stored;
    m_stored = 0;
    if (storeTo(stored))
        std::memcpy(static_cast<void*>(m_samples), held->samples, std::size_t(stored) * sizeof(Sample));
    else
        Reset(); // no memory for a copy: start again empty rather than write under the reader
}

// Const, yet it marks the store shared, so the next write path copies it first.
CChannel::HeldSamples CChannel::ShareHeld() const
{
    HeldSamples held;
    const std::uint32_t n = heldCount();
    if (n == 0 || !m_store)
        return held;
    m_storeShared = true;
    held.owner = m_store;
    held.ring = m_samples;
    held.capacity = m_capacity;
    // Once more samples were pushed than the ring holds, the oldest sits at the write index: with
    // capacity 4 and 6 pushes, slot 2.
    held.start = m_totalCount > m_capacity ? static_cast<std::uint32_t>(m_writeIndex) : 0;
    held.count = n;
    return held;
}

void CChannel::Resize(std::uint32_t size)
{
    // The same size keeps the store and only resets the counts; later pushes overwrite it.
    if (size != m_capacity) {
        DropStore();
        m_capacity = size;
    }
    Reset();
}

void CChannel::Reset()
{
    // The samples go: a store a reader holds is left to it, without a copy.
    if (m_storeShared && m_store.use_count() > 1)
        DropStore();
    m_storeShared = false;
    m_writeIndex = 0;
    // -1 because TakeNew steps the index before each read, so the first read is slot 0.
    m_readIndex = -1;
    m_totalCount = 0;
}

// Two regimes. While the store is smaller than the ring, it grows towards m_capacity: from empty
// to 4096 slots, then by doubling, and once past kLargeStore by at least kLargeStep, capped at the
// capacity. When the store fills the ring, the ring itself grows by m_growStep up to
// m_maxCapacity: capacity 1000, step 500 and maximum 1200 give 1200.
bool CChannel::Grow()
{
    if (m_stored < m_capacity) {
        // Doubling: a few steps to any size, and never much more memory than samples. Past
        // 2 MB the steps are large: pages take memory only once written, and a stretch mapped
        // before it is written can be backed by huge pages.
        constexpr std::uint64_t kFirstStore = 4096;
        constexpr std::uint64_t kLargeStore = (std::uint64_t(2) << 20) / sizeof(Sample);
        constexpr std::uint64_t kLargeStep = std::uint64_t(4) << 20; // samples
        const std::uint64_t doubled = std::min<std::uint64_t>(
            m_capacity, std::max<std::uint64_t>(2 * std::uint64_t(m_stored), kFirstStore));
        const std::uint64_t wanted = doubled > kLargeStore
                                         ? std::min<std::uint64_t>(m_capacity, std::max(doubled, kLargeStep))
                                         : doubled;
        // If the large step cannot be had, the plain doubling is tried before giving up.
        if (storeTo(static_cast<std::uint32_t>(wanted)) ||
            (wanted > doubled && storeTo(static_cast<std::uint32_t>(doubled))))
            return true;
        // The ring shrinks to the store it has, so pushes wrap within allocated memory.
        m_capacity = m_stored; // what memory gave is the ring
        return false;
    }
    if (m_growStep <= 0 || m_capacity >= m_maxCapacity)
        return false;
    const std::uint64_t wanted =
        std::min<std::uint64_t>(std::uint64_t(m_capacity) + std::uint64_t(m_growStep), m_maxCapacity);
    if (!storeTo(static_cast<std::uint32_t>(wanted)))
        return false; // the old store is untouched
    m_capacity = m_stored;
    return true;
}

// Capped at the ring's capacity; if the store cannot be had now, Reserve does nothing.
void CChannel::Reserve(std::uint32_t count)
{
    Unshare();
    if (!storeTo(std::min(count, m_capacity)))
        return; // the pushes grow the store as they go
#ifdef MADV_POPULATE_WRITE
    static const auto kPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(m_samples);
    // Rounded inwards to whole pages: with 4096-byte pages, a buffer at 0x1010 starts its range at
    // 0x2000, so no page outside the samples is touched.
    const auto first = (begin + kPage - 1) & ~(kPage - 1);
    const auto last = (begin + std::size_t(std::min(count, m_stored)) * sizeof(Sample)) & ~(kPage - 1);
    // Small stores fault in few pages anyway. A kernel without the advice refuses it.
    if (last > first + 64 * kPage)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

// Walks from the newest sample back and stops at the first one earlier than `from`; a time for
// which `value` gives nothing keeps its old value.
void CChannel::ReviseValuesFrom(std::int32_t from,
                                const std::function<std::optional<double>(std::int32_t)>& value)
{
    // Unshared before writing in place, or a reader holding the store would see the changed
    // values.
    if (m_storeShared) [[unlikely]]
        Unshare();
    for (std::uint32_t i = heldCount(); i > 0; --i) {
        Sample& s = const_cast<Sample&>(heldSample(i - 1));
        if (s.time < from)
            break;
        if (const std::optional<double> v = value(s.time))
            s.value = *v;
    }
}

void CChannel::HoldTo(std::int32_t time)
{
    // A channel that was never read has no value to hold: its offset is no measurement.
    if (m_totalCount == 0 || m_capacity == 0)
        return;
    // Repeats the last value at `time` so the stored trace extends flat; nothing is pushed unless
    // `time` is later.
    const Sample last = lastSample();
    if (last.time < time)
        Push(time, last.value);
}

double CChannel::Transform(double value) const
{
    // Computed in long double to limit rounding in the product and sum.
    return static_cast<double>(static_cast<long double>(value) * TransformFactor() + TransformTerm());
}

TraceBlock CChannel::TakeNew(std::int32_t time, bool scaled, bool storeHold, bool hold)
{
    const bool held = m_totalCount > 0 && m_capacity > 0;
    // A stored hold point only applies when holding is asked for at all.
    storeHold = storeHold && hold;
    if (storeHold)
        HoldTo(time);
    // The samples between the read index and the write index, modulo the ring: capacity 8, read
    // index 6, write index 2 give 2-6-1 = -5, plus 8 = 3, from slots 7, 0 and 1.
    std::int32_t newCount = static_cast<std::int32_t>(m_writeIndex) - m_readIndex - 1;
    if (newCount < 0)
        newCount += static_cast<std::int32_t>(m_capacity);
    // The point at `time` that is not stored extends only a trace that has a value to extend.
    const bool headPoint = !storeHold && hold && held;
    const std::size_t n = static_cast<std::size_t>(newCount) + (headPoint ? 1 : 0);

    TraceBlock block;
    block.count = n;
    block.data.resize(2 * n);
    double* times = block.data.data();
    // Times take the first n doubles of the block and values the next n.
    double* values = times + n;
    std::int32_t slot = m_readIndex;
    for (std::int32_t i = 0; i < newCount; ++i) {
        if (++slot == static_cast<std::int32_t>(m_capacity))
            slot = 0;
        times[i] = m_samples[slot].time;
        values[i] = scaled ? Transform(m_samples[slot].value) : m_samples[slot].value;
    }
    if (headPoint) {
        times[newCount] = time;
        // The head point repeats the last value, taken from this block or, when it is empty, from
        // the last stored sample.
        values[newCount] = newCount > 0 ? values[newCount - 1]
                                        : (scaled ? Transform(lastSample().value) : lastSample().value);
    }
    // Advanced by the samples read, modulo the ring: 6 + 3 gives 1, one before write index 2. A
    // ring of zero capacity is skipped, which would divide by zero.
    if (m_capacity > 0)
        m_readIndex =
            static_cast<std::int32_t>((static_cast<std::int64_t>(m_readIndex) + newCount) % m_capacity);
    return block;
}

// The whole held window, oldest first; when the block cannot be allocated the user is warned and
// an empty block is returned.
TraceBlock CChannel::TakeAll(bool scaled) const
{
    TraceBlock block;
    const std::uint32_t n = heldCount();
    if (n == 0)
        return block;
    try {
        block.data.resize(2 * std::size_t(n));
    } catch (const std::bad_alloc&) {
        UserPrompt::current().message(QStringLiteral("Insufficient memory available for temp.buffer."),
                                      UserPrompt::Icon::Warning);
        return TraceBlock{};
    }
    block.count = n;
    double* times = block.data.data();
    double* values = times + n;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Sample& s = heldSample(i);
        times[i] = s.time;
        values[i] = scaled ? Transform(s.value) : s.value;
    }
    return block;
}

std::vector<double> CChannel::Resample(std::int32_t span, std::int32_t step) const
{
    if (step <= 0 || span < 0)
        return {};
    // Points at 0, step, 2*step and so on up to span: span 100 and step 30 give 4 points, at 0,
    // 30, 60 and 90.
    const std::size_t count = static_cast<std::size_t>(span / step) + 1;
    std::vector<double> out(count, 0.0);
    const std::uint32_t n = heldCount();
    if (n == 0)
        return out;
    // Target times only rise, so `i` only moves forward and the whole walk is linear in samples
    // plus points.
    std::uint32_t i = 0; // heldSample(i) is the last sample at or before the target time
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t t = static_cast<std::int64_t>(k) * step;
        while (i + 1 < n && heldSample(i + 1).time <= t)
            ++i;
        const Sample& a = heldSample(i);
        if (i + 1 >= n || t <= a.time) {
            out[k] = a.value; // past the last sample, exactly on a sample, or before the first
            continue;
        }
        const Sample& b = heldSample(i + 1);
        const std::int64_t span01 = std::int64_t(b.time) - a.time;
        const auto diff = static_cast<std::int64_t>(b.value - a.value); // truncated towards zero
        // The value difference is truncated and the step rounded: from (0, 10) to (10, 15.7) at t
        // = 3, diff 5 gives (15+5)/10 = 2, so 12.
        out[k] = a.value + static_cast<double>(mulDivRounded(diff, t - a.time, span01));
    }
    return out;
}

void CChannel::CopyFrom(const CChannel& other)
{
    // Only the capacity and the settings below are copied; Resize resets the samples, so none of
    // other's come across.
    Resize(other.m_capacity);
    menu = other.menu;
    parameter = other.parameter;
    bitNumber = other.bitNumber;
    alphaMenu = other.alphaMenu;
    paramDesc = other.paramDesc;
    paramUnits = other.paramUnits;
    nodeAddr = other.nodeAddr;
    offset = other.offset;
    scaling = other.scaling;
    enabled = other.enabled;
}

void CChannel::ResetSettings(ChannelId id)
{
    const CChannel fresh;
    // The settings part is taken from a default-built channel, then the listed fields outside it,
    // so the store and the samples stay as they are.
    static_cast<ChannelSettings&>(*this) = fresh;
    driveModelRow = fresh.driveModelRow;
    slot = fresh.slot;
    loopMenu = fresh.loopMenu;
    loopParameter = fresh.loopParameter;
    loopNodeAddr = fresh.loopNodeAddr;
    commsError = fresh.commsError;
    onLoop = fresh.onLoop;
    loopUsed = fresh.loopUsed;
    this->id = id;
    SetDefaultColour(id.indexInSet());
    if (id.isDigital())
        ForceDigitalDisplay(id.indexInSet());
}

bool CChannel::Matches(const QString& node, std::int32_t m, std::int32_t p, std::int32_t a,
                       std::int32_t b) const
{
    // An empty node matches any node address.
    return menu == m && parameter == p && arrayIndex == a && bitNumber == b &&
           (node.isEmpty() || node == nodeAddr);
}

QString CChannel::ParameterLabel() const
{
    // A parameter of 0 gives no label, except in menus 70 to 79.
    if (parameter == 0 && (menu < 70 || menu > 79))
        return {};
    return ParamNumber::ChannelLabel(menu, parameter, bitNumber);
}

std::uint32_t CChannel::DefaultColour(int paletteIndex)
{
    // Out of range falls back to the first entry, while SetDefaultColour below leaves the colour
    // unchanged.
    return paletteIndex >= 0 && paletteIndex < int(std::size(kPalette)) ? kPalette[paletteIndex]
                                                                        : kPalette[0];
}

void CChannel::SetDefaultColour(int paletteIndex)
{
    if (paletteIndex >= 0 && paletteIndex < int(std::size(kPalette)))
        colour = kPalette[paletteIndex];
}

void CChannel::ForceDigitalDisplay(int idx)
{
    // Index 3 gives offset 6 and scaling 1000.
    offset = 2 * idx;
    scaling = 1000;
}

bool CChannel::SaveSettings(ChannelId id, IniText& file) const
{
    // Always reports success.
    WriteKeys<ChannelSettings>(file, id.settingsSection(), *this, kChannelKeys);
    return true;
}

bool CChannel::LoadSettings(ChannelId id, const IniText& file)
{
    // The file must hold the section of analog channel 0, whichever channel is loaded; otherwise
    // nothing changes and false is returned.
    if (!file.sections().contains(ChannelId::analog(0).settingsSection(), Qt::CaseInsensitive))
        return false;
    const QString s = id.settingsSection();
    for (const SettingKey<ChannelSettings>& k : kChannelKeys) {
        const QString key = KeyText(k.name);
        auto number = [&](std::int64_t current) {
            // A missing key falls back to the table's default if it has one, otherwise to the
            // member's current value, which is then kept.
            return file.readInt(s, key, k.missing.value_or(static_cast<std::int32_t>(current)));
        };
        std::visit(Overloaded{[&](bool ChannelSettings::*m) { this->*m = number(this->*m) != 0; },
                              [&](std::int32_t ChannelSettings::*m) { this->*m = number(this->*m); },
                              [&](std::uint32_t ChannelSettings::*m) {
                                  this->*m = static_cast<std::uint32_t>(number(this->*m));
                              },
                              [&](QString ChannelSettings::*m) {
                                  // Strings are cut to kStringLimit characters.
                                  this->*m = file.readString(s, key).left(kStringLimit);
                              },
                              [](double ChannelSettings::*) {}}, // no channel setting is a real number
                   k.member);
    }
    // Offset and scaling of a digital channel are overwritten after loading, so any saved values
    // for them have no effect.
    if (id.isDigital())
        ForceDigitalDisplay(id.indexInSet());
    return true;
}
