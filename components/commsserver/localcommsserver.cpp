#include "localcommsserver.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>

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
    // A record has no room for the drive model: the set keeps the one it has.
    CommsSettings settings = CommsSettings::fromRecord(in);
    CommsSettings stored;
    if (CommsSettings::load(name, stored))
        settings.driveModel = stored.driveModel;
    return settings.save(name) ? 0 : toCode(SettingsResult::NotWritten);
}

std::int32_t LocalCommsServer::SetSettings(const CommsSettingsRecord& in)
{
    CommsSettings settings = CommsSettings::fromRecord(in);
    {
        // A record has no room for the drive model: the current one stays.
        std::lock_guard lock(m_mutex);
        settings.driveModel = m_settings.driveModel;
    }
    apply(settings);
    return 0;
}

std::int32_t LocalCommsServer::ApplyNamedCommsSettings(const QString& name)
{
    CommsSettings settings;
    if (!CommsSettings::load(name, settings))
        return toCode(SettingsResult::NotFound);
    apply(settings);
    return 0;
}

void LocalCommsServer::apply(const CommsSettings& settings)
{
    {
        std::lock_guard lock(m_mutex);
        if (settings == m_settings)
            return;
        m_settings = settings;
        ++m_settingsGeneration;
    }
    m_wake.notify_all();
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
