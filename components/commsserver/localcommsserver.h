#pragma once

#include "commsserver.h"
#include "commssettings.h"
#include "platform/clock.h"
#include "transport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;
class QThread;

// The drive comms server: users, current and named settings, one-off reads and writes,
// and the comms loop. Drive traffic runs on I/O threads ("lanes") that own their
// transports; callers on other threads meet them through queues under one mutex. Each
// node has a lane of its own, so a silent or slow node holds up only itself; on a serial
// line (Modbus RTU) all nodes share one lane, since the line carries one request at a time.
//
// Loop timing: each loop object has its own period. Its first sample is read at once;
// besides, it is due at the multiples of its period on the clock after it was added (its
// slots), so that objects of one period are due together and a transport reads them in
// one request, and so that its slots do not depend on how soon its lane got to it. A
// sample is stamped with the time it was read; a slot that passed without a good read
// (a late lane, a failed read) is dropped and counted, never made up. Errors are queued
// when an object's result changes (first failure, another code), not every period: the
// scope keeps an error until a good sample arrives.
//
// Queues: each user's queue holds at most queueLimit() entries; when full the oldest
// sample is dropped (and counted), since a live display wants the newest values. Error
// entries are never dropped.
class LocalCommsServer final : public ICommsServer
{
public:
    using TransportFactory = std::function<std::unique_ptr<Transport>(const CommsSettings&, const Clock&)>;

    static constexpr std::int32_t kVersion = 0x010300; // 1.3.0
    static constexpr std::size_t kDefaultQueueLimit = 1'000'000;

    explicit LocalCommsServer(const Clock& clock, TransportFactory factory = CreateTransport);
    ~LocalCommsServer() override;
    LocalCommsServer(const LocalCommsServer&) = delete;
    LocalCommsServer& operator=(const LocalCommsServer&) = delete;

    std::int32_t RegisterUser(std::int32_t kind, std::int32_t reserved1, std::int32_t reserved2,
                              const QString& clientName) override;
    std::int32_t DeleteUser(std::int32_t user) override;
    std::int32_t GetServerVersion() override;
    std::int32_t GetNamedSettings(const QString& name, CommsSettingsRecord& out) override;
    std::int32_t SetSettings(const CommsSettingsRecord& in) override;
    std::int32_t GetSettings(CommsSettingsRecord& out) override;
    std::int32_t QueueRead(std::int32_t user, const QString& nodeAddress,
                           const ObjectRecord& record) override;
    std::int32_t QueueWrite(std::int32_t user, const QString& nodeAddress,
                            const ObjectRecord& record) override;
    std::int32_t RegisterNotifyUser(std::int32_t kind, QObject* window, std::int32_t message,
                                    const QString& clientName) override;
    std::int32_t AddToLoop(std::int32_t user, std::int32_t reserved, const QString& nodeAddress,
                           const ObjectRecord& record, std::int32_t periodMs) override;
    std::int32_t RemoveFromLoop(std::int32_t user, std::int32_t reserved, const QString& nodeAddress,
                                const ObjectRecord& record) override;
    std::int32_t GetLoopSample(std::int32_t user, std::int32_t& ignored, QString& nodeAddress,
                               ObjectRecord& record) override;
    bool PollReply(std::int32_t user, std::int32_t& replyKind, std::int32_t& status) override;
    std::int32_t SetNamedSettings(const QString& name, const CommsSettingsRecord& in) override;
    void GetReplyRecord(std::int32_t user, ObjectRecord& out) override;
    std::int32_t AbandonReply(std::int32_t user) override;
    std::int32_t ApplyNamedCommsSettings(const QString& name) override;
    std::int32_t GetLoopSlotsDropped(std::int32_t user, const QString& nodeAddress,
                                     const ObjectRecord& record, std::int64_t& dropped) override;

    // The longest a queued request may take under `settings`: the loop round the node's
    // lane is in (a connect and an answer), then the request's own connect and answer,
    // with a margin. A request still unanswered then fails with a communications failure.
    static double requestBoundMs(const CommsSettings& settings);

    CommsSettings currentSettings() const;
    std::size_t queueLimit() const;
    void setQueueLimit(std::size_t entries);
    // Loop objects of a user (an object added twice counts once).
    std::size_t loopObjectCount(std::int32_t user) const;
    std::size_t queuedEntries(std::int32_t user) const;

    struct Statistics
    {
        std::uint64_t samplesQueued = 0;
        std::uint64_t entriesDropped = 0; // a full queue lost its oldest sample
        std::uint64_t slotsDropped = 0;   // loop slots that got no sample
    };
    Statistics statistics() const;

