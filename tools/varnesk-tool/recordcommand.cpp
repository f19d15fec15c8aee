// record: the scope's recording engine without its window. Channels are bound on the
// command line, the run modes chosen as in the triggers panel, and the run state
// transitions printed as the scope's title shows them.
#include "commands.h"
#include "drive/addresskey.h"
#include "interrupt.h"
#include "paramtext.h"
#include "scopeinput.h"
#include "session.h"

#include "capture/channelid.h"
#include "capture/recordingengine.h"
#include "comms/comms.h"
#include "comms/nodeaddress.h"
#include "components/address/addressbook.h"
#include "components/commsserver/comerror.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/tempfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

struct Binding
{
    ChannelId channel;
    QString node;
    ParameterText parameter;
};

// "N=NODE:PARAM" or "N=PARAM" (the --node address) for channel N of a set of `count`.
bool ParseBinding(const QString& text, bool digital, const CommsOptions& comms, Binding& out, QString& error)
{
    const int count = digital ? kDigitalChannelCount : kAnalogChannelCount;
    const QString option = digital ? QStringLiteral("--digital") : QStringLiteral("--channel");
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    bool ok = false;
    const int number = eq > 0 ? text.left(eq).toInt(&ok) : 0;
    if (!ok || number < 1 || number > count) {
        error = QStringLiteral("Invalid %1 %2: write N=NODE:PARAM with N from 1 to %3, e.g. 1=1:#05.003.")
                    .arg(option, text)
                    .arg(count);
        return false;
    }
    const QString rest = text.mid(eq + 1);
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    const QString node = colon >= 0 ? rest.left(colon) : comms.node;
    const QString param = colon >= 0 ? rest.mid(colon + 1) : rest;
    if (!ParseParameterText(param, out.parameter)) {
        error = QStringLiteral("Invalid parameter %1: write it as #05.003, 05.003 or 5.3.").arg(param);
        return false;
    }
    out.node = node.isEmpty() ? ApplyNodeAddressDefaults(node, comms.protocol) : node;
    if (!NodeAddressRules::IsValid(out.node, comms.protocol)) {
        error = QStringLiteral("Invalid node address %1 for %2 %3.").arg(node, option).arg(number);
        return false;
    }
    out.channel = digital ? ChannelId::digital(number - 1) : ChannelId::analog(number - 1);
    return true;
}

// "rising:CH:LEVEL" or "falling:CH:LEVEL": edge type, the source as stored, level. CH is an
// analog channel 1..8, or d1..d4 for a digital channel's bit.
bool ParseEdge(const QStringList& parts, std::int32_t& edge, std::int32_t& source, double& level)
{
    if (parts.size() != 3 || (parts[0] != QLatin1String("rising") && parts[0] != QLatin1String("falling")))
        return false;
    const bool digital = parts[1].startsWith(QLatin1Char('d'));
    bool okChannel = false, okLevel = false;
    const int number = (digital ? parts[1].mid(1) : parts[1]).toInt(&okChannel);
    level = parts[2].toDouble(&okLevel);
    edge = parts[0] == QLatin1String("rising") ? 0 : 1;
    if (!okChannel || !okLevel || number < 1 ||
        number > (digital ? kDigitalChannelCount : kAnalogChannelCount))
        return false;
    const ChannelId id = digital ? ChannelId::digital(number - 1) : ChannelId::analog(number - 1);
    source = id.scopeIndex() + 1;
    return true;
}

bool ParseStart(const QString& text, RunModes& modes)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (text == QLatin1String("continuous")) {
        modes.runMode = RunModes::Continuous;
        return true;
    }
    if (parts.size() == 4 && parts[0] == QLatin1String("at")) {
        const QString time = parts.mid(1).join(QLatin1Char(':'));
        if (!ParseTimeOfDay(time))
            return false;
        modes.runMode = RunModes::StartAtTime;
        modes.startTime = time;
        return true;
    }
    modes.runMode = RunModes::StartOnTrigger;
    return ParseEdge(parts, modes.startEdgeType, modes.startTrigChannel, modes.startValue);
}

