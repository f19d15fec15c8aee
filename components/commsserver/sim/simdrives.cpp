/*
 * Holds the simulated drives' state behind one mutex: the parameter table (built in, set, or made
 * from a source on first use), the nodes marked absent, and the values written to parameters and
 * to application variables. Reads return a written value when one exists and otherwise compute it
 * from the row, the node and the clock with valueOf. Writes check node, existence and range before
 * storing. The static helpers use only the built-in table and take no lock.
 */
#include "simdrives.h"

#include "../transport.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Shape = SimDrives::Shape;

// Menu 1: preset references (hold what is written); 3-5: speed, current, motor values;
// 7: temperatures; 10: status; 11: identification; 20: free application parameters.
constexpr std::array kTable{
    SimDrives::Parameter{1, 21, 1, Shape::Constant, 5.0},
    SimDrives::Parameter{1, 22, 1, Shape::Constant, 10.0},
    SimDrives::Parameter{1, 23, 1, Shape::Constant, 15.0},
    SimDrives::Parameter{1, 24, 1, Shape::Constant, 20.0},
    SimDrives::Parameter{1, 25, 1, Shape::Constant, 25.0},
    SimDrives::Parameter{1, 26, 1, Shape::Constant, 30.0},
    SimDrives::Parameter{1, 27, 1, Shape::Constant, 35.0},
    SimDrives::Parameter{1, 28, 1, Shape::Constant, 40.0},
    SimDrives::Parameter{3, 1, 1, Shape::Triangle, 1500.0, 0.0, 8000.0},
    SimDrives::Parameter{3, 2, 1, Shape::Triangle, 1480.0, 0.0, 8000.0},
    SimDrives::Parameter{4, 1, 2, Shape::SineNoise, 8.0, 12.0, 3000.0, 0.3},
    SimDrives::Parameter{4, 2, 2, Shape::Sine, 10.0, 0.0, 3000.0},
    SimDrives::Parameter{5, 1, 2, Shape::Sine, 50.0, 0.0, 4000.0},
    SimDrives::Parameter{5, 2, 0, Shape::AbsSine, 380.0, 0.0, 4000.0},
    SimDrives::Parameter{5, 3, 2, Shape::SineNoise, 7.5, 0.0, 4000.0, 0.2},
    SimDrives::Parameter{5, 5, 0, Shape::SineNoise, 5.0, 560.0, 20000.0, 2.0},
    SimDrives::Parameter{7, 4, 2, Shape::Ramp, 30.0, 25.0, 60000.0},
    SimDrives::Parameter{10, 1, 0, Shape::Constant, 1.0},
    SimDrives::Parameter{10, 40, 0, Shape::StatusWord, 0.0, 0.0, 200.0},
    SimDrives::Parameter{11, 1, 0, Shape::Constant, 0.0},
    SimDrives::Parameter{11, 29, 0, Shape::Constant, 10203.0},
    SimDrives::Parameter{11, 37, 0, Shape::Constant, 0.0},
    SimDrives::Parameter{20, 1, 0, Shape::Constant, 0.0},
    SimDrives::Parameter{20, 2, 0, Shape::Constant, 0.0},
    SimDrives::Parameter{20, 3, 0, Shape::Constant, 0.0},
    SimDrives::Parameter{20, 4, 0, Shape::Constant, 0.0},
    SimDrives::Parameter{20, 5, 0, Shape::Constant, 0.0},
};

// Every caller answers a node outside kFirstNode..kLastNode with the same CommsFailure code as a
// node marked absent.
bool validNode(int node)
{
    return node >= SimDrives::kFirstNode && node <= SimDrives::kLastNode;
}

// Deterministic noise in -1..1 that changes once per millisecond: the values must be
// predictable from node, object and time alone.
double noiseAt(int node, int menu, int parameter, double timeMs)
{
    // Time is floored to whole milliseconds, so calls within one millisecond give the same noise;
    // node, menu and parameter go into the high bits so each object gets its own sequence.
    std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(timeMs)));
    x ^= (static_cast<std::uint64_t>(node) << 48) ^ (static_cast<std::uint64_t>(menu) << 32) ^
         (static_cast<std::uint64_t>(parameter) << 16);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits over 2^53 give a fraction in [0, 1), which is mapped to [-1, 1).
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

double fraction(double x)
{
    // Always in 0..1, also for negative x: -0.25 gives 0.75.
    return x - std::floor(x);
}

