#include "modbustransports.h"

#include "../sim/simmodeltable.h"
#include "drive/ipnode.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QModbusTcpClient>
#include <QSerialPort>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace {

constexpr int kParameterObject = 1;

bool loopbackOnly()
{
    return !qEnvironmentVariableIsEmpty("VARNESK_LOOPBACK_ONLY");
}

// Runs the calling thread's events until `done` holds or `ms` have passed.
template <typename Signal, typename Sender, typename Done>
void waitFor(Sender* sender, Signal signal, int ms, Done done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    timer.start(ms);
    if (!done())
        loop.exec();
}

// Why a serial device would not open, asked of the system itself: Qt reports a missing
// permission and a device held by another program alike. Called only after the client
// failed to open it, so a working line is never opened twice.
LinkProblem probeSerialDevice(const QString& device, const QString& clientError)
{
    LinkProblem problem{LinkProblem::Kind::DeviceFailed, device, clientError};
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return problem;
    }
    switch (errno) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        problem.kind = LinkProblem::Kind::DeviceMissing;
        break;
    case EACCES:
    case EPERM:
        problem.kind = LinkProblem::Kind::DeviceDenied;
        break;
    case EBUSY:
        problem.kind = LinkProblem::Kind::DeviceBusy;
        break;
    default:
        problem.detail = QString::fromLocal8Bit(std::strerror(errno));
        break;
    }
    return problem;
}

} // namespace

std::vector<ModbusReadBatch> PlanModbusReads(std::span<const int> registers, int width,
                                             const std::set<int>& readAlone)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (registers[i] >= 0)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return registers[a] < registers[b]; });

    const int maxCount = std::max(1, kMaxRegistersPerRequest / width);
    std::vector<ModbusReadBatch> batches;
    for (std::size_t i : order) {
        const int reg = registers[i];
        const bool alone = readAlone.count(reg) != 0;
        if (!batches.empty()) {
            ModbusReadBatch& last = batches.back();
            const int lastReg = last.start + last.count - 1;
            const bool lastAlone = readAlone.count(last.start) != 0;
            if (reg == lastReg) {
                last.items.push_back(i);
                continue;
            }
            if (!alone && !lastAlone && reg == lastReg + 1 && last.count < maxCount) {
                ++last.count;
                last.items.push_back(i);
                continue;
            }
        }
        batches.push_back({reg, 1, {i}});
    }
    return batches;
}

std::int32_t ModbusExceptionCode(int exceptionCode)
{
    switch (exceptionCode) {
    case QModbusPdu::IllegalFunction:
    case QModbusPdu::IllegalDataAddress:
        return toCode(CommsResult::ParameterDoesNotExist);
    case QModbusPdu::IllegalDataValue:
        return toCode(CommsResult::ValueRejected);
    case QModbusPdu::ServerDeviceFailure:
        return toCode(CommsResult::DeviceFailure);
    case QModbusPdu::Acknowledge:
    case QModbusPdu::ServerDeviceBusy:
        return toCode(CommsResult::DriveBusy);
    case QModbusPdu::GatewayPathUnavailable:
    case QModbusPdu::GatewayTargetDeviceFailedToRespond:
        return toCode(CommsResult::CommsFailure);
    default:
        return toCode(CommsResult::RequestRefused);
    }
}

std::optional<ModbusTcpNode> ParseModbusTcpNode(const QString& nodeAddress)
{
    const auto node = ParseIpNodeAddress(nodeAddress);
    if (!node)
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(node->host) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return ModbusTcpNode{address, node->port};
}

int ParseModbusRtuNode(const QString& nodeAddress)
{
    if (nodeAddress.isEmpty() || nodeAddress.size() > 3)
        return 0;
    for (QChar c : nodeAddress) {
        if (!c.isDigit())
            return 0;
    }
    const int n = nodeAddress.toInt();
    return n >= 1 && n <= 247 ? n : 0;
}

struct ModbusTransport::Impl
{
    Kind kind;
    CommsSettings settings;
    ModbusRegisterRule rule;
    QElapsedTimer clock;
    int attempts = 0;
    int requests = 0;
    LinkProblem problem;