    // Puts a transport value into a loop or reply record: the bit the record asks for
    // (bitNumber 1..32 gives bit n-1 of the raw value, decimals 0) and the time stamp in
    // the field its object type keeps it in.
    static void applyBit(ObjectRecord& record);
    static void stamp(ObjectRecord& record, double timeMs);

private:
    struct Entry
    {
        QString nodeAddress;
        ObjectRecord record;
        std::int32_t code = 0;
    };
    struct User
    {
        std::unique_ptr<QObject> relay; // posts the data message on the window's thread
        std::deque<Entry> queue;
        bool eventPending = false;
        enum class Reply
        {
            None,
            Pending,
            Done
        } reply = Reply::None;
        std::int32_t replyKind = 0;
        std::int32_t replyStatus = 0;
        ObjectRecord replyRecord;
        std::uint64_t request = 0; // the serial of the request last queued
        bool requestWrite = false;
        std::chrono::steady_clock::time_point replyDeadline;
    };
    struct LoopObject
    {
        std::int32_t user = 0;
        QString nodeAddress;
        ObjectRecord record; // identity fields only
        double periodMs = 1.0;
        double nextDueMs = 0.0;
        // Its slots are fixed when it is added: the multiples of its period after that
        // moment, whenever its lane gets to its first read.
        double firstSlotMs = 0.0;
        int references = 1;
        bool started = false;
        std::int32_t lastCode = 0;
        std::int64_t slotsDropped = 0;
    };
    struct Request
    {
        std::int32_t user = 0;
        std::uint64_t serial = 0;
        bool write = false;
        QString nodeAddress;
        ObjectRecord record;
    };
    struct Due
    {
        std::uint64_t id = 0;
        QString nodeAddress;
        ObjectRecord record;
        std::int32_t status = 0;
        bool holdsSlot = true; // false for a new object's first read, before its grid
        double readMs = 0.0;
    };
    struct Lane
    {
        std::unique_ptr<QThread> thread;
    };

    std::int32_t registerUser(QObject* window, std::int32_t message);
    // Makes `settings` the current settings; the lanes remake their transports when they differ.
    void apply(const CommsSettings& settings);
    std::int32_t queueRequest(std::int32_t user, const QString& nodeAddress, const ObjectRecord& record,
                              bool write);
    std::map<std::uint64_t, LoopObject>::iterator
    findLoopObject(std::int32_t user, const QString& nodeAddress, const ObjectRecord& record);
    QString laneOf(const QString& nodeAddress) const;
    void ensureLane(const QString& key);
    bool laneHasWork(const QString& key) const;
    // A lane's I/O thread: remakes its transport when the settings change, then runs its
    // one-off requests first and its due loop objects next, and sleeps when it has nothing.
    void run(const QString& lane);
    // The settings changed since `applied` and the lane needs a transport: the first lane
    // ("") always, since registering a user asks whether the protocol is spoken; a node's
    // lane only when it has work.
    bool transportOutdated(const QString& lane, std::uint64_t applied) const;
    // Makes and prepares the transport of the current settings with the lock released; the
    // first lane also tells registering users whether the protocol is spoken. The
    // generation applied.
    std::uint64_t remakeTransport(const QString& lane, std::unique_ptr<Transport>& transport,
                                  std::unique_lock<std::mutex>& lock);
    std::deque<Request>::iterator nextRequest(const QString& lane);
    // Every loop object of the lane that is due, with the slots it passed unread counted as
    // lost; gives when the lane's next object falls due (an idle wait away at the latest).
    double collectDue(const QString& lane, std::vector<Due>& due);
    // Lets the transports' Qt objects handle their events, then sleeps until `nextDueMs` or
    // until new work arrives.
    void waitForWork(const QString& lane, std::uint64_t applied, std::uint64_t seenLoop, double nextDueMs,
                     std::unique_lock<std::mutex>& lock);
    void runRequest(Transport* transport, std::deque<Request>::iterator request,
                    std::unique_lock<std::mutex>& lock);
    void runLoop(Transport* transport, std::vector<Due>& due, std::unique_lock<std::mutex>& lock);
    void push(User& user, Entry entry);

    const Clock& m_clock;
    TransportFactory m_factory;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // the I/O thread has work
    std::condition_variable m_applied; // the I/O thread applied the settings
    bool m_stop = false;
    CommsSettings m_settings;
    std::uint64_t m_settingsGeneration = 1;
    std::uint64_t m_appliedGeneration = 0;
    bool m_transportAvailable = false;
    std::int32_t m_nextUser = 1;
    std::map<std::int32_t, User> m_users;
    std::map<std::uint64_t, LoopObject> m_loop;
    std::uint64_t m_nextLoopId = 1;
    std::uint64_t m_loopGeneration = 0; // counts added objects, so an idle lane sees new work
    std::deque<Request> m_requests;
    std::uint64_t m_nextRequest = 1;
    std::size_t m_queueLimit = kDefaultQueueLimit;
    Statistics m_statistics;

    std::map<QString, Lane> m_lanes;  // "" is the first lane, which also makes the settings' transport
    Clock::Subscription m_clockMoved; // wakes the lanes when a manual clock is moved
};
