#pragma once

#include "capture/channelid.h"
#include "capture/chartdata.h"
#include "capture/runmodes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CChannel;
class QIODevice;

// The scope file: the setup as an INI text, the addresses as a second INI text and,
// optionally, every sample, in an XML-shaped wrapper written and read line by line.
namespace ScopeFile {

inline constexpr int kSettingsLineLimit = 20010;
inline constexpr int kSampleLineLimit = 999;

// The scope information text's section of the settings and its keys: the length in bytes
// and the text as a binary structure.
inline constexpr QStringView kUserDataSection = u"User Data";
inline constexpr QStringView kInfoLengthKey = u"Info Length";
inline constexpr QStringView kInfoKey = u"Info";

// Progress of a long read or write: bytes done of total; return false to cancel.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// What a scope file holds besides the samples. The channels are the scope's own.
struct Scope
{
    std::array<CChannel*, kScopeChannelCount> channels{}; // in ChannelId::scopeIndex order
    ChartData chart;
    RunModes runModes;
    // The start edge's time in ms of a recording with a pre-trigger; saved only when set.
    std::optional<std::int32_t> triggerMarkMs;
    QString info; // the scope information text
};

// The settings text, byte for byte as the profile writer leaves it.
QByteArray SettingsText(const Scope& scope);

struct WriteResult
{
    bool ok = false;
    bool cancelled = false;
};
// Writes the whole file to `device`. `addresses` is the addresses file's text.
WriteResult Write(QIODevice& device, const Scope& scope, const QByteArray& addresses, bool withSamples,
                  const Progress& progress = {});

enum class SaveStatus
{
    Ok,
    CannotCreate, // `cause` says why, as the classic file error causes number it
    WriteFailed,
    OutOfMemory, // the file's text could not be built in memory
    Cancelled
};
struct SaveResult
{
    SaveStatus status = SaveStatus::WriteFailed;
    int cause = 0;  // 1 generic, 2 not found, 3 bad path, 4 too many open files, 5 access denied, ...
    QString reason; // the system's words for a failure ("Permission denied")
};
// Writes the file next to `path` under a temporary name and puts it in place only when
// all of it was written, so a failed save leaves the previous file as it was.
SaveResult Save(const QString& path, const Scope& scope, const QByteArray& addresses, bool withSamples,
                const Progress& progress = {});

// One "key=value" line of the addresses text, under its "CH%dComms" or
// "CH%dProtocolHistory" section.
struct AddressLine
{
    QString section;
    QString key;
    QString value;
};

struct ReadResult
{
    bool ok = false;
    bool cancelled = false;
    bool chartRead = false;      // a "[Chart Data]" line was found
    bool digitalSection = false; // a "[DigiChannel" section was found
    std::vector<AddressLine> addresses;
};

// Reads a scope file in one pass. On success the channels' settings, the chart data, the
// run modes and the information text in `scope` are replaced by what the file says,
// and the sample blocks go straight into the channels' buffers. On failure the settings
// stay as they were and the buffers that the file touched are emptied. The buffer sizes
// stay as the file says them; the memory taken ahead for them is bounded by the device's
// size.
ReadResult Read(QIODevice& device, Scope& scope, const Progress& progress = {});

// Read, with the lines of a plain file from the first line start at or after `from` parsed
// on a second thread meanwhile, whatever the file's size. Read does this by itself, from
// the middle, for large files; this is for checking it on small ones.
ReadResult ReadWithSecondHalfFrom(QIODevice& device, Scope& scope, qint64 from,
                                  const Progress& progress = {});

} // namespace ScopeFile
