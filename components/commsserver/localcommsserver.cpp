#include "localcommsserver.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace {

const QEvent::Type kRelayEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the registered window's thread. The I/O thread posts to the relay (which
// the server owns and deletes only after taking it out of reach), and the relay checks
// the window there: a window destroyed on its own thread is never posted to.
class NotifyRelay final : public QObject
{
public:
    NotifyRelay(QObject* window, int message) : m_window(window), m_message(message) {}

    bool event(QEvent* e) override
    {
        if (e->type() != kRelayEvent)
            return QObject::event(e);
        if (m_window)
            QCoreApplication::postEvent(m_window, new CommsDataEvent(m_message, kCommsDataWParam));
        return true;
    }

private:
    QPointer<QObject> m_window;
    int m_message;
};

void releaseRelay(std::unique_ptr<QObject> relay)
{
    if (!relay)
        return;
    if (relay->thread() == QThread::currentThread() || !relay->thread()->isRunning())
        relay.reset();
    else
        relay.release()->deleteLater();
}

bool sameObject(const ObjectRecord& a, const ObjectRecord& b)
{
    return a.objectType == b.objectType && a.menu == b.menu && a.parameter == b.parameter &&
           a.arrayIndex == b.arrayIndex && a.bitNumber == b.bitNumber;
}

ObjectRecord identityOf(const ObjectRecord& record)
{
    ObjectRecord r;
    r.objectType = record.objectType;
    r.menu = record.menu;
    r.parameter = record.parameter;
    r.arrayIndex = record.arrayIndex;
    r.bitNumber = record.bitNumber;
    return r;
}

constexpr double kIdleWaitMs = 50.0;

// Asks that the calling lane run as soon as it wakes, ahead of ordinary work (a build, a
// busy window): its slots may be a millisecond apart, and under Linux's ordinary policy a
// woken thread may wait several milliseconds for a busy processor. Qt's
// TimeCriticalPriority says nothing under that policy. The lowest round-robin real-time
// priority, so that lanes take turns and the kernel's own threads come first; without the
// right to it (most users) the lane keeps the ordinary policy.
void runPromptly()
{
#ifdef __linux__
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
#endif
}

// The first multiple of `periodMs` on the clock after `ms`.
double nextSlotAfter(double ms, double periodMs)
{
    return (std::floor(ms / periodMs) + 1) * periodMs;
}

} // namespace

LocalCommsServer::LocalCommsServer(const Clock& clock, TransportFactory factory)
    : m_clock(clock), m_factory(std::move(factory))
{
    // Under the lock, so that a lane between its look at the clock and its sleep hears it.
    m_clockMoved = m_clock.onMoved([this] {
        std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    });
    std::lock_guard lock(m_mutex);
    ensureLane(QString());
}

LocalCommsServer::~LocalCommsServer()
{
    m_clockMoved.reset();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // No lane is created once m_stop is set, so the map is stable here. A lane waiting for
    // a silent drive waits in an event loop (or checks for interruption): ending those
    // lets it give up at once instead of holding the program's exit for its timeout.
    for (auto& [key, lane] : m_lanes) {
        lane.thread->requestInterruption();
        lane.thread->quit();
    }
    for (auto& [key, lane] : m_lanes) {
        // quit() only reaches event loops running when it is called; a lane about to
        // start one is told again.
        while (!lane.thread->wait(QDeadlineTimer(100)))
            lane.thread->quit();
    }
    for (auto& [id, user] : m_users)
        releaseRelay(std::move(user.relay));
}

void LocalCommsServer::applyBit(ObjectRecord& record)
{
    const int n = record.bitNumber;
    if (n < 1 || n > 32)
        return;
    if (ObjectRecord::isIntegerType(record.objectType)) {
        record.rawValue =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(record.rawValue) >> (n - 1)) & 1u);
        record.decimals = 0;
    } else {
        const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(record.floatValue));
        record.floatValue = static_cast<double>((whole >> (n - 1)) & 1u);
    }
}

