#include "scopefile.h"

#include "drive/addresskey.h"
#include "decimaltext.h"

#include "capture/channel.h"
#include "capture/settingkeys.h"
#include "components/address/addressbook.h"

#include <QFileDevice>
#include <QIODevice>

#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <string>
#include <vector>

namespace ScopeFile {

namespace {

using Bytes = std::string_view;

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

// atoi: blanks, an optional sign, the leading digits; 0 when there are none. Saturates
// instead of overflowing.
std::int64_t ParseInteger(Bytes text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < std::numeric_limits<std::int64_t>::max() / 16)
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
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

// Bit i set where b[i] is `c`, for the 64 bytes at b.
inline std::uint64_t ByteMask64(const char* b, char c)
{
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi8(c);
    const auto part = [&](int at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        return std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, k))));
    };
    return part(0) | part(16) << 16 | part(32) << 32 | part(48) << 48;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t(b[i] == c) << i;
    return mask;
#endif
}

template <typename T> T LoadBytes(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
inline std::uint16_t Load16(const char* p)
{
    return LoadBytes<std::uint16_t>(p);
}
inline std::uint32_t Load32(const char* p)
{
    return LoadBytes<std::uint32_t>(p);
}
inline std::uint64_t Load64(const char* p)
{
    return LoadBytes<std::uint64_t>(p);
}

// The line at `p` when it is `<E%d X="%d" Y="%.3f" />` exactly, up to its LF (`end` lies
// past that LF): its time and value, and the result is past the LF. Nothing when the
// line has any other form.
const char* ParseFastLine(const char* p, const char* end, std::int32_t& time, double& value)
{
    if (end - p < 2 || p[0] != '<' || p[1] != 'E')
        return nullptr;
    const char* lineStart = p;
    p += 2;
    auto expect = [&](Bytes text) {
        if (static_cast<std::size_t>(end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0)
            return false;
        p += text.size();
        return true;
    };
    std::uint64_t index = 0;
    const int indexDigits = ReadDigits(p, end, index);
    if (indexDigits == 0 || indexDigits > 10 || !expect(" X=\""))
        return nullptr;
    std::uint64_t digits = 0;
    const int timeDigits = ReadDigits(p, end, digits);
    if (timeDigits == 0 || timeDigits > 10)
        return nullptr;
    if (!expect("\" Y=\"") || !ParsePlainDecimal(p, end, value) || !expect("\" />"))
        return nullptr;
    if (p < end && *p == '\r')
        ++p;
    if (p == end || *p != '\n' || p - lineStart >= kSampleLineLimit)
        return nullptr;
    time = static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
    return p + 1;
}

// The line [p, lf) when it is an element line `<E%d X="%d" Y="%.3f" />` with up to eight
// digits for the index and the time and up to five before the point. Its fields stay
// digit bytes, for `WideTime` and `WideValue` to turn into numbers later, a batch at a
// time. False for any other line. 64 bytes from `p` must be readable. Each field's
// length is where its digits stop, found a word at a time.
inline bool ParseWideLine(const char* p, const char* lf, std::uint64_t& timeBytes, std::uint64_t& valueBytes)
{
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
    if (Load16(p) != Load16("<E"))
        return false;
    // The digits of a field run to its first stop; no stop in the word means eight
    // digits when the next byte is not one, and a stop in the first byte means none.
    std::uint64_t d = Load64(p + 2) - kZeros;
    std::uint64_t stops = NonDigitBytes(d);
    if ((stops & 0x80) != 0 || (stops == 0 && p[10] != ' '))
        return false;
    const char* q = p + 2 + (stops == 0 ? 8 : __builtin_ctzll(stops) >> 3);
    if (Load32(q) != Load32(" X=\""))
        return false;
    q += 4;
    d = Load64(q) - kZeros;
    stops = NonDigitBytes(d);
    if ((stops & 0x80) != 0 || (stops == 0 && q[8] != '"'))
        return false;
    const int timeDigits = stops == 0 ? 8 : __builtin_ctzll(stops) >> 3;
    const std::uint64_t timeDigitBytes = d << (64 - 8 * timeDigits);
    q += timeDigits;
    if ((Load64(q) & 0xFFFFFFFFFFULL) != (Load64("\" Y=\"\0\0\0") & 0xFFFFFFFFFFULL))
        return false;
    q += 5;
    const bool negative = *q == '-';
    q += negative;
    d = Load64(q) - kZeros;
    stops = NonDigitBytes(d);
    const int intDigits = __builtin_ctzll(stops | (std::uint64_t(1) << 63)) >> 3;
    if (intDigits == 0 || intDigits > 5)
        return false;
    // The point, three digits and `" />` make one word.
    const std::uint64_t tail = Load64(q + intDigits);
    const std::uint64_t fraction = tail - 0x30303000ULL;
    const auto point = static_cast<char>(tail);
    if ((tail >> 32) != Load32("\" />") || ((fraction | (fraction + 0x76767600ULL)) & 0x80808000ULL) != 0 ||
        (point != '.' && point != ','))
        return false;
    const char* e = q + intDigits + 8;
    if (e + (*e == '\r') != lf)
        return false;
    // Up to five integer digits then the three decimals: the digits of the thousandths.
    const std::uint64_t integerPart = (d << (64 - 8 * intDigits)) >> 24;
    const std::uint64_t decimals = (fraction & 0xFFFFFF00ULL) << 32;
    timeBytes = timeDigitBytes;
    valueBytes = (integerPart | decimals) << 1 | negative; // the top bit is free
    return true;
}

inline std::int32_t WideTime(std::uint64_t timeBytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(CombineDigits8(timeBytes)));
}

inline double WideValue(std::uint64_t valueBytes)
{
    // Thousandths divided by 1000: the double nearest the text, as strtod gives it.
    const double magnitude = static_cast<double>(CombineDigits8(valueBytes >> 1)) / 1000.0;
    return (valueBytes & 1) != 0 ? -magnitude : magnitude;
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

} // namespace

double ParseReal(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    char text[400];
    std::size_t n = 0;
    for (const char* p = begin; p < end && n < sizeof text; ++p)
        text[n++] = *p == ',' ? '.' : *p;
    double value = 0.0;
    std::from_chars(text, text + n, value);
    return value;
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define VARNESK_TWO_BUILDS [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define VARNESK_TWO_BUILDS
#endif

// The line feeds of [begin, end) in order, found 64 bytes at a time. Finding where each
// line ends before parsing it leaves the parse of one line independent of the last.
class LineFeeds
{
public:
    LineFeeds(const char* begin, const char* end) : m_block(begin), m_end(end) { m_mask = scan(); }
    const char* next()
    {
        while (m_mask == 0) {
            m_block += 64;
            if (m_block >= m_end)
                return nullptr;
            // The parse between two blocks keeps the processor from running ahead to the
            // next misses by itself.
            __builtin_prefetch(m_block + 1024);
            m_mask = scan();
        }
        const char* lf = m_block + __builtin_ctzll(m_mask);
        m_mask &= m_mask - 1;
        return lf;
    }

private:
    std::uint64_t scan() const
    {
        if (m_end - m_block >= 64)
            return ByteMask64(m_block, '\n');
        std::uint64_t mask = 0;
        for (int i = 0; i < m_end - m_block; ++i)
            mask |= std::uint64_t(m_block[i] == '\n') << i;
        return mask;
    }

    const char* m_block;
    const char* m_end;
    std::uint64_t m_mask;
};

// Cuts a byte stream into lines at LF, CR LF read as LF, each kept up to the settings
// line limit, and hands them to the reader; element lines in the writer's form take a
// fused path. A line cut by the end of a piece waits in a carry for the next piece.
class LineSplitter
{
public:
    explicit LineSplitter(Reader& reader) : m_reader(reader) {}

    // Built twice on x86-64, and the second build picked when the processor has AVX2 and
    // BMI2: the element-line parse then takes fewer instructions.
    VARNESK_TWO_BUILDS void feed(const char* p, const char* end)
    {
        if (!m_carry.empty() || m_overflow) {
            p = carry(p, end);
            if (p == end)
                return;
        }
        LineFeeds feeds(p, end);
        while (const char* lf = feeds.next()) {
            if (!(end - p >= 64 && m_reader.wideLine(p, lf)) && !m_reader.fastLine(p, lf + 1))
                deliver(Bytes(p, static_cast<std::size_t>(lf - p)));
            p = lf + 1;
        }
        if (p < end)
            carry(p, end);
    }

    void finish()
    {
        if (!m_carry.empty() || m_overflow)
            flushCarry();
    }

private:
    // Adds to the carried line up to the next LF; past that LF, or `end` when there is none.
    const char* carry(const char* p, const char* end)
    {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        // One character beyond the limit is kept so that a CR before the LF can be told apart.
        const std::size_t room =
            kSettingsLineLimit + 1 > m_carry.size() ? kSettingsLineLimit + 1 - m_carry.size() : 0;
        const std::size_t take = std::min<std::size_t>(room, static_cast<std::size_t>(stop - p));
        m_carry.append(p, take);
        if (take < static_cast<std::size_t>(stop - p))
            m_overflow = true;
        if (!lf)
            return end;
        flushCarry();
        return lf + 1;
    }
    void deliver(Bytes text)
    {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        m_reader.line(text);
    }
    void flushCarry()
    {
        if (m_overflow) {
            m_carry.resize(kSettingsLineLimit);
            m_reader.line(m_carry);
        } else {
            deliver(m_carry);
        }
        m_carry.clear();
        m_overflow = false;
    }

    Reader& m_reader;
    std::string m_carry;
    bool m_overflow = false;
};

// Small enough to stay in the processor's cache from its read to its parse.
constexpr qint64 kBlock = 1 << 18;

// Reads [at, at + length) of a file into `to`. False when the file ends sooner, as when
// another program cuts it short while it is read, or cannot be read. Reading, not mapping:
// a mapped page cut off the file takes the process down when it is touched.
bool ReadAt(int fd, char* to, qint64 at, qint64 length)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, to, static_cast<std::size_t>(length), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        at += got;
        length -= got;
    }
    return true;
}

// Parses the lines of a plain file from `from` on, on a second thread, while the reader
// takes the part before. Element lines in the writer's form become samples, other short
// lines are kept as text, all in file order, for the reader to take in turn when it gets
// there: only then is it known which channels the samples go to. It stops early, leaving
// the rest of the file to the reader, at a long line, at a last line without an LF, when
// it has kept as much text as it may, and where the file cannot be read.
class LinesAhead
{
public:
    // Left uninitialised when allocated: each is written once, then read once.
    struct Sample
    {
        std::int32_t time;
        double value;
    };
    // Lines in file order: a run of element lines, or one kept line.
    struct Run
    {
        qint64 offset; // of its first line in the file
        bool text;     // a kept line, at `first` in the text; else samples from `first`
        std::size_t first;
        std::size_t count; // bytes of text, or samples
    };

    LinesAhead(int fd, qint64 from, qint64 size) : m_fd(fd), m_from(from), m_size(size), m_stoppedAt(from)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~LinesAhead() { cancel(); }
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    void cancel()
    {
        m_stop = true;
        join();
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Bytes parsed so far; any thread.
    qint64 parsed() const { return m_parsed.load(std::memory_order_relaxed); }

    // After join: the runs, their contents, and where the lines taken end.
    const std::vector<Run>& runs() const { return m_runs; }
    Bytes text(const Run& r) const { return Bytes(m_text.data() + r.first, r.count); }
    // Calls `f(samples, n)` for the samples of a run, a stretch of the store at a time, the
    // runs taken in order. A chunk's memory goes back as soon as its last sample is taken, so
    // that the channels filling up and the chunks going overlap: the peak stays near the
    // samples' own size.
    template <typename F> void takeStretches(const Run& run, F&& f)
    {
        for (std::size_t i = run.first; i < run.first + run.count;) {
            const std::size_t n = std::min(run.first + run.count - i, kChunk - i % kChunk);
            f(m_chunks[i / kChunk].get() + i % kChunk, n);
            if ((i + n) % kChunk == 0)
                m_chunks[i / kChunk].reset();
            i += n;
        }
    }
    qint64 stoppedAt() const { return m_stoppedAt; }

private:
    static constexpr std::size_t kChunk = std::size_t(1) << 20;
    static constexpr std::size_t kChunkBytes = kChunk * sizeof(Sample);
    static constexpr std::size_t kKeptLine = 512;
    static constexpr std::size_t kKeptText = std::size_t(4) << 20;

    void run()
    {
        qint64 at = m_from;
        const std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock]);
        while (block && at < m_size && !m_stop) {
            const qint64 length = std::min(kBlock, m_size - at);
            if (!ReadAt(m_fd, block.get(), at, length))
                break;
            const char* const end = block.get() + length;
            const char* p = block.get();
            bool taken = true;
            LineFeeds feeds(p, end);
            try {
                while (const char* lf = feeds.next()) {
                    if (!(taken = take(p, lf, end, at + (p - block.get()))))
                        break;
                    p = lf + 1;
                }
            } catch (const std::bad_alloc&) {
                taken = false; // short of memory: the reader takes this line on
            }
            const bool lineLeft = p < end;
            const bool nothingTaken = p == block.get();
            const bool lastBlock = at + length == m_size;
            at += p - block.get();
            m_parsed.store(at - m_from, std::memory_order_relaxed);
            // A line the block does not end is read from its start with the next block,
            // unless nothing was taken from this one: then it is longer than a block.
            if (!taken || (lineLeft && (lastBlock || nothingTaken)))
                break;
        }
        m_stoppedAt = at;
        m_parsed.store(at - m_from, std::memory_order_relaxed);
    }

    // One line [p, lf), `end` the end of what is readable: taken as a sample or as text,
    // in the same order of tests as the reader's own, or not taken.
    bool take(const char* p, const char* lf, const char* end, qint64 offset)
    {
        std::int32_t time = 0;
        double value = 0.0;
        std::uint64_t timeBytes = 0, valueBytes = 0;
        if (end - p >= 64 && ParseWideLine(p, lf, timeBytes, valueBytes)) {
            addSample(offset, {WideTime(timeBytes), WideValue(valueBytes)});
            return true;
        }
        if (ParseFastLine(p, lf + 1, time, value)) {
            addSample(offset, {time, value});
            return true;
        }
        Bytes line(p, static_cast<std::size_t>(lf - p));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kKeptLine || m_text.size() + line.size() > kKeptText)
            return false;
        // Text first: if the run cannot be added, the text is only left over.
        m_text.append(line);
        m_runs.push_back({offset, true, m_text.size() - line.size(), line.size()});
        return true;
    }

    void addSample(qint64 offset, Sample sample)
    {
        if (m_samples % kChunk == 0) {
            // Mapped, not from the heap: a chunk let go in the middle of the heap would stay
            // with the process.
            void* memory =
                ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            std::unique_ptr<Sample, Unmap> chunk(static_cast<Sample*>(memory));
            m_chunks.push_back(std::move(chunk));
        }
        if (m_runs.empty() || m_runs.back().text)
            m_runs.push_back({offset, false, m_samples, 0});
        m_chunks.back().get()[m_samples % kChunk] = sample;
        ++m_samples;
        ++m_runs.back().count;
    }

    const int m_fd;
    const qint64 m_from;
    const qint64 m_size;
    qint64 m_stoppedAt;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_parsed{0};
    std::vector<Run> m_runs;
    std::string m_text;
    struct Unmap
    {
        void operator()(Sample* chunk) const { ::munmap(chunk, kChunkBytes); }
    };
    std::vector<std::unique_ptr<Sample, Unmap>> m_chunks;
    std::size_t m_samples = 0;
    std::thread m_thread;
};

} // namespace

