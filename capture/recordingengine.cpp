/*
 * Runs one scope recording, from the start command through the comms loop to the stop.
 * StartCommand checks the channels and either arms a time-of-day start, which OnStartTimeTick
 * turns into Start, or calls Start at once. Start applies the comms settings, opens the loop,
 * prepares the buffers and puts each enabled channel's object on the loop. Posted data events
 * reach event(), which drains the loop in OnDataWaiting: each sample is decoded, counted, tested
 * against the start trigger and pushed as the run state wants. The plot timer turns new samples
 * into trace blocks and checks the duration stop, while housekeeping refreshes dropped-slot
 * counts. All sample times are whole ms after m_timeBase, which the first running sample or the
 * start edge sets.
 */
#include "recordingengine.h"

#include "comms/comms.h"
#include "comms/commstexts.h"
#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"
#include "platform/userprompt.h"
#include "platform/waithook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

namespace {

// The settings group that every key the engine reads or writes back belongs to.
const QString kSettings = QStringLiteral("Settings");

const QString kNodeCheckFailed = QStringLiteral(
    "Communication cannot be established with node possibly because KM-Ethernet module parameter x.37 is "
    "incorrectly set for the  chosen comms protocol.\n\nIf communicating on QR-RTU, set the parameter to "
    "OFF.\n"
    "If communicating on QR-TCP/IP (Ethernet), set the parameter to ON.");

// Whether a sample or an error the loop gives for `record` at `address` is the channel's.
// Inline: it runs for every channel and every sample of a drain.
inline bool Matches(const CChannel& c, const QString& address, const ObjectRecord& record)
{
    // Passes the record's menu, parameter, array index and bit number to the channel. More than
    // one channel can take the same record, so callers test every channel.
    return c.Matches(address, record.menu, record.parameter, record.arrayIndex, record.bitNumber);
}

// The caption shown when the server refuses a channel's object. The code is the server's result,
// shown as a number.
QString loopFailureText(int channelNumber, std::int32_t code)
{
    return QStringLiteral("Channel %1: Failed to put parameter on to comms loop. Error=%2")
        .arg(channelNumber)
        .arg(code);
}

} // namespace

// The timers are children of the engine, so Qt deletes them with it.
RecordingEngine::RecordingEngine(std::unique_ptr<CComms> comms, const Clock& clock, QObject* parent)
    : QObject(parent), m_comms(std::move(comms)), m_clock(clock), m_plotTimer(new QTimer(this)),
      m_housekeepingTimer(new QTimer(this)), m_startTimeTimer(new QTimer(this))
{
    // Every channel object must exist before ResetChannels, which reaches them through
    // channel(id).
    for (auto& c : m_channels)
        c = std::make_unique<CChannel>();
    ResetChannels();
    // Gives the trigger wall time a value before any recording sets it.
    m_triggerWallTime = wallNow();
    m_plotTimer->setTimerType(Qt::PreciseTimer);
    m_startTimeTimer->setTimerType(Qt::PreciseTimer);
    // Checks every ms. m_lastStartCheck lets a late tick still catch the start second.
    m_startTimeTimer->setInterval(1);
    m_housekeepingTimer->setInterval(1000);
    connect(m_plotTimer, &QTimer::timeout, this, &RecordingEngine::OnPlotTick);
    connect(m_housekeepingTimer, &QTimer::timeout, this, &RecordingEngine::OnHousekeepingTick);
    connect(m_startTimeTimer, &QTimer::timeout, this, &RecordingEngine::OnStartTimeTick);
}

RecordingEngine::~RecordingEngine()
{
    // Closing the scope while recording stops first, so the server drops our loop objects.
    if (m_runState != RunState::Stopped) {
        // Blocks the engine's signals, so a view that is going away gets no state, status or
        // caption signals from this stop.
        QSignalBlocker block(this);
        Stop(false);
    }
}

void RecordingEngine::ResetChannels()
{
    for (const ChannelId id : ChannelId::all()) {
        channel(id).ResetSettings(id);
        channel(id).Reset();
    }
}

QDateTime RecordingEngine::wallNow() const
{
    // A wall clock installed by setWallClock (tests give a fixed one) takes the place of the
    // system clock.
    return m_wallNow ? m_wallNow() : QDateTime::currentDateTime();
}

QString RecordingEngine::statusText() const
{
    const QDateTime now = wallNow();
    // The target is taken relative to now, and only its time of day goes into the text.
    const QTime target = StartTarget(m_runModes.startTime, now).time();
    return StatusText(m_runState, m_runModes, target, remainingSeconds());
}

