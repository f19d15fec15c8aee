/*
 * poll puts each parameter given on the command line onto the comms server's loop at one period
 * and prints every sample the loop returns as "time node parameter value". ParsePollRequest reads
 * the options, ToolSession opens the link with LoopPrinter as the receiver of its data messages,
 * and PutOnLoop registers the parameters. The event loop then runs until an interrupt or the
 * --duration timer quits it. After that the printer is detached, the link is closed, and the exit
 * code reports whether any sample came back with an error.
 */
#include "commands.h"
#include "drive/valuetext.h"
#include "interrupt.h"
#include "paramtext.h"
#include "session.h"

#include "comms/comms.h"
#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Receives the data message of the comms loop and prints every queued sample.
class LoopPrinter : public QObject
{
public:
    void setComms(CComms* comms) { m_comms = comms; }
    bool sawErrors() const { return m_sawErrors; }

    // Only the comms data message type is handled here; every other event goes to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() != static_cast<QEvent::Type>(kCommsDataMessage))
            return QObject::event(e);
        const auto* data = dynamic_cast<CommsDataEvent*>(e);
        // A message that arrives while no comms is set is still accepted, so it is dropped
        // quietly.
        if (data && data->wParam() == kCommsDataWParam && m_comms)
            drain();
        return true;
    }

    // Takes samples from the server's queue until it reports QueueEmpty, printing each good one
    // and reporting errors.
    void drain()
    {
        QString address;
        ObjectRecord record;
        for (;;) {
            const int code = m_comms->NextLoopSample(address, record);
            if (code == CommsResult::QueueEmpty)
                return;
            const ParameterText parameter{record.menu, record.parameter, record.bitNumber};
            // The last error code for each node, menu, parameter and bit; 0 means the object's
            // latest sample was good, so its next error is printed again.
            int& lastError =
                m_errors[std::make_tuple(address, record.menu, record.parameter, record.bitNumber)];
            if (code != CommsResult::Ok) {
                // Every poll of a failing object repeats its error: say it once, when it starts.
                if (code != lastError)
                    PrintError(ObjectErrorLine(address, parameter, code, 0));
                lastError = code;
                m_sawErrors = true;
                // The samples still queued are left for the next data message.
                if (code == CommsResult::Failed)
                    return; // the server itself failed; the next data message tries again
                continue;
            }
            lastError = 0;
            print(address, parameter, record);
        }
    }

private:
    void print(const QString& address, const ParameterText& parameter, const ObjectRecord& record)
    {
        const bool integer = ObjectRecord::isIntegerType(record.objectType);
        // An integer object carries its time stamp in floatValue and its value in rawValue; other
        // objects carry them the other way round.
        const double stamp = integer ? record.floatValue : record.rawValue;
        if (!m_haveFirst) {
            m_first = stamp;
            m_haveFirst = true;
        }
        // Times are relative to the first printed sample and truncated toward zero: a first stamp
        // of 1000.7 and a later one of 1105.2 print 104.
        const qint64 time = static_cast<qint64>(std::trunc(stamp - m_first));
        const QString value = integer ? FormatScaled(record.rawValue, record.decimals)
                                      : QString::number(record.floatValue, 'g', 15);
        PrintLine(QStringLiteral("%1 %2 %3 %4").arg(time).arg(address, parameter.toText(), value));
    }

    CComms* m_comms = nullptr;
    bool m_haveFirst = false;
    double m_first = 0.0;
    bool m_sawErrors = false;
    // Keyed per node and parameter, so one failing object's error does not hide another's.
    std::map<std::tuple<QString, int, int, int>, int> m_errors;
};

// What the command line asks of a poll.
struct PollRequest
{
    CommsOptions comms;
    std::int32_t periodMs = 100;
    double durationS = 0.0; // 0: until interrupted
    std::vector<ParameterText> parameters;
};

// An exit code to end with (help, or a usage error), or nothing when the poll goes on.
std::optional<int> ParsePollRequest(const QStringList& argList, PollRequest& request)
{
    std::set<QString> names = CommsOptionNames();
    names.insert(QStringLiteral("period"));
    names.insert(QStringLiteral("duration"));
    Arguments args(argList, names);
    if (const auto end = BeginCommand(args, request.comms))
        return end;
    // The period runs from 1 to 3600000 ms (default 100), and the duration from 0 to 31536000 s,
    // where 0 means run until interrupted.
    request.periodMs = static_cast<std::int32_t>(args.integer(QStringLiteral("period"), 100, 1, 3600000));
    request.durationS = args.number(QStringLiteral("duration"), 0.0, 0.0, 31536000.0);
    if (!args.ok())
        return UsageError(args.error());
    if (args.positional().isEmpty())
        return UsageError(QStringLiteral("poll takes one or more parameters, e.g. poll #05.001 #05.003."));
    for (const QString& text : args.positional()) {
        ParameterText p;
        if (!ParseParameterText(text, p))
            return UsageError(
                QStringLiteral("Invalid parameter %1: write it as #05.003, 05.003 or 5.3.").arg(text));
        request.parameters.push_back(p);
    }
    return std::nullopt;
}

// Puts every parameter on the comms loop; false (and said) at the first the server refuses.
bool PutOnLoop(CComms& comms, const PollRequest& request)
{
    for (const ParameterText& p : request.parameters) {
        ObjectRecord record;
        record.objectType = 1;
        record.menu = p.menu;
        record.parameter = p.parameter;
        record.bitNumber = p.bit;
        const int code = comms.AddToLoop(request.comms.node, record, request.periodMs);
        if (code != CommsResult::Ok) {
            PrintError(QStringLiteral("node %1, %2: Failed to put parameter on to comms loop. Error=%3")
                           .arg(request.comms.node, p.toText())
                           .arg(code));
            return false;
        }
    }
    return true;
}

} // namespace

int RunPoll(const QStringList& argList)
{
    PollRequest request;
    if (const auto end = ParsePollRequest(argList, request))
        return *end;

    // The watcher lives through exec(), so SIGINT or SIGTERM quits the loop and the code below
    // still closes the link.
    InterruptWatcher interrupt;
    QObject::connect(&interrupt, &InterruptWatcher::interrupted, qApp, &QCoreApplication::quit);
    LoopPrinter printer;
    // The session is declared after the printer, so it is destroyed first and never outlives the
    // object that receives its messages.
    ToolSession session(request.comms);
    if (!session.open(&printer))
        return ExitCode::Failed;
    CComms& comms = session.comms();
    printer.setComms(&comms);
    try {
        if (!PutOnLoop(comms, request)) {
            comms.Close();
            return ExitCode::Failed;
        }
        // QTimer takes int milliseconds, so the delay is capped at 2147483647 (about 24.8 days):
        // --duration 2.5 gives 2500 ms, while 31536000 s is cut to the cap.
        if (request.durationS > 0)
            QTimer::singleShot(static_cast<int>(std::min(request.durationS * 1000.0, 2147483647.0)), qApp,
                               &QCoreApplication::quit);
        QCoreApplication::exec();
        // The printer drops its comms before the link closes, so a data message delivered
        // afterward does not drain a closed link.
        printer.setComms(nullptr);
        comms.Close();
    } catch (const ComError& e) {
        return ReportComError(e);
    }
    // Any error seen during the run makes the exit code Failed, even when the object later
    // recovered.
    return printer.sawErrors() ? ExitCode::Failed : ExitCode::Ok;
}