namespace {

// Files this large are parsed in two halves at once; below it the second thread costs
// more than it saves.
constexpr qint64 kAheadMinimum = qint64(64) << 20;

// The first line start at or after `at` in the file, or -1 when none is found soon.
qint64 LineStartFrom(int fd, qint64 at, qint64 size)
{
    char buffer[1 << 16];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at - 1));
    const void* lf = got > 0 ? std::memchr(buffer, '\n', static_cast<std::size_t>(got)) : nullptr;
    if (!lf)
        return -1;
    const qint64 start = at + (static_cast<const char*>(lf) - buffer);
    return start < size ? start : -1;
}

constexpr qint64 kAheadAuto = -1;

// Where a second thread is to start parsing the file from `at` on, or -1 for nowhere:
// halfway through a large file, or from `aheadFrom` when that is given.
qint64 SplitPoint(int fd, qint64 at, qint64 size, qint64 aheadFrom)
{
    if (aheadFrom == kAheadAuto && size - at >= kAheadMinimum && std::thread::hardware_concurrency() > 1)
        return LineStartFrom(fd, at + (size - at) / 2, size);
    if (aheadFrom > at && aheadFrom < size)
        return LineStartFrom(fd, aheadFrom, size);
    return -1;
}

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
    LineSplitter splitter;
    const Progress& progress;
    const qint64 size;
    qint64 done = 0;
};