// Counts whole seconds of the time since the trigger. With stopAfterTime 10: at 9500 ms it gives
// 10 - 9 = 1, and at 10000 ms it gives 0, which OnPlotTick turns into a stop.
qint64 RecordingEngine::remainingSeconds() const
{
    // Counted down with the stop's own test, so the last second shows until the stop lands,
    // whatever the wall clock does meanwhile.
    return qint64(m_runModes.stopAfterTime) - m_sinceTriggerMs / 1000;
}

void RecordingEngine::RefreshStatus()
{
    // Keeping the text that was last emitted lets OnPlotTick emit again only when the countdown's
    // text changes.
    m_shownStatus = statusText();
    emit statusTextChanged(m_shownStatus);
}

void RecordingEngine::SetRunState(RunState state)
{
    m_runState = state;
    emit runStateChanged(state);
    RefreshStatus();
}

int RecordingEngine::plotPeriodMs() const
{
    int period = SettingsStore::instance().readInt(kSettings, QStringLiteral("GraphPlotRate"), 50);
    // Worked cases: a rate setting of 0 with a panel and a sample rate of 20 gives 20, and without
    // a panel it gives 100. A sample rate of 5 is then raised to the 10 ms floor.
    if (period == 0)
        period = m_timebasePanel ? m_chart.sampleRate : 100;
    return std::max(period, kMinPlotPeriodMs);
}

std::int32_t RecordingEngine::preTriggerLimitMs() const
{
    // Uses the same default that PrepareRecording writes back.
    const int maxSize =
        SettingsStore::instance().readInt(kSettings, QStringLiteral("ChannelBufferMaxSize"), 2000000);
    return PreTriggerLimitMs(maxSize, m_chart.sampleRate);
}

bool RecordingEngine::isTimerActive(Timer timer) const
{
    switch (timer) {
    case Timer::Plot:
        return m_plotTimer->isActive();
    case Timer::Housekeeping:
        return m_housekeepingTimer->isActive();
    case Timer::StartTime:
        return m_startTimeTimer->isActive();
    }
    // Reached only by a value outside the enumerators.
    return false;
}

void RecordingEngine::StartCommand()
{
    // An armed, running or paused engine ignores a second start.
    if (m_runState != RunState::Stopped)
        return;
    bool anyEnabled = false;
    for (const auto& c : m_channels)
        anyEnabled = anyEnabled || c->enabled;
    if (!anyEnabled) {
        UserPrompt::current().message(
            QStringLiteral("Unable to start recording as there are no channels enabled."),
            UserPrompt::Icon::Warning);
        return;
    }
    m_timeBaseSet = false;
    // A time-of-day start arms without going online. The buffers are prepared now, and comms are
    // opened only when OnStartTimeTick calls Start.
    if (m_runModes.runMode == RunModes::StartAtTime) {
        PrepareRecording();
        // Seeds the check with the arming second, so the first tick compares against it.
        m_lastStartCheck = WholeSecond(wallNow());
        m_startTimeTimer->start();
        SetRunState(RunState::Armed);
        return;
    }
    // A trigger start needs a source channel; 0 stands for none chosen, as the prompt says.
    if (m_runModes.runMode == RunModes::StartOnTrigger && m_runModes.startTrigChannel == 0) {
        UserPrompt::current().message(
            QStringLiteral("Please select a channel to use as the source for the start trigger."),
            UserPrompt::Icon::Information);
        return;
    }
    // m_timeBaseSet was cleared above, so the first running sample or the start edge sets time 0.
    Start();
}