    // TCP: one client per destination; RTU: one client on the key "" for the serial device.
    std::map<QString, std::unique_ptr<QModbusClient>> clients;
    // When a client may next try to connect (ms on `clock`).
    std::map<QString, qint64> connectNotBefore;
    // RTU nodes that stopped answering, and when they may be asked again.
    std::map<int, qint64> nodeQuietUntil;
    // Registers a node answered "does not exist" for, by node address: read alone until
    // they exist again.
    std::map<QString, std::set<int>> missing;
    // Registers of groups a node refused other than for being busy: read alone for good.
    std::map<QString, std::set<int>> groupRefused;
    // (menu, parameter) to decimal places, from the drive model's database; read when
    // first needed, on the I/O thread.
    std::optional<std::map<std::pair<int, int>, int>> decimalPlaces;

    Impl(Kind k, const CommsSettings& s)
        : kind(k), settings(s), rule{s.registerOffset, s.access32, s.lowWordFirst}
    {
        clock.start();
    }

    int timeoutMs() const { return settings.responseTimeoutMs(); }

    int decimalsOf(int menu, int parameter)
    {
        if (!decimalPlaces) {
            decimalPlaces.emplace();
            for (const SimDrives::Parameter& p : ModelTable(settings.driveModel))
                (*decimalPlaces)[{p.menu, p.parameter}] = p.decimals;
        }
        const auto it = decimalPlaces->find({menu, parameter});
        return it == decimalPlaces->end() ? 0 : it->second;
    }

    struct Target
    {
        QModbusClient* client = nullptr;
        QString key;  // TCP: "host:port"; RTU: ""
        QString host; // TCP only
        int port = 0; // TCP only
        int unit = 0;
        std::int32_t code = toCode(CommsResult::Ok);
    };

    // Resolves the node address to a connected client and unit id, or to the code every
    // object of the node gets instead.
    Target target(const QString& nodeAddress)
    {
        Target t;
        if (kind == Kind::Tcp) {
            const auto node = ParseModbusTcpNode(nodeAddress);
            if (!node) {
                t.code = toCode(CommsResult::BadNodeAddress);
                return t;
            }
            t.host = node->address.toString();
            t.port = node->port != 0 ? node->port : settings.tcpPort;
            t.key = QStringLiteral("%1:%2").arg(t.host).arg(t.port);
            // Refused before any socket exists, so a test can never reach a real network.
            if (loopbackOnly() && !node->address.isLoopback()) {
                problem = {LinkProblem::Kind::NotConnected, t.key,
                           QStringLiteral("only loopback destinations are allowed here")};
                t.code = toCode(CommsResult::CommsFailure);
                return t;
            }
            if (t.port < 1 || t.port > 65535) {
                problem = {LinkProblem::Kind::NotConnected, t.key, QStringLiteral("no such port")};
                t.code = toCode(CommsResult::CommsFailure);
                return t;
            }
            t.unit = settings.tcpUnitId;
        } else {
            t.unit = ParseModbusRtuNode(nodeAddress);
            if (t.unit == 0) {
                t.code = toCode(CommsResult::BadNodeAddress);
                return t;
            }
            const auto quiet = nodeQuietUntil.find(t.unit);
            if (quiet != nodeQuietUntil.end()) {
                if (clock.elapsed() < quiet->second) {
                    t.code = toCode(CommsResult::CommsFailure);
                    return t;
                }
                nodeQuietUntil.erase(quiet);
            }
        }
        t.client = connectedClient(t);
        if (!t.client)
            t.code = failureCode();
        return t;
    }

