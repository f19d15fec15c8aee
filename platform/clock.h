#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

// The recording clock: milliseconds on one monotonic clock shared by the comms
// server's sample time stamps and the scope view's own readings.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;

    // Calls `moved` each time the clock jumps, until the returned handle is dropped. A
    // thread that sleeps until a time on the clock needs it: the steady clock's time comes
    // by itself (it never calls), a manual clock's comes only when a test moves it.
    using Subscription = std::shared_ptr<void>;
    [[nodiscard]] virtual Subscription onMoved(std::function<void()> moved) const;

    // The steady system clock; every real component uses it.
    static const Clock& system();
};

// A clock that moves only when told to, for tests of timing rules.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(double startMs = 0.0) : m_now(startMs) {}
    ~ManualClock() override;
    double nowMs() const override { return m_now.load(); }
    void setMs(double ms);
    void advanceMs(double ms) { setMs(m_now.load() + ms); }

    [[nodiscard]] Subscription onMoved(std::function<void()> moved) const override;

private:
    struct Listeners
    {
        std::mutex mutex; // held while calling, so a dropped handle is never called after
        std::list<std::function<void()>> calls;
    };

    std::atomic<double> m_now; // read from the comms server's thread too
    // Shared with the handles, which may outlive the clock.
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
};
