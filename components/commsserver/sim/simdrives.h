#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

class Clock;

// The simulated drives: every node number answers a set of parameters whose values
// evolve with time (ramps, sines with noise, a status word whose bits toggle), takes
// writes, answers an unknown parameter with -151 and, when configured absent, -172.
// Thread-safe: the comms server's I/O thread and the drive simulator's server both
// call it.
class SimDrives
{
public:
    explicit SimDrives(const Clock& clock);

    struct Value
    {
        std::int32_t raw = 0;      // the value as the drive holds it
        std::int32_t decimals = 0; // real value = raw / 10^decimals
    };

    // 0 and the value, or -151 (no such parameter) or -172 (node absent).
    std::int32_t read(int node, int menu, int parameter, Value& out) const;
    // 0, or -151 / -172 as for read. A written value holds until the next write.
    std::int32_t write(int node, int menu, int parameter, std::int32_t raw);
    bool exists(int menu, int parameter) const;

    void setNodeAbsent(int node, bool absent);
    bool isNodeAbsent(int node) const;

private:
    const Clock& m_clock;
    mutable std::mutex m_mutex;
    std::set<int> m_absent;
    std::map<std::tuple<int, int, int>, std::int32_t> m_written; // node, menu, parameter
};
