#pragma once

#include <QtGlobal>

namespace Velquist {

// When the steps of a held spin button fall due: the first when the button is released
// or SpinDelay has passed, whichever comes first, then one every SpinSpeed while it
// stays down. Times are milliseconds on any monotonic clock.
class SpinRepeat
{
public:
    // A press starts a spin unless one is running; whether it started.
    bool press(qint64 now);
    // Ends the spin; true when it has not stepped yet, so the release owes its one step.
    bool release();
    bool running() const { return m_running; }
    // When the next step is due (only while running).
    qint64 nextStepAt(int delayMs, int speedMs) const;
    void stepped(qint64 now);

private:
    bool m_running = false;
    bool m_stepped = false;
    qint64 m_pressedAt = 0;
    qint64 m_lastStepAt = 0;
};

} // namespace Velquist
