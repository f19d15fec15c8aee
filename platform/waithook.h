#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// How the program waits for something another thread finishes (a drive's reply, a node
// check): the caller polls, and between polls the installed hook lets time pass. Headless
// (the tool, tests) it sleeps a little; the GUI keeps its windows painting and, after a
// moment, offers a way to cancel. Every wait is bounded by its caller.
class WaitHook
{
public:
    enum class End
    {
        Done,      // the awaited thing finished
        Cancelled, // the user gave up
        TimedOut   // the caller's bound passed
    };

    // One wait, from its first poll to its end; ends whatever it showed when destroyed.
    class Wait
    {
    public:
        virtual ~Wait() = default;
        // Lets a little time pass; `elapsedMs` since the wait began. False once the user
        // cancelled the wait.
        virtual bool keepWaiting(std::int64_t elapsedMs) = 0;
    };

    virtual ~WaitHook() = default;
    virtual std::unique_ptr<Wait> begin() = 0;

    // The installed hook; a HeadlessWaitHook until someone installs another.
    static WaitHook& current();
    // Installs `hook` (not owned; nullptr restores the headless one). Returns the previous.
    static WaitHook* install(WaitHook* hook);

    // Polls `finished` through the current hook until it holds, the user cancels or
    // `boundMs` have passed.
    static End await(const std::function<bool()>& finished, std::int64_t boundMs);
};

// Sleeps a millisecond between polls and never cancels.
class HeadlessWaitHook : public WaitHook
{
public:
    std::unique_ptr<Wait> begin() override;
};

// For tests: installs itself while it lives, and runs `step` at each turn of a wait, as a
// nested event loop would run the user's clicks; the wait goes on while it returns true.
class ScriptedWaitHook : public WaitHook
{
public:
    std::function<bool()> step = [] { return true; };
    int waits = 0; // waits begun

    ScriptedWaitHook();
    ~ScriptedWaitHook() override;
    ScriptedWaitHook(const ScriptedWaitHook&) = delete;
    ScriptedWaitHook& operator=(const ScriptedWaitHook&) = delete;

    std::unique_ptr<Wait> begin() override;

private:
    WaitHook* m_previous;
};