void RecordingEngine::PrepareRecording()
{
    // Start sets the real state right after this. A time-of-day start goes to Armed in
    // StartCommand.
    SetRunState(RunState::Stopped);
    SettingsStore& settings = SettingsStore::instance();
    const int size = settings.readInt(kSettings, QStringLiteral("ChannelBufferSize"), 10000);
    const int maxSize = settings.readInt(kSettings, QStringLiteral("ChannelBufferMaxSize"), 2000000);
    const int grow = settings.readInt(kSettings, QStringLiteral("ChannelBufferGrow"), 10000);
    const int chartLength = settings.readInt(kSettings, QStringLiteral("ChartLength"), 10000);
    // Writes back what was read (defaults included), so the stored settings hold the values this
    // recording used.
    settings.writeInt(kSettings, QStringLiteral("ChannelBufferMaxSize"), maxSize);
    settings.writeInt(kSettings, QStringLiteral("ChartLength"), chartLength);

    emit displayReset(chartLength);
    // Empties the captions of both graphs (analog, then digital) before any error is known.
    emit captionsChanged(false, {}, 0);
    emit captionsChanged(true, {}, 0);
    emit failureSummaryChanged(QString());

    for (auto& c : m_channels) {
        // Negative settings become 0 before the unsigned conversion, which would otherwise turn
        // them into huge sizes.
        c->Configure(static_cast<std::uint32_t>(std::max(size, 0)),
                     static_cast<std::uint32_t>(std::max(maxSize, 0)), grow);
        c->Reset();
        // No object of this recording is on the loop yet. PutOnLoop sets this flag again for each
        // object the server takes.
        c->onLoop = false;
        c->slotsDropped = 0;
        c->commsError = 0; // the last recording's errors say nothing of this one
    }
    // A nonzero DontBufferPlotValues stops hold points from being stored. TakeNew receives this
    // flag on every plot tick.
    m_storeHoldPoints = settings.readInt(kSettings, QStringLiteral("DontBufferPlotValues"), 0) == 0;
    m_elapsedMs = m_triggerElapsedMs = m_sinceTriggerMs = 0;
    // The windows kept while an earlier arming waited must not reach this recording.
    for (auto& kept : m_preSamples)
        kept.clear();
    if (m_triggerMarkMs)
        setTriggerMarkMs(std::nullopt);
    // Restarts the counts that samplesReceived reports, so they cover only this recording.
    m_received.fill(0);
    m_deferredData = m_plotSuspended = false;
}

ObjectRecord RecordingEngine::LoopRecord(const CChannel& c, std::int32_t menu, std::int32_t parameter)
{
    // Builds the server's object description from the channel's type, array index and bit number
    // with the given menu and parameter. The same helper can then describe both the current object
    // and the one that is on the loop.
    ObjectRecord r;
    r.objectType = c.objectType;
    r.menu = menu;
    r.parameter = parameter;
    r.arrayIndex = c.arrayIndex;
    r.bitNumber = c.bitNumber;
    return r;
}

bool RecordingEngine::PutOnLoop(CChannel& c, int channelNumber)
{
    // The chart's sample rate is handed to the server along with the object.
    const std::int32_t code =
        m_comms->AddToLoop(c.nodeAddr, LoopRecord(c, c.menu, c.parameter), m_chart.sampleRate);
    // On a refusal the channel stays off the loop and the caller carries on; only the prompt
    // reports it.
    if (code != CommsResult::Ok) {
        UserPrompt::current().message(loopFailureText(channelNumber, code), UserPrompt::Icon::Warning);
        return false;
    }
    c.onLoop = true;
    // Remembers exactly what was added, since menu, parameter and node can be edited later.
    // Removal and dropped-slot queries address the server's object through these copies.
    c.loopMenu = c.menu;
    c.loopParameter = c.parameter;
    c.loopNodeAddr = c.nodeAddr;
    return true;
}

bool RecordingEngine::RunNodeCheck(const QString& node, std::int64_t boundMs)
{
    try {
        // A ComError from creating, starting or polling the check ends in false through the catch
        // below.
        const std::unique_ptr<INodeCheck> check = CommsComponents::createNodeCheck();
        check->StartCheck(node);
        std::int32_t result = 0;
        bool done = false;
        // Polled every 10 ms through the wait hook: the window keeps painting, and a node
        // that does not answer can be given up on; a check cancelled or run out fails.
        QElapsedTimer sincePoll;
        const auto finished = [&] {
            // The wait hook may call this more often than every 10 ms; calls within 10 ms of the
            // last poll return false without polling. The first call polls at once, because
            // sincePoll is not yet valid.
            if (sincePoll.isValid() && sincePoll.elapsed() < kNodeCheckPollMs)
                return false;
            sincePoll.start();
            check->PollCheck(result, done);
            return done;
        };
        // True only when the wait ended because the check finished and the check gave a nonzero
        // result.
        return WaitHook::await(finished, boundMs) == WaitHook::End::Done && result != 0;
    } catch (const ComError&) {
        return false;
    }
}