void LocalCommsServer::stamp(ObjectRecord& record, double timeMs)
{
    if (ObjectRecord::isIntegerType(record.objectType))
        record.floatValue = timeMs;
    else // the record has only 32 bits for it here: the time wraps modulo 2^32 ms
        record.rawValue = static_cast<std::int32_t>(static_cast<std::int64_t>(std::floor(timeMs)));
}

// ---- users ----

std::int32_t LocalCommsServer::registerUser(QObject* window, std::int32_t message)
{
    std::unique_lock lock(m_mutex);
    // A protocol is spoken when the I/O thread could make its transport. That lane may be
    // busy with a silent node first (a serial line has one lane for all nodes): wait no
    // longer than a request may take.
    const auto bound = std::chrono::duration<double, std::milli>(requestBoundMs(m_settings));
    if (!m_applied.wait_for(lock, bound,
                            [this] { return m_stop || m_appliedGeneration == m_settingsGeneration; }))
        return toCode(CommsResult::CommsFailure);
    if (!m_transportAvailable)
        return toCode(CommsResult::ProtocolNotAvailable);
    const std::int32_t id = m_nextUser++;
    User& user = m_users[id];
    if (window) {
        auto relay = std::make_unique<NotifyRelay>(window, message);
        if (window->thread() != relay->thread())
            relay->moveToThread(window->thread());
        user.relay = std::move(relay);
    }
    return id;
}

std::int32_t LocalCommsServer::RegisterUser(std::int32_t, std::int32_t, std::int32_t, const QString&)
{
    return registerUser(nullptr, 0);
}

std::int32_t LocalCommsServer::RegisterNotifyUser(std::int32_t, QObject* window, std::int32_t message,
                                                  const QString&)
{
    return registerUser(window, message);
}

std::int32_t LocalCommsServer::DeleteUser(std::int32_t user)
{
    std::unique_ptr<QObject> relay;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_users.find(user);
        if (it == m_users.end())
            return toCode(CommsResult::UnknownUser);
        relay = std::move(it->second.relay);
        m_users.erase(it);
        std::erase_if(m_loop, [user](const auto& item) { return item.second.user == user; });
        std::erase_if(m_requests, [user](const Request& r) { return r.user == user; });
    }
    releaseRelay(std::move(relay));
    return 0;
}

std::int32_t LocalCommsServer::GetServerVersion()
{
    return kVersion;
}

// ---- settings ----

std::int32_t LocalCommsServer::GetNamedSettings(const QString& name, CommsSettingsRecord& out)
{
    CommsSettings settings;
    if (!CommsSettings::load(name, settings))
        return toCode(SettingsResult::NotFound);
    out = settings.toRecord();
    return 0;
}

std::int32_t LocalCommsServer::SetNamedSettings(const QString& name, const CommsSettingsRecord& in)
{
    return CommsSettings::fromRecord(in).save(name) ? 0 : toCode(SettingsResult::NotWritten);
}

std::int32_t LocalCommsServer::SetSettings(const CommsSettingsRecord& in)
{
    const CommsSettings settings = CommsSettings::fromRecord(in);
    {
        std::lock_guard lock(m_mutex);
        if (settings == m_settings)
            return 0;
        m_settings = settings;
        ++m_settingsGeneration;
    }
    m_wake.notify_all();
    return 0;
}

std::int32_t LocalCommsServer::GetSettings(CommsSettingsRecord& out)
{
    std::lock_guard lock(m_mutex);
    out = m_settings.toRecord();
    return 0;
}

CommsSettings LocalCommsServer::currentSettings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

// ---- one-off requests ----

std::int32_t LocalCommsServer::queueRequest(std::int32_t user, const QString& nodeAddress,
                                            const ObjectRecord& record, bool write)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_users.find(user);
        if (it == m_users.end())
            return toCode(CommsResult::UnknownUser);
        User& u = it->second;
        if (u.reply == User::Reply::Pending)
            return toCode(CommsResult::Busy);
        u.reply = User::Reply::Pending;
        u.request = m_nextRequest++;
        u.requestWrite = write;
        u.replyDeadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double, std::milli>(requestBoundMs(m_settings)));
        m_requests.push_back(Request{user, u.request, write, nodeAddress, record});
        ensureLane(laneOf(nodeAddress));
    }
    m_wake.notify_all();
    return 0;
}

