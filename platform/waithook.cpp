/*
 * Keeps one process-wide installed hook and runs every wait through it. await polls finished once
 * up front, then asks the current hook for a Wait and alternates keepWaiting and finished until
 * the condition holds, the Wait says stop or the bound passes. Headless turns sleep a millisecond;
 * scripted turns run the hook's step.
 */
#include "waithook.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Null while no hook is installed; install stores the pointer as given and never deletes it.
WaitHook* installed = nullptr;

WaitHook& headless()
{
    static HeadlessWaitHook hook;
    return hook;
}

class SleepingWait final : public WaitHook::Wait
{
public:
    bool keepWaiting(std::int64_t) override
    {
        QThread::msleep(1);
        return true;
    }
};

class ScriptedTurn final : public WaitHook::Wait
{
public:
    explicit ScriptedTurn(const std::function<bool()>& step) : m_step(step) {}
    bool keepWaiting(std::int64_t) override { return m_step(); }

private:
    // A reference to the hook's step, not a copy: a change to step takes effect at the next turn,
    // and a turn must end before its ScriptedWaitHook does.
    const std::function<bool()>& m_step;
};

} // namespace

WaitHook& WaitHook::current()
{
    return installed ? *installed : headless();
}

WaitHook* WaitHook::install(WaitHook* hook)
{
    WaitHook* previous = installed;
    installed = hook;
    return previous;
}

WaitHook::End WaitHook::await(const std::function<bool()>& finished, std::int64_t boundMs)
{
    // A condition that already holds returns Done before begin, so no hook shows anything and a
    // scripted hook's waits count stays as it was.
    if (finished())
        return End::Done;
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<Wait> wait = current().begin();
    for (;;) {
        const std::int64_t elapsed = clock.elapsed();
        // Past the bound, finished is polled once more, so work that ended during the last turn
        // counts as Done and not TimedOut.
        if (elapsed >= boundMs)
            return finished() ? End::Done : End::TimedOut;
        if (!wait->keepWaiting(elapsed))
            return End::Cancelled;
        if (finished())
            return End::Done;
    }
}

std::unique_ptr<WaitHook::Wait> HeadlessWaitHook::begin()
{
    return std::make_unique<SleepingWait>();
}

// Installing in the initialiser hands the previous hook to the destructor; nested scripted hooks
// must therefore end in reverse order of creation.
ScriptedWaitHook::ScriptedWaitHook() : m_previous(WaitHook::install(this)) {}

ScriptedWaitHook::~ScriptedWaitHook()
{
    WaitHook::install(m_previous);
}

std::unique_ptr<WaitHook::Wait> ScriptedWaitHook::begin()
{
    ++waits;
    return std::make_unique<ScriptedTurn>(step);
}
