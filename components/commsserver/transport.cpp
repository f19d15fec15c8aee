#include "transport.h"

#include "commsserver.h"
#include "platform/folders.h"
#include "sim/simmodeltable.h"
#include "sim/simtransport.h"

#include <QDeadlineTimer>
#include <QLibrary>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace {

// Nodes listed in VARNESK_SIM_ABSENT_NODES ("3,7") start absent, so that a demo or an
// end-to-end test can show the communications-failure path without special code.
void markAbsentNodes(SimDrives& drives)
{
    const QStringList nodes =
        qEnvironmentVariable("VARNESK_SIM_ABSENT_NODES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& text : nodes) {
        bool ok = false;
        const int node = text.trimmed().toInt(&ok);
        if (ok)
            drives.setNodeAbsent(node, true);
    }
}

// Nodes listed in VARNESK_SIM_SILENT_NODES ("4") take the whole response timeout and then
// fail, as a drive that never answers does: shows how one such node affects the others.
class SilentNodesTransport final : public Transport
{
public:
    SilentNodesTransport(std::unique_ptr<Transport> inner, QStringList silent, int timeoutMs)
        : m_inner(std::move(inner)), m_silent(std::move(silent)), m_timeoutMs(timeoutMs)
    {
    }
    void read(const QString& nodeAddress, std::span<ObjectRecord> records,
              std::span<std::int32_t> status) override
    {
        if (!silent(nodeAddress))
            return m_inner->read(nodeAddress, records, status);
        std::fill(status.begin(), status.end(), toCode(CommsResult::CommsFailure));
    }
    std::int32_t write(const QString& nodeAddress, const ObjectRecord& record) override
    {
        return silent(nodeAddress) ? toCode(CommsResult::CommsFailure) : m_inner->write(nodeAddress, record);
    }
    void prepare(const QString& nodeAddress) override { m_inner->prepare(nodeAddress); }
    LinkProblem linkProblem() const override
    {
        return m_lastSilent ? LinkProblem{LinkProblem::Kind::NoAnswer, {}, {}} : m_inner->linkProblem();
    }

private:
    bool silent(const QString& nodeAddress)
    {
        m_lastSilent = m_silent.contains(nodeAddress.trimmed());
        if (!m_lastSilent)
            return false;
        // The drive says nothing; the server may ask the lane to give up (at exit).
        QDeadlineTimer timeout(m_timeoutMs);
        while (!timeout.hasExpired() && !QThread::currentThread()->isInterruptionRequested())
            QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(timeout.remainingTime(), 0, 10)));
        return true;
    }

    std::unique_ptr<Transport> m_inner;
    QStringList m_silent;
    int m_timeoutMs;
    bool m_lastSilent = false;
};

using ModbusFactory = Transport* (*)(std::int32_t protocol, const CommsSettings& settings);

// The Modbus transports' module, loaded once and kept for the life of the process;
// nullptr when it cannot be found.
ModbusFactory modbusFactory()
{
    // Destroying a QLibrary does not unload it: the transports stay valid until exit.
    static QLibrary module(Folders::pluginFolder() + QStringLiteral("/libvarnesk_modbus.so"));
    static const auto factory =
        reinterpret_cast<ModbusFactory>(module.resolve("VarneskCreateModbusTransport"));
    return factory;
}

} // namespace

std::unique_ptr<Transport> CreateTransport(const CommsSettings& settings, const Clock& clock)
{
    switch (static_cast<Protocol>(settings.protocol)) {
    case Protocol::Simulated: {
        auto drives = std::make_shared<SimDrives>(SimDrives::clockFor(clock));
        // The database is read when the drives are first asked, not while the program starts.
        // They answer as the link's drive model: every parameter the selection dialogs
        // offer for it can be recorded.
        drives->setParameterSource([model = settings.driveModel] { return ModelTable(model); });
        markAbsentNodes(*drives);
        auto transport = std::make_unique<SimTransport>(std::move(drives));
        const QStringList silent =
            qEnvironmentVariable("VARNESK_SIM_SILENT_NODES").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (silent.isEmpty())
            return transport;
        return std::make_unique<SilentNodesTransport>(std::move(transport), silent,
                                                      settings.responseTimeoutMs());
    }
    case Protocol::TcpIp:
    case Protocol::QrRtu: {
        const ModbusFactory create = modbusFactory();
        return std::unique_ptr<Transport>(create ? create(settings.protocol, settings) : nullptr);
    }
    default:
        return nullptr;
    }
}
