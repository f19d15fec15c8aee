#pragma once

#include "waitfor.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// A D-Bus session bus of the test's own (dbus-daemon --session), so that a test of the
// automation interface neither meets another test's program on the bus nor depends on a
// user session. The daemon inherits `env`: what it starts by activation runs with it.
namespace testsupport {

class PrivateBus
{
public:
    explicit PrivateBus(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (waitFor([this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
                    20000))
            m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000)) {
                m_daemon.kill();
                m_daemon.waitForFinished();
            }
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // What the daemon and the services it started wrote to standard error so far.
    QString errors() { return m_errors += QString::fromLocal8Bit(m_daemon.readAllStandardError()); }

    // Makes this bus the process's session bus; before anything in the process uses one.
    void becomeSessionBus() const { qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit()); }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_errors;
};

// An outside client: gdbus on `address`, run while this thread goes on processing events,
// so that a program in this very process can answer it.
class Gdbus
{
public:
    Gdbus(const QString& address, const QStringList& arguments, int timeoutSeconds = 25)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("gdbus"),
                        QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                    QStringLiteral("--timeout"), QString::number(timeoutSeconds)} +
                            arguments);
    }
    ~Gdbus()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Gdbus(const Gdbus&) = delete;
    Gdbus& operator=(const Gdbus&) = delete;

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // The reply as gdbus prints it ("(int16 512,)"), or nothing when the call failed.
    std::optional<QString> reply(int timeoutMs = 30000)
    {
        if (!waitFor([this] { return !running(); }, timeoutMs))
            return std::nullopt;
        m_errors = QString::fromLocal8Bit(m_process.readAllStandardError());
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(m_process.readAllStandardOutput()).trimmed();
    }
    const QString& errors() const { return m_errors; }

private:
    QProcess m_process;
    QString m_errors;
};

} // namespace testsupport