void RecordingEngine::Start()
{
    m_comms->setSettingsName(m_settingsName);
    // The named profile is applied on each start, so a change of settings name takes effect at the
    // next recording.
    if (!m_comms->ApplyNamedSettings()) {
        UserPrompt::current().message(
            QStringLiteral("Unable to apply communication settings. There may be another "
                           "application online with different settings."),
            UserPrompt::Icon::Warning);
        // After a time-of-day start the engine is Armed, so this leaves it stopped with its timers
        // off. From StartCommand it is already Stopped, and Stop returns at once.
        Stop(false);
        return;
    }
    if (!m_comms->OpenForLoop(this)) {
        Stop(false);
        return;
    }
    m_commsOnline = true;
    PrepareRecording();
    // Trigger starts wait in Armed for the edge. Other starts run at once, and their first sample
    // becomes time 0.
    SetRunState(m_runModes.runMode == RunModes::StartOnTrigger ? RunState::Armed : RunState::Running);

    for (auto& channel : m_channels) {
        CChannel& c = *channel;
        if (!c.enabled)
            continue;
        // One unreachable node stops the whole start. Objects already put on the loop go with the
        // Close in Stop.
        if (m_nodeCheck && !m_nodeCheck(c.nodeAddr)) {
            c.loopUsed = false;
            UserPrompt::current().message(kNodeCheckFailed, UserPrompt::Icon::Warning);
            Stop(false);
            return;
        }
        // loopUsed marks the channels this start took, which OnChannelChanged later re-adds or
        // hides. A failed PutOnLoop is reported but does not end the start.
        c.loopUsed = true;
        PutOnLoop(c, c.id.number());
    }
    // The plot period is read once per start, so a changed rate applies to the next recording.
    m_plotTimer->start(plotPeriodMs());
    m_housekeepingTimer->start();
}

RecordingEngine::SampleValue RecordingEngine::DecodeSample(const ObjectRecord& record, double nowMs)
{
    SampleValue s;
    // Worked case: raw 12345 with 2 decimals gives 123.45.
    if (ObjectRecord::isIntegerType(record.objectType)) {
        double v = record.rawValue;
        for (int i = 0; i < record.decimals; ++i)
            v /= 10.0;
        s.value = v;
        s.timeStamp = record.floatValue;
    } else {
        s.value = record.floatValue;
        // The signed difference of the low 32 bits is the sample's age. Worked case: nowInt
        // 4294967301 and a raw stamp of 4294967291 give (5 - 4294967291) mod 2^32 = 10, so the
        // stamp is 4294967291 even though the raw field wrapped.
        const auto nowInt = static_cast<std::int64_t>(std::floor(nowMs));
        const auto ago = static_cast<std::int32_t>(static_cast<std::uint32_t>(nowInt) -
                                                   static_cast<std::uint32_t>(record.rawValue));
        s.timeStamp = static_cast<double>(nowInt - ago);
    }
    return s;
}

QString RecordingEngine::ChannelTextPrefix(int channelNumber, const CChannel& c)
{
    return QStringLiteral("Channel %1, node %2: ").arg(channelNumber).arg(c.nodeAddr);
}

QString RecordingEngine::ChannelErrorText(int channelNumber, const CChannel& c)
{
    return ChannelTextPrefix(channelNumber, c) +
           CommsResultText::channelError(c.commsError, c.menu, c.parameter);
}

QString RecordingEngine::DroppedSlotsText(std::int64_t count)
{
    return QStringLiteral("%1 sample slots dropped.").arg(static_cast<qlonglong>(count));
}

void RecordingEngine::ShowChannelErrors()
{
    // The background with its low 24 bits inverted (black 0x000000 gives 0xFFFFFF), so the
    // captions stand out against it.
    const std::uint32_t colour = m_chart.backColour ^ 0xFFFFFFu;
    QStringList analogTexts;
    QStringList digitalTexts;
    for (const ChannelId id : ChannelId::all()) {
        const CChannel& c = channel(id);
        // Only enabled channels with an error or dropped slots get a caption. captionsChanged
        // hides any caption beyond the list.
        if (!c.enabled || (c.commsError == 0 && c.slotsDropped == 0))
            continue;
        // The error text ends in a space ahead of the dropped-slot text. trimmed() removes that
        // space when no slots were dropped.
        QString text = c.commsError != 0 ? ChannelErrorText(c.id.number(), c) + QLatin1Char(' ')
                                         : ChannelTextPrefix(c.id.number(), c);
        if (c.slotsDropped > 0)
            text += DroppedSlotsText(c.slotsDropped);
        (id.isDigital() ? digitalTexts : analogTexts) << text.trimmed();
    }
    // Both lists are sent every time, replacing whatever each graph showed.
    emit captionsChanged(false, analogTexts, colour);
    emit captionsChanged(true, digitalTexts, colour);
}

std::int64_t RecordingEngine::ServerSlotsDropped(const CChannel& c)
{
    // Uses the loop copies, because the channel's current menu, parameter or node may have been
    // edited since it joined the loop.
    return c.onLoop ? m_comms->LoopSlotsDropped(c.loopNodeAddr, LoopRecord(c, c.loopMenu, c.loopParameter))
                    : 0;
}

void RecordingEngine::TakeDroppedBaseline()
{
    // Index i of m_droppedBefore matches channel i. It is taken at time 0, or at the start edge of
    // a pre-triggered recording.
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        m_droppedBefore[i] = ServerSlotsDropped(*m_channels[i]);
}