enum class Outcome
{
    Done,
    Cancelled,
    CutShort
};

// [at, to) of a plain file a block at a time; `at` ends where the parse got to.
Outcome ParseBlocks(int fd, qint64& at, qint64 to, char* block, ReadState& state, const LinesAhead* ahead)
{
    while (at < to) {
        const qint64 length = std::min(kBlock, to - at);
        if (!ReadAt(fd, block, at, length))
            return Outcome::CutShort;
        state.splitter.feed(block, block + length);
        at += length;
        state.done += length;
        if (!state.report(ahead ? ahead->parsed() : 0))
            return Outcome::Cancelled;
    }
    return Outcome::Done;
}

// Hands the reader the lines the second thread parsed, in file order, each as the reader
// would have taken it; the result is where the reader goes on in the file by itself.
qint64 TakeLinesAhead(LinesAhead& ahead, Reader& reader)
{
    ahead.join();
    for (const LinesAhead::Run& run : ahead.runs()) {
        if (run.text) {
            reader.line(ahead.text(run));
            continue;
        }
        if (!reader.takesSamples())
            return run.offset; // the general rules take it from here
        ahead.takeStretches(
            run, [&](const LinesAhead::Sample* samples, std::size_t n) { reader.samplesParsed(samples, n); });
    }
    return ahead.stoppedAt();
}

