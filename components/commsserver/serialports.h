#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The serial devices a user can pick for Modbus RTU.
struct SerialPortChoice
{
    QString path; // "/dev/ttyUSB0"
    QString text; // "ttyUSB0 – USB-Serial Controller (067b:2303)"
};

// A port as the list shows it: its name, then its description and USB identifiers where
// known.
QString SerialPortText(const QString& name, const QString& description, std::optional<quint16> vendorId,
                       std::optional<quint16> productId);

// The system's serial ports, then the pseudo-terminals this user may open (a drive
// simulator or a serial bridge sits behind those), each in its own order.
std::vector<SerialPortChoice> SerialPortChoices();
