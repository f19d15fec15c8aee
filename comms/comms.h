#pragma once

#include "objectrecord.h"

#include "drive/commsresult.h"

#include <QString>

#include <cstdint>
#include <mutex>

class ICommsServer;
class QObject;

// The program's only door to the comms server: registers the program as a user, applies
// its named comms settings, runs one-off reads and writes, manages the comms loop of a
// recording and turns the server's error codes into messages for the user.
// Only the GUI thread calls it.
class CComms
{
public:
    // Results are CommsResult codes: the link's own (Failed, UnexpectedReply, NotRegistered,
    // Busy, NoReply) and the server's, passed through unchanged.
    static constexpr std::int32_t kDefaultRetries = 5;
    // How long a read or write waits for its reply at most: a connect and an answer at the
    // longest response timeout the settings allow (60 s), after the loop round in progress.
    static constexpr std::int64_t kDefaultReplyBoundMs = 4 * 60'000 + 1'000;
    // How long a node address may be when it comes back with a loop sample.
    static constexpr int kAddressBufferChars = 100;

    // Creates the server through its plugin; never fails (the server may be null).
    CComms();
    // Uses `server` (not owned; may be null).
    explicit CComms(ICommsServer* server);
    // A user still registered is deleted, so the server stops serving it.
    virtual ~CComms();
    CComms(const CComms&) = delete;
    CComms& operator=(const CComms&) = delete;

    // Extra attempts of a failed read or write; 5 when n, taken as unsigned, exceeds 10.
    void SetRetries(std::int32_t n);

    // Register as a user for one-off requests, or for the loop with data announced to
    // `window`. A refusal is shown to the user; true when a user id > 0 was given.
    bool OpenForRequests();
    bool OpenForLoop(QObject* window);
    // Deletes the user (and with it every loop object); true when unregistered.
    bool Close();

    // Current server settings -> the named set; false when there is no name.
    bool StoreCurrentSettings();
    // The named set -> the current server settings; false when it cannot be applied.
    bool ApplyNamedSettings();
    // The protocol id of the named set (the current set when no name is given). Without a
    // server the named set's file is read and written here, the default protocol when
    // there is none.
    std::int32_t GetProtocol();
    // GetProtocol of a comms link made for the named set alone.
    static std::int32_t ProtocolOf(const QString& settingsName);
    void SetProtocol(std::int32_t id);

    // Reads and writes wait for their reply through the installed WaitHook (the GUI keeps
    // painting and offers Cancel) for at most `ms`; a cancelled or overlong wait gives
    // toCode(CommsResult::NoReply), and the server drops the late reply.
    void setReplyBoundMs(std::int64_t ms) { m_replyBoundMs = ms; }
    std::int64_t replyBoundMs() const { return m_replyBoundMs; }

    // One queued read; fills the value, time stamp and decimals of `record`. 0 or an error code.
    std::int32_t ReadObject(const QString& address, ObjectRecord& record);
    // One queued write of the raw `value` with its decimal places. 0 or an error code.
    std::int32_t WriteObject(const QString& address, std::int32_t menu, std::int32_t parameter,
                             std::int32_t value, std::int32_t decimals);
    // The above, tried again up to `retries` times while it fails (but not after a wait the
    // user cancelled or that ran out); the last result.
    std::int32_t ReadWithRetry(const QString& address, ObjectRecord& record);
    std::int32_t WriteWithRetry(const QString& address, std::int32_t menu, std::int32_t parameter,
                                std::int32_t value, std::int32_t decimals);

    // The server's code; 0 = the object is on (or off) the loop.
    std::int32_t AddToLoop(const QString& address, const ObjectRecord& record, std::int32_t periodMs);
    std::int32_t RemoveFromLoop(const QString& address, const ObjectRecord& record);
    // 0 = a sample, toCode(CommsResult::QueueEmpty) = none left, else the error code of the object named by
    // `address` and `record`; toCode(CommsResult::Failed) when the server call itself failed.
    std::int32_t NextLoopSample(QString& address, ObjectRecord& record);
    // Sample slots of a loop object that the server could not fill; 0 when it cannot say.
    std::int64_t LoopSlotsDropped(const QString& address, const ObjectRecord& record);

    const QString& settingsName() const { return m_settingsName; }
    void setSettingsName(const QString& name) { m_settingsName = name; }

    std::int32_t lastStatus() const { return m_lastStatus; }
    std::int32_t retries() const { return m_retries; }
    std::int32_t userId() const { return m_userId; }
    bool hasUser() const { return m_userId > 0; }
    bool isBusy() const;
    ICommsServer* server() const { return m_server; }

private:
    class BusyGuard;

    ICommsServer& Server() const;
    bool Register(std::int32_t id);
    bool TryAcquire();
    void Release();
    std::int32_t AwaitReply(std::int32_t& kind, std::int32_t& status);
    CommsSettingsRecord ReadSet();

    std::int32_t m_lastStatus = 0;
    ICommsServer* m_server = nullptr;
    std::int32_t m_retries = kDefaultRetries;
    std::int32_t m_userId = -1;
    std::int32_t m_busy = 0;
    std::int64_t m_replyBoundMs = kDefaultReplyBoundMs;
    QString m_settingsName;
    mutable std::mutex m_lock;
};
