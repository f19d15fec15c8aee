// varnesk-drivesim: serves the simulated drives over Modbus TCP and Modbus RTU, so that
// the real protocol path can be exercised without a drive.

#include "drivesimoptions.h"
#include "simmodbusserver.h"

#include "components/commsserver/sim/simdrives.h"
#include "components/commsserver/sim/simmodeltable.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QVariant>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[0], &byte, 1);
}

// Quits the event loop on SIGINT or SIGTERM; the handler only writes to a socket, the
// quitting happens on the main thread.
void quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("varnesk-drivesim");
    // Before anything is announced: whoever reads "listening" may interrupt at once.
    quitOnSignals(app);

    const DriveSimOptions options = ParseDriveSimOptions(app.arguments());
    if (options.help) {
        std::fputs(qPrintable(DriveSimUsage()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "varnesk-drivesim: %s\n%s", qPrintable(options.error),
                     qPrintable(DriveSimUsage()));
        return 2;
    }

    // The same drive as the program's built-in simulated drives: the same model's database,
    // found by the same rule.
    SimDrives drives(SimDrives::clockFor(Clock::system()));
    drives.setParameterSource([model = options.model] { return ModelTable(model); });
    // Before it listens: read at the first request, the database would make that answer
    // late enough for a client to give up on it.
    drives.loadParameters();
    SimRegisterMap map(drives, options.node, options.rule, options.verbose, options.exceptions);

    // Said after each "listening on" line, so that whoever started it sees what kind of drive it is.
    const QString manner = options.silent       ? QStringLiteral(" silent")
                           : options.slowMs > 0 ? QStringLiteral(" slow %1 ms").arg(options.slowMs)
                                                : QString();

    std::unique_ptr<SimModbusTcpServer> tcp;
    std::unique_ptr<SilentTcpListener> silentTcp;
    if (options.tcp) {
        bool listening = false;
        QString error;
        if (options.silent) {
            silentTcp = std::make_unique<SilentTcpListener>();
            listening = silentTcp->listen(options.host, quint16(options.port));
            error = silentTcp->errorString();
        } else {
            tcp = std::make_unique<SimModbusTcpServer>(map, options.slowMs);
            tcp->setConnectionParameter(QModbusDevice::NetworkAddressParameter, options.host.toString());
            tcp->setConnectionParameter(QModbusDevice::NetworkPortParameter, options.port);
            listening = tcp->connectDevice();
            error = tcp->errorString();
        }
        if (!listening) {
            std::fprintf(stderr, "varnesk-drivesim: cannot listen on %s:%d: %s\n",
                         qPrintable(options.host.toString()), options.port, qPrintable(error));
            return 1;
        }
        std::printf("listening on tcp %s:%d node %d%s\n", qPrintable(options.host.toString()), options.port,
                    options.node, qPrintable(manner));
    }

    std::unique_ptr<SimModbusRtuServer> rtu;
    if (!options.device.isEmpty()) {
        rtu = std::make_unique<SimModbusRtuServer>(map, options.slowMs);
        // A listen-only server takes requests off the line and sends no answer.
        rtu->setValue(QModbusServer::ListenOnlyMode, options.silent);
        rtu->setConnectionParameter(QModbusDevice::SerialPortNameParameter, options.device);
        rtu->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, options.baud);
        rtu->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        rtu->setConnectionParameter(QModbusDevice::SerialParityParameter, options.parity);
        rtu->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
        if (!rtu->connectDevice()) {
            std::fprintf(stderr, "varnesk-drivesim: cannot open %s: %s\n", qPrintable(options.device),
                         qPrintable(rtu->errorString()));
            return 1;
        }
        std::printf("listening on rtu %s baud %d node %d%s\n", qPrintable(options.device), options.baud,
                    options.node, qPrintable(manner));
    }
    std::fflush(stdout);

    app.exec();
    if (tcp)
        tcp->disconnectDevice();
    if (rtu)
        rtu->disconnectDevice();
    return 0;
}
