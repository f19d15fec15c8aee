#pragma once

#include "capture/channel.h"
#include "files/scopefile.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

constexpr int kLargeChannels = 12;

// Twelve channels of their own, as a scope file reads and writes them.
struct LargeChannels
{
    std::array<std::unique_ptr<CChannel>, kLargeChannels> owned;
    ScopeFile::Scope scope;
    LargeChannels()
    {
        for (int i = 0; i < kLargeChannels; ++i) {
            owned[i] = std::make_unique<CChannel>();
            scope.channels[i] = owned[i].get();
        }
    }
};

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
inline long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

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
