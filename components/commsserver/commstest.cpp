/*
 * Runs one test read for the settings dialog on a fresh QThread per start() and brings the outcome
 * back to the owning thread by queued calls tagged with a serial. A later start() or the deadline
 * timer abandons the running read: its thread moves to m_ending, and anything it posts under the
 * old serial is dropped. The deadline starts only once the read's transport exists, so building it
 * does not count against the response timeout. resultText prefers the result table's sentence,
 * then the link problem, then a plain no-answer line.
 */
#include "commstest.h"

#include "commsserver.h"
#include "drive/commsresult.h"
#include "drive/paramnumber.h"
#include "platform/clock.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

QString valueText(const ObjectRecord& record)
{
    // Scales the raw integer by the record's decimals: raw 1234 with 2 decimals gives "12.34"; 0
    // or fewer decimals gives the raw number.
    if (record.decimals <= 0)
        return QString::number(record.rawValue);
    return QString::number(record.rawValue / std::pow(10.0, record.decimals), 'f', record.decimals);
}

// Qt wraps the socket's words: "TCP socket error (Connection refused)."
QString socketWords(const QString& detail)
{
    static const QRegularExpression wrapped(QStringLiteral("^TCP socket error \\((.*)\\)\\.?$"));
    const QRegularExpressionMatch match = wrapped.match(detail);
    // Text not in that form is returned as it is.
    return match.hasMatch() ? match.captured(1) : detail;
}

QString withoutFinalDot(QString text)
{
    // Drops every trailing dot, so the sentence templates end with exactly one.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

void stopThread(QThread& thread)
{
    // Repeats quit() every 20 ms and returns only when the thread has ended.
    thread.requestInterruption();
    // quit() reaches only the event loops running when it is called; a read about to
    // start another wait is told again.
    do
        thread.quit();
    while (!thread.wait(QDeadlineTimer(20)));
}

} // namespace

CommsTest::CommsTest(QObject* parent) : QObject(parent), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // A precise timer fires at the response timeout rather than in a coarser slot near it.
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, &CommsTest::giveUp);
}

CommsTest::~CommsTest()
{
    // Each thread's lambda posts back to this object when it ends, so the current thread and every
    // abandoned one are waited for before the object goes.
    if (m_thread)
        stopThread(*m_thread);
    for (auto& thread : m_ending)
        stopThread(*thread);
}