void RecordingEngine::UpdateDroppedSlots()
{
    bool changed = false;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        auto& c = m_channels[i];
        if (!c->onLoop)
            continue;
        // Once the recording has its time 0, slots lost before it (while armed, or while the
        // loop was starting up) no longer count: they cost the recording nothing.
        const std::int64_t before = m_timeBaseSet ? m_droppedBefore[i] : 0;
        // Worked case: a server count of 12 over a baseline of 5 gives 7. A count below the
        // baseline gives 0.
        const std::int64_t dropped = std::max<std::int64_t>(0, ServerSlotsDropped(*c) - before);
        // Captions are emitted again only when some count changed.
        changed = changed || dropped != c->slotsDropped;
        c->slotsDropped = dropped;
    }
    if (changed)
        ShowChannelErrors();
}

void RecordingEngine::OnDataWaiting(int wParam)
{
    // Other message parameters, and any message while stopped, drain nothing.
    if (wParam != kCommsDataWParam || m_runState == RunState::Stopped)
        return;
    // Each data message lifts the plot suspension that OnPlotTick checks.
    m_plotSuspended = false;
    bool errorsChanged = false;
    QString address;
    ObjectRecord record;
    // The state is checked again on each pass, since a stop trigger inside PushSample can stop the
    // recording in the middle of a drain.
    while (m_runState != RunState::Stopped) {
        const std::int32_t code = m_comms->NextLoopSample(address, record);
        if (code == CommsResult::QueueEmpty)
            break;
        // An error marks every channel whose object the record names. The channel's next good
        // sample clears it in CountSample.
        if (code != CommsResult::Ok) {
            for (auto& c : m_channels) {
                if (Matches(*c, address, record)) {
                    c->commsError = code;
                    errorsChanged = true;
                }
            }
            // A failing server call names no object: draining again would spin on it.
            if (code == CommsResult::Failed)
                break;
            continue;
        }
        // Decoded against the clock at drain time, which is what the stamps of real objects are
        // unwrapped against.
        const SampleValue sample = DecodeSample(record, m_clock.nowMs());
        if (CountSample(address, record))
            errorsChanged = true;
        // The trigger is tested before the push, so the edge sample itself is stored as a running
        // sample: at time 0, or at the mark after a pre-trigger.
        if (m_runState == RunState::Armed || m_runState == RunState::Paused)
            StartTriggerTest(SourceMatches(m_runModes.startTrigChannel, address, record), sample.value,
                             sample.timeStamp);
        PushSample(address, record, sample);
    }
    if (errorsChanged)
        ShowChannelErrors();
}

bool RecordingEngine::SourceMatches(std::int32_t source, const QString& address,
                                    const ObjectRecord& record) const
{
    // A source number that names no channel matches nothing.
    const std::optional<ChannelId> id = TriggerSourceChannel(source);
    return id && Matches(channel(*id), address, record);
}

bool RecordingEngine::CountSample(const QString& address, const ObjectRecord& record)
{
    bool errorsCleared = false;
    for (const ChannelId id : ChannelId::all()) {
        CChannel& c = channel(id);
        if (!Matches(c, address, record))
            continue;
        // Counted for every matching channel, whether enabled or not and whatever the run state.
        ++m_received[static_cast<std::size_t>(id.scopeIndex())];
        // A good sample shows the object reads again, so the channel's error caption goes.
        if (c.commsError != 0) {
            c.commsError = 0;
            errorsCleared = true;
        }
    }
    return errorsCleared;
}

