#pragma once

#include "channel.h"
#include "channelid.h"
#include "chartdata.h"
#include "comms/comms.h"
#include "runmodes.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class CComms;
class Clock;
class QTimer;
struct ObjectRecord;

// The recording machinery of a scope: its twelve channels, the comms loop of a
// recording, the run state machine with its start and stop triggers, and the plot
// feed. It draws nothing: the scope view shows what it announces through signals.
class RecordingEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinPlotPeriodMs = 10;

    // The engine's timers: the plot feed, the 1-second housekeeping, the start-time check.
    enum class Timer
    {
        Plot,
        Housekeeping,
        StartTime
    };

    // `comms` is the recording's own comms link; `clock` the shared recording clock.
    explicit RecordingEngine(std::unique_ptr<CComms> comms, const Clock& clock, QObject* parent = nullptr);
    ~RecordingEngine() override;

    CChannel& channel(ChannelId id) { return *m_channels[static_cast<std::size_t>(id.scopeIndex())]; }
    const CChannel& channel(ChannelId id) const
    {
        return *m_channels[static_cast<std::size_t>(id.scopeIndex())];
    }

    // Every channel at a new scope's settings (CChannel::ResetSettings), buffers emptied.
    void ResetChannels();

    ChartData& chartData() { return m_chart; }
    const ChartData& chartData() const { return m_chart; }
    const RunModes& runModes() const { return m_runModes; }
    CComms& comms() { return *m_comms; }

    RunState runState() const { return m_runState; }
    // The status text of the current state ("{Running}", ...).
    QString statusText() const;

    // The comms settings profile every start applies (the application's settings name).
    void setSettingsName(const QString& name) { m_settingsName = name; }
    // Whether the timebase panel exists (it decides the plot period for "GraphPlotRate" 0).
    void setTimebasePanelPresent(bool present) { m_timebasePanel = present; }
    // Check each node's protocol before a start (the drive model needing it was chosen last).
    // The checker returns false when the node cannot be reached.
    void setNodeCheck(std::function<bool(const QString& node)> checker) { m_nodeCheck = std::move(checker); }
    // The node check object's verdict on a node: it is created, started, polled every 10 ms
    // until done and released. False when the node cannot be reached, or when the object
    // cannot be created or fails (a start has no other orderly way out). It waits through
    // the installed WaitHook for at most `boundMs`; cancelled or run out, the node fails.
    static constexpr int kNodeCheckPollMs = 10;
    static bool RunNodeCheck(const QString& node, std::int64_t boundMs = CComms::kDefaultReplyBoundMs);
    // The wall clock for time-of-day starts and countdowns (tests give a fixed one).
    void setWallClock(std::function<QDateTime()> now) { m_wallNow = std::move(now); }

    // Commands.
    void StartCommand();
    void Stop(bool byCondition);
    void ApplyRunModes(const RunModes& modes);
    void OnChannelChanged(ChannelId id);

    // The recording steps, called by the timers and the data message; public so the
    // view and tests can pace them.
    void PrepareRecording();
    void Start();
    void OnDataWaiting(int wParam);
    void OnPlotTick();
    void OnHousekeepingTick();
    void OnStartTimeTick();
    void ShowChannelErrors();
    // Takes the server's count of lost sample slots for every channel on the loop and
    // shows the channels that lost any.
    void UpdateDroppedSlots();

    // The plot period in ms from "GraphPlotRate" (0: the sample rate, or 100 without a
    // timebase panel), never below 10.
    int plotPeriodMs() const;
    // The longest pre-trigger the channel buffers hold ("ChannelBufferMaxSize" at the
    // sample rate).
    std::int32_t preTriggerLimitMs() const;
    bool isTimerActive(Timer timer) const;

    std::int32_t elapsedMs() const { return m_elapsedMs; }
    // The recording time reaches the last sample an enabled channel holds, as a stop or a
    // load of buffered data leaves it.
    void extendElapsedToSamples();
    std::int32_t sinceTriggerMs() const { return m_sinceTriggerMs; }
    bool timeBaseSet() const { return m_timeBaseSet; }
    double timeBase() const { return m_timeBase; }
    QDateTime triggerWallTime() const { return m_triggerWallTime; }
    // The start edge's time in ms on the recording's time of a recording that kept samples
    // from before it (a pre-trigger); nothing otherwise. A loaded file sets it back.
    std::optional<std::int32_t> triggerMarkMs() const { return m_triggerMarkMs; }
    void setTriggerMarkMs(std::optional<std::int32_t> ms);
    bool commsOnline() const { return m_commsOnline; }
    bool storeHoldPoints() const { return m_storeHoldPoints; }
    // Loop samples that reached the channel's object since the recording was prepared,
    // whatever the run state (hold points are not counted).
    std::uint64_t samplesReceived(ChannelId id) const
    {
        return m_received[static_cast<std::size_t>(id.scopeIndex())];
    }

    // Time stamp of a loop sample in ms on the recording clock, value as real number.
    struct SampleValue
    {
        double timeStamp = 0.0;
        double value = 0.0;
    };
    // Integer objects: raw / 10^decimals, stamp in the float field; real objects: the
    // float field, stamp in the integer field (unwrapped against `nowMs`, since 32 bits
    // of milliseconds wrap after 24 days).
    static SampleValue DecodeSample(const ObjectRecord& record, double nowMs);
    // The caption of a channel's comms error ("Channel 1, node 1: ...").
    static QString ChannelErrorText(int channelNumber, const CChannel& channel);
    // "Channel 1, node 1: ", the start of every channel's caption.
    static QString ChannelTextPrefix(int channelNumber, const CChannel& channel);
    // "37 sample slots dropped."
    static QString DroppedSlotsText(std::int64_t count);
    // Enabled channels with a caption: a comms error or dropped sample slots.
    int FailedChannelCount() const;
    // "2 channels failed to read; see their captions."
    static QString FailureSummaryText(int failedChannels);

