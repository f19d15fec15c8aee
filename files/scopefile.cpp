#include "scopefile.h"

#include "readahead.h"
#include "textscanner.h"

#include "drive/addresskey.h"

#include "capture/channel.h"
#include "capture/settingkeys.h"
#include "components/address/addressbook.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ScopeFile {

namespace {

bool StartsWith(Bytes line, Bytes prefix)
{
    return line.size() >= prefix.size() && std::memcmp(line.data(), prefix.data(), prefix.size()) == 0;
}

// The addresses file's lines the reader keeps, as they start: "Address=", "Protocol=" and
// the history keys.
const std::vector<std::string>& AddressKeyStarts()
{
    static const std::vector<std::string> starts = [] {
        std::vector<std::string> keys{std::string(AddressBook::kAddressKey) + '=',
                                      std::string(AddressBook::kProtocolKey) + '='};
        for (const ProtocolHistoryName& h : kProtocolHistory)
            keys.push_back(std::string(h.key) + '=');
        return keys;
    }();
    return starts;
}

bool Contains(Bytes line, Bytes what)
{
    return line.find(what) != Bytes::npos;
}

// Whether `line` is "key=value" for `key`.
bool IsKeyLine(Bytes line, QStringView key)
{
    const auto n = static_cast<std::size_t>(key.size());
    return line.size() > n && line[n] == '=' && QLatin1String(line.data(), static_cast<qsizetype>(n)) == key;
}

// The value of a line that IsKeyLine takes for `key`.
Bytes KeyValue(Bytes line, QStringView key)
{
    return line.substr(static_cast<std::size_t>(key.size()) + 1);
}

// The channel a header or tag such as "[Channel 3" or "<DigiChannel_2" names, when `text`
// begins with `prefix` and the one character after the next is a channel number of `set`.
std::optional<ChannelId> NumberedChannel(Bytes text, Bytes prefix, ChannelId::Set set)
{
    const std::size_t at = prefix.size() + 1;
    if (!StartsWith(text, prefix) || text.size() <= at)
        return std::nullopt;
    const int index = text[at] - '1';
    const int count = set == ChannelId::Set::Digital ? kDigitalChannelCount : kAnalogChannelCount;
    if (index < 0 || index >= count)
        return std::nullopt;
    return ChannelId::inSet(set, index);
}

// Whether `line` holds the section header "[name]".
bool ContainsHeader(Bytes line, QStringView name)
{
    const auto n = static_cast<std::size_t>(name.size());
    for (std::size_t at = line.find('['); at != Bytes::npos; at = line.find('[', at + 1))
        if (line.size() - at >= n + 2 && line[at + 1 + n] == ']' &&
            QLatin1String(line.data() + at + 1, static_cast<qsizetype>(n)) == name)
            return true;
    return false;
}

std::int32_t ParseInt32(Bytes text)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInteger(text)));
}

// The one-digit fields: the first character of the value, 0 when it is not a digit.
std::int32_t ParseDigit(Bytes text)
{
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
}