void RecordingEngine::PushSample(const QString& address, const ObjectRecord& record,
                                 const SampleValue& sample)
{
    // Samples are kept only for trigger starts with a positive window.
    const bool preTrigger = m_runModes.preTriggerMs > 0 && m_runModes.runMode == RunModes::StartOnTrigger;
    // While armed, samples are kept for the pre-trigger window, or otherwise pushed at time 0.
    // Such pushes start the trace again, as noted in StartWithPreTrigger.
    if (m_runState == RunState::Armed) {
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            CChannel& c = *m_channels[i];
            if (!c.enabled || !Matches(c, address, record))
                continue;
            if (preTrigger)
                KeepPreTrigger(i, sample.timeStamp, sample.value);
            else
                c.Push(0, sample.value);
        }
        return;
    }
    // A paused auto-reset recording keeps a window as well, so RestorePreTrigger can put real
    // values over the pause's zeros at the next edge.
    if (m_runState == RunState::Paused && preTrigger)
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            if (m_channels[i]->enabled && Matches(*m_channels[i], address, record))
                KeepPreTrigger(i, sample.timeStamp, sample.value);
    if (m_runState != RunState::Running && m_runState != RunState::Paused)
        return;
    std::int32_t time;
    // The first running sample of an immediate start sets time 0, the dropped-slot baseline and
    // the wall time.
    if (!m_timeBaseSet) {
        m_timeBase = sample.timeStamp;
        m_timeBaseSet = true;
        TakeDroppedBaseline();
        m_triggerWallTime = wallNow();
        time = 0;
    } else {
        // Nodes are read on threads of their own, so another node's sample read just
        // before time 0 can arrive after it: it stands at time 0, not before the trace.
        time = std::max(0, static_cast<std::int32_t>(std::trunc(sample.timeStamp - m_timeBase)));
    }
    // A pause records zeros, so the time axis keeps moving while the real values wait in the
    // window.
    const double value = m_runState == RunState::Paused ? 0.0 : sample.value;
    for (auto& c : m_channels) {
        if (!c->enabled || !Matches(*c, address, record))
            continue;
        // A stored hold point may already stand at the last plot tick while samples stamped
        // before it were still on their way from the loop; such a sample is kept at the hold
        // point's time, so the trace's times never run backwards and nothing is dropped.
        const std::int32_t at =
            (time != 0 && c->heldCount() > 0) ? std::max(time, c->lastSample().time) : time;
        c->Push(at, value);
    }
    // Tested after the push, so the sample that stops the recording is in the trace.
    if (m_runState == RunState::Running && m_runModes.stopMode == RunModes::StopOnTrigger &&
        SourceMatches(m_runModes.stopTrigChannel, address, record))
        StopTriggerTest(sample.value);
}

void RecordingEngine::StartTriggerTest(bool fromTriggerChannel, double value, double timeStamp)
{
    // Samples from other channels, and runs that are not trigger starts, leave the remembered
    // value as it is.
    if (m_runModes.runMode != RunModes::StartOnTrigger || !fromTriggerChannel)
        return;
    // Only the very first source sample of the engine's life only seeds the value, since the valid
    // flag is never cleared.
    if (!m_startPrevValid) {
        m_startPrevValid = true;
        m_startPrevValue = value;
        return;
    }
    if (EdgeTriggers(m_runModes.startEdgeType, m_startPrevValue, m_runModes.startValue, value)) {
        if (m_runModes.preTriggerMs > 0) {
            if (m_runState == RunState::Armed)
                StartWithPreTrigger(timeStamp);
            else
                RestorePreTrigger(timeStamp);
        } else if (m_runState == RunState::Armed) {
            // Without a pre-trigger the edge's stamp is time 0. An edge from Paused keeps the
            // existing time base.
            m_timeBase = timeStamp;
            m_timeBaseSet = true;
            m_triggerWallTime = wallNow();
        }
        // The first edge of a pre-triggered recording is not at time 0: the countdown of a
        // stop after a duration starts at the edge.
        m_triggerElapsedMs =
            m_runState == RunState::Armed && m_triggerMarkMs ? *m_triggerMarkMs : m_elapsedMs;
        m_sinceTriggerMs = 0;
        SetRunState(RunState::Running);
    }
    // Updated on every source sample, the edge sample included.
    m_startPrevValue = value;
}

void RecordingEngine::KeepPreTrigger(std::size_t index, double timeStamp, double value)
{
    std::deque<KeptSample>& kept = m_preSamples[index];
    // Worked case: with a window of 1000 ms and the newest sample at 5000, samples stamped before
    // 4000 go. The newest sample is never removed.
    kept.push_back({timeStamp, value});
    while (kept.front().timeStamp < timeStamp - m_runModes.preTriggerMs)
        kept.pop_front();
}

void RecordingEngine::StartWithPreTrigger(double timeStamp)
{
    // Trims each window to the pre-trigger behind the edge; the earliest stamp left on any channel
    // becomes time 0. Worked case: an edge at 10000 with a 2000 ms window and the earliest sample
    // at 8100 give a base of 8100 and a mark of 1900.
    const double from = timeStamp - m_runModes.preTriggerMs;
    double first = timeStamp;
    for (auto& kept : m_preSamples) {
        while (!kept.empty() && kept.front().timeStamp < from)
            kept.pop_front();
        if (!kept.empty())
            first = std::min(first, kept.front().timeStamp);
    }
    m_timeBase = first;
    m_timeBaseSet = true;
    // Slots lost before the edge are not counted; the kept window is short beside a recording.
    TakeDroppedBaseline();
    const auto mark = static_cast<std::int32_t>(std::trunc(timeStamp - first));
    // The wall time of time 0 lies `mark` ms before the edge.
    m_triggerWallTime = wallNow().addMSecs(-mark);
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        CChannel& c = *m_channels[i];
        // Clears the points that were pushed while armed before the window refills the channel.
        c.Reset();
        bool firstOfChannel = true;
        for (const KeptSample& k : m_preSamples[i]) {
            // Only a channel's first sample may stand at time 0: a later one there would
            // start the trace again.
            const auto t = static_cast<std::int32_t>(std::trunc(k.timeStamp - first));
            // Worked case: three kept samples stamped within the channel's first ms are pushed at
            // 0, 1 and 1.
            c.Push(firstOfChannel ? t : std::max(t, 1), k.value);
            firstOfChannel = false;
        }
        m_preSamples[i].clear();
    }
    setTriggerMarkMs(mark);
}