bool ParseStop(const QString& text, RunModes& modes)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (text == QLatin1String("never")) {
        modes.stopMode = RunModes::DontStop;
        return true;
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("after")) {
        bool ok = false;
        const uint seconds = parts[1].toUInt(&ok);
        modes.stopMode = RunModes::StopAfterDuration;
        modes.stopAfterTime = seconds;
        return ok;
    }
    modes.stopMode = RunModes::StopOnTrigger;
    return ParseEdge(parts, modes.stopEdgeType, modes.stopTrigChannel, modes.stopValue);
}

// Where a recording goes when its own file cannot be written: the user's data folder,
// under the file's name with the time of the attempt, never over another file.
QString FallbackPath(const QString& path)
{
    const QString folder = Folders::userFolder(QString());
    if (folder.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString stem =
        QStringLiteral("%1/%2-%3")
            .arg(folder,
                 info.completeBaseName().isEmpty() ? QStringLiteral("recording") : info.completeBaseName(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString candidate = stem + QStringLiteral(".sco");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2.sco").arg(stem).arg(n);
    return candidate;
}

// The tool's own name of a channel in its closing lines.
QString ChannelName(ChannelId id)
{
    return (id.isDigital() ? QStringLiteral("digital %1") : QStringLiteral("channel %1")).arg(id.number());
}

// The recording as a scope file, with the channels' addresses as the address control
// would have stored them.
int SaveRecording(const QString& path, RecordingEngine& engine, const CommsOptions& options,
                  const std::vector<Binding>& bindings, bool withSamples)
{
    ScopeFile::Scope scope;
    for (const ChannelId id : ChannelId::all())
        scope.channels[id.scopeIndex()] = &engine.channel(id);
    scope.chart = engine.chartData();
    scope.runModes = engine.runModes();
    scope.triggerMarkMs = engine.triggerMarkMs();

    const QString addresses = CreateKeptTempFile();
    std::set<int> keys;
    for (const Binding& b : bindings) { // analog first: digital channels share keys CH1 to CH4
        if (keys.insert(b.channel.number()).second)
            AddressBook::SaveAddress(addresses, channelAddressKey(b.channel.number()),
                                     {b.node, options.protocol, {}});
    }
    QFile file(addresses);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(addresses);
    if (SaveScopeFile(path, scope, text, withSamples) == ExitCode::Ok)
        return ExitCode::Ok;
    // A recording is never lost because its file cannot be written.
    const QString fallback = FallbackPath(path);
    if (!fallback.isEmpty() && SaveScopeFile(fallback, scope, text, withSamples) == ExitCode::Ok)
        PrintError(QStringLiteral("The recording was saved to %1 instead.").arg(fallback));
    else
        PrintError(QStringLiteral("The recording could not be saved anywhere."));
    return ExitCode::Failed;
}

// Each bound channel's comms error as the scope's graph caption shows it, printed when it
// appears, changes or clears.
class ErrorReporter
{
public:
    ErrorReporter(const RecordingEngine& engine, const std::vector<Binding>& bindings)
        : m_engine(engine), m_bindings(bindings), m_shown(bindings.size(), 0), m_seen(bindings.size(), false)
    {
    }

    void Update()
    {
        for (std::size_t i = 0; i < m_bindings.size(); ++i) {
            const CChannel& c = m_engine.channel(m_bindings[i].channel);
            if (c.commsError == m_shown[i])
                continue;
            const QString graph = GraphPrefix(i);
            if (c.commsError != 0)
                PrintError(graph + RecordingEngine::ChannelErrorText(c.id.number(), c));
            else
                PrintError(graph + RecordingEngine::ChannelTextPrefix(c.id.number(), c) +
                           QStringLiteral("error cleared."));
            m_shown[i] = c.commsError;
            m_seen[i] = m_seen[i] || c.commsError != 0;
        }
    }
    // The channel met a comms error during the recording.
    bool seen(std::size_t binding) const { return m_seen[binding]; }
    // Sample slots the comms server could not fill, beside the channel's errors.
    void ReportDroppedSlots(std::size_t binding) const
    {
        const CChannel& c = m_engine.channel(m_bindings[binding].channel);
        if (c.slotsDropped > 0)
            PrintError(GraphPrefix(binding) + RecordingEngine::ChannelTextPrefix(c.id.number(), c) +
                       RecordingEngine::DroppedSlotsText(c.slotsDropped));
    }

private:
    QString GraphPrefix(std::size_t binding) const
    {
        return m_bindings[binding].channel.isDigital() ? QStringLiteral("Digital ") : QString();
    }

    const RecordingEngine& m_engine;
    const std::vector<Binding>& m_bindings;
    std::vector<std::int32_t> m_shown;
    std::vector<bool> m_seen;
};

// What the command line asks of a recording.
struct RecordRequest
{
    CommsOptions comms;
    std::int32_t sampleRate = 10;
    std::vector<Binding> bindings;
    RunModes modes;
    QString out;
    bool withSamples = true;
};

// --channel and --digital, analog channels first.
std::optional<int> ParseBindings(const Arguments& args, RecordRequest& request)
{
    QString error;
    for (const bool digital : {false, true}) {
        for (const QString& text :
             args.values(digital ? QStringLiteral("digital") : QStringLiteral("channel"))) {
            Binding b;
            if (!ParseBinding(text, digital, request.comms, b, error))
                return UsageError(error);
            request.bindings.push_back(b);
        }
    }
    if (request.bindings.empty())
        return UsageError(QStringLiteral("record takes one or more channels, e.g. --channel 1=1:#05.003."));
    return std::nullopt;
}

// --start, --stop and --auto-reset, as the triggers panel sets them.
std::optional<int> ParseRunModes(Arguments& args, RunModes& modes)
{
    const QString start = args.value(QStringLiteral("start"), QStringLiteral("continuous"));
    if (!ParseStart(start, modes))
        return UsageError(QStringLiteral("Invalid --start %1: write continuous, rising:CH:LEVEL, "
                                         "falling:CH:LEVEL or at:HH:MM:SS.")
                              .arg(start));
    const QString stop = args.value(QStringLiteral("stop"), QStringLiteral("never"));
    if (!ParseStop(stop, modes))
        return UsageError(QStringLiteral("Invalid --stop %1: write never, rising:CH:LEVEL, falling:CH:LEVEL "
                                         "or after:SECONDS.")
                              .arg(stop));
    if (args.has(QStringLiteral("auto-reset")))
        modes.triggerMode = RunModes::AutoReset;
    if (args.has(QStringLiteral("pre-trigger"))) {
        const double seconds = args.number(QStringLiteral("pre-trigger"), 0.0, 0.0, 86400.0 * 24);
        if (!args.ok())
            return UsageError(args.error());
        if (modes.runMode != RunModes::StartOnTrigger && seconds > 0)
            return UsageError(
                QStringLiteral("--pre-trigger goes with --start rising:CH:LEVEL or falling:CH:LEVEL."));
        modes.preTriggerMs = static_cast<std::int32_t>(std::lround(seconds * 1000.0));
    }
    return std::nullopt;
}

// An exit code to end with (help, or a usage error), or nothing when the recording goes on.
std::optional<int> ParseRecordRequest(const QStringList& argList, RecordRequest& request)
{
    std::set<QString> names = CommsOptionNames();
    for (const char* n : {"channel", "digital", "sample-rate", "start", "stop", "pre-trigger", "out"})
        names.insert(QLatin1String(n));
    Arguments args(argList, names, {QStringLiteral("auto-reset"), QStringLiteral("no-samples")});
    if (const auto end = BeginCommand(args, request.comms))
        return end;
    request.sampleRate =
        static_cast<std::int32_t>(args.integer(QStringLiteral("sample-rate"), 10, 1, 3600000));
    if (!args.ok())
        return UsageError(args.error());
    if (!args.positional().isEmpty())
        return UsageError(QStringLiteral("Unexpected argument %1.").arg(args.positional().constFirst()));
    request.out = args.value(QStringLiteral("out"));
    request.withSamples = !args.has(QStringLiteral("no-samples"));
    if (!request.withSamples && request.out.isEmpty())
        return UsageError(QStringLiteral("--no-samples goes with --out FILE.sco."));
    if (const auto end = ParseBindings(args, request))
        return end;
    return ParseRunModes(args, request.modes);
}

void Configure(RecordingEngine& engine, const RecordRequest& request)
{
    engine.chartData().sampleRate = request.sampleRate;
    for (const Binding& b : request.bindings) {
        CChannel& c = engine.channel(b.channel);
        c.menu = b.parameter.menu;
        c.parameter = b.parameter.parameter;
        c.bitNumber = b.parameter.bit;
        c.nodeAddr = b.node;
        c.enabled = true;
    }
    // As the scope's edit command does: no more before the edge than the buffers hold.
    RunModes modes = request.modes;
    modes.preTriggerMs = std::min(modes.preTriggerMs, engine.preTriggerLimitMs());
    engine.ApplyRunModes(modes);
}

// Records until the run ends or `interrupt` stops it, printing the run states and the
// channels' comms errors; false when the engine did not start (it has said why).
bool Record(RecordingEngine& engine, ErrorReporter& errors, const InterruptWatcher& interrupt)
{
    // Only changes, as a countdown repeats; and "{Stopped}" only at the recording's end, not
    // when a start passes through it on its way to Running.
    QString shown = engine.statusText();
    const auto show = [&shown](const QString& status) {
        if (status != shown)
            PrintLine(status);
        shown = status;
    };
    QObject::connect(&engine, &RecordingEngine::statusTextChanged, [&engine, &show](const QString& status) {
        if (engine.runState() != RunState::Stopped)
            show(status);
    });
    QObject::connect(&engine, &RecordingEngine::recordingStopped, [&engine, &show] {
        show(engine.statusText());
        QCoreApplication::exit(0);
    });
    QObject::connect(&engine, &RecordingEngine::captionsChanged, [&errors] { errors.Update(); });
    // Ctrl+C stops as the Stop command does: the traces are held to the last tick and kept.
    QObject::connect(&interrupt, &InterruptWatcher::interrupted, &engine, [&engine] { engine.Stop(false); });

    engine.StartCommand();
    if (engine.runState() == RunState::Stopped)
        return false;
    QCoreApplication::exec();
    return true;
}

// Saves the recording when asked and prints each channel's sample count; the exit code.
int Finish(RecordingEngine& engine, const RecordRequest& request, const ErrorReporter& errors)
{
    int withErrors = 0;
    if (!request.out.isEmpty() &&
        SaveRecording(request.out, engine, request.comms, request.bindings, request.withSamples) != 0)
        ++withErrors;
    for (std::size_t i = 0; i < request.bindings.size(); ++i) {
        const Binding& b = request.bindings[i];
        const CChannel& c = engine.channel(b.channel);
        // Failed: an error at the end, or no sample at all because of comms (an error met,
        // or the object never put on the loop).
        const bool noSample =
            engine.samplesReceived(b.channel) == 0 && (errors.seen(i) || (c.loopUsed && !c.onLoop));
        withErrors += c.commsError != 0 || noSample ? 1 : 0;
        errors.ReportDroppedSlots(i);
        PrintLine(QStringLiteral("%1: node %2 %3: %4 samples")
                      .arg(ChannelName(b.channel), c.nodeAddr, b.parameter.toText())
                      .arg(c.heldCount()));
    }
    return withErrors > 0 ? ExitCode::Failed : ExitCode::Ok;
}

} // namespace

int RunRecord(const QStringList& argList)
{
    RecordRequest request;
    if (const auto end = ParseRecordRequest(argList, request))
        return *end;
    ToolSession session(request.comms);
    if (!session.prepare())
        return ExitCode::Failed;
    try {
        RecordingEngine engine(session.releaseComms(), Clock::system());
        engine.setSettingsName(session.profilePath());
        Configure(engine, request);
        ErrorReporter errors(engine, request.bindings);
        // Watched until the recording is saved, so that a late Ctrl+C cannot lose it.
        InterruptWatcher interrupt;
        if (!Record(engine, errors, interrupt))
            return ExitCode::Failed;
        return Finish(engine, request, errors);
    } catch (const ComError& e) {
        return ReportComError(e);
    }
}