QString ParseText(Bytes text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The number between the quotes after `attribute` (e.g. NumElements="), as unsigned.
std::uint64_t QuotedNumber(Bytes line, Bytes attribute)
{
    const std::size_t at = line.find(attribute);
    if (at == Bytes::npos)
        return 0;
    const std::int64_t v = ParseInteger(line.substr(at + attribute.size()));
    return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

// A settings line "key=value" of one of `keys`: its value into `to`. False when the line
// has none of the keys.
template <typename Owner> bool ApplyKey(Bytes line, std::span<const SettingKey<Owner>> keys, Owner& to)
{
    for (const SettingKey<Owner>& k : keys) {
        if (!k.readBack || !IsKeyLine(line, k.name))
            continue;
        const Bytes v = KeyValue(line, k.name);
        std::visit(
            Overloaded{[&](bool Owner::*m) { to.*m = ParseDigit(v) != 0; },
                       [&](std::int32_t Owner::*m) {
                           to.*m = k.kind == SettingKind::Digit ? ParseDigit(v) : ParseInt32(v);
                       },
                       [&](std::uint32_t Owner::*m) { to.*m = static_cast<std::uint32_t>(ParseInteger(v)); },
                       [&](double Owner::*m) { to.*m = ParseReal(v.data(), v.data() + v.size()); },
                       [&](QString Owner::*m) { to.*m = ParseText(v); }},
            k.member);
        return true;
    }
    return false;
}

struct ChartFields
{
    ChartData chart;
    RunModes modes;
    std::optional<std::int32_t> triggerMarkMs;
    std::int64_t infoLength = 0;
    QByteArray infoHex;
};

void ChartKey(Bytes line, ChartFields& f)
{
    for (const SettingSection<ChartData>& section : kChartSections)
        if (ApplyKey(line, section.keys, f.chart))
            return;
    if (ApplyKey(line, kRunModesSection.keys, f.modes))
        return;
    if (IsKeyLine(line, kPreTriggerKey)) {
        f.modes.preTriggerMs = std::max(0, ParseInt32(KeyValue(line, kPreTriggerKey)));
        return;
    }
    if (IsKeyLine(line, kTriggerTimeKey)) {
        f.triggerMarkMs = ParseInt32(KeyValue(line, kTriggerTimeKey));
        return;
    }
    if (IsKeyLine(line, kInfoLengthKey)) {
        f.infoLength = ParseInteger(KeyValue(line, kInfoLengthKey));
    } else if (IsKeyLine(line, kInfoKey)) {
        const Bytes v = KeyValue(line, kInfoKey);
        f.infoHex = QByteArray(v.data(), static_cast<qsizetype>(v.size()));
    }
}

QString DecodeInfo(const ChartFields& f)
{
    QByteArray bytes;
    const std::int64_t pairs = std::min<std::int64_t>(f.infoLength, f.infoHex.size() / 2);
    bytes.reserve(static_cast<qsizetype>(std::max<std::int64_t>(pairs, 0)));
    for (std::int64_t i = 0; i < pairs; ++i) {
        const int hi = HexValue(f.infoHex.at(static_cast<qsizetype>(2 * i)));
        const int lo = HexValue(f.infoHex.at(static_cast<qsizetype>(2 * i + 1)));
        if (hi < 0 || lo < 0)
            break;
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    return QString::fromUtf8(bytes);
}

// Calls `piece` for each part of `line` split after every "><".
template <typename F> void SplitAfterTagPairs(Bytes line, F&& piece)
{
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find("><", from);
        if (at == Bytes::npos) {
            piece(line.substr(from));
            return;
        }
        piece(line.substr(from, at + 1 - from));
        from = at + 1;
    }
}

// Applies every reading rule to each line as it comes. An element line in the writer's
// own form holds nothing any rule but the sample rule looks for, so it takes wideLine or
// fastLine instead.
class Reader
{
public:
    Reader(Scope& scope, std::uint64_t reserveBound) : m_scope(scope), m_reserveBound(reserveBound)
    {
        for (const CChannel* c : scope.channels)
            m_fields.push_back(*c);
        m_chart.chart = scope.chart;
        m_chart.modes = scope.runModes;
        // Written only when set: a file without them has neither.
        m_chart.modes.preTriggerMs = 0;
    }

    void line(Bytes raw)
    {
        flush();
        const Bytes settingsLine = raw.substr(0, kSettingsLineLimit);
        if (!m_scopeSeen && Contains(settingsLine, "<Scope>"))
            m_scopeSeen = true;
        settings(settingsLine);
        if (m_inAddresses)
            SplitAfterTagPairs(settingsLine, [this](Bytes piece) { address(piece); });
        if (!m_samplesEnded)
            SplitAfterTagPairs(raw.substr(0, kSampleLineLimit), [this](Bytes piece) { sample(piece); });
    }

    ReadResult finish()
    {
        flush();
        ReadResult result;
        result.ok = m_scopeSeen;
        if (!m_scopeSeen) {
            resetTouched();
            return result;
        }
        for (const ChannelId id : ChannelId::all()) {
            CChannel& c = *m_scope.channels[id.scopeIndex()];
            static_cast<ChannelSettings&>(c) = m_fields[id.scopeIndex()];
            if (id.isDigital())
                c.ForceDigitalDisplay(id.indexInSet());
        }
        if (m_chartSeen) {
            m_scope.chart = m_chart.chart;
            m_scope.runModes = m_chart.modes;
            m_scope.triggerMarkMs = m_chart.triggerMarkMs;
            m_scope.info = DecodeInfo(m_chart);
        }
        result.chartRead = m_chartSeen;
        result.digitalSection = m_digitalSection;
        result.addresses = std::move(m_addresses);
        return result;
    }

    // A line at `p` that is `<E%d X="%d" Y="%.3f" />` exactly, up to its LF: the sample
    // goes in and the result is past the LF. Nothing when the line has any other form.
    const char* fastLine(const char* p, const char* end)
    {
        if (m_samplesEnded)
            return nullptr;
        flush();
        std::int32_t time = 0;
        double value = 0.0;
        const char* next = ParseFastLine(p, end, time, value);
        if (next)
            push(time, value);
        return next;
    }

    // The line [p, lf) when `ParseWideLine` takes it: the sample goes in, with the digits
    // made numbers a batch at a time: the parse of a line then ends sooner and the next
    // lines' parses overlap it more. 64 bytes from `p` must be readable.
    bool wideLine(const char* p, const char* lf)
    {
        if (!ParseWideLine(p, lf, m_pendingTime[m_pending], m_pendingValue[m_pending]))
            return false;
        if (++m_pending == kPending)
            flush();
        return true;
    }

    // Whether an element line now is a sample for the open channels, as `fastLine` and
    // `wideLine` take it; `samplesParsed` then puts in samples parsed elsewhere.
    bool takesSamples() const { return !m_samplesEnded; }
    template <typename S> void samplesParsed(const S* samples, std::size_t n)
    {
        flush();
        if (m_single) {
            m_single->PushBlock(samples, n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            push(samples[i].time, samples[i].value);
    }

    // Pushes the samples of the element lines parsed so far.
    void flush()
    {
        for (int i = 0; i < m_pending; ++i)
            push(WideTime(m_pendingTime[i]), WideValue(m_pendingValue[i]));
        m_pending = 0;
    }

    void abandon()
    {
        m_pending = 0;
        resetTouched();
    }

private:
    void resetTouched()
    {
        for (int i = 0; i < kScopeChannelCount; ++i)
            if (m_touched[i])
                m_scope.channels[i]->Reset();
    }

    void settings(Bytes line)
    {
        if (!line.empty() && line[0] == '[') {
            m_channel = NumberedChannel(line, "[Channel", ChannelId::Set::Analog);
            if (!m_channel) {
                m_channel = NumberedChannel(line, "[DigiChannel", ChannelId::Set::Digital);
                if (m_channel)
                    m_digitalSection = true;
            }
        } else if (m_channel && !line.empty() && line[0] != '<') {
            ApplyKey<ChannelSettings>(line, kChannelKeys, m_fields[m_channel->scopeIndex()]);
        }
        if (!m_chartSeen && ContainsHeader(line, kChartSections[0].name))
            m_chartSeen = true;
        if (m_inSettings) {
            if (Contains(line, "</Settings>"))
                m_inSettings = false;
            else if (!line.empty() && line[0] != '<' && line[0] != '[')
                ChartKey(line, m_chart);
        }
    }

    void address(Bytes piece)
    {
        if (!m_inAddresses)
            return;
        if (Contains(piece, "</Addresses>") || Contains(piece, "<TraceData")) {
            m_inAddresses = false;
            return;
        }
        auto digitBefore = [&](Bytes marker) -> int {
            const std::size_t at = piece.find(marker);
            if (at == Bytes::npos)
                return -2;
            return at > 0 && piece[at - 1] >= '0' && piece[at - 1] <= '9' ? piece[at - 1] - '0' : -1;
        };
        for (const char* suffix : {AddressBook::kCommsSuffix, AddressBook::kHistorySuffix}) {
            if (const int d = digitBefore(std::string(suffix) + ']'); d != -2) {
                m_addressSection = d >= 0 ? channelAddressKey(d) + QLatin1String(suffix) : QString();
                return;
            }
        }
        if (m_addressSection.isEmpty())
            return;
        for (Bytes k : AddressKeyStarts())
            if (StartsWith(piece, k)) {
                m_addresses.push_back({m_addressSection, ParseText(k.substr(0, k.size() - 1)),
                                       ParseText(piece.substr(k.size()))});
                return;
            }
    }

    void sample(Bytes piece)
    {
        if (m_samplesEnded || piece.empty())
            return;
        if (piece[0] == '<' && piece.size() > 1 && piece[1] != 'E') {
            if (StartsWith(piece, "</TraceData>") || StartsWith(piece, "</Scope>")) {
                m_samplesEnded = true;
                setOpen(0); // element lines after the end go nowhere, whichever way they are read
                return;
            }
            if (StartsWith(piece, "<TraceData")) {
                const std::size_t at = piece.find("decsep=\"");
                if (at != Bytes::npos && at + 8 < piece.size())
                    m_decsep = piece[at + 8];
            }
            if (StartsWith(piece, "<Channel")) {
                if (const auto id = NumberedChannel(piece, "<Channel", ChannelId::Set::Analog))
                    open(*id, piece);
                return;
            }
            if (StartsWith(piece, "<DigiChannel")) {
                if (const auto id = NumberedChannel(piece, "<DigiChannel", ChannelId::Set::Digital))
                    open(*id, piece);
                return;
            }
            // Either closing tag ends whatever channels are open, of both sets.
            if (StartsWith(piece, "</Channel") || StartsWith(piece, "</DigiChannel")) {
                setOpen(0);
                return;
            }
        }
        if (m_openMask == 0)
            return;
        const std::size_t x = piece.find("X=\"");
        const std::size_t y = piece.find("Y=\"");
        if (x == Bytes::npos || y == Bytes::npos)
            return;
        const auto time =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseInteger(piece.substr(x + 3))));
        const std::size_t yEnd = piece.find('"', y + 3);
        const Bytes yText = piece.substr(y + 3, yEnd == Bytes::npos ? Bytes::npos : yEnd - (y + 3));
        const double value = ParseReal(yText.data(), yText.data() + yText.size());
        push(time, value);
    }

    // Into every open channel; most often there is just one.
    void push(std::int32_t time, double value)
    {
        if (m_single) {
            m_single->Push(time, value);
            return;
        }
        for (unsigned mask = m_openMask; mask != 0; mask &= mask - 1)
            m_scope.channels[__builtin_ctz(mask)]->Push(time, value);
    }

    void setOpen(unsigned mask)
    {
        m_openMask = mask;
        m_single = mask != 0 && (mask & (mask - 1)) == 0 ? m_scope.channels[__builtin_ctz(mask)] : nullptr;
    }

    void open(ChannelId id, Bytes piece)
    {
        const int index = id.scopeIndex();
        if (m_done[index])
            return;
        // The sizes stand as the file says, so that a save writes them back; a channel's
        // store takes memory only as samples come, so they cost nothing until filled.
        constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
        const std::uint64_t bufferSize = std::min(QuotedNumber(piece, "BufferSize=\""), kMost);
        const std::uint64_t numElements = std::min(QuotedNumber(piece, "NumElements=\""), kMost);
        CChannel& c = *m_scope.channels[index];
        m_touched[index] = true;
        if (c.capacity() < bufferSize)
            c.Resize(static_cast<std::uint32_t>(bufferSize));
        if (numElements > c.capacity())
            c.Resize(static_cast<std::uint32_t>(numElements));
        if (numElements == 0) {
            m_done[index] = true;
            return;
        }
        // Memory ahead for the samples said to come, but no more than the file could hold.
        c.Reserve(static_cast<std::uint32_t>(std::min(numElements, m_reserveBound)));
        setOpen(m_openMask | 1u << index);
    }

    Scope& m_scope;
    std::uint64_t m_reserveBound;
    std::vector<ChannelSettings> m_fields; // staged until the whole file has been read
    ChartFields m_chart;
    bool m_scopeSeen = false;
    bool m_chartSeen = false;
    bool m_digitalSection = false;
    bool m_inSettings = true;
    bool m_inAddresses = true;
    bool m_samplesEnded = false;
    std::optional<ChannelId> m_channel; // whose settings section this is
    QString m_addressSection;
    std::vector<AddressLine> m_addresses;
    unsigned m_openMask = 0;
    CChannel* m_single = nullptr; // the open channel when there is just one
    static constexpr int kPending = 256;
    int m_pending = 0;
    std::uint64_t m_pendingTime[kPending];  // digit bytes of element lines not yet pushed
    std::uint64_t m_pendingValue[kPending]; // the same, shifted left over the sign
    std::array<bool, kScopeChannelCount> m_done{};
    std::array<bool, kScopeChannelCount> m_touched{};
    char m_decsep = '.';
};

// A read under way: the reader, the splitter in front of it and the bytes read so far.
struct ReadState
{
    ReadState(Scope& scope, std::uint64_t reserveBound, const Progress& progress, qint64 size)
        : reader(scope, reserveBound), splitter(reader), progress(progress), size(size)
    {
    }
    // False when the caller cancels; `elsewhere` bytes were parsed on a second thread.
    bool report(qint64 elsewhere = 0) const { return !progress || progress(done + elsewhere, size); }

    Reader reader;
    LineSplitter<Reader> splitter;
    const Progress& progress;
    const qint64 size;
    qint64 done = 0;
};

ReadResult ReadFrom(QIODevice& device, Scope& scope, const Progress& progress, qint64 aheadFrom)
{
    const qint64 size = device.isSequential() ? -1 : device.size();
    // The shortest element line has 20 bytes; a file cannot fill more slots than that.
    const std::uint64_t bound =
        std::max<std::uint64_t>(size > 0 ? static_cast<std::uint64_t>(size) / 16 : 0, 1u << 16);
    ReadState state(scope, bound, progress, size);
    auto cancelled = [&] {
        state.reader.abandon();
        ReadResult result;
        result.cancelled = true;
        return result;
    };

    // A plain file is read by ReadPlainFile; anything else goes through the read loop below.
    auto* file = qobject_cast<QFileDevice*>(&device);
    const int fd = file && size > 0 ? file->handle() : -1;
    if (fd >= 0) {
        const Outcome outcome = ReadPlainFile(device, fd, aheadFrom, state);
        if (outcome == Outcome::Cancelled)
            return cancelled();
        if (outcome == Outcome::CutShort) {
            state.reader.abandon();
            return {};
        }
    }

    // A small file needs no large block.
    const qint64 blockSize = size >= 0 ? std::clamp<qint64>(size + 1, 4096, kBlock) : kBlock;
    QByteArray block(blockSize, Qt::Uninitialized);
    while (true) {
        const qint64 got = device.read(block.data(), blockSize);
        if (got <= 0)
            break;
        state.done += got;
        state.splitter.feed(block.constData(), block.constData() + got);
        if (!state.report())
            return cancelled();
    }
    state.splitter.finish();
    return state.reader.finish();
}

} // namespace

ReadResult Read(QIODevice& device, Scope& scope, const Progress& progress)
{
    return ReadFrom(device, scope, progress, kAheadAuto);
}

ReadResult ReadWithSecondHalfFrom(QIODevice& device, Scope& scope, qint64 from, const Progress& progress)
{
    return ReadFrom(device, scope, progress, from);
}

} // namespace ScopeFile