// A plain file from the device's position on, read a block at a time at known places, so
// that its later half can be parsed on a second thread meanwhile, and so that a file cut
// short while it is read fails the read. When done the device stands where the parse got
// to, for the general read loop to take the rest.
Outcome ReadPlainFile(QIODevice& device, int fd, qint64 aheadFrom, ReadState& state)
{
    const qint64 first = device.pos();
    qint64 at = first;
    const qint64 split = SplitPoint(fd, at, state.size, aheadFrom);
    std::unique_ptr<LinesAhead> ahead;
    try {
        if (split > at)
            ahead = std::make_unique<LinesAhead>(fd, split, state.size);
    } catch (const std::system_error&) {
        // No thread to be had: all of it in one pass.
    }

    const std::unique_ptr<char[]> block(new char[kBlock]);
    Outcome outcome = ParseBlocks(fd, at, ahead ? split : state.size, block.get(), state, ahead.get());
    if (outcome == Outcome::Done && ahead) {
        // The first half ends at a line start, so no line is cut.
        at = TakeLinesAhead(*ahead, state.reader);
        ahead.reset();
        state.done = at - first;
        outcome = state.report() ? ParseBlocks(fd, at, state.size, block.get(), state, nullptr)
                                 : Outcome::Cancelled;
    }
    ahead.reset(); // a second thread still parsing is stopped before anything else
    if (outcome == Outcome::Done && !device.seek(at))
        return Outcome::CutShort;
    return outcome;
}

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
