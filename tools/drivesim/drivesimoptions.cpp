/*
 * Turns the simulator's command line into a DriveSimOptions value and gives the usage text for it.
 * Parsing walks the arguments once, setting one field per option. At the first bad option it
 * returns what was parsed so far with the error text set. After the walk it rejects --silent with
 * --slow, and falls back to TCP when no RTU device was named.
 */
#include "drivesimoptions.h"

namespace {

// Accepts only a whole number in low..high inclusive. out is written only on success, so a
// rejected value leaves the earlier value in place.
bool toInt(const QString& text, int low, int high, int& out)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return false;
    out = n;
    return true;
}

} // namespace

QString DriveSimUsage()
{
    // Options added to ParseDriveSimOptions need a matching line here, since nothing ties the two
    // together.
    return QStringLiteral(
        "Usage: varnesk-drivesim [options]\n"
        "Serves the simulated drives over Modbus until interrupted.\n"
        "  --tcp HOST:PORT        Modbus TCP on a loopback address (default 127.0.0.1:1502 when\n"
        "                         no --rtu is given)\n"
        "  --rtu DEVICE           Modbus RTU on a serial device or pseudo-terminal\n"
        "  --baud N               RTU baud rate (default 19200)\n"
        "  --parity none|odd|even RTU parity (default none)\n"
        "  --node N               the drive node served, 1..247 (default 1): the unit id it\n"
        "                         answers on RTU and on TCP (over TCP Varnesk asks the unit id\n"
        "                         of its comms settings, 1 unless changed)\n"
        "  --register-offset N    register = menu * 100 + parameter + N (default -1)\n"
        "  --access32             two registers per parameter, high word first\n"
        "  --low-word-first       with --access32, the low word first\n"
        "  --model STEM           the drive model whose database the drive answers (default\n"
        "                         VARNESK_SIM_MODEL, else Halvern_D4)\n"
        "  --exception CODE:REG[:group]\n"
        "                         answer every request covering register REG (with :group only\n"
        "                         those of several registers) with Modbus exception CODE;\n"
        "                         may be repeated\n"
        "  --silent               a drive that never answers: connections are accepted (TCP)\n"
        "                         and requests read, but no answer goes out\n"
        "  --slow MS              answer each request MS milliseconds after it came (1..60000);\n"
        "                         the drive handles one request at a time, as a slow drive does\n"
        "  --verbose              print one line per request\n"
        "  --help                 this text\n");
}

DriveSimOptions ParseDriveSimOptions(const QStringList& arguments)
{
    DriveSimOptions o;
    // Returns a copy of o with error set, holding whatever was parsed before the failing option.
    auto fail = [&o](const QString& text) {
        o.error = text;
        return o;
    };
    // Starts at 1 to skip the program name in arguments[0].
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // The value is taken before dispatch, so a missing value gives one error for every such
        // option. i steps past the value so it is not read as an option.
        const bool takesValue = arg == "--tcp" || arg == "--rtu" || arg == "--baud" || arg == "--parity" ||
                                arg == "--node" || arg == "--register-offset" || arg == "--model" ||
                                arg == "--exception" || arg == "--slow";
        if (takesValue && i + 1 >= arguments.size())
            return fail(QStringLiteral("%1 needs a value").arg(arg));
        const QString value = takesValue ? arguments[++i] : QString();
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--slow") {
            if (!toInt(value, 1, 60000, o.slowMs))
                return fail(QStringLiteral("--slow takes 1 to 60000 milliseconds"));
        } else if (arg == "--access32") {
            o.rule.access32 = true;
        } else if (arg == "--low-word-first") {
            o.rule.lowWordFirst = true;
        } else if (arg == "--tcp") {
            // Split at the last colon, so the port is what follows it. colon <= 0 rejects both a
            // missing colon and an empty host.
            const qsizetype colon = value.lastIndexOf(u':');
            if (colon <= 0 || !o.host.setAddress(value.left(colon)) ||
                !toInt(value.mid(colon + 1), 0, 65535, o.port))
                return fail(QStringLiteral("--tcp takes HOST:PORT, for example 127.0.0.1:1502"));
            if (!o.host.isLoopback())
                return fail(QStringLiteral("only loopback addresses (127.0.0.0/8) are served"));
            o.tcp = true;
        } else if (arg == "--rtu") {
            // The device is not opened here. An empty value leaves device empty, which the end of
            // parsing treats as no --rtu.
            o.device = value;
        } else if (arg == "--baud") {
            if (!toInt(value, 1, 4000000, o.baud))
                return fail(QStringLiteral("--baud takes a positive number"));
        } else if (arg == "--parity") {
            if (value == "none")
                o.parity = QSerialPort::NoParity;
            else if (value == "odd")
                o.parity = QSerialPort::OddParity;
            else if (value == "even")
                o.parity = QSerialPort::EvenParity;
            else
                return fail(QStringLiteral("--parity takes none, odd or even"));
        } else if (arg == "--node") {
            if (!toInt(value, 1, 247, o.node))
                return fail(QStringLiteral("--node takes 1 to 247"));
        } else if (arg == "--model") {
            // Trimmed first, so a name of spaces alone counts as empty.
            o.model = value.trimmed();
            if (o.model.isEmpty())
                return fail(QStringLiteral("--model takes a drive model name"));
        } else if (arg == "--exception") {
            // 5:1200 answers exception 5 for any request covering register 1200; 5:1200:group
            // answers it only for requests of several registers. Each --exception adds an entry,
            // whereas a repeated option of another kind keeps its last value.
            const QStringList parts = value.split(u':');
            SimRegisterMap::ScriptedException e;
            if (parts.size() < 2 || parts.size() > 3 || !toInt(parts[0], 1, 255, e.code) ||
                !toInt(parts[1], 0, 65535, e.reg) || (parts.size() == 3 && parts[2] != "group"))
                return fail(QStringLiteral("--exception takes CODE:REGISTER or CODE:REGISTER:group"));
            e.groupOnly = parts.size() == 3;
            o.exceptions.push_back(e);
        } else if (arg == "--register-offset") {
            if (!toInt(value, -65535, 65535, o.rule.registerOffset))
                return fail(QStringLiteral("--register-offset takes a number"));
        } else {
            return fail(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    // Checked after the walk, so the order of the two flags does not matter.
    if (o.silent && o.slowMs > 0)
        return fail(QStringLiteral("--silent and --slow exclude each other"));
    // Without --rtu, TCP is served. Given both --tcp and --rtu, both stay set.
    if (!o.tcp && o.device.isEmpty())
        o.tcp = true;
    return o;
}
