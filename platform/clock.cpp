/*
 * Provides the steady system clock and the listener bookkeeping of ManualClock, whose moves call
 * each subscribed function while holding a shared mutex.
 */
#include "clock.h"

#include <chrono>

namespace {

class SteadyClock final : public Clock
{
public:
    double nowMs() const override
    {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace

Clock::Subscription Clock::onMoved(std::function<void()>) const
{
    // The handle is empty and the function is never called, because a steady clock never jumps.
    return {};
}

const Clock& Clock::system()
{
    static const SteadyClock clock;
    return clock;
}

ManualClock::~ManualClock() = default;

void ManualClock::setMs(double ms)
{
    m_now.store(ms);
    // The lock is held while listeners run, so a listener must not subscribe or drop a handle from
    // inside the call.
    std::lock_guard lock(m_listeners->mutex);
    for (const auto& moved : m_listeners->calls)
        moved();
}

Clock::Subscription ManualClock::onMoved(std::function<void()> moved) const
{
    std::lock_guard lock(m_listeners->mutex);
    m_listeners->calls.push_back(std::move(moved));
    // Erasing other entries does not invalidate a std::list iterator, so each handle's entry stays
    // valid until that handle erases it.
    const auto entry = std::prev(m_listeners->calls.end());
    // The handle takes the call out again; the listeners live as long as any handle does.
    return Subscription(nullptr, [listeners = m_listeners, entry](void*) {
        std::lock_guard lock(listeners->mutex);
        listeners->calls.erase(entry);
    });
}
