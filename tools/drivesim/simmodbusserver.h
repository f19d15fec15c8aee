#pragma once

#include "components/commsserver/modbus/modbustransports.h"

#include <QModbusDataUnit>
#include <QModbusRtuSerialServer>
#include <QModbusTcpServer>

#include <atomic>
#include <cstdio>

class SimDrives;

// Answers Modbus holding-register requests from the simulated drives, by the same
// register rule the Modbus transports use. Qt's servers answer only their own unit id and
// do not pass it on, so one server stands for one drive node.
class SimRegisterMap
{
public:
    SimRegisterMap(SimDrives& drives, int node, const ModbusRegisterRule& rule, bool verbose);

    // Fills the unit's words; false (Modbus "illegal data address") when a parameter of
    // the range does not exist.
    bool read(QModbusDataUnit* unit) const;
    bool write(const QModbusDataUnit& unit);

    int node() const { return m_node; }
    // Read requests answered or refused so far.
    int readRequests() const { return m_reads.load(); }

private:
    // The menu and parameter behind a register; false when the register stands for none.
    bool parameterOf(int reg, int& menu, int& parameter) const;

    SimDrives& m_drives;
    int m_node;
    ModbusRegisterRule m_rule;
    bool m_verbose;
    mutable std::atomic<int> m_reads{0};
};

// A Qt Modbus server whose holding registers are the simulated drive's parameters.
template <typename Base> class SimModbusServer : public Base
{
public:
    explicit SimModbusServer(SimRegisterMap& map) : m_map(map) { Base::setServerAddress(map.node()); }

protected:
    bool readData(QModbusDataUnit* unit) const override
    {
        return unit->registerType() == QModbusDataUnit::HoldingRegisters && m_map.read(unit);
    }
    bool writeData(const QModbusDataUnit& unit) override
    {
        return unit.registerType() == QModbusDataUnit::HoldingRegisters && m_map.write(unit);
    }

private:
    SimRegisterMap& m_map;
};

using SimModbusTcpServer = SimModbusServer<QModbusTcpServer>;
using SimModbusRtuServer = SimModbusServer<QModbusRtuSerialServer>;