std::int32_t LocalCommsServer::QueueRead(std::int32_t user, const QString& nodeAddress,
                                         const ObjectRecord& record)
{
    return queueRequest(user, nodeAddress, record, false);
}

std::int32_t LocalCommsServer::QueueWrite(std::int32_t user, const QString& nodeAddress,
                                          const ObjectRecord& record)
{
    return queueRequest(user, nodeAddress, record, true);
}

bool LocalCommsServer::PollReply(std::int32_t user, std::int32_t& replyKind, std::int32_t& status)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_users.find(user);
        // Nothing to wait for must not keep a busy-polling caller spinning for ever.
        if (it == m_users.end()) {
            replyKind = 0;
            status = toCode(CommsResult::UnknownUser);
            return true;
        }
        User& u = it->second;
        if (u.reply == User::Reply::Pending && std::chrono::steady_clock::now() >= u.replyDeadline) {
            // Longer than any request may take: fail it, and drop the answer if it still comes.
            std::erase_if(m_requests, [user](const Request& r) { return r.user == user; });
            u.reply = User::Reply::Done;
            u.replyKind = u.requestWrite ? toCode(ReplyKind::WriteDone) : toCode(ReplyKind::ReadDone);
            u.replyStatus = toCode(CommsResult::CommsFailure);
        }
        if (u.reply != User::Reply::Pending) {
            replyKind = u.reply == User::Reply::Done ? u.replyKind : 0;
            status = u.reply == User::Reply::Done ? u.replyStatus : 0;
            return true;
        }
    }
    // The caller polls without sleeping: give the I/O thread the processor.
    std::this_thread::yield();
    return false;
}

void LocalCommsServer::GetReplyRecord(std::int32_t user, ObjectRecord& out)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(user);
    if (it != m_users.end() && it->second.reply == User::Reply::Done)
        out = it->second.replyRecord;
}

std::int32_t LocalCommsServer::AbandonReply(std::int32_t user)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(user);
    if (it == m_users.end())
        return toCode(CommsResult::UnknownUser);
    std::erase_if(m_requests, [user](const Request& r) { return r.user == user; });
    // A request already on its way finds its user no longer waiting for it (runRequest).
    it->second.reply = User::Reply::None;
    return 0;
}

double LocalCommsServer::requestBoundMs(const CommsSettings& settings)
{
    const double timeout = settings.responseTimeoutMs();
    return 4.0 * timeout + 1000.0;
}

// ---- loop ----

std::map<std::uint64_t, LocalCommsServer::LoopObject>::iterator
LocalCommsServer::findLoopObject(std::int32_t user, const QString& nodeAddress, const ObjectRecord& record)
{
    return std::find_if(m_loop.begin(), m_loop.end(), [&](const auto& item) {
        const LoopObject& o = item.second;
        return o.user == user && o.nodeAddress == nodeAddress && sameObject(o.record, record);
    });
}

std::int32_t LocalCommsServer::AddToLoop(std::int32_t user, std::int32_t, const QString& nodeAddress,
                                         const ObjectRecord& record, std::int32_t periodMs)
{
    const double now = m_clock.nowMs();
    {
        std::lock_guard lock(m_mutex);
        if (!m_users.count(user))
            return toCode(CommsResult::UnknownUser);
        const double period = std::max(1, periodMs);
        // Two channels on one object share one loop entry, so that taking one channel off
        // the loop leaves the other's samples flowing.
        const auto it = findLoopObject(user, nodeAddress, record);
        if (it != m_loop.end()) {
            ++it->second.references;
            it->second.periodMs = period;
            return 0;
        }
        LoopObject object;
        object.user = user;
        object.nodeAddress = nodeAddress;
        object.record = identityOf(record);
        object.periodMs = period;
        object.nextDueMs = now; // the first read: at once
        object.firstSlotMs = nextSlotAfter(now, period);
        m_loop.emplace(m_nextLoopId++, std::move(object));
        ++m_loopGeneration;
        ensureLane(laneOf(nodeAddress));
    }
    m_wake.notify_all();
    return 0;
}

