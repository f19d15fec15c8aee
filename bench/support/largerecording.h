#pragma once

#include "capture/channel.h"

#include <cstdint>

// The recording the long-file benchmarks share: channel `index` of 12 with `samples` samples
// 10 ms apart, analog ones (index < 8) a sawtooth of eighths, digital ones a square wave.
inline void FillLargeRecording(CChannel& c, int index, std::uint32_t samples)
{
    c.Configure(samples, samples, 0);
    c.enabled = true;
    c.menu = 5;
    c.parameter = index + 1;
    for (std::uint32_t k = 0; k < samples; ++k) {
        const double value =
            index < 8 ? static_cast<int>((k * 37 + index * 1000) % 40000) * 0.125 - 2500.0 : (k / 50) % 2;
        c.Push(static_cast<std::int32_t>(k * 10), value);
    }
}
