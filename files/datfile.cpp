/*
 * Reads a binary ".dat" recording into scope channels. A big-endian header holds the file length
 * at byte 0, a ring start index at 8, the sample count at 16, a period at 20 and the offset of a
 * channel table at 52. Length-prefixed sample blocks follow from byte 64. LoadFromDataFile fills
 * one CChannel from file channel n's table entry and block. LoadDataFile resets every scope
 * channel and loads file channels 0 to 3 into analog channels 1 to 4, stopping at the first
 * failure.
 */
#include "datfile.h"

#include "capture/channel.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace DatFile {

namespace {

constexpr qint64 kFirstBlock = 64;
constexpr int kFileChannelCount = 4; // a file's channels, read into analog channels 1 to 4

bool ReadAt(QIODevice& device, qint64 offset, char* out, qint64 size)
{
    return device.seek(offset) && device.read(out, size) == size;
}

bool ReadU32(QIODevice& device, qint64 offset, quint32& value)
{
    uchar bytes[4];
    if (!ReadAt(device, offset, reinterpret_cast<char*>(bytes), 4))
        return false;
    value = qFromBigEndian<quint32>(bytes);
    return true;
}

// Indexed by the block's type byte; the caller refuses types above 5 before calling this.
int ElementSize(int type)
{
    static constexpr int sizes[] = {4, 4, 2, 2, 1, 1};
    return sizes[type];
}

// Types 0 to 5 are signed and unsigned 32-, 16- and 8-bit values, read big-endian.
double Element(const uchar* p, int type)
{
    switch (type) {
    case 0:
        return qFromBigEndian<qint32>(p);
    case 1:
        return qFromBigEndian<quint32>(p);
    case 2:
        return qFromBigEndian<qint16>(p);
    case 3:
        return qFromBigEndian<quint16>(p);
    case 4:
        return static_cast<qint8>(p[0]);
    default:
        return p[0];
    }
}

} // namespace

bool LoadFromDataFile(CChannel& channel, int n, QIODevice& device)
{
    const qint64 size = device.size();
    quint32 total = 0;
    // The first header word must equal the device size, so a truncated or extended file is refused
    // before anything else is read.
    if (size <= 0 || !ReadU32(device, 0, total) || total != static_cast<quint64>(size))
        return false;
    quint32 count = 0;
    if (!ReadU32(device, 16, count))
        return false;
    // No samples counts as success and leaves the channel as it was.
    if (count == 0)
        return true;
    quint32 start = 0, period = 0, table = 0;
    uchar entry[4];
    if (!ReadU32(device, 8, start) || !ReadU32(device, 20, period) || !ReadU32(device, 52, table) ||
        !ReadAt(device, qint64(table) + 4 * n, reinterpret_cast<char*>(entry), 4))
        return false;
    channel.slot = entry[0];
    channel.menu = entry[1];
    channel.parameter = qFromBigEndian<quint16>(entry + 2);
    // Menu 0 with parameter 0 marks an unused channel, which LoadDataFile leaves disabled.
    if (channel.menu == 0 && channel.parameter == 0)
        return true;

    // Settings the file does not carry go back to defaults; scaling 1000 in thousandths is 1.
    channel.paramDesc.clear();
    channel.paramUnits.clear();
    channel.alphaMenu = false;
    channel.offset = 0;
    channel.scaling = 1000;
    channel.objectType = 1;
    channel.arrayIndex = 0;
    channel.bitNumber = 0;
    channel.applicationName.clear();
    channel.projectName.clear();
    channel.driveName.clear();

    qint64 block = kFirstBlock;
    for (int b = 0;; ++b) {
        quint32 length = 0;
        if (!ReadU32(device, block, length))
            return false;
        if (length == 0)
            return true; // fewer blocks than channels
        // Earlier blocks are skipped by their length fields until block n is reached.
        if (b != n) {
            if (length < 4)
                return false; // a block that does not advance would loop forever
            block += length;
            continue;
        }
        uchar head[4];
        if (!ReadAt(device, block + 4, reinterpret_cast<char*>(head), 4))
            return false;
        const int type = head[1];
        // A nonzero decimals value divides each sample by 10 to that power, e.g. decimals 2 turns
        // a stored 1234 into 12.34.
        const int decimals = head[3];
        if (type > 5)
            return false;
        const qint64 element = ElementSize(type);
        const qint64 bytes = qint64(count) * element;
        if (block + 8 + bytes > size)
            return false; // shorter than its samples
        std::vector<uchar> ring(static_cast<std::size_t>(bytes));
        if (!ReadAt(device, block + 8, reinterpret_cast<char*>(ring.data()), bytes))
            return false;
        if (channel.capacity() < count)
            channel.Resize(count);
        const double divisor = decimals == 0 ? 1.0 : std::pow(10.0, decimals);
        // A start index past the ring would read past it; it can only mean a position in it.
        const quint32 first = start % count;
        for (quint32 k = 0; k < count; ++k) {
            const quint32 position = (first + k) % count;
            double value = Element(ring.data() + qint64(position) * element, type);
            if (decimals != 0)
                value /= divisor;
            // Sample k's time is k * period / 1000 in 64 bits, e.g. period 2500 and k 3 give 7.
            channel.Push(static_cast<std::int32_t>(quint64(k) * period / 1000), value);
        }
        return true;
    }
}

bool LoadFromDataFile(CChannel& channel, int n, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromDataFile(channel, n, file);
}

bool LoadDataFile(const std::array<CChannel*, kScopeChannelCount>& channels, QIODevice& device)
{
    for (CChannel* c : channels)
        c->Reset();
    for (int n = 0; n < kFileChannelCount; ++n) {
        // File channel n goes to analog channel n + 1.
        CChannel& c = *channels[ChannelId::analog(n).scopeIndex()];
        if (!LoadFromDataFile(c, n, device))
            return false;
        // A channel is switched on only when its entry named a source.
        c.enabled = c.menu != 0 || c.parameter != 0;
        c.SetDefaultColour(n);
    }
    return true;
}

std::optional<quint32> SamplePeriodUs(QIODevice& device)
{
    quint32 total = 0;
    quint32 period = 0;
    if (!ReadU32(device, 0, total) || total != static_cast<quint64>(device.size()) ||
        !ReadU32(device, 20, period))
        return std::nullopt;
    return period;
}

bool LoadDataFile(const std::array<CChannel*, kScopeChannelCount>& channels, const QString& path)
{
    QFile file(path);
    // Channels are reset even when the file cannot be opened, so no earlier samples stay behind.
    if (!file.open(QIODevice::ReadOnly)) {
        for (CChannel* c : channels)
            c->Reset();
        return false;
    }
    return LoadDataFile(channels, file);
}

} // namespace DatFile
