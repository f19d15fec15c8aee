#pragma once

#include "drive/protocol.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <set>

// A subcommand's command line: "--name VALUE" or "--name=VALUE" options, "--help", and
// positional arguments in order. A negative number is positional (a value to write),
// and "--" ends the options.
class Arguments
{
public:
    // `valueOptions` names the options that take a value, `flagOptions` those that take
    // none, without the dashes. An option given twice keeps every value in order.
    Arguments(const QStringList& args, const std::set<QString>& valueOptions,
              const std::set<QString>& flagOptions = {});

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    bool helpRequested() const { return m_help; }
    const QStringList& positional() const { return m_positional; }
    bool has(const QString& name) const { return m_values.count(name) != 0; }
    // The last value given for the option.
    QString value(const QString& name, const QString& fallback = {}) const;
    // Every value given for the option, in order.
    QStringList values(const QString& name) const;

    // The option read as an integer in [min, max]; records an error and gives the
    // fallback when it is not one.
    std::int64_t integer(const QString& name, std::int64_t fallback, std::int64_t min, std::int64_t max);
    double number(const QString& name, double fallback, double min, double max);

private:
    QString m_error;
    bool m_help = false;
    QStringList m_positional;
    std::map<QString, QStringList> m_values;
};

// What every command needs to reach a drive.
struct CommsOptions
{
    std::int32_t protocol = protocolId(kDefaultProtocol);
    QString protocolName = QStringLiteral("sim");
    QString node; // with the node address defaults applied
    std::int32_t tcpPort = -1;
    QString device;
    std::int32_t baud = -1;
    std::int32_t retries = 0;
};

// The option names CommsOptions reads.
std::set<QString> CommsOptionNames();

// Fills `out` from the parsed arguments; false with `error` set when an option is wrong.
bool ReadCommsOptions(Arguments& args, CommsOptions& out, QString& error);
