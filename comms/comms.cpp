/*
 * Wraps one user of the comms server. The link registers either a request user or a notify user
 * for loop sampling, then sends single object reads and writes and waits for each reply. A
 * mutex-guarded busy flag keeps requests one at a time: TryAcquire sets it, a BusyGuard clears it
 * when the request returns or throws, Close refuses while it is set, and a new registration clears
 * it. Results are int codes; m_lastStatus keeps the last request's detail. Named settings sets go
 * through the server, or through stored settings when there is no server.
 */
#include "comms.h"

#include "commstexts.h"

#include "components/commsserver/comerror.h"
#include "components/commsserver/commsserver.h"
#include "components/commsserver/commssettings.h"
#include "platform/userprompt.h"
#include "platform/waithook.h"

namespace {

const QString kClientName = QStringLiteral("Varnesk");
constexpr std::int32_t kRequestUser = 1;
constexpr std::int32_t kNotifyUser = 6;

// A failed request is tried again, but not a wait the user cancelled or that ran out.
bool WorthRetrying(std::int32_t result)
{
    // Every other code is retried, Busy included, so a link held by another request is tried again
    // at once.
    return result != CommsResult::Ok && result != CommsResult::NoReply;
}

// The comms link's own messages are plain OK boxes.
void Show(const QString& text)
{
    UserPrompt::current().message(text, UserPrompt::Icon::None);
}

} // namespace

// Clears the busy flag however the request ends, a raised server error included, so
// that one failed call does not leave the link refusing every later one with -13.
class CComms::BusyGuard
{
public:
    explicit BusyGuard(CComms& comms) : m_comms(comms) {}
    ~BusyGuard() { m_comms.Release(); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    CComms& m_comms;
};

CComms::CComms() : CComms(CommsComponents::createServer()) {}

CComms::CComms(ICommsServer* server) : m_server(server) {}

CComms::~CComms()
{
    // Only a registered user is deleted. Exceptions are swallowed because a destructor must not
    // throw.
    if (m_server && hasUser()) {
        try {
            m_server->DeleteUser(m_userId);
        } catch (...) {
            // Nothing left to tell anyone; the server drops the user with the process.
        }
    }
}

ICommsServer& CComms::Server() const
{
    if (!m_server)
        throw ComError(kHresultClassNotRegistered, "The comms server is not available");
    return *m_server;
}

void CComms::SetRetries(std::int32_t n)
{
    // The unsigned cast turns negatives into huge values, so any n outside 0..10 gives the
    // default: -1 gives kDefaultRetries, and 10 gives 10.
    m_retries = static_cast<std::uint32_t>(n) > 10u ? kDefaultRetries : n;
}

bool CComms::isBusy() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_busy != 0;
}

bool CComms::TryAcquire()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_busy)
        return false;
    m_busy = 1;
    return true;
}

void CComms::Release()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_busy = 0;
}

bool CComms::Register(std::int32_t id)
{
    m_userId = id;
    // An id below 1 is a server error code. It is still stored, and its text is shown to the user.
    if (id < 1) {
        Show(CommsResultText::goOnlineError(id));
        return false;
    }
    // A new registration starts with the link not busy.
    Release();
    return true;
}

bool CComms::OpenForRequests()
{
    return Register(Server().RegisterUser(kRequestUser, 0, 0, kClientName));
}

bool CComms::OpenForLoop(QObject* window)
{
    return Register(Server().RegisterNotifyUser(kNotifyUser, window, kCommsDataMessage, kClientName));
}

bool CComms::Close()
{
    if (!hasUser())
        return false;
    // A request in flight holds the user, so Close refuses rather than deleting it.
    if (isBusy()) {
        Show(QString::fromLatin1(CommsTexts::kStopWhileActive));
        return false;
    }
    // Starts as Failed so that a thrown ComError leaves a nonzero code.
    std::int32_t code = toCode(CommsResult::Failed);
    try {
        code = Server().DeleteUser(m_userId);
    } catch (const ComError&) {
        code = toCode(CommsResult::Failed);
    }
    if (code != 0) {
        Show(QString::fromLatin1(CommsTexts::kDeleteUserFailed));
        return false;
    }
    // -1 marks the link as having no user.
    m_userId = -1;
    Release();
    return true;
}

