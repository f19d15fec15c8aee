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

const Clock& Clock::system()
{
    static const SteadyClock clock;
    return clock;
}