std::int32_t LocalCommsServer::RemoveFromLoop(std::int32_t user, std::int32_t, const QString& nodeAddress,
                                              const ObjectRecord& record)
{
    std::lock_guard lock(m_mutex);
    if (!m_users.count(user))
        return toCode(CommsResult::UnknownUser);
    const auto it = findLoopObject(user, nodeAddress, record);
    if (it == m_loop.end())
        return toCode(CommsResult::NotOnLoop);
    if (--it->second.references == 0)
        m_loop.erase(it);
    return 0;
}

std::int32_t LocalCommsServer::GetLoopSlotsDropped(std::int32_t user, const QString& nodeAddress,
                                                   const ObjectRecord& record, std::int64_t& dropped)
{
    dropped = 0;
    std::lock_guard lock(m_mutex);
    if (!m_users.count(user))
        return toCode(CommsResult::UnknownUser);
    const auto it = findLoopObject(user, nodeAddress, record);
    if (it == m_loop.end())
        return toCode(CommsResult::NotOnLoop);
    dropped = it->second.slotsDropped;
    return 0;
}

std::int32_t LocalCommsServer::GetLoopSample(std::int32_t user, std::int32_t& ignored, QString& nodeAddress,
                                             ObjectRecord& record)
{
    ignored = 0;
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(user);
    // An unknown user has nothing queued: any other code would be taken for an object's
    // error and keep the caller's drain loop going.
    if (it == m_users.end())
        return toCode(CommsResult::QueueEmpty);
    User& u = it->second;
    if (u.queue.empty()) {
        u.eventPending = false; // drained: the next entry announces itself again
        return toCode(CommsResult::QueueEmpty);
    }
    Entry& e = u.queue.front();
    nodeAddress = std::move(e.nodeAddress);
    record = e.record;
    const std::int32_t code = e.code;
    u.queue.pop_front();
    return code;
}

std::size_t LocalCommsServer::queueLimit() const
{
    std::lock_guard lock(m_mutex);
    return m_queueLimit;
}

void LocalCommsServer::setQueueLimit(std::size_t entries)
{
    std::lock_guard lock(m_mutex);
    m_queueLimit = std::max<std::size_t>(1, entries);
}

std::size_t LocalCommsServer::loopObjectCount(std::int32_t user) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(
        m_loop.begin(), m_loop.end(), [user](const auto& item) { return item.second.user == user; }));
}

std::size_t LocalCommsServer::queuedEntries(std::int32_t user) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(user);
    return it == m_users.end() ? 0 : it->second.queue.size();
}

LocalCommsServer::Statistics LocalCommsServer::statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_statistics;
}

void LocalCommsServer::push(User& user, Entry entry)
{
    // Make room by dropping the oldest sample, never an error: an error is queued only
    // when it changes, so a lost one would never be shown. A queue of errors alone may
    // pass the limit; there are at most a few per loop object.
    if (user.queue.size() >= m_queueLimit) {
        const auto oldest = std::find_if(user.queue.begin(), user.queue.end(),
                                         [](const Entry& e) { return e.code == CommsResult::Ok; });
        if (oldest != user.queue.end()) {
            user.queue.erase(oldest);
            ++m_statistics.entriesDropped;
        }
    }
    user.queue.push_back(std::move(entry));
    if (!user.eventPending && user.relay) {
        user.eventPending = true;
        QCoreApplication::postEvent(user.relay.get(), new QEvent(kRelayEvent));
    }
}

// ---- the I/O lanes ----

QString LocalCommsServer::laneOf(const QString& nodeAddress) const
{
    return m_settings.protocol == Protocol::QrRtu ? QString() : nodeAddress;
}

