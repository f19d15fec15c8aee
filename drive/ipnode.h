#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A node reached over IP, written as users write it: "(a.b.c.d)", or "(a.b.c.d:port)" for
// a drive or gateway that does not listen on the port of the comms settings. The one
// parser the address control, the tool and the Modbus TCP transport share.
struct IpNodeAddress
{
    QString host; // the dotted quad as written, e.g. "127.0.0.1"
    int port = 0; // 1..65535, or 0 when the address names none
};

// The example address that stands for an IP node nobody has chosen: the node address a
// channel takes under TCP/IP when none is set, the address control's placeholder and the
// comms settings' example. A private-range address that no test ever contacts.
inline constexpr const char* kDefaultIpNodeAddress = "(192.168.100.10)";

// A full dotted quad (each part 1 to 3 digits, at most 255) in parentheses, optionally
// followed by ":" and a port of 1 to 5 digits from 1 to 65535; nullopt for anything else.
std::optional<IpNodeAddress> ParseIpNodeAddress(QStringView text);