void RecordingEngine::RestorePreTrigger(double timeStamp)
{
    // Worked case: an edge at 15000 ms with a 2000 ms window revises from 13000. A window that
    // reaches before the start begins at 0.
    const auto edge = static_cast<std::int32_t>(std::trunc(timeStamp - m_timeBase));
    const std::int32_t from = edge - m_runModes.preTriggerMs;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        std::deque<KeptSample>& kept = m_preSamples[i];
        if (kept.empty())
            continue;
        // Each zero of the window takes the real value last read at its time (a hold point
        // holds the one before it).
        m_channels[i]->ReviseValuesFrom(std::max(from, 0), [&](std::int32_t time) {
            std::optional<double> value;
            for (const KeptSample& k : kept) {
                // For ms t, this takes the last kept sample stamped before t + 1, so a sample
                // within that ms counts; a time with no earlier sample gives nothing.
                if (k.timeStamp - m_timeBase >= time + 1)
                    break;
                value = k.value;
            }
            return value;
        });
        kept.clear();
    }
}

void RecordingEngine::setTriggerMarkMs(std::optional<std::int32_t> ms)
{
    m_triggerMarkMs = ms;
    emit triggerMarkChanged(ms);
}

void RecordingEngine::StopTriggerTest(double value)
{
    if (!m_stopPrevValid) {
        m_stopPrevValid = true;
        m_stopPrevValue = value;
        return;
    }
    // The value is remembered before Stop, so the next recording compares against it.
    const bool stop = EdgeTriggers(m_runModes.stopEdgeType, m_stopPrevValue, m_runModes.stopValue, value);
    m_stopPrevValue = value;
    if (stop)
        Stop(true);
}

void RecordingEngine::OnPlotTick()
{
    // Nothing is plotted before time 0 is set, nor while stopped or armed.
    if ((m_runState != RunState::Running && m_runState != RunState::Paused) || !m_timeBaseSet ||
        m_plotSuspended)
        return;
    const auto nowMs = static_cast<std::int64_t>(std::floor(m_clock.nowMs()));
    // Worked case: a clock of 12345.9 and a base of 2000.4 give 12345 - 2000.4 = 10344.6, which
    // truncates to 10344.
    const auto now = static_cast<std::int32_t>(std::trunc(static_cast<double>(nowMs) - m_timeBase));
    m_elapsedMs = now;
    m_sinceTriggerMs = now - m_triggerElapsedMs;
    for (const ChannelId id : ChannelId::all()) {
        CChannel& c = channel(id);
        if (!c.enabled)
            continue;
        // A channel whose reads fail gets no hold point: its trace has a gap, not a value
        // carried on.
        const TraceBlock block = c.TakeNew(now, true, m_storeHoldPoints, c.commsError == 0);
        if (block.count > 0)
            emit plotAppend(id, block);
    }
    // The axis scrolls only once the recording passes the span. A span of 10000 at 12000 ms shows
    // 2000..12000.
    const std::int32_t left = now - m_chart.xSpanMs();
    if (left > 0)
        emit xRangeChanged(left, now);
    // A paused recording does not count down, and only duration stops count down.
    if (m_runModes.stopMode != RunModes::StopAfterDuration || m_runState == RunState::Paused)
        return;
    if (remainingSeconds() <= 0) {
        Stop(true);
        return;
    }
    // The countdown shows each second of the recording clock as it begins.
    if (statusText() != m_shownStatus)
        RefreshStatus();
}

void RecordingEngine::OnHousekeepingTick()
{
    if (m_deferredData) {
        m_deferredData = false;
        QCoreApplication::postEvent(this, new CommsDataEvent(kCommsDataMessage, kCommsDataWParam));
    }
    // Dropped-slot counts and their captions are refreshed once a second.
    UpdateDroppedSlots();
}

