/*
 * Saves the automatic start and stop settings of a recording and supplies the stateless helpers
 * used to arm and run them. The helpers parse and format times of day and durations, find the next
 * start instant, test trigger edges and build the status text put into a window title. Save writes
 * the shared key table first and then the optional pre-trigger key, so a file's key order follows
 * the table. StatusText reads a RunModes, and the caller passes in the target time and the
 * remaining seconds.
 */
#include "runmodes.h"

#include "settingkeys.h"

#include "platform/initext.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool RunModes::startConditionsDiffer(const RunModes& o) const
{
    // A change of run mode always needs re-arming. Within one mode, only the fields that mode
    // reads are compared: editing startTime while in StartOnTrigger returns false.
    if (runMode != o.runMode)
        return true;
    // Trigger mode and pre-trigger count here as well as the source, level and edge.
    if (runMode == StartOnTrigger)
        return startTrigChannel != o.startTrigChannel || startValue != o.startValue ||
               startEdgeType != o.startEdgeType || triggerMode != o.triggerMode ||
               preTriggerMs != o.preTriggerMs;
    if (runMode == StartAtTime)
        return startTime != o.startTime;
    // Continuous has no start condition, so no other field matters.
    return false;
}

void RunModes::Save(IniText& file) const
{
    WriteKeys(file, KeyText(kRunModesSection.name), *this, kRunModesSection.keys);
    // Written after the table keys and only when nonzero, so a file saved with 0 has no PreTrigger
    // key at all.
    if (preTriggerMs != 0)
        file.writeInt(KeyText(kRunModesSection.name), KeyText(kPreTriggerKey), preTriggerMs);
}

namespace {

// Leading decimal digits as an integer, as the classic string-to-int reader takes them.
int leadingInt(const QString& text)
{
    bool negative = false;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long v = 0;
    // Accumulation stops once v reaches 100000000, so at most one more digit is added and v stays
    // below 1e9, within int; later digits are ignored. "12abc" gives 12, and "" or "x" gives 0.
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && v < 100000000)
        v = v * 10 + (text[i++].unicode() - '0');
    return static_cast<int>(negative ? -v : v);
}

} // namespace

std::int32_t PreTriggerLimitMs(std::int64_t maxSamples, std::int32_t rateMs)
{
    // A negative sample count counts as 0, and a rate under 10 ms is raised to 10: 1000 samples at
    // 5 ms give 10000 ms.
    const double ms = double(std::max<std::int64_t>(maxSamples, 0)) * std::max(rateMs, 10);
    // The product is computed in double so that a large one clamps to the int32 maximum instead of
    // wrapping.
    return static_cast<std::int32_t>(std::min(ms, double(std::numeric_limits<std::int32_t>::max())));
}

std::optional<ChannelId> TriggerSourceChannel(std::int32_t source)
{
    // The stored source counts from 1, so it is shifted to a zero-based scope index; any index the
    // check refuses, 0 among them, gives no channel.
    if (!ChannelId::isValidScopeIndex(source - 1))
        return std::nullopt;
    return ChannelId::fromScopeIndex(source - 1);
}

std::optional<QTime> ParseTimeOfDay(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    // Rejects both a missing colon (-1) and a leading colon (0).
    if (first < 1)
        return std::nullopt;
    const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return std::nullopt;
    // Each field is read from its leading digits, so empty fields give 0 and trailing text is
    // ignored: "1::" gives 01:00:00 and "10:00:00 pm" gives 10:00:00.
    const int h = leadingInt(text.left(first));
    const int m = leadingInt(text.mid(first + 1, second - first - 1));
    const int s = leadingInt(text.mid(second + 1));
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return QTime(h, m, s);
}