std::int32_t toRaw(double value, int decimals)
{
    // Rounds to nearest in the drive's integer units and clamps to the int32 range: 7.456 with 2
    // decimals gives 746.
    const double scaled = std::round(value * std::pow(10.0, decimals));
    return static_cast<std::int32_t>(std::clamp(scaled, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

// The clock is held by reference and must outlive this object.
SimDrives::SimDrives(const Clock& clock) : m_clock(clock), m_table(kTable.begin(), kTable.end()) {}

std::span<const SimDrives::Parameter> SimDrives::builtInTable()
{
    // The span views a static constexpr array and stays valid for the whole program.
    return kTable;
}

const SimDrives::Parameter* SimDrives::findBuiltIn(int menu, int parameter)
{
    // Linear search of the built-in table only, whatever table an instance holds; the first match
    // wins.
    const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const Parameter& p) {
        return p.menu == menu && p.parameter == parameter;
    });
    return it == kTable.end() ? nullptr : &*it;
}

const SimDrives::Parameter* SimDrives::find(int menu, int parameter) const
{
    // Caller must hold m_mutex. A pending source is consumed once, on the first lookup; the
    // returned pointer points into m_table and lasts only until the table is replaced.
    if (m_source) {
        m_table = m_source();
        m_source = nullptr;
    }
    const auto it = std::find_if(m_table.begin(), m_table.end(), [&](const Parameter& p) {
        return p.menu == menu && p.parameter == parameter;
    });
    return it == m_table.end() ? nullptr : &*it;
}

void SimDrives::setParameterTable(std::vector<Parameter> table)
{
    std::lock_guard lock(m_mutex);
    m_table = std::move(table);
    // Clearing the source keeps one set earlier from overwriting this table at the next lookup.
    m_source = nullptr;
}

void SimDrives::loadParameters() const
{
    std::lock_guard lock(m_mutex);
    // The lookup only makes find consume a pending source now; its result is not used.
    find(0, 0);
}

void SimDrives::setParameterSource(std::function<std::vector<Parameter>()> source)
{
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

std::optional<SimDrives::Value> SimDrives::valueAt(int node, int menu, int parameter, double timeMs)
{
    const Parameter* p = findBuiltIn(menu, parameter);
    if (!p)
        return std::nullopt;
    return valueOf(*p, node, timeMs);
}

SimDrives::Value SimDrives::valueOf(const Parameter& row, int node, double timeMs)
{
    const Parameter* p = &row;
    const int menu = row.menu;
    const int parameter = row.parameter;
    // Each node is shifted by 0.5 rad, so node 3 runs 1 rad ahead of node 1.
    const double phase = 0.5 * node;
    const double angle = 2.0 * std::numbers::pi * timeMs / p->periodMs + phase;
    double value = 0.0;
    switch (p->shape) {
    case Shape::Constant:
        // Constant rows hold their value as amplitude plus offset: 5.0 with one decimal gives raw
        // 50.
        value = p->offset + p->amplitude;
        break;
    case Shape::Sine:
        value = p->offset + p->amplitude * std::sin(angle);
        break;
    case Shape::SineNoise:
        value =
            p->offset + p->amplitude * std::sin(angle) + p->noise * noiseAt(node, menu, parameter, timeMs);
        break;
    case Shape::AbsSine:
        value = p->offset + p->amplitude * std::abs(std::sin(angle));
        break;
    case Shape::Triangle: {
        const double f = fraction(timeMs / p->periodMs + 0.1 * node);
        // The phase moves a tenth of a period per node; f of 0, 0.25, 0.5 and 0.75 gives -1, 0, 1
        // and 0.
        value = p->offset + p->amplitude * (f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
        break;
    }
    case Shape::Ramp:
        value = p->offset + p->amplitude * fraction(timeMs / p->periodMs + 0.1 * node);
        break;
    case Shape::StatusWord: {
        std::int32_t word = 0;
        for (int bit = 0; bit < 16; ++bit) {
            // For period 200 at 250 ms on node 1, bit 0 uses floor(250/100) + 1 = 3, so it is set,
            // and bit 1 uses floor(250/200) + 1 = 2, so it is clear. The word always has 0
            // decimals, whatever the row says.
            const auto half = static_cast<std::int64_t>(std::floor(timeMs / ((bit + 1) * p->periodMs / 2.0)));
            word |= static_cast<std::int32_t>((half + node) & 1) << bit;
        }
        return Value{word, 0};
    }
    }
    return Value{toRaw(value, p->decimals), p->decimals};
}

const Clock& SimDrives::clockFor(const Clock& real)
{
    bool ok = false;
    const double frozenMs = qEnvironmentVariable("VARNESK_SIM_TIME_MS").toDouble(&ok);
    if (!ok)
        return real;
    // The ManualClock is a function-local static, so the time from the first successful parse
    // holds for the rest of the process. Text that is not a number keeps the real clock.
    static const ManualClock frozen(frozenMs);
    return frozen;
}

double SimDrives::variableAt(int node, int objectType, int arrayIndex, double timeMs)
{
    if (objectType == 3)
        return std::fmod(std::floor(timeMs / 100.0) + arrayIndex + node, 1000.0);
    // Amplitude and period grow with the index: index 1 swings by ±2 over 4000 ms.
    const double period = 2000.0 * (std::abs(arrayIndex) + 1);
    return (std::abs(arrayIndex) + 1) * std::sin(2.0 * std::numbers::pi * timeMs / period + 0.5 * node);
}

std::int32_t SimDrives::read(int node, int menu, int parameter, Value& out) const
{
    // The clock is read before the lock is taken, so it is never called with m_mutex held.
    const double now = m_clock.nowMs();
    std::lock_guard lock(m_mutex);
    if (!validNode(node) || m_absent.count(node))
        return toCode(CommsResult::CommsFailure);
    const Parameter* p = find(menu, parameter);
    if (!p)
        return toCode(CommsResult::ParameterDoesNotExist);
    const auto written = m_written.find({node, menu, parameter});
    // A written raw value is paired with the decimals of the current row.
    out = written != m_written.end() ? Value{written->second, p->decimals} : valueOf(*p, node, now);
    return toCode(CommsResult::Ok);
}

std::int32_t SimDrives::checkWrite(int node, const Parameter* p, std::int32_t raw) const
{
    if (!validNode(node) || m_absent.count(node))
        return toCode(CommsResult::CommsFailure);
    if (!p)
        return toCode(CommsResult::ParameterDoesNotExist);
    // The bounds are rounded the same way as values: minimum 0 and maximum 50 with one decimal
    // allow raw 0..500.
    if (p->ranged && (raw < toRaw(p->minimum, p->decimals) || raw > toRaw(p->maximum, p->decimals)))
        return toCode(CommsResult::ValueRejected);
    return toCode(CommsResult::Ok);
}

std::int32_t SimDrives::write(int node, int menu, int parameter, std::int32_t raw)
{
    std::lock_guard lock(m_mutex);
    // For an invalid node, find is skipped; checkWrite tests the node first, so such a node still
    // gets CommsFailure rather than ParameterDoesNotExist.
    const Parameter* p = validNode(node) ? find(menu, parameter) : nullptr;
    if (const std::int32_t code = checkWrite(node, p, raw); code != CommsResult::Ok)
        return code;
    m_written[{node, menu, parameter}] = raw;
    return toCode(CommsResult::Ok);
}

std::int32_t SimDrives::writeScaled(int node, int menu, int parameter, double value)
{
    std::lock_guard lock(m_mutex);
    const Parameter* p = validNode(node) ? find(menu, parameter) : nullptr;
    // Rounding comes before the range check: with one decimal and maximum 50, 50.04 becomes 500
    // and is accepted, while 50.06 becomes 501 and is rejected.
    const std::int32_t raw = p ? toRaw(value, p->decimals) : 0;
    if (const std::int32_t code = checkWrite(node, p, raw); code != CommsResult::Ok)
        return code;
    m_written[{node, menu, parameter}] = raw;
    return toCode(CommsResult::Ok);
}

bool SimDrives::exists(int menu, int parameter) const
{
    std::lock_guard lock(m_mutex);
    return find(menu, parameter) != nullptr;
}

std::int32_t SimDrives::readVariable(int node, int objectType, int arrayIndex, double& out) const
{
    const double now = m_clock.nowMs();
    std::lock_guard lock(m_mutex);
    if (!validNode(node) || m_absent.count(node))
        return toCode(CommsResult::CommsFailure);
    // Only types 2..4 are variables; parameter types 0 and 1 get ParameterDoesNotExist here.
    if (objectType < 2 || objectType > 4)
        return toCode(CommsResult::ParameterDoesNotExist);
    const auto written = m_writtenVariables.find({node, objectType, arrayIndex});
    out =
        written != m_writtenVariables.end() ? written->second : variableAt(node, objectType, arrayIndex, now);
    return toCode(CommsResult::Ok);
}

std::int32_t SimDrives::writeVariable(int node, int objectType, int arrayIndex, double value)
{
    std::lock_guard lock(m_mutex);
    if (!validNode(node) || m_absent.count(node))
        return toCode(CommsResult::CommsFailure);
    if (objectType < 2 || objectType > 4)
        return toCode(CommsResult::ParameterDoesNotExist);
    // Any index is stored, negative included, and from then on shadows variableAt for that node,
    // type and index.
    m_writtenVariables[{node, objectType, arrayIndex}] = value;
    return toCode(CommsResult::Ok);
}

void SimDrives::setNodeAbsent(int node, bool absent)
{
    std::lock_guard lock(m_mutex);
    // Written values of an absent node are kept and reappear once it is present again.
    if (absent)
        m_absent.insert(node);
    else
        m_absent.erase(node);
}

bool SimDrives::isNodeAbsent(int node) const
{
    std::lock_guard lock(m_mutex);
    return m_absent.count(node) != 0;
}