void RecordingEngine::OnStartTimeTick()
{
    // Any state but Armed (a stop, or a Start that already ran) ends the checks.
    if (m_runState != RunState::Armed) {
        m_startTimeTimer->stop();
        return;
    }
    const QDateTime now = WholeSecond(wallNow());
    // The target is found from the previous check's second, so a tick that comes late still starts
    // the recording once the start second has passed.
    const QDateTime since = m_lastStartCheck.isValid() ? m_lastStartCheck : now;
    m_lastStartCheck = now;
    if (now >= StartTarget(m_runModes.startTime, since)) {
        m_startTimeTimer->stop();
        Start();
    }
}

void RecordingEngine::Stop(bool byCondition)
{
    if (m_runState == RunState::Stopped)
        return;
    // An auto-reset trigger recording pauses instead of stopping. Comms stay open, zeros are
    // recorded, and the next start edge returns it to Running.
    if (byCondition && m_runModes.runMode == RunModes::StartOnTrigger &&
        m_runModes.triggerMode == RunModes::AutoReset) {
        SetRunState(RunState::Paused);
        return;
    }
    // Running, error-free channels get a hold point at the stop time. Failing ones keep their gap.
    if (m_runState == RunState::Running)
        for (auto& c : m_channels)
            if (c->enabled && c->commsError == 0)
                c->HoldTo(m_elapsedMs);
    m_plotTimer->stop();
    m_housekeepingTimer->stop();
    m_startTimeTimer->stop();
    UpdateDroppedSlots(); // the final count: closing drops the loop objects that keep it
    m_comms->Close();
    m_commsOnline = false;
    SetRunState(RunState::Stopped);
    // Called after the state change, so samples that came after the last plot tick still count in
    // the elapsed time.
    extendElapsedToSamples();
    emit recordingStopped();
    // The captions stay until the next start; the status bar points to them.
    if (const int failed = FailedChannelCount(); failed > 0)
        emit failureSummaryChanged(FailureSummaryText(failed));
}

void RecordingEngine::extendElapsedToSamples()
{
    for (const auto& c : m_channels)
        if (c->enabled && c->heldCount() > 0)
            m_elapsedMs = std::max(m_elapsedMs, c->lastSample().time);
}

int RecordingEngine::FailedChannelCount() const
{
    int count = 0;
    for (const auto& c : m_channels)
        count += c->enabled && (c->commsError != 0 || c->slotsDropped > 0) ? 1 : 0;
    return count;
}

QString RecordingEngine::FailureSummaryText(int failedChannels)
{
    return failedChannels == 1
               ? QStringLiteral("1 channel failed to read; see its caption.")
               : QStringLiteral("%1 channels failed to read; see their captions.").arg(failedChannels);
}

void RecordingEngine::ApplyRunModes(const RunModes& modes)
{
    // New start conditions while armed re-arm the engine with them. Any other change, or any
    // change while running, takes effect in place.
    if (m_runState == RunState::Armed && modes.startConditionsDiffer(m_runModes)) {
        Stop(false);
        m_runModes = modes;
        // StartCommand checks again and may prompt and stay stopped.
        StartCommand();
        return;
    }
    m_runModes = modes;
}

void RecordingEngine::OnChannelChanged(ChannelId id)
{
    CChannel& c = channel(id);
    if (m_commsOnline) {
        // The object leaves the loop when its address changed or the channel was disabled. Removal
        // goes through the loop copies.
        if (c.onLoop && (c.menu != c.loopMenu || c.parameter != c.loopParameter ||
                         c.nodeAddr != c.loopNodeAddr || !c.enabled)) {
            m_comms->RemoveFromLoop(c.loopNodeAddr, LoopRecord(c, c.loopMenu, c.loopParameter));
            c.onLoop = false;
            if (c.commsError != 0) {
                c.commsError = 0; // the error belonged to the object that has just left the loop
                ShowChannelErrors();
            }
        }
        // Only channels with loopUsed set (Start sets it for each channel it takes) are re-added
        // or hidden while online.
        if (c.loopUsed) {
            if (!c.enabled) {
                emit plotVisibilityChanged(id, false, c.colour, false);
                return;
            }
            if (!c.onLoop)
                PutOnLoop(c, c.id.number()); // numbered within its set, as everywhere
        }
    }
    if (!c.enabled) {
        emit plotVisibilityChanged(id, false, c.colour, false);
        return;
    }
    // `cleared` tells the view when the channel holds no samples.
    emit plotVisibilityChanged(id, true, c.colour, c.heldCount() == 0);
}

bool RecordingEngine::event(QEvent* e)
{
    // Posted comms data messages are drained here; every other event goes to QObject.
    if (e->type() == static_cast<QEvent::Type>(kCommsDataMessage)) {
        OnDataWaiting(static_cast<CommsDataEvent*>(e)->wParam());
        return true;
    }
    return QObject::event(e);
}
