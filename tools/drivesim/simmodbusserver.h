#pragma once

#include "components/commsserver/modbus/modbustransports.h"

#include <QModbusDataUnit>
#include <QModbusRtuSerialServer>
#include <QModbusTcpServer>
#include <QTcpServer>
#include <QThread>

#include <QtEndian>

#include <atomic>
#include <cstdio>
#include <vector>

class SimDrives;

// Answers Modbus holding-register requests from the simulated drives, by the same
// register rule the Modbus transports use. Qt's servers answer only their own unit id and
// do not pass it on, so one server stands for one drive node.
class SimRegisterMap
{
public:
    // An exception the simulator answers instead of the drive, for trying a client's
    // handling of it: every request that covers `reg` (only those of several registers
    // when `groupOnly`) gets exception `code`.
    struct ScriptedException
    {
        int code = 0;
        int reg = 0;
        bool groupOnly = false;
    };

    SimRegisterMap(SimDrives& drives, int node, const ModbusRegisterRule& rule, bool verbose,
                   std::vector<ScriptedException> exceptions = {});

    // The scripted exception for a request of `count` registers from `start`, or 0.
    int scriptedException(int start, int count) const;
    // The result of the last write to the drives: 0 or its code (ValueRejected for a value the
    // drive refuses).
    std::int32_t lastWriteCode() const { return m_lastWriteCode; }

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
    std::vector<ScriptedException> m_exceptions;
    std::int32_t m_lastWriteCode = 0;
    mutable std::atomic<int> m_reads{0};
};

// A Qt Modbus server whose holding registers are the simulated drive's parameters.
template <typename Base> class SimModbusServer : public Base
{
public:
    // `answerDelayMs` > 0 makes a slow drive: each answer waits that long. The wait blocks
    // the simulator's only thread, so requests are answered one after another, as by a
    // drive that is busy with each.
    explicit SimModbusServer(SimRegisterMap& map, int answerDelayMs = 0)
        : m_map(map), m_answerDelayMs(answerDelayMs)
    {
        Base::setServerAddress(map.node());
    }

protected:
    QModbusResponse processRequest(const QModbusPdu& request) override
    {
        if (m_answerDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(m_answerDelayMs));
        const QByteArray data = request.data();
        if (data.size() >= 4) {
            const int start = qFromBigEndian<quint16>(data.constData());
            const int count = request.functionCode() == QModbusPdu::WriteSingleRegister
                                  ? 1
                                  : qFromBigEndian<quint16>(data.constData() + 2);
            if (const int code = m_map.scriptedException(start, count))
                return QModbusExceptionResponse(request.functionCode(), QModbusPdu::ExceptionCode(code));
        }
        QModbusResponse response = Base::processRequest(request);
        // A value the drive refuses is an "illegal data value", as a drive answers it.
        const bool isWrite = request.functionCode() == QModbusPdu::WriteSingleRegister ||
                             request.functionCode() == QModbusPdu::WriteMultipleRegisters;
        if (isWrite && response.isException() && m_map.lastWriteCode() == CommsResult::ValueRejected)
            return QModbusExceptionResponse(request.functionCode(), QModbusPdu::IllegalDataValue);
        return response;
    }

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
    int m_answerDelayMs;
};

// A silent drive on Modbus TCP: accepts connections and reads every request, never answers.
// Qt's Modbus server answers every request it takes, so this is a plain TCP listener.
class SilentTcpListener : public QTcpServer
{
public:
    SilentTcpListener();
};

using SimModbusTcpServer = SimModbusServer<QModbusTcpServer>;
using SimModbusRtuServer = SimModbusServer<QModbusRtuSerialServer>;
