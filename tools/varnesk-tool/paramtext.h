#pragma once

#include <QString>

#include <cstdint>

// A drive parameter as the user types it on the command line.
struct ParameterText
{
    std::int32_t menu = 0;
    std::int32_t parameter = 0;
    std::int32_t bit = 0; // 0 = the whole value

    // As a channel's label: "#05.003", "#10.040.03".
    QString toText() const;
};

// Reads #05.003, 05.003, 5.3 and, with a bit number 1 to 32, #5.3.7 (menu 0 to 99,
// parameter 0 to 999). False for anything else.
bool ParseParameterText(const QString& text, ParameterText& out);
