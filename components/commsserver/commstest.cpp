#include "commstest.h"

#include "commsresult.h"
#include "commsserver.h"
#include "platform/clock.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

QString valueText(const ObjectRecord& record)
{
    if (record.decimals <= 0)
        return QString::number(record.rawValue);
    return QString::number(record.rawValue / std::pow(10.0, record.decimals), 'f', record.decimals);
}

// Qt wraps the socket's words: "TCP socket error (Connection refused)."
QString socketWords(const QString& detail)
{
    static const QRegularExpression wrapped(QStringLiteral("^TCP socket error \\((.*)\\)\\.?$"));
    const QRegularExpressionMatch match = wrapped.match(detail);
    return match.hasMatch() ? match.captured(1) : detail;
}

QString withoutFinalDot(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString refusalWords(std::int32_t code)
{
    switch (code) {
    case CommsResult::ValueRejected:
        return QStringLiteral("illegal data value");
    case CommsResult::DeviceFailure:
        return QStringLiteral("device failure");
    case CommsResult::DriveBusy:
        return QStringLiteral("busy");
    default:
        return QStringLiteral("request refused");
    }
}

void stopThread(QThread& thread)
{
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
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, &CommsTest::giveUp);
}

CommsTest::~CommsTest()
{
    if (m_thread)
        stopThread(*m_thread);
    for (auto& thread : m_ending)
        stopThread(*thread);
}

void CommsTest::start(const CommsSettings& settings, const QString& nodeAddress, int menu, int parameter)
{
    abandon();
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
            outcome.code = CommsResult::ProtocolNotAvailable;
        } else {
            QMetaObject::invokeMethod(
                this, [this, serial] { transportReady(serial); }, Qt::QueuedConnection);
            outcome.record.objectType = 1;
            outcome.record.menu = menu;
            outcome.record.parameter = parameter;
            std::int32_t status = 0;
            transport->read(nodeAddress, {&outcome.record, 1}, {&status, 1});
            outcome.code = status;
            outcome.problem = transport->linkProblem();
            transport.reset();
        }
        QMetaObject::invokeMethod(
            this, [this, serial, outcome] { deliver(serial, outcome); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void CommsTest::transportReady(std::uint64_t serial)
{
    if (serial == m_serial && m_running)
        m_deadline->start(m_settings.responseTimeoutMs());
}

void CommsTest::deliver(std::uint64_t serial, const Outcome& outcome)
{
    reap();
    if (serial != m_serial || !m_running)
        return;
    m_running = false;
    m_deadline->stop();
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
    m_thread->requestInterruption();
    m_thread->quit();
    m_ending.push_back(std::move(m_thread));
}

void CommsTest::reap()
{
    std::erase_if(m_ending, [](const std::unique_ptr<QThread>& thread) {
        if (!thread->isFinished()) {
            thread->quit();
            return false;
        }
        return true;
    });
}

bool CommsTest::parseParameter(QStringView text, int& menu, int& parameter)
{
    static const QRegularExpression form(QStringLiteral("^#?(\\d{1,2})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed().toString());
    if (!match.hasMatch())
        return false;
    menu = match.capturedView(1).toInt();
    parameter = match.capturedView(2).toInt();
    return true;
}

QString CommsTest::parameterLabel(int menu, int parameter)
{
    return QStringLiteral("#%1.%2")
        .arg(menu, 2, 10, QLatin1Char('0'))
        .arg(parameter, 3, 10, QLatin1Char('0'));
}

QString CommsTest::noAnswerText(const QString& nodeAddress, int timeoutMs)
{
    return QStringLiteral("No answer from node %1 within %2 ms.").arg(nodeAddress).arg(timeoutMs);
}

QString CommsTest::resultText(const CommsSettings& settings, const QString& nodeAddress, int menu,
                              int parameter, const Outcome& outcome)
{
    const QString label = parameterLabel(menu, parameter);
    const LinkProblem& problem = outcome.problem;
    const int timeoutMs = settings.responseTimeoutMs();
    switch (outcome.code) {
    case CommsResult::Ok:
        return QStringLiteral("Node %1 answered: %2 = %3").arg(nodeAddress, label, valueText(outcome.record));
    case CommsResult::ParameterDoesNotExist:
    case CommsResult::ParameterDoesNotExistAlt:
        return QStringLiteral("Node %1 answered: %2 does not exist.").arg(nodeAddress, label);
    case CommsResult::ValueRejected:
    case CommsResult::DeviceFailure:
    case CommsResult::DriveBusy:
    case CommsResult::RequestRefused:
        return QStringLiteral("Node %1 answered: the read of %2 was refused (%3).")
            .arg(nodeAddress, label, refusalWords(outcome.code));
    case CommsResult::ProtocolNotAvailable:
        return QStringLiteral("The selected protocol is not available on this system.");
    case CommsResult::BadNodeAddress:
        return settings.protocol == Protocol::TcpIp
                   ? QStringLiteral("%1 is not a node address: write (a.b.c.d), or (a.b.c.d:port) for a port "
                                    "other than %2.")
                         .arg(nodeAddress.isEmpty() ? QStringLiteral("An empty text") : nodeAddress)
                         .arg(settings.tcpPort)
                   : QStringLiteral("%1 is not a node address: write a node number from 1 to 247.")
                         .arg(nodeAddress.isEmpty() ? QStringLiteral("An empty text") : nodeAddress);
    case CommsResult::CommsFailure:
    case CommsResult::SerialDeviceMissing:
    case CommsResult::SerialDeviceDenied:
    case CommsResult::SerialDeviceBusy:
        break;
    default:
        return QStringLiteral("Error %1").arg(outcome.code);
    }
    switch (problem.kind) {
    case LinkProblem::Kind::NotConnected:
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
    case LinkProblem::Kind::None:
        break;
    }
    return noAnswerText(nodeAddress, timeoutMs);
}
