#pragma once

#include "channelid.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

class IniText;

// How a recording starts and ends by itself: section "RunModes Data".
struct RunModes
{
    enum RunMode : std::int32_t
    {
        Continuous = 0,
        StartOnTrigger = 1,
        StartAtTime = 2
    };
    enum StopMode : std::int32_t
    {
        DontStop = 0,
        StopOnTrigger = 1,
        StopAfterDuration = 2
    };
    enum TriggerMode : std::int32_t
    {
        SingleShot = 0,
        AutoReset = 1
    };

    std::int32_t runMode = Continuous;
    std::int32_t startEdgeType = 0; // 0 rising, other falling
    QString startTime = QStringLiteral("00:00:00");
    std::int32_t startTrigChannel = 0; // a trigger source (TriggerSourceChannel); 0 none
    double startValue = 0.0;
    std::int32_t stopMode = DontStop;
    std::int32_t stopEdgeType = 0;
    std::uint32_t stopAfterTime = 0; // seconds
    std::int32_t stopTrigChannel = 0;
    double stopValue = 0.0;
    std::int32_t triggerMode = SingleShot;
    // Milliseconds of samples before the start edge a start on trigger keeps; 0 keeps none.
    // Saved only when set, so files without it keep their bytes.
    std::int32_t preTriggerMs = 0;

    // True when switching from `other` to this must re-arm an armed recording.
    bool startConditionsDiffer(const RunModes& other) const;

    void Save(IniText& file) const;
    bool operator==(const RunModes&) const = default;
};

// The longest pre-trigger a channel buffer of `maxSamples` holds at `rateMs` (at least
// 10 ms, as the buffer's estimated time counts it), in ms and within 32 bits.
std::int32_t PreTriggerLimitMs(std::int64_t maxSamples, std::int32_t rateMs);

// The channel a stored trigger source names: 1..8 analog channels 1..8, 9..12 digital
// channels 1..4 (a channel's place among the twelve plus one); nothing for 0 or any other.
std::optional<ChannelId> TriggerSourceChannel(std::int32_t source);

enum class RunState : std::int32_t
{
    Stopped = 0,
    Armed = 1,
    Running = 2,
    Paused = 3
};

// "HH:MM:SS" with hours <= 23, minutes and seconds <= 59, both separators present
// and at least one character before the first.
std::optional<QTime> ParseTimeOfDay(const QString& text);
// Seconds as "%02d:%02d:%02d", and back as h x 3600 + m x 60 + s.
QString FormatDuration(std::uint32_t seconds);
std::optional<std::uint32_t> ParseDuration(const QString& text);

// The time cut to its whole second (start times are matched a second at a time).
QDateTime WholeSecond(const QDateTime& time);

// The instant a start-at-time recording waits for: today at `startTime`, or tomorrow
// when that second is already past; `now` itself when the text is not a valid time of day.
QDateTime StartTarget(const QString& startTime, const QDateTime& now);

// Edge test of a trigger: rising (edgeType 0) when previous < level <= value,
// falling when previous > level >= value. Comparisons with NaN never trigger.
bool EdgeTriggers(std::int32_t edgeType, double previous, double level, double value);

// The status text of a state: "{Stopped}", "{Armed to start at 10:00:00}", ...
// `target` is the start-at-time target, `remainingSeconds` the stop-after-duration
// time left (ignored unless running in stop mode 2).
QString StatusText(RunState state, const RunModes& modes, const QTime& target, qint64 remainingSeconds);

// Replaces the status part of a window title: cut before the first "{" at a position
// above 0 (dropping the blank before it), then append " " and the status.
QString TitleWithStatus(const QString& title, const QString& status);
