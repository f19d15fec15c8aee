#pragma once

#include "capture/channelid.h"

#include <QString>

#include <array>
#include <optional>

class CChannel;
class QIODevice;

// The older ".dat" data files of the Corvex commissioning software: up to four channels
// of big-endian samples in a ring, read into analog channels 1 to 4. Read only.
namespace DatFile {

// Reads channel n (0 to 3) of the file into `channel`: its address, and its samples
// when its block is there. False when the file is unreadable, of the wrong length,
// shorter than its blocks, or holds a data type above 5.
bool LoadFromDataFile(CChannel& channel, int n, QIODevice& device);
bool LoadFromDataFile(CChannel& channel, int n, const QString& path);

// Empties all twelve channels' buffers, then reads channels 1 to 4 in order, each
// enabled when it has an address and given its index's default colour. Stops at the
// first channel that fails; the channels read before keep what they got.
bool LoadDataFile(const std::array<CChannel*, kScopeChannelCount>& channels, QIODevice& device);
bool LoadDataFile(const std::array<CChannel*, kScopeChannelCount>& channels, const QString& path);

// The sample period in microseconds from a file's header; nothing when the header cannot
// be read or its total length is not the file's.
std::optional<quint32> SamplePeriodUs(QIODevice& device);

} // namespace DatFile