    std::unique_ptr<QModbusClient> makeClient(const Target& t)
    {
        std::unique_ptr<QModbusClient> client;
        if (kind == Kind::Tcp) {
            client = std::make_unique<QModbusTcpClient>();
            client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, t.host);
            client->setConnectionParameter(QModbusDevice::NetworkPortParameter, t.port);
        } else {
            client = std::make_unique<QModbusRtuSerialClient>();
            client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, settings.device);
            client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, settings.baud);
            client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
            const QSerialPort::Parity parity = settings.parity == 1   ? QSerialPort::OddParity
                                               : settings.parity == 2 ? QSerialPort::EvenParity
                                                                      : QSerialPort::NoParity;
            client->setConnectionParameter(QModbusDevice::SerialParityParameter, parity);
            client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter,
                                           settings.stopBits == 2 ? QSerialPort::TwoStop
                                                                  : QSerialPort::OneStop);
        }
        // Our own back-off replaces the client's retries: a retry would hold the loop for
        // several timeouts on a dead link.
        client->setTimeout(timeoutMs());
        client->setNumberOfRetries(0);
        return client;
    }

    QModbusClient* connectedClient(const Target& t)
    {
        const QString& key = t.key;
        auto& slot = clients[key];
        if (!slot)
            slot = makeClient(t);
        QModbusClient* client = slot.get();
        if (client->state() == QModbusDevice::ConnectedState)
            return client;
        if (client->state() != QModbusDevice::UnconnectedState)
            client->disconnectDevice();
        const auto notBefore = connectNotBefore.find(key);
        if (notBefore != connectNotBefore.end() && clock.elapsed() < notBefore->second)
            return nullptr;
        connectNotBefore[key] = clock.elapsed() + kRetryIntervalMs;
        ++attempts;
        if (client->connectDevice()) {
            waitFor(client, &QModbusDevice::stateChanged, timeoutMs(),
                    [client] { return client->state() != QModbusDevice::ConnectingState; });
        }
        if (client->state() == QModbusDevice::ConnectedState)
            return client;
        problem = connectProblem(t, *client);
        client->disconnectDevice();
        return nullptr;
    }

    // A serial device that will not open has a code of its own, so that whoever reads it
    // can say what to do; every other link failure is a communications failure.
    std::int32_t failureCode() const
    {
        switch (problem.kind) {
        case LinkProblem::Kind::DeviceMissing:
            return toCode(CommsResult::SerialDeviceMissing);
        case LinkProblem::Kind::DeviceDenied:
            return toCode(CommsResult::SerialDeviceDenied);
        case LinkProblem::Kind::DeviceBusy:
            return toCode(CommsResult::SerialDeviceBusy);
        default:
            return toCode(CommsResult::CommsFailure);
        }
    }

    LinkProblem connectProblem(const Target& t, const QModbusClient& client) const
    {
        if (kind == Kind::Rtu)
            return probeSerialDevice(settings.device, client.errorString());
        // Still connecting when the response timeout passed: the destination said nothing.
        if (client.state() == QModbusDevice::ConnectingState)
            return {LinkProblem::Kind::NotConnected, t.key, {}};
        return {LinkProblem::Kind::NotConnected, t.key, client.errorString()};
    }

    // The link failed under this request: leave it alone for a while.
    void linkFailed(const Target& t, QModbusDevice::Error error)
    {
        const QString where = kind == Kind::Tcp ? t.key : settings.device;
        if (error == QModbusDevice::TimeoutError)
            problem = {LinkProblem::Kind::NoAnswer, where, {}};
        else
            problem = {LinkProblem::Kind::NotConnected, where, t.client->errorString()};
        if (kind == Kind::Rtu && error == QModbusDevice::TimeoutError) {
            // A silent node says nothing about the other nodes on the same line.
            nodeQuietUntil[t.unit] = clock.elapsed() + kRetryIntervalMs;
            return;
        }
        connectNotBefore[t.key] = clock.elapsed() + kRetryIntervalMs;
        t.client->disconnectDevice();
    }

    // Sends the request and waits for its answer; null when it could not be sent. The
    // reply is deleted at once rather than later: the I/O thread seldom runs a loop that
    // would process deferred deletions, and the client only keeps a guarded pointer to it.
    std::unique_ptr<QModbusReply> transact(const Target& t, bool isWrite, const QModbusDataUnit& unit)
    {
        ++requests;
        std::unique_ptr<QModbusReply> reply(isWrite ? t.client->sendWriteRequest(unit, t.unit)
                                                    : t.client->sendReadRequest(unit, t.unit));
        if (reply) {
            QModbusReply* r = reply.get();
            // The client times out by itself; the margin only guards against a lost signal.
            waitFor(r, &QModbusReply::finished, timeoutMs() + 100, [r] { return r->isFinished(); });
        }
        return reply;
    }

    // Maps a finished reply to a code; a comms failure also marks the link.
    std::int32_t outcome(const Target& t, QModbusReply* reply)
    {
        if (!reply || !reply->isFinished()) {
            linkFailed(t, QModbusDevice::TimeoutError);
            return toCode(CommsResult::CommsFailure);
        }
        switch (reply->error()) {
        case QModbusDevice::NoError:
            problem = {};
            return toCode(CommsResult::Ok);
        case QModbusDevice::ProtocolError: {
            problem = {};
            // An exception answer carries just its code. Qt's own accessors for it load an
            // out-of-range function code enum, so the byte is read from the data instead.
            // A gateway's "no answer" says nothing about the link to the gateway itself.
            const QByteArray data = reply->rawResult().data();
            return ModbusExceptionCode(data.size() == 1 ? quint8(data[0]) : 0);
        }
        default:
            linkFailed(t, reply->error());
            return toCode(CommsResult::CommsFailure);
        }
    }

    void read(const QString& nodeAddress, std::span<ObjectRecord> records, std::span<std::int32_t> status)
    {
        std::vector<int> registers(records.size(), -1);
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].decimals = 0;
            if (records[i].objectType == kParameterObject) {
                registers[i] = rule.registerOf(records[i].menu, records[i].parameter);
                records[i].decimals = decimalsOf(records[i].menu, records[i].parameter);
            }
            status[i] = toCode(CommsResult::ParameterDoesNotExist);
        }
        if (std::none_of(registers.begin(), registers.end(), [](int r) { return r >= 0; }))
            return;

        Target t = target(nodeAddress);
        if (t.code != CommsResult::Ok) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (registers[i] >= 0)
                    status[i] = t.code;
            }
            return;
        }

        std::set<int>& missingHere = missing[nodeAddress];
        std::set<int> alone = groupRefused[nodeAddress];
        alone.insert(missingHere.begin(), missingHere.end());
        std::vector<ModbusReadBatch> batches = PlanModbusReads(registers, rule.width(), alone);
        for (std::size_t b = 0; b < batches.size(); ++b) {
            std::int32_t code = readBatch(t, batches[b], registers, records, status);
            const bool refused = code != CommsResult::Ok && code != CommsResult::CommsFailure;
            if (refused && batches[b].count > 1) {
                // A busy drive refuses only for now, and a missing register is read alone
                // anyway, so those groups are tried again next time.
                const bool forGood =
                    code != CommsResult::DriveBusy && code != CommsResult::ParameterDoesNotExist;
                code = readEachAlone(t, batches[b], forGood, registers, records, status, nodeAddress);
            } else if (code == CommsResult::ParameterDoesNotExist) {
                missingHere.insert(batches[b].start);
            } else if (code == CommsResult::Ok) {
                missingHere.erase(batches[b].start);
            }
            if (code == CommsResult::CommsFailure) {
                // The link is down: the remaining objects fail too, without more waiting.
                for (std::size_t rest = b; rest < batches.size(); ++rest) {
                    for (std::size_t i : batches[rest].items) {
                        if (status[i] != CommsResult::Ok)
                            status[i] = toCode(CommsResult::CommsFailure);
                    }
                }
                return;
            }
        }
    }

    // A drive may refuse a group for one register of it, or refuse groups that cross a
    // boundary of its own: each register of the group is read alone to find out. Those of a
    // group refused `forGood` are read alone from now on, missing ones until they exist
    // again. The code of the last read.
    std::int32_t readEachAlone(const Target& t, const ModbusReadBatch& batch, bool forGood,
                               const std::vector<int>& registers, std::span<ObjectRecord> records,
                               std::span<std::int32_t> status, const QString& nodeAddress)
    {
        std::int32_t code = toCode(CommsResult::Ok);
        for (int n = 0; n < batch.count && code != CommsResult::CommsFailure; ++n) {
            ModbusReadBatch single{batch.start + n, 1, {}};
            for (std::size_t i : batch.items) {
                if (registers[i] == single.start)
                    single.items.push_back(i);
            }
            code = readBatch(t, single, registers, records, status);
            if (forGood)
                groupRefused[nodeAddress].insert(single.start);
            if (code == CommsResult::ParameterDoesNotExist)
                missing[nodeAddress].insert(single.start);
        }
        return code;
    }

    std::int32_t readBatch(const Target& t, const ModbusReadBatch& batch, const std::vector<int>& registers,
                           std::span<ObjectRecord> records, std::span<std::int32_t> status)
    {
        const int width = rule.width();
        const QModbusDataUnit request(QModbusDataUnit::HoldingRegisters, batch.start,
                                      quint16(batch.count * width));
        auto reply = transact(t, false, request);
        std::int32_t code = outcome(t, reply.get());
        if (code == CommsResult::Ok && reply->result().valueCount() != qsizetype(batch.count * width))
            code = toCode(CommsResult::CommsFailure);
        for (std::size_t i : batch.items) {
            status[i] = code;
            if (code != CommsResult::Ok)
                continue;
            const QList<quint16> words = reply->result().values();
            const int at = (registers[i] - batch.start) * width;
            records[i].rawValue =
                rule.decode(std::span<const quint16>(words.data() + at, std::size_t(width)));
        }
        return code;
    }

    std::int32_t write(const QString& nodeAddress, const ObjectRecord& record)
    {
        if (record.objectType != kParameterObject)
            return toCode(CommsResult::ParameterDoesNotExist);
        const int reg = rule.registerOf(record.menu, record.parameter);
        if (reg < 0)
            return toCode(CommsResult::ParameterDoesNotExist);
        // The caller's decimal places need not be the drive's: the register gets the value
        // in the drive's own.
        const double scaled =
            std::round(double(record.rawValue) *
                       std::pow(10.0, decimalsOf(record.menu, record.parameter) - record.decimals));
        const double lowest = rule.access32 ? std::numeric_limits<std::int32_t>::min() : -32768.0;
        const double highest = rule.access32 ? std::numeric_limits<std::int32_t>::max() : 32767.0;
        if (scaled < lowest || scaled > highest)
            return toCode(CommsResult::ValueRejected);
        const std::vector<quint16> encoded = rule.encode(std::int32_t(scaled));
        const QList<quint16> words(encoded.begin(), encoded.end());
        Target t = target(nodeAddress);
        if (t.code != CommsResult::Ok)
            return t.code;
        auto reply = transact(t, true, QModbusDataUnit(QModbusDataUnit::HoldingRegisters, reg, words));
        return outcome(t, reply.get());
    }
};