void CommsTest::start(const CommsSettings& settings, const QString& nodeAddress, int menu, int parameter)
{
    abandon();
    // Each start takes a new serial; a late call from an abandoned read carries an older one and
    // is ignored.
    const std::uint64_t serial = ++m_serial;
    m_running = true;
    m_settings = settings;
    m_node = nodeAddress;
    m_menu = menu;
    m_parameter = parameter;

    // The transport is made, used and destroyed on the read's own thread, as transports are.
    m_thread.reset(QThread::create([this, serial, settings, nodeAddress, menu, parameter] {
        Outcome outcome;
        std::unique_ptr<Transport> transport = CreateTransport(settings, Clock::system());
        if (!transport) {
            // Without a transport the test ends at once with the protocol-not-available code, and
            // no deadline is ever started.
            outcome.code = toCode(CommsResult::ProtocolNotAvailable);
        } else {
            // Tells the owning thread to start the deadline now that the transport exists.
            QMetaObject::invokeMethod(
                this, [this, serial] { transportReady(serial); }, Qt::QueuedConnection);
            outcome.record.objectType = 1;
            outcome.record.menu = menu;
            outcome.record.parameter = parameter;
            std::int32_t status = 0;
            transport->read(nodeAddress, {&outcome.record, 1}, {&status, 1});
            outcome.code = status;
            // The link problem is taken before the transport is destroyed, here on the thread that
            // made it.
            outcome.problem = transport->linkProblem();
            transport.reset();
        }
        // The outcome is copied into the queued lambda, so it outlives this thread.
        QMetaObject::invokeMethod(
            this, [this, serial, outcome] { deliver(serial, outcome); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void CommsTest::transportReady(std::uint64_t serial)
{
    // A ready call from an abandoned read, or one arriving after the test ended, starts no
    // deadline.
    if (serial == m_serial && m_running)
        m_deadline->start(m_settings.responseTimeoutMs());
}

void CommsTest::deliver(std::uint64_t serial, const Outcome& outcome)
{
    // Abandoned threads are reaped whichever read this outcome belongs to.
    reap();
    if (serial != m_serial || !m_running)
        return;
    m_running = false;
    m_deadline->stop();
    // Posting the outcome was the thread's last step, so this wait is brief.
    if (m_thread)
        m_thread->wait();
    m_thread.reset();
    emit finished(outcome.code == CommsResult::Ok,
                  resultText(m_settings, m_node, m_menu, m_parameter, outcome));
}

void CommsTest::giveUp()
{
    if (!m_running)
        return;
    // The read is left to end on its own; its outcome arrives with m_running false and is dropped.
    abandon();
    emit finished(false, noAnswerText(m_node, m_settings.responseTimeoutMs()));
}

void CommsTest::abandon()
{
    m_running = false;
    m_deadline->stop();
    reap();
    if (!m_thread)
        return;
    // The window does not block here: the read is asked to stop, not joined.
    m_thread->requestInterruption();
    m_thread->quit();
    // A running QThread may not be destroyed, so it stays in m_ending until reap() finds it
    // finished.
    m_ending.push_back(std::move(m_thread));
}

void CommsTest::reap()
{
    std::erase_if(m_ending, [](const std::unique_ptr<QThread>& thread) {
        // An unfinished thread is told to quit again, as in stopThread, in case the read began a
        // new wait.
        if (!thread->isFinished()) {
            thread->quit();
            return false;
        }
        return true;
    });
}

bool CommsTest::parseParameter(QStringView text, int& menu, int& parameter)
{
    // The program's own parse of a parameter number, for a whole parameter of a drive menu.
    const QStringView trimmed = text.trimmed();
    ParamAddress address;
    // Slot texts and bit parameters are refused; only a whole parameter of a menu passes.
    if (ParamNumber::IsSlotText(trimmed) || !ParamNumber::Parse(trimmed, true, address) || address.bit != 0)
        return false;
    menu = address.menu;
    parameter = address.parameter;
    return true;
}

QString CommsTest::parameterLabel(int menu, int parameter)
{
    // Bit 0 gives the plain parameter label, "#10.001" for menu 10, parameter 1.
    return ParamNumber::ChannelLabel(menu, parameter, 0);
}

QString CommsTest::noAnswerText(const QString& nodeAddress, int timeoutMs)
{
    return QStringLiteral("No answer from node %1 within %2 ms.").arg(nodeAddress).arg(timeoutMs);
}

QString CommsTest::resultText(const CommsSettings& settings, const QString& nodeAddress, int menu,
                              int parameter, const Outcome& outcome)
{
    const LinkProblem& problem = outcome.problem;
    const int timeoutMs = settings.responseTimeoutMs();
    const CommsResultText::TestRead read{
        outcome.code,         nodeAddress,
        {menu, parameter, 0}, protocolOr(settings.protocol, kDefaultProtocol),
        settings.tcpPort,     valueText(outcome.record)};
    // A code the result table knows, such as success or a drive's refusal, gives its sentence;
    // otherwise the link problem explains the failure.
    if (std::optional<QString> answer = CommsResultText::testAnswer(read))
        return *answer;
    switch (problem.kind) {
    case LinkProblem::Kind::NotConnected:
        // Without socket detail the sentence states the timeout instead.
        if (problem.detail.isEmpty())
            return QStringLiteral("No connection to %1 within %2 ms.").arg(problem.where).arg(timeoutMs);
        return QStringLiteral("No connection to %1: %2.")
            .arg(problem.where, withoutFinalDot(socketWords(problem.detail)));
    case LinkProblem::Kind::DeviceMissing:
        return QStringLiteral("The serial device %1 does not exist. Is the adapter plugged in?")
            .arg(problem.where);
    case LinkProblem::Kind::DeviceDenied:
        return QStringLiteral("No permission to open %1. Add your user to the \"dialout\" group "
                              "(sudo usermod -aG dialout $USER), then log out and in again.")
            .arg(problem.where);
    case LinkProblem::Kind::DeviceBusy:
        return QStringLiteral("%1 is in use by another program.").arg(problem.where);
    case LinkProblem::Kind::DeviceFailed:
        return QStringLiteral("Cannot open %1: %2.").arg(problem.where, withoutFinalDot(problem.detail));
    case LinkProblem::Kind::NoAnswer:
    // No answer and no problem both fall through to the plain no-answer line.
    case LinkProblem::Kind::None:
        break;
    }
    return noAnswerText(nodeAddress, timeoutMs);
}
