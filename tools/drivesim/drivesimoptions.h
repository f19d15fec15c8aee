#pragma once

#include "components/commsserver/modbus/modbustransports.h"
#include "simmodbusserver.h"

#include <QHostAddress>
#include <QSerialPort>
#include <QString>
#include <QStringList>

// The drive simulator's command line.
struct DriveSimOptions
{
    bool tcp = false;
    QHostAddress host{QHostAddress::LocalHost};
    int port = 1502;
    QString device; // RTU serial device; empty = no RTU
    int baud = 19200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    int node = 1;
    ModbusRegisterRule rule;
    QString model; // drive model whose database the drive answers; empty = the default
    std::vector<SimRegisterMap::ScriptedException> exceptions;
    // A drive that takes requests and never answers: over TCP it accepts connections and
    // reads what they send; over RTU it only listens.
    bool silent = false;
    int slowMs = 0; // each answer goes out this many milliseconds after its request came
    bool verbose = false;
    bool help = false;
    QString error; // non-empty when the command line is wrong
};

// Reads the arguments (the first is the program). Without --tcp or --rtu the simulator
// serves Modbus TCP on 127.0.0.1:1502. Hosts outside 127.0.0.0/8 are refused: the
// simulator is a test and demo tool and never listens on a network.
DriveSimOptions ParseDriveSimOptions(const QStringList& arguments);
QString DriveSimUsage();