signals:
    // A recording is being prepared: clear both graphs and their captions, X axes
    // 0..xSpan, analog Y as the chart says, digital Y fixed 0..7, this chart length.
    void displayReset(int chartLength);
    // New points for a channel's plot (chart append).
    void plotAppend(ChannelId id, const TraceBlock& block);
    // The X axes of both graphs now show min..max ms.
    void xRangeChanged(double minMs, double maxMs);
    // Error captions of a graph, in order; captions beyond the list are hidden.
    void captionsChanged(bool digital, const QStringList& texts, std::uint32_t colour);
    // A channel's plot is shown (with its colour) or hidden; `cleared` when its data went.
    void plotVisibilityChanged(ChannelId id, bool visible, std::uint32_t colour, bool cleared);
    // The start edge's marker moved, or went (nothing).
    void triggerMarkChanged(std::optional<std::int32_t> ms);
    void runStateChanged(RunState state);
    void statusTextChanged(const QString& text);
    // A recording ended: replot everything, remember the zoom, store the settings.
    void recordingStopped();
    // For the status bar: how many channels failed in the recording that stopped; empty
    // when a recording is prepared.
    void failureSummaryChanged(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void SetRunState(RunState state);
    // The server's dropped-slot counts at the recording's time 0, which later counts start from.
    void TakeDroppedBaseline();
    // The server's count of the channel's lost sample slots; 0 off the loop.
    std::int64_t ServerSlotsDropped(const CChannel& channel);
    bool PutOnLoop(CChannel& channel, int channelNumber);
    // Whether the channel a stored trigger source names (TriggerSourceChannel) takes the sample.
    bool SourceMatches(std::int32_t source, const QString& address, const ObjectRecord& record) const;
    // The steps of OnDataWaiting for one sample, inline (defined beside it) since they run for
    // every sample a drain takes.
    // Counts a received sample for each channel it belongs to and clears their comms errors;
    // true when an error was cleared.
    inline bool CountSample(const QString& address, const ObjectRecord& record);
    // Into the enabled channels it belongs to, as the run state wants it; a stop trigger test.
    inline void PushSample(const QString& address, const ObjectRecord& record, const SampleValue& sample);
    void StartTriggerTest(bool fromTriggerChannel, double value, double timeStamp);
    // Keeps a sample of the pre-trigger window (stamped on the recording clock); the window
    // is trimmed to the pre-trigger behind the newest sample.
    void KeepPreTrigger(std::size_t index, double timeStamp, double value);
    // At the start edge at `timeStamp` from Armed: time 0 goes to the first kept sample and
    // the kept samples go into the channels ahead of the edge.
    void StartWithPreTrigger(double timeStamp);
    // At the start edge from Paused: the kept samples' real values replace the zeros the
    // pause recorded over the window.
    void RestorePreTrigger(double timeStamp);
    void StopTriggerTest(double value);
    void RefreshStatus();
    // Seconds a stop-after-duration recording has left, on the recording clock the stop is
    // decided on.
    qint64 remainingSeconds() const;
    QDateTime wallNow() const;
    static ObjectRecord LoopRecord(const CChannel& channel, std::int32_t menu, std::int32_t parameter);

    std::unique_ptr<CComms> m_comms;
    const Clock& m_clock;
    std::array<std::unique_ptr<CChannel>, kScopeChannelCount> m_channels;
    ChartData m_chart;
    RunModes m_runModes;
    RunState m_runState = RunState::Stopped;
    QString m_settingsName;
    bool m_timebasePanel = false;
    std::function<bool(const QString&)> m_nodeCheck;
    std::function<QDateTime()> m_wallNow;
    QString m_shownStatus;

    double m_timeBase = 0.0;
    bool m_timeBaseSet = false;
    QDateTime m_triggerWallTime;
    // The second of the previous start-time check: a tick that comes late still starts
    // when the start second fell between it and this one.
    QDateTime m_lastStartCheck;
    std::int32_t m_elapsedMs = 0;
    std::int32_t m_triggerElapsedMs = 0;
    std::int32_t m_sinceTriggerMs = 0;
    bool m_commsOnline = false;
    bool m_storeHoldPoints = true;
    std::array<std::uint64_t, kScopeChannelCount> m_received{};
    std::array<std::int64_t, kScopeChannelCount> m_droppedBefore{};
    bool m_deferredData = false;
    bool m_plotSuspended = false;

    // The last pre-trigger of samples per channel while waiting for the start edge.
    struct KeptSample
    {
        double timeStamp;
        double value;
    };
    std::array<std::deque<KeptSample>, kScopeChannelCount> m_preSamples;
    std::optional<std::int32_t> m_triggerMarkMs;

    // Trigger memory: kept across recordings for the life of the scope.
    double m_startPrevValue = 0.0;
    bool m_startPrevValid = false;
    double m_stopPrevValue = 0.0;
    bool m_stopPrevValid = false;

    QTimer* m_plotTimer;
    QTimer* m_housekeepingTimer;
    QTimer* m_startTimeTimer;
};