ModbusTransport::ModbusTransport(Kind kind, const CommsSettings& settings)
    : d(std::make_unique<Impl>(kind, settings))
{
}

ModbusTransport::~ModbusTransport() = default;

void ModbusTransport::read(const QString& nodeAddress, std::span<ObjectRecord> records,
                           std::span<std::int32_t> status)
{
    d->read(nodeAddress, records, status);
}

std::int32_t ModbusTransport::write(const QString& nodeAddress, const ObjectRecord& record)
{
    return d->write(nodeAddress, record);
}

void ModbusTransport::prepare(const QString& nodeAddress)
{
    d->decimalsOf(0, 0);
    if (d->kind == Kind::Tcp && !nodeAddress.isEmpty())
        d->target(nodeAddress);
}

LinkProblem ModbusTransport::linkProblem() const
{
    return d->problem;
}

int ModbusTransport::connectionAttempts() const
{
    return d->attempts;
}

int ModbusTransport::requestsSent() const
{
    return d->requests;
}

std::unique_ptr<Transport> CreateModbusTcpTransport(const CommsSettings& settings)
{
    return std::make_unique<ModbusTransport>(ModbusTransport::Kind::Tcp, settings);
}

std::unique_ptr<Transport> CreateModbusRtuTransport(const CommsSettings& settings)
{
    return std::make_unique<ModbusTransport>(ModbusTransport::Kind::Rtu, settings);
}
