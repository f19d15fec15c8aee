/*
 * Maps Modbus holding-register requests onto one simulated drive node, and gives a TCP listener
 * that takes connections and throws away what they send. A parameter's register is the rule's
 * offset plus menu times 100 plus parameter. A request of N words covers N divided by the rule's
 * width parameters, at consecutive register numbers.
 */
#include "simmodbusserver.h"

#include "components/commsserver/sim/simdrives.h"

#include <QTcpSocket>

#include <algorithm>
#include <limits>

SimRegisterMap::SimRegisterMap(SimDrives& drives, int node, const ModbusRegisterRule& rule, bool verbose,
                               std::vector<ScriptedException> exceptions)
    : m_drives(drives), m_node(node), m_rule(rule), m_verbose(verbose), m_exceptions(std::move(exceptions))
{
}

int SimRegisterMap::scriptedException(int start, int count) const
{
    // Example: width 2 and count 4 cover registers start and start+1, and a count below the width
    // still counts as one parameter. A groupOnly entry needs more than one parameter, and the
    // first match in list order wins.
    const int parameters = std::max(1, count / m_rule.width());
    for (const ScriptedException& e : m_exceptions) {
        if (e.reg >= start && e.reg < start + parameters && (!e.groupOnly || parameters > 1))
            return e.code;
    }
    return 0;
}

bool SimRegisterMap::parameterOf(int reg, int& menu, int& parameter) const
{
    // Example: a register 503 above the offset gives menu 5, parameter 3.
    const int number = reg - m_rule.registerOffset;
    if (number < 0)
        return false;
    menu = number / 100;
    parameter = number % 100;
    return true;
}

bool SimRegisterMap::read(QModbusDataUnit* unit) const
{
    // Counted before any check, so refused requests count too.
    ++m_reads;
    const int width = m_rule.width();
    const int words = int(unit->valueCount());
    if (m_verbose) {
        std::printf("read node %d register %d words %d\n", m_node, unit->startAddress(), words);
        std::fflush(stdout);
    }
    if (words % width != 0)
        return false;
    QList<quint16> values;
    values.reserve(words);
    // Parameter i is register start + i but fills width words of the reply, and any parameter the
    // drive refuses fails the whole read.
    for (int i = 0; i < words / width; ++i) {
        int menu = 0;
        int parameter = 0;
        SimDrives::Value value;
        if (!parameterOf(unit->startAddress() + i, menu, parameter) ||
            m_drives.read(m_node, menu, parameter, value) != 0)
            return false;
        for (quint16 word : m_rule.encode(value.raw))
            values << word;
    }
    unit->setValues(values);
    return true;
}

bool SimRegisterMap::write(const QModbusDataUnit& unit)
{
    const int width = m_rule.width();
    const int words = int(unit.valueCount());
    if (m_verbose) {
        std::printf("write node %d register %d words %d\n", m_node, unit.startAddress(), words);
        std::fflush(stdout);
    }
    // Cleared so that an earlier rejection is not read back for this request.
    m_lastWriteCode = 0;
    if (words % width != 0)
        return false;
    for (int i = 0; i < words / width; ++i) {
        int menu = 0;
        int parameter = 0;
        const QList<quint16> values = unit.values();
        const std::int32_t raw =
            m_rule.decode(std::span<const quint16>(values.data() + i * width, std::size_t(width)));
        if (!parameterOf(unit.startAddress() + i, menu, parameter))
            return false;
        // Parameters before a refused one stay written, and the refused one's code is kept for the
        // server's choice of exception.
        m_lastWriteCode = m_drives.write(m_node, menu, parameter, raw);
        if (m_lastWriteCode != 0)
            return false;
    }
    return true;
}

SilentTcpListener::SilentTcpListener()
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // Each connection's context object is its socket, so the connections end when the socket
        // is deleted; readAll only discards the request bytes.
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}
