#pragma once

#include <cstdint>

// One reading in a recorder's ring: its time in whole milliseconds and its raw value.
struct RingSample
{
    std::int32_t time = 0;
    double value = 0.0;
};