QString FormatDuration(std::uint32_t seconds)
{
    // Hours are not wrapped at a day: 90061 s gives "25:01:01".
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::optional<std::uint32_t> ParseDuration(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    // Exactly two colons are needed.
    if (parts.size() != 3)
        return std::nullopt;
    const int h = leadingInt(parts[0]);
    const int m = leadingInt(parts[1]);
    const int s = leadingInt(parts[2]);
    // Only negatives are refused; there is no upper limit per field, so "0:90:00" gives 5400.
    if (h < 0 || m < 0 || s < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(h) * 3600u + static_cast<std::uint32_t>(m) * 60u +
           static_cast<std::uint32_t>(s);
}

QDateTime WholeSecond(const QDateTime& time)
{
    // Subtracts the milliseconds and keeps the date and time spec: 10:00:00.750 becomes
    // 10:00:00.000.
    return time.addMSecs(-time.time().msec());
}

QDateTime StartTarget(const QString& startTime, const QDateTime& now)
{
    const std::optional<QTime> time = ParseTimeOfDay(startTime);
    if (!time)
        return now;
    // Built on now's date and time spec. For startTime 10:00:00, a now of 10:00:00.400 keeps the
    // target today, while 10:00:01 moves it to tomorrow at 10:00:00.
    QDateTime target(now.date(), *time, now.timeSpec());
    // Whole seconds: the target stays today for the whole second it names.
    if (target < WholeSecond(now))
        target = target.addDays(1);
    return target;
}

bool EdgeTriggers(std::int32_t edgeType, double previous, double level, double value)
{
    // Every comparison with NaN is false, so a NaN on either side never triggers.
    if (edgeType == 0)
        return previous < level && level <= value;
    // Any nonzero edge type is falling. For a rising edge at level 5, previous 4 with value 5
    // triggers, but previous 5 with value 6 does not, because the sample that reached the level
    // already counted.
    return previous > level && level >= value;
}

QString StatusText(RunState state, const RunModes& modes, const QTime& target, qint64 remainingSeconds)
{
    switch (state) {
    case RunState::Stopped:
        return QStringLiteral("{Stopped}");
    case RunState::Armed:
        if (modes.runMode == RunModes::StartAtTime)
            return QStringLiteral("{Armed to start at %1}").arg(target.toString(QStringLiteral("HH:mm:ss")));
        if (modes.runMode == RunModes::StartOnTrigger) {
            // A digital source is named as the user knows it; an analog one keeps its number.
            const std::optional<ChannelId> source = TriggerSourceChannel(modes.startTrigChannel);
            // Only a valid digital source gets its name; an analog source, 0, or an out-of-range
            // source shows the raw number.
            if (source && source->isDigital())
                return QStringLiteral("{Armed - triggering from %1}").arg(source->text());
            return QStringLiteral("{Armed - triggering from channel %1}").arg(modes.startTrigChannel);
        }
        return QStringLiteral("{Armed}");
    case RunState::Running:
        // A remaining time of 0 or less falls back to plain "{Running}".
        if (modes.stopMode == RunModes::StopAfterDuration && remainingSeconds > 0) {
            // "%H:%M:%S" of the remaining time; hours wrap at a day as the time formatter does.
            const qint64 s = remainingSeconds % 86400;
            return QStringLiteral("{Running for %1}")
                .arg(QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60));
        }
        return QStringLiteral("{Running}");
    case RunState::Paused:
        return QStringLiteral("{Paused}");
    }
    // Reached only for a state value outside the enum, which gives an empty string.
    return {};
}

QString TitleWithStatus(const QString& title, const QString& status)
{
    QString base = title;
    const qsizetype p = base.indexOf(QLatin1Char('{'));
    // "Scope 1 {Running}" has p = 8, so left(7) gives "Scope 1" and the result is "Scope 1
    // {Stopped}". The character before the brace is dropped whatever it is. A title without a
    // brace, or starting with one, is kept whole and the status is appended.
    if (p > 0)
        base = base.left(p - 1);
    return base + QLatin1Char(' ') + status;
}
