#pragma once

#include <atomic>

// The recording clock: milliseconds on one monotonic clock shared by the comms
// server's sample time stamps and the scope view's own readings.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;

    // The steady system clock; every real component uses it.
    static const Clock& system();
};

// A clock that moves only when told to, for tests of timing rules.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(double startMs = 0.0) : m_now(startMs) {}
    double nowMs() const override { return m_now.load(); }
    void setMs(double ms) { m_now.store(ms); }
    void advanceMs(double ms) { m_now.store(m_now.load() + ms); }

private:
    std::atomic<double> m_now; // read from the comms server's thread too
};
