// Modbus TCP transactions per second on loopback: the Varnesk transport beside a bare
// QModbusTcpClient request loop, both against the same drive simulator process.

#include "components/commsserver/modbus/modbustransports.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QModbusReply>
#include <QModbusTcpClient>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

// Set once in main, before any benchmark runs, to the port the simulator is told to listen on;
// every benchmark connects to it.
int g_port = 0;
const QString kHost = "127.0.0.2";

// A record with object type and menu both 1; the benchmarks vary only the parameter.
ObjectRecord preset(int parameter)
{
    ObjectRecord r;
    r.objectType = 1;
    r.menu = 1;
    r.parameter = parameter;
    return r;
}

// The transport and the records are built once, outside the timed loop, so each iteration is one
// read of `objects` records with parameter numbers from 21 upward. Both counters are rates over
// the run's time, e.g. 8 objects and 1000 iterations in 2 s give 500 transactions/s and 4000
// objects/s.
void TransportReads(benchmark::State& state, int objects)
{
    CommsSettings settings;
    settings.protocol = protocolId(Protocol::TcpIp);
    settings.tcpPort = g_port;
    settings.timeoutMs = 1000;
    ModbusTransport transport(ModbusTransport::Kind::Tcp, settings);
    std::vector<ObjectRecord> records;
    for (int i = 0; i < objects; ++i)
        records.push_back(preset(21 + i));
    std::vector<std::int32_t> status(records.size());
    const QString node = "(" + kHost + ")";
    for (auto _ : state) {
        transport.read(node, records, status);
        // Only the first status entry is checked.
        if (status[0] != 0) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.counters["transactions/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * objects, benchmark::Counter::kIsRate);
}

void BM_TransportOneObject(benchmark::State& state)
{
    TransportReads(state, 1);
}

void BM_TransportEightContiguousObjects(benchmark::State& state)
{
    TransportReads(state, 8);
}

// The least a Qt Modbus TCP client can do per transaction: send, wait for the reply.
void BM_BareQModbusTcpClient(benchmark::State& state)
{
    QModbusTcpClient client;
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, kHost);
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, g_port);
    // No retries, so a lost reply fails the run instead of being sent again inside the timed loop.
    client.setNumberOfRetries(0);
    client.connectDevice();
    QEventLoop loop;
    // The loop quits on the first state change after connectDevice, which may be a failure; the
    // check below tells the two apart.
    QObject::connect(&client, &QModbusDevice::stateChanged, &loop, &QEventLoop::quit);
    if (client.state() != QModbusDevice::ConnectedState)
        loop.exec();
    if (client.state() != QModbusDevice::ConnectedState) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        QModbusReply* reply =
            client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 120, 1), 1);
        // A reply can already be finished when returned; waiting on it then would wait for a
        // signal that has already been sent.
        if (!reply->isFinished()) {
            QEventLoop wait;
            QObject::connect(reply, &QModbusReply::finished, &wait, &QEventLoop::quit);
            wait.exec();
        }
        if (reply->error() != QModbusDevice::NoError) {
            state.SkipWithError("read failed");
            delete reply;
            break;
        }
        // The caller owns each reply, so it is deleted every iteration, on the error path too.
        delete reply;
    }
    state.counters["transactions/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Real time, because the work is spent waiting on the simulator and the event loop rather than on
// this thread's CPU.
BENCHMARK(BM_BareQModbusTcpClient)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TransportOneObject)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_TransportEightContiguousObjects)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port; the probe closes at the end of the block so
        // the simulator can bind the same one.
        probe.listen(QHostAddress(kHost), 0);
        g_port = probe.serverPort();
    }
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child: the simulator is killed if this process dies without terminating it.
    sim.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    sim.start(QCoreApplication::applicationDirPath() + "/varnesk-drivesim",
              {"--tcp", QStringLiteral("%1:%2").arg(kHost).arg(g_port)});
    // The benchmarks start only after the simulator has written to standard output; its error
    // output goes straight to ours.
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "varnesk-drivesim did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.terminate();
    sim.waitForFinished(10000);
    return 0;
}
