/*
 * Splits a subcommand's arguments into positional words, option values and a help flag, stopping
 * at the first error, and turns the comms options into CommsOptions. Numbers are checked only when
 * integer() or number() is called. Each of these records only the first error it meets, so a
 * caller asks for every number before testing ok(), as ReadCommsOptions does.
 */
#include "arguments.h"

#include "comms/nodeaddress.h"
#include "components/address/addressbook.h"
#include "components/commsserver/commsserver.h"

namespace {

bool LooksNegativeNumber(const QString& arg)
{
    // "-5" and "-.5" count as numbers; "-x" and a lone "-" do not.
    return arg.size() > 1 && arg[0] == QLatin1Char('-') && (arg[1].isDigit() || arg[1] == QLatin1Char('.'));
}

} // namespace

Arguments::Arguments(const QStringList& args, const std::set<QString>& valueOptions,
                     const std::set<QString>& flagOptions)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // After "--", every argument, even "--help", is positional.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-") ||
            LooksNegativeNumber(arg)) {
            m_positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            m_help = true;
            continue;
        }
        // Any single-dash word other than -h, "-" or a negative number is an error, and parsing
        // ends there, leaving the later arguments unread.
        if (!arg.startsWith(QLatin1String("--"))) {
            m_error = QStringLiteral("Unknown option %1.").arg(arg);
            return;
        }
        QString name = arg.mid(2);
        QString value;
        bool hasValue = false;
        // The split is at the first '=', so --a=b=c gives the value "b=c".
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            hasValue = true;
        }
        // A flag is stored with an empty value so that has() finds it. A name in both sets is a
        // flag unless '=' is given, and a flag written with '=' is taken only if it is also a
        // value option.
        if (flagOptions.count(name) != 0 && !hasValue) {
            m_values[name] << QString();
            continue;
        }
        if (valueOptions.count(name) == 0) {
            m_error = QStringLiteral("Unknown option --%1.").arg(name);
            return;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                m_error = QStringLiteral("Option --%1 needs a value.").arg(name);
                return;
            }
            // The next argument is taken as the value even when it starts with '-'.
            value = args[++i];
        }
        m_values[name] << value;
    }
}

QString Arguments::value(const QString& name, const QString& fallback) const
{
    const auto it = m_values.find(name);
    // constLast is reached only for names stored with at least one value.
    return it == m_values.end() ? fallback : it->second.constLast();
}

QStringList Arguments::values(const QString& name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? QStringList() : it->second;
}

std::int64_t Arguments::integer(const QString& name, std::int64_t fallback, std::int64_t min,
                                std::int64_t max)
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const qint64 v = value(name).toLongLong(&ok);
    // Example: --port 70000 with the range 1 to 65535 records "takes a whole number from 1 to
    // 65535" and gives the fallback; a flag's empty value fails toLongLong too.
    if (!ok || v < min || v > max) {
        if (m_error.isEmpty())
            m_error =
                QStringLiteral("Option --%1 takes a whole number from %2 to %3.").arg(name).arg(min).arg(max);
        return fallback;
    }
    return v;
}

double Arguments::number(const QString& name, double fallback, double min, double max)
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const double v = value(name).toDouble(&ok);
    // The negated test also refuses NaN, which v < min || v > max would let through.
    if (!ok || !(v >= min && v <= max)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Option --%1 takes a number from %2 to %3.").arg(name).arg(min).arg(max);
        return fallback;
    }
    return v;
}

std::set<QString> CommsOptionNames()
{
    return {QStringLiteral("protocol"), QStringLiteral("node"), QStringLiteral("port"),
            QStringLiteral("device"),   QStringLiteral("baud"), QStringLiteral("retries")};
}

bool ReadCommsOptions(Arguments& args, CommsOptions& out, QString& error)
{
    // An unknown protocol is reported before any other comms option is read.
    out.protocolName = args.value(QStringLiteral("protocol"), QStringLiteral("sim"));
    if (out.protocolName == QLatin1String("sim")) {
        out.protocol = protocolId(Protocol::Simulated);
    } else if (out.protocolName == QLatin1String("tcp")) {
        out.protocol = protocolId(Protocol::TcpIp);
    } else if (out.protocolName == QLatin1String("rtu")) {
        out.protocol = protocolId(Protocol::QrRtu);
    } else {
        error = QStringLiteral("Unknown protocol %1: use sim, tcp or rtu.").arg(out.protocolName);
        return false;
    }
    // -1 stands for "not given". All three are read before ok() is tested, so the error reported
    // is the first bad one.
    out.tcpPort = static_cast<std::int32_t>(args.integer(QStringLiteral("port"), -1, 1, 65535));
    out.baud = static_cast<std::int32_t>(args.integer(QStringLiteral("baud"), -1, 1, 4000000));
    out.retries = static_cast<std::int32_t>(args.integer(QStringLiteral("retries"), 0, 0, 10));
    out.device = args.value(QStringLiteral("device"));
    if (!args.ok()) {
        error = args.error();
        return false;
    }
    const QString typed = args.value(QStringLiteral("node"));
    // The defaults stand in for an address not given; a typed address is checked as typed,
    // so that a slip such as 1000 under rtu is refused rather than turned into node 1.
    const bool given = !typed.isEmpty() && typed != QLatin1String("(127.0.0.1)");
    out.node = given ? typed : ApplyNodeAddressDefaults(typed, out.protocol);
    if (!NodeAddressRules::IsValid(out.node, out.protocol)) {
        error =
            out.protocol == Protocol::TcpIp
                ? QStringLiteral("Invalid node address %1: under tcp write an IP address in parentheses, "
                                 "e.g. (127.0.0.2), or (127.0.0.2:1502) with a port.")
                      .arg(typed)
                : QStringLiteral("Invalid node address %1: write a node number from 1 to 247.").arg(typed);
        return false;
    }
    return true;
}
