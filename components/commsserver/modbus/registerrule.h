#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <span>
#include <vector>

// The documented parameter-to-register rule of the Modbus transports and the drive
// simulator. Parameter menu.parameter is the holding register
//   menu * 100 + parameter + registerOffset        (registerOffset defaults to -1)
// With 16-bit access a parameter is one register holding a signed 16-bit value. With
// 32-bit access the register number stays the same but each parameter answers with two
// words (high word first unless lowWordFirst) as one signed 32-bit value; a request of 2N
// words starting at a parameter's register returns N consecutive parameters.
// Qt Core only: the comms settings dialog shows the rule with the same code.
struct ModbusRegisterRule
{
    std::int32_t registerOffset = -1;
    bool access32 = false;
    bool lowWordFirst = false;

    // The register of menu.parameter, or -1 when it falls outside the register space.
    int registerOf(int menu, int parameter) const;
    // Words per parameter in an answer.
    int width() const { return access32 ? 2 : 1; }
    // The value of one parameter from its width() words.
    std::int32_t decode(std::span<const quint16> words) const;
    // The width() words of a value; with 16-bit access the value saturates rather than
    // wrapping round to a wrong sign.
    std::vector<quint16> encode(std::int32_t value) const;

    // One line that shows the rule at work on #05.003, for the settings dialog:
    // "#05.003 reads holding register 502".
    QString example() const;
};
