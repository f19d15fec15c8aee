#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <vector>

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

    // How a simulated parameter's value moves with time.
    enum class Shape
    {
        Constant,  // amplitude + offset
        Sine,      // offset + amplitude * sin(2 pi t / period + node phase)
        SineNoise, // as Sine, plus deterministic noise of +-noise
        AbsSine,   // offset + amplitude * |sin(...)|
        Triangle,  // offset + amplitude * triangle in -1..1
        Ramp,      // offset + amplitude * sawtooth 0..1
        StatusWord // bit k toggles every (k + 1) * period / 2
    };

    // One row of the parameter table. Values are in real units; raw = value * 10^decimals.
    struct Parameter
    {
        int menu = 0;
        int parameter = 0;
        int decimals = 0;
        Shape shape = Shape::Constant;
        double amplitude = 0.0;
        double offset = 0.0;
        double periodMs = 1000.0;
        double noise = 0.0;
        // The range a written value must keep to, in real units; none when !ranged.
        bool ranged = false;
        double minimum = 0.0;
        double maximum = 0.0;
    };

    // The built-in table, in menu.parameter order. Data only, so that a drive model's
    // parameter database can stand in for it (setParameterTable).
    static std::span<const Parameter> builtInTable();
    static const Parameter* findBuiltIn(int menu, int parameter);

    // The unwritten value of a table row for a node at a time: a pure function.
    static Value valueOf(const Parameter& row, int node, double timeMs);
    // The clock the simulated drives run on: `real`, unless VARNESK_SIM_TIME_MS holds a
    // time at which they stand still, so that two simulators answer the same values.
    static const Clock& clockFor(const Clock& real);
    // valueOf for a parameter of the built-in table; nothing when it has no such parameter.
    static std::optional<Value> valueAt(int node, int menu, int parameter, double timeMs);
    // The value of an application-program variable (object types 2, 3, 4) at a time;
    // type 3 is an integer variable, 2 and 4 are real ones.
    static double variableAt(int node, int objectType, int arrayIndex, double timeMs);

    // 0 and the value, or -151 (no such parameter) or -172 (node absent).
    std::int32_t read(int node, int menu, int parameter, Value& out) const;
    // 0, or -151 / -172 as for read, or -174 (toCode(CommsResult::ValueRejected)) for a value
    // outside the parameter's range, as a drive refuses it. `raw` has the parameter's own
    // decimal places. A written value holds until the next write.
    std::int32_t write(int node, int menu, int parameter, std::int32_t raw);
    // As write, for a real value: it is rounded to the parameter's decimal places.
    std::int32_t writeScaled(int node, int menu, int parameter, double value);
    bool exists(int menu, int parameter) const;

    // Replaces the parameters every node answers (the built-in table until then).
    void setParameterTable(std::vector<Parameter> table);
    // As setParameterTable, with the table made by `source` when a parameter is first
    // asked for: a drive model's database is read only once the drives are used.
    void setParameterSource(std::function<std::vector<Parameter>()> source);
    // Makes the table from the source now rather than at the first question.
    void loadParameters() const;

    // Application-program variables: 0 and the value, -151 for an unknown type, -172 for an
    // absent node. A written value holds until the next write.
    std::int32_t readVariable(int node, int objectType, int arrayIndex, double& out) const;
    std::int32_t writeVariable(int node, int objectType, int arrayIndex, double value);

    void setNodeAbsent(int node, bool absent);
    bool isNodeAbsent(int node) const;

    // Node numbers the simulated drives answer to.
    static constexpr int kFirstNode = 1;
    static constexpr int kLastNode = 247;

private:
    const Parameter* find(int menu, int parameter) const;
    // 0, or the code for a node or parameter that cannot take `raw`.
    std::int32_t checkWrite(int node, const Parameter* p, std::int32_t raw) const;

    const Clock& m_clock;
    mutable std::mutex m_mutex;
    mutable std::vector<Parameter> m_table;
    mutable std::function<std::vector<Parameter>()> m_source; // replaces m_table at first use
    std::set<int> m_absent;
    std::map<std::tuple<int, int, int>, std::int32_t> m_written;    // node, menu, parameter
    std::map<std::tuple<int, int, int>, double> m_writtenVariables; // node, type, index
};
