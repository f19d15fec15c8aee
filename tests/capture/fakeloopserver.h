/*
 * Stands in for the comms server, with each answer scripted by the test. sample and error queue
 * entries, and GetLoopSample hands them back first in, first out, returning each entry's code, or
 * -101 once the queue is empty. AddToLoop takes scripted answers from addCodes and records an
 * object only when the answer is 0. RemoveFromLoop records into removed, and DeleteUser clears
 * both the loop and the queue. RegisterUser and RegisterNotifyUser share one counter for ids. The
 * settings calls report the simulated protocol, and droppedSlots answers the dropped-slot queries.
 */
#pragma once

#include "components/commsserver/commsserver.h"

#include <QString>

#include <deque>
#include <map>
#include <vector>

// A comms server whose loop samples are scripted by the test.
class FakeLoopServer : public ICommsServer
{
public:
    struct Entry
    {
        // 0 for a sample, or the error code that GetLoopSample returns for this entry.
        std::int32_t code;
        QString node;
        ObjectRecord record;
    };
    struct LoopObject
    {
        QString node;
        ObjectRecord record;
        std::int32_t period;
    };

    // Filled by sample and error, drained by GetLoopSample and emptied by DeleteUser.
    std::deque<Entry> queue;
    // Only objects whose AddToLoop answer was 0.
    std::vector<LoopObject> loop;
    // Period is stored as 0, since removal carries none.
    std::vector<LoopObject> removed;
    std::deque<std::int32_t> addCodes; // codes AddToLoop answers in turn (0 when empty)
    // Returned by GetNamedSettings after it fills in the protocol, so a test can make that lookup
    // fail.
    std::int32_t namedSettingsCode = 0;
    // Shared by both registration calls, so the ids run 1, 2, 3, ... across them.
    int users = 0;
    // The window from the latest RegisterNotifyUser.
    QObject* window = nullptr;

    // A sample of an integer object (type 1) stamped at `stampMs`.
    void sample(const QString& node, int menu, int parameter, std::int32_t raw, double stampMs,
                int decimals = 0, int bit = 0)
    {
        ObjectRecord r;
        r.objectType = 1;
        r.menu = menu;
        r.parameter = parameter;
        r.rawValue = raw;
        // The time stamp travels in floatValue, not rawValue.
        r.floatValue = stampMs;
        r.decimals = decimals;
        r.bitNumber = bit;
        queue.push_back({0, node, r});
    }
    void error(const QString& node, int menu, int parameter, std::int32_t code)
    {
        // Only type, menu and parameter are set; the value fields keep their defaults.
        ObjectRecord r;
        r.objectType = 1;
        r.menu = menu;
        r.parameter = parameter;
        queue.push_back({code, node, r});
    }

    std::int32_t RegisterUser(std::int32_t, std::int32_t, std::int32_t, const QString&) override
    {
        return ++users;
    }
    std::int32_t DeleteUser(std::int32_t) override
    {
        loop.clear();
        queue.clear();
        return 0;
    }
    // A fixed version number, whatever the caller.
    std::int32_t GetServerVersion() override { return 0x10300; }
    std::int32_t GetNamedSettings(const QString&, CommsSettingsRecord& out) override
    {
        out.setProtocol(protocolId(Protocol::Simulated));
        return namedSettingsCode;
    }
    std::int32_t SetSettings(const CommsSettingsRecord&) override { return 0; }
    std::int32_t GetSettings(CommsSettingsRecord& out) override
    {
        out.setProtocol(protocolId(Protocol::Simulated));
        return 0;
    }
    std::int32_t QueueRead(std::int32_t, const QString&, const ObjectRecord&) override { return 0; }
    std::int32_t QueueWrite(std::int32_t, const QString&, const ObjectRecord&) override { return 0; }
    std::int32_t RegisterNotifyUser(std::int32_t, QObject* w, std::int32_t, const QString&) override
    {
        window = w;
        return ++users;
    }
    std::int32_t AddToLoop(std::int32_t, std::int32_t, const QString& node, const ObjectRecord& record,
                           std::int32_t period) override
    {
        std::int32_t code = 0;
        // Once the scripted codes run out, every later add succeeds.
        if (!addCodes.empty()) {
            code = addCodes.front();
            addCodes.pop_front();
        }
        if (code == 0)
            loop.push_back({node, record, period});
        return code;
    }
    std::int32_t RemoveFromLoop(std::int32_t, std::int32_t, const QString& node,
                                const ObjectRecord& record) override
    {
        removed.push_back({node, record, 0});
        return 0;
    }
    std::int32_t GetLoopSample(std::int32_t, std::int32_t&, QString& node, ObjectRecord& record) override
    {
        if (queue.empty())
            return -101;
        // Copied before pop_front destroys the front element.
        const Entry e = queue.front();
        queue.pop_front();
        node = e.node;
        record = e.record;
        return e.code;
    }
    bool PollReply(std::int32_t, std::int32_t& kind, std::int32_t& status) override
    {
        // Every poll succeeds at once with the same kind and status.
        kind = 17;
        status = 1;
        return true;
    }
    std::int32_t SetNamedSettings(const QString&, const CommsSettingsRecord&) override { return 0; }
    void GetReplyRecord(std::int32_t, ObjectRecord&) override {}
    // Lost sample slots by node and parameter number, as the server counts them.
    std::map<std::pair<QString, int>, std::int64_t> droppedSlots;
    std::int32_t GetLoopSlotsDropped(std::int32_t, const QString& node, const ObjectRecord& record,
                                     std::int64_t& dropped) override
    {
        // The key folds menu and parameter into one number, e.g. menu 10, parameter 40 gives
        // 10040.
        const auto it = droppedSlots.find({node, record.menu * 1000 + record.parameter});
        // A pair never set reports 0 dropped, and the call itself always returns 0.
        dropped = it == droppedSlots.end() ? 0 : it->second;
        return 0;
    }
};
