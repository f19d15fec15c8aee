#pragma once

#include "../transport.h"
#include "registerrule.h"

#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

// Real drives over Modbus.
//
// Register rule: ModbusRegisterRule (registerrule.h), from the settings' offset, 32-bit
// access and word order. Modbus carries raw integers only:
// a parameter's decimal places are those of the drive model's database (the settings'
// drive model), values are read with them and a written value is scaled to them; a
// parameter the database lacks has 0. Only drive parameters (object type 1) are
// reachable; other object types, and parameters whose register falls outside 0..65535,
// answer "does not exist" (-151).
//
// Node addresses: Modbus TCP takes "(a.b.c.d)" with the port of the settings, or
// "(a.b.c.d:port)", and sends the settings' unit id (1 unless a drive needs another);
// Modbus RTU takes the node number "1".."247" as the unit id on the serial
// device of the settings. Anything else gives toCode(CommsResult::BadNodeAddress).
//
// Failures: an exception answer gives ModbusExceptionCode's code for its objects; no
// answer or a broken connection gives -172; a serial device that is missing, not
// permitted or held by another program gives -178, -179 or -180, and any other that will
// not open -172. linkProblem() says which of them it was. A read of several
// registers that is refused is read again register by register, whatever the exception;
// registers that a node refused alone, or in a group for good, are read alone from then
// on. After a link failure the node
// (RTU) or the connection (TCP) is left alone for kRetryIntervalMs and reports -172 at
// once meanwhile, so that a dead link never stalls the comms loop; the next call after
// that tries again, so the link recovers by itself. With VARNESK_LOOPBACK_ONLY set, a TCP
// destination outside 127.0.0.0/8 gives -172 without any connection attempt.

inline constexpr int kRetryIntervalMs = 500;
inline constexpr int kMaxRegistersPerRequest = 125;

// One read request: `count` parameters from register `start`, and for each entry of
// `registers` given to PlanModbusReads that falls inside it, its index.
struct ModbusReadBatch
{
    int start = 0;
    int count = 0;
    std::vector<std::size_t> items;
};

// Groups registers into as few requests as the layout allows: runs of contiguous
// registers, at most kMaxRegistersPerRequest words each. Repeated registers share one
// read. Negative registers are left out; registers in `readAlone` get a request of their
// own (a node that answered "illegal data address" for them must not spoil their
// neighbours' reads).
std::vector<ModbusReadBatch> PlanModbusReads(std::span<const int> registers, int width,
                                             const std::set<int>& readAlone = {});

// The result code of a Modbus exception answer: 01, 02 "does not exist" (-151), 03 value
// refused (-174), 04 device failure (-175), 05 acknowledge and 06 busy (-176), 0A, 0B
// gateway without answer (-172), any other -177.
std::int32_t ModbusExceptionCode(int exceptionCode);

// A Modbus TCP destination: the address and, when the node address names one, its port.
struct ModbusTcpNode
{
    QHostAddress address;
    int port = 0; // 0: the port of the settings
};
// "(a.b.c.d)" or "(a.b.c.d:port)" to its destination; nullopt for anything else.
std::optional<ModbusTcpNode> ParseModbusTcpNode(const QString& nodeAddress);
// "1".."247" to the unit id; 0 for anything else.
int ParseModbusRtuNode(const QString& nodeAddress);

// The Modbus transport; one per protocol, living on the comms server's I/O thread.
class ModbusTransport : public Transport
{
public:
    enum class Kind
    {
        Tcp,
        Rtu
    };

    ModbusTransport(Kind kind, const CommsSettings& settings);
    ~ModbusTransport() override;

    void read(const QString& nodeAddress, std::span<ObjectRecord> records,
              std::span<std::int32_t> status) override;
    std::int32_t write(const QString& nodeAddress, const ObjectRecord& record) override;
    LinkProblem linkProblem() const override;
    // Reads the decimal places of the drive model, and over TCP connects to the node.
    void prepare(const QString& nodeAddress) override;

    // How many times a TCP connection or the serial device was tried; lets a caller see
    // that a refused destination was never contacted.
    int connectionAttempts() const;
    // Modbus requests sent so far.
    int requestsSent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

std::unique_ptr<Transport> CreateModbusTcpTransport(const CommsSettings& settings);
std::unique_ptr<Transport> CreateModbusRtuTransport(const CommsSettings& settings);
