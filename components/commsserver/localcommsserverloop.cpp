#include "localcommsserver.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace {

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

std::size_t LocalCommsServer::loopObjectCount(std::int32_t user) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(
        m_loop.begin(), m_loop.end(), [user](const auto& item) { return item.second.user == user; }));
}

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