void LocalCommsServer::ensureLane(const QString& key)
{
    if (m_stop || m_lanes.count(key))
        return;
    Lane& lane = m_lanes[key];
    lane.thread.reset(QThread::create([this, key] { run(key); }));
    lane.thread->setObjectName(QStringLiteral("CommsServerIo"));
    lane.thread->start(QThread::TimeCriticalPriority);
}

bool LocalCommsServer::laneHasWork(const QString& key) const
{
    return std::any_of(m_requests.begin(), m_requests.end(),
                       [&](const Request& r) { return laneOf(r.nodeAddress) == key; }) ||
           std::any_of(m_loop.begin(), m_loop.end(),
                       [&](const auto& item) { return laneOf(item.second.nodeAddress) == key; });
}

bool LocalCommsServer::transportOutdated(const QString& lane, std::uint64_t applied) const
{
    return applied != m_settingsGeneration && (lane.isEmpty() || laneHasWork(lane));
}

std::deque<LocalCommsServer::Request>::iterator LocalCommsServer::nextRequest(const QString& lane)
{
    return std::find_if(m_requests.begin(), m_requests.end(),
                        [&](const Request& r) { return laneOf(r.nodeAddress) == lane; });
}

void LocalCommsServer::run(const QString& lane)
{
    runPromptly();
    std::unique_ptr<Transport> transport;
    std::uint64_t applied = 0;
    std::vector<Due> due;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (transportOutdated(lane, applied)) {
            applied = remakeTransport(lane, transport, lock);
            continue;
        }
        Transport* current = applied == m_settingsGeneration ? transport.get() : nullptr;
        const auto request = nextRequest(lane);
        if (request != m_requests.end()) {
            runRequest(current, request, lock);
            continue;
        }
        const std::uint64_t seenLoop = m_loopGeneration;
        const double nextDue = collectDue(lane, due);
        if (!due.empty()) {
            runLoop(current, due, lock);
            continue;
        }
        waitForWork(lane, applied, seenLoop, nextDue, lock);
    }
    lock.unlock();
    transport.reset();
}

std::uint64_t LocalCommsServer::remakeTransport(const QString& lane, std::unique_ptr<Transport>& transport,
                                                std::unique_lock<std::mutex>& lock)
{
    const CommsSettings settings = m_settings;
    const std::uint64_t generation = m_settingsGeneration;
    lock.unlock();
    transport.reset();
    std::unique_ptr<Transport> made = m_factory(settings, m_clock);
    // Before the lane takes any object: what the first read would load or connect otherwise
    // costs the node's slots while other nodes' samples already run.
    if (made)
        made->prepare(lane);
    lock.lock();
    transport = std::move(made);
    if (lane.isEmpty()) {
        m_appliedGeneration = generation;
        m_transportAvailable = transport != nullptr;
        m_applied.notify_all();
    }
    return generation;
}

double LocalCommsServer::collectDue(const QString& lane, std::vector<Due>& due)
{
    const double now = m_clock.nowMs();
    double nextDue = now + kIdleWaitMs;
    due.clear();
    for (auto& [id, object] : m_loop) {
        if (laneOf(object.nodeAddress) != lane)
            continue;
        if (object.nextDueMs > now) {
            nextDue = std::min(nextDue, object.nextDueMs);
            continue;
        }
        Due d{id, object.nodeAddress, object.record, 0, true, 0.0};
        if (!object.started) {
            // A lane that got to it after its first slot reads the latest slot next: the
            // samples by a time do not depend on how soon the lane got to it. Slots before
            // its first sample are none of its losses.
            object.started = true;
            d.holdsSlot = false;
            object.nextDueMs =
                std::max(object.firstSlotMs, nextSlotAfter(now, object.periodMs) - object.periodMs);
        } else {
            const auto passed =
                static_cast<std::int64_t>(std::floor((now - object.nextDueMs) / object.periodMs));
            object.slotsDropped += passed;
            m_statistics.slotsDropped += static_cast<std::uint64_t>(passed);
            object.nextDueMs = nextSlotAfter(now, object.periodMs);
        }
        due.push_back(std::move(d));
        nextDue = std::min(nextDue, object.nextDueMs);
    }
    return nextDue;
}

