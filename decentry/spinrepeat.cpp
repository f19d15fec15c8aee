/*
 * Times one spin: press() starts it, stepped() records each step, and release() ends it.
 */
#include "spinrepeat.h"

namespace Velquist {

bool SpinRepeat::press(qint64 now)
{
    if (m_running)
        return false;
    m_running = true;
    m_stepped = false;
    m_pressedAt = now;
    return true;
}

bool SpinRepeat::release()
{
    const bool owed = m_running && !m_stepped;
    m_running = false;
    return owed;
}

qint64 SpinRepeat::nextStepAt(int delayMs, int speedMs) const
{
    // With a delay of 200 and a speed of 100, a press at 1000 is due at 1200; after a step at
    // 1200, the next is due at 1300.
    return m_stepped ? m_lastStepAt + speedMs : m_pressedAt + delayMs;
}

void SpinRepeat::stepped(qint64 now)
{
    m_stepped = true;
    m_lastStepAt = now;
}

} // namespace Velquist
