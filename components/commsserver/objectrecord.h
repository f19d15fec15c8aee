#pragma once

#include <array>
#include <cstdint>

// The record that describes a drive object and carries its value between the
// program and the comms server: 40 bytes, little-endian, in this field order.
struct ObjectRecord
{
    std::int32_t objectType = 0; // 1 = drive parameter
    std::int32_t menu = 0;
    std::int32_t parameter = 0;
    std::int32_t arrayIndex = 0;
    // Object types 1 and 3: the raw integer value; other types: the sample time in ms.
    std::int32_t rawValue = 0;
    std::int32_t reserved = 0;
    // Object types 1 and 3: the sample time in ms; other types: the value.
    double floatValue = 0.0;
    // Decimal places of rawValue: real value = rawValue / 10^decimals.
    std::int32_t decimals = 0;
    std::int32_t bitNumber = 0;

    // Object types whose value travels in rawValue.
    static bool isIntegerType(std::int32_t type) { return type == 1 || type == 3; }
};
static_assert(sizeof(ObjectRecord) == 40, "ObjectRecord is a 40-byte wire record");

// The comms settings record: 19 int32. The program itself reads only element 0,
// the protocol id; the rest belongs to the comms server (see commssettings.h).
struct CommsSettingsRecord
{
    std::array<std::int32_t, 19> values{};

    std::int32_t protocol() const { return values[0]; }
    void setProtocol(std::int32_t id) { values[0] = id; }
};
static_assert(sizeof(CommsSettingsRecord) == 76, "CommsSettingsRecord is a 76-byte wire record");