bool CComms::StoreCurrentSettings()
{
    if (m_settingsName.isEmpty())
        return false;
    CommsSettingsRecord record;
    // Copies the current settings into the named set; this fails on an empty name or a nonzero
    // result from either call.
    if (Server().GetSettings(record) != 0)
        return false;
    return Server().SetNamedSettings(m_settingsName, record) == 0;
}

bool CComms::ApplyNamedSettings()
{
    if (m_settingsName.isEmpty())
        return false;
    try {
        return Server().ApplyNamedCommsSettings(m_settingsName) == 0;
    } catch (const ComError&) {
        return false;
    }
}

CommsSettingsRecord CComms::ReadSet()
{
    CommsSettingsRecord record;
    // A named set not stored yet stands for the current settings, which are what the
    // program would apply; an empty record would report protocol 0, which is none.
    if (!m_settingsName.isEmpty() && Server().GetNamedSettings(m_settingsName, record) == 0)
        return record;
    // The fallback starts from an empty record, so nothing from the refused named read remains.
    record = CommsSettingsRecord{};
    Server().GetSettings(record);
    return record;
}

std::int32_t CComms::ProtocolOf(const QString& settingsName)
{
    // A temporary link answers, so the settings name of any open link is left alone.
    CComms comms;
    comms.setSettingsName(settingsName);
    return comms.GetProtocol();
}

std::int32_t CComms::GetProtocol()
{
    // With no server, the stored settings are read instead; an empty name gives their defaults.
    if (!m_server) {
        CommsSettings stored;
        CommsSettings::load(m_settingsName, stored); // no set: the defaults
        return stored.protocol;
    }
    return ReadSet().protocol();
}

void CComms::SetProtocol(std::int32_t id)
{
    // With no server and no name, nothing is changed.
    if (!m_server) {
        if (!m_settingsName.isEmpty())
            CommsSettings::saveKey(m_settingsName, &CommsSettings::protocol, id);
        return;
    }
    CommsSettingsRecord record = ReadSet();
    record.setProtocol(id);
    // An empty name writes the current settings; otherwise only the named set changes.
    if (m_settingsName.isEmpty())
        Server().SetSettings(record);
    else
        Server().SetNamedSettings(m_settingsName, record);
}

std::int32_t CComms::AwaitReply(std::int32_t& kind, std::int32_t& status)
{
    // The wait hook may run a nested event loop; a request started from it on this link
    // is refused by the busy flag (-13) instead of being interleaved with this one.
    kind = 0;
    status = 0;
    const WaitHook::End end =
        WaitHook::await([&] { return Server().PollReply(m_userId, kind, status); }, m_replyBoundMs);
    // Returns the reply kind; the request's status comes back through the status argument.
    if (end == WaitHook::End::Done)
        return kind;
    // Nobody waits for this reply any more: the server must not hold it, or keep the
    // user busy, until the drive finally answers.
    Server().AbandonReply(m_userId);
    m_lastStatus = toCode(CommsResult::NoReply);
    return toCode(CommsResult::NoReply);
}

std::int32_t CComms::ReadObject(const QString& address, ObjectRecord& record)
{
    if (!hasUser()) {
        Show(QString::fromLatin1(CommsTexts::kUserNotRegistered));
        m_lastStatus = toCode(CommsResult::NoUser);
        // Returns NotRegistered while recording NoUser as the last status.
        return toCode(CommsResult::NotRegistered);
    }
    if (!TryAcquire())
        return toCode(CommsResult::Busy);
    // The guard is made only after a successful acquire, so a Busy return never clears the flag of
    // the request holding it.
    BusyGuard guard(*this);

    m_lastStatus = 0;
    const std::int32_t queued = Server().QueueRead(m_userId, address, record);
    if (queued != 0) {
        m_lastStatus = toCode(CommsResult::NotQueued);
        // The server's queue code is returned as it is.
        return queued;
    }
    std::int32_t kind = 0;
    std::int32_t status = 0;
    const std::int32_t replied = AwaitReply(kind, status);
    if (replied == CommsResult::NoReply)
        return toCode(CommsResult::NoReply);
    if (replied != ReplyKind::ReadDone)
        return toCode(CommsResult::UnexpectedReply);
    m_lastStatus = status;
    if (status != CommsResult::ReplySuccess)
        return toCode(CommsResult::Failed);

    ObjectRecord reply;
    Server().GetReplyRecord(m_userId, reply);
    // Only the value, float value and decimals are copied back; the caller's other fields are
    // kept.
    record.rawValue = reply.rawValue;
    record.floatValue = reply.floatValue;
    record.decimals = reply.decimals;
    return toCode(CommsResult::Ok);
}