void LocalCommsServer::waitForWork(const QString& lane, std::uint64_t applied, std::uint64_t seenLoop,
                                   double nextDueMs, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    QCoreApplication::processEvents();
    lock.lock();
    // Work that came while the lock was free would otherwise wait for the timeout.
    if (m_stop || nextRequest(lane) != m_requests.end() || transportOutdated(lane, applied) ||
        m_loopGeneration != seenLoop)
        return;
    const double waitMs = std::clamp(nextDueMs - m_clock.nowMs(), 0.0, kIdleWaitMs);
    if (waitMs > 0.0)
        m_wake.wait_for(lock, std::chrono::duration<double, std::milli>(waitMs));
}

void LocalCommsServer::runRequest(Transport* transport, std::deque<Request>::iterator next,
                                  std::unique_lock<std::mutex>& lock)
{
    Request request = std::move(*next);
    m_requests.erase(next);
    lock.unlock();

    ObjectRecord record = request.record;
    std::int32_t status = toCode(CommsResult::ProtocolNotAvailable);
    if (transport && request.write) {
        status = transport->write(request.nodeAddress, record);
    } else if (transport) {
        const double readMs = m_clock.nowMs();
        transport->read(request.nodeAddress, std::span(&record, 1), std::span(&status, 1));
        if (status == CommsResult::Ok) {
            applyBit(record);
            stamp(record, readMs);
        }
    }

    lock.lock();
    const auto it = m_users.find(request.user);
    if (it == m_users.end())
        return; // the user went away meanwhile
    User& u = it->second;
    if (u.reply != User::Reply::Pending || u.request != request.serial)
        return; // nobody waits for this answer any more
    u.reply = User::Reply::Done;
    u.replyKind = request.write ? toCode(ReplyKind::WriteDone) : toCode(ReplyKind::ReadDone);
    u.replyStatus = status == CommsResult::Ok ? toCode(CommsResult::ReplySuccess) : status;
    if (!request.write)
        u.replyRecord = record;
}

void LocalCommsServer::runLoop(Transport* transport, std::vector<Due>& due,
                               std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    // One read per node, so a transport can fetch neighbouring registers in one request.
    std::map<QString, std::vector<std::size_t>> byNode;
    for (std::size_t i = 0; i < due.size(); ++i)
        byNode[due[i].nodeAddress].push_back(i);
    std::vector<ObjectRecord> records;
    std::vector<std::int32_t> status;
    for (const auto& [node, indexes] : byNode) {
        records.clear();
        for (std::size_t i : indexes)
            records.push_back(due[i].record);
        status.assign(records.size(), toCode(CommsResult::ProtocolNotAvailable));
        // The moment the request goes out: a drive answers with its value of then.
        const double readMs = m_clock.nowMs();
        if (transport)
            transport->read(node, records, status);
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            Due& d = due[indexes[k]];
            d.record = records[k];
            d.status = status[k];
            d.readMs = readMs;
            if (d.status == CommsResult::Ok)
                applyBit(d.record);
        }
    }

    lock.lock();
    for (Due& d : due) {
        const auto object = m_loop.find(d.id);
        if (object == m_loop.end())
            continue; // taken off the loop while it was being read
        const auto user = m_users.find(object->second.user);
        if (user == m_users.end())
            continue;
        if (d.status != CommsResult::Ok) {
            if (d.holdsSlot) {
                ++object->second.slotsDropped;
                ++m_statistics.slotsDropped;
            }
            if (object->second.lastCode != d.status)
                push(user->second, Entry{d.nodeAddress, object->second.record, d.status});
            object->second.lastCode = d.status;
            continue;
        }
        object->second.lastCode = toCode(CommsResult::Ok);
        Entry entry{d.nodeAddress, d.record, toCode(CommsResult::Ok)};
        stamp(entry.record, d.readMs);
        push(user->second, std::move(entry));
        ++m_statistics.samplesQueued;
    }
}
