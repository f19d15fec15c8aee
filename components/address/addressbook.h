#pragma once

#include "drive/protocol.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>

// One node address as the address control keeps it in the addresses file: the address
// text, its protocol and the last address used under each protocol.
struct AddressEntry
{
    QString address;
    std::int32_t protocol = 0;
    // Protocol id -> the last address saved under it.
    std::map<std::int32_t, QString> history;

    bool operator==(const AddressEntry&) const = default;
};

// Reads and writes address entries in an addresses file (an INI text): under a key such
// as "CH1", section "CH1Comms" holds "Address" and "Protocol", section
// "CH1ProtocolHistory" the last address per protocol (kProtocolHistory's keys).
namespace AddressBook {

// The file's names, for whoever reads an addresses file without this class (the scope
// file reader's fast path).
inline constexpr const char* kCommsSuffix = "Comms";
inline constexpr const char* kHistorySuffix = "ProtocolHistory";
inline constexpr const char* kAddressKey = "Address";
inline constexpr const char* kProtocolKey = "Protocol";
// Fills `entry` from the file; false (and `entry` untouched) when nothing is stored
// under the key.
bool LoadAddress(const QString& file, const QString& key, AddressEntry& entry);

// Stores the entry under the key; with `keepHistory`, the address also becomes the
// last one used under its protocol. The other history keys keep what the file holds.
// False when the file cannot be written.
bool SaveAddress(const QString& file, const QString& key, const AddressEntry& entry, bool keepHistory = true);

} // namespace AddressBook

// What the user may type as a node address under a protocol: "(a.b.c.d)" or
// "(a.b.c.d:port)" under TCP/IP, a node number 1 to 247 under every other protocol.
namespace NodeAddressRules {

enum class Validity
{
    Invalid,
    Intermediate,
    Acceptable
};

Validity Check(const QString& text, std::int32_t protocol);
inline bool IsValid(const QString& text, std::int32_t protocol)
{
    return Check(text, protocol) == Validity::Acceptable;
}
// Completes a typed address where the intent is plain: "192.168.1.5" under TCP/IP
// gains its parentheses, blanks are dropped. Other texts come back unchanged.
QString Fixup(const QString& text, std::int32_t protocol);

} // namespace NodeAddressRules