std::int32_t CComms::WriteObject(const QString& address, std::int32_t menu, std::int32_t parameter,
                                 std::int32_t value, std::int32_t decimals)
{
    if (!TryAcquire())
        return toCode(CommsResult::Busy);
    BusyGuard guard(*this);

    ObjectRecord record;
    // Object type 1 is fixed for every write.
    record.objectType = 1;
    record.menu = menu;
    record.parameter = parameter;
    record.rawValue = value;
    record.decimals = decimals;
    const std::int32_t queued = Server().QueueWrite(m_userId, address, record);
    if (queued != 0) {
        // The queue code is both kept as the last status and returned.
        m_lastStatus = queued;
        return queued;
    }
    std::int32_t kind = 0;
    std::int32_t status = 0;
    const std::int32_t replied = AwaitReply(kind, status);
    if (replied == CommsResult::NoReply)
        return toCode(CommsResult::NoReply);
    if (replied != ReplyKind::WriteDone)
        return toCode(CommsResult::UnexpectedReply);
    m_lastStatus = status;
    return status == CommsResult::ReplySuccess ? toCode(CommsResult::Ok) : toCode(CommsResult::Failed);
}

std::int32_t CComms::ReadWithRetry(const QString& address, ObjectRecord& record)
{
    std::int32_t result = ReadObject(address, record);
    // Up to m_retries extra attempts: with 3 retries, at most 4 calls.
    for (std::int32_t i = 0; WorthRetrying(result) && i < m_retries; ++i)
        result = ReadObject(address, record);
    return result;
}

std::int32_t CComms::WriteWithRetry(const QString& address, std::int32_t menu, std::int32_t parameter,
                                    std::int32_t value, std::int32_t decimals)
{
    std::int32_t result = WriteObject(address, menu, parameter, value, decimals);
    for (std::int32_t i = 0; WorthRetrying(result) && i < m_retries; ++i)
        result = WriteObject(address, menu, parameter, value, decimals);
    return result;
}

std::int32_t CComms::AddToLoop(const QString& address, const ObjectRecord& record, std::int32_t periodMs)
{
    return Server().AddToLoop(m_userId, 0, address, record, periodMs);
}

std::int32_t CComms::RemoveFromLoop(const QString& address, const ObjectRecord& record)
{
    return Server().RemoveFromLoop(m_userId, 0, address, record);
}

std::int32_t CComms::NextLoopSample(QString& address, ObjectRecord& record)
{
    try {
        std::int32_t ignored = 0;
        const std::int32_t code = Server().GetLoopSample(m_userId, ignored, address, record);
        // Keeps at most kAddressBufferChars - 1 characters of the address.
        if (address.size() >= kAddressBufferChars)
            address.truncate(kAddressBufferChars - 1);
        return code;
    } catch (const ComError&) {
        return toCode(CommsResult::Failed);
    }
}

std::int64_t CComms::LoopSlotsDropped(const QString& address, const ObjectRecord& record)
{
    std::int64_t dropped = 0;
    try {
        // Returns 0 when there is no user or the call fails or throws, so a failure reads the same
        // as no drops.
        if (!hasUser() || Server().GetLoopSlotsDropped(m_userId, address, record, dropped) != 0)
            return 0;
    } catch (const ComError&) {
        return 0;
    }
    return dropped;
}
