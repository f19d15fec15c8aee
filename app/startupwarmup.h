#pragma once

#include <future>
#include <thread>

// Loads, on a second core, what the first window will need from the system (the font
// configuration and font list, the image format plugins, the comms server plugin and the
// libraries behind them) while the GUI thread sets up the application. Nothing it does
// is seen by the program: the same loads on the GUI thread then find everything in place.
class StartupWarmUp
{
public:
    StartupWarmUp(); // before the application object
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // The application object exists: what needs it may load now.
    void applicationReady();
    // Waits for the loads to end; call it while the application object still exists.
    void finish();

private:
    std::promise<bool> m_application;
    bool m_told = false;
    std::thread m_thread;
};
