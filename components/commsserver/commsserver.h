#pragma once

#include "objectrecord.h"

#include "drive/protocol.h"

#include <QEvent>
#include <QString>
#include <QtPlugin>

#include <cstdint>
#include <memory>

class QObject;
class QWidget;

// The drive comms server's contract: every call the program makes, with the
// arguments, results and order it relies on. Failures that the original server
// raised as failing result codes are thrown as ComError.
namespace CommsServerIds {
inline constexpr const char* kServerClassId = "{657A0C21-A7E7-402A-B75D-E4C02E44622F}";
inline constexpr const char* kNodeCheckClassId = "{B8BD89C5-C237-4EAE-948F-3EF84C9C0261}";
inline constexpr const char* kSettingsDialogClassId = "{8512E861-73C7-4AA3-A194-96282AEB3C0A}";
// The oldest server the program accepts: 1.2.0 packed as major << 16 | minor << 8 | build.
inline constexpr std::int32_t kRequiredVersion = 0x10200;
} // namespace CommsServerIds

// The data message: posted to a registered window when loop samples or errors are
// queued. Its event type is the registered message number (1315); wParam is 60.
inline constexpr int kCommsDataMessage = 1315;
inline constexpr int kCommsDataWParam = 60;

class CommsDataEvent : public QEvent
{
public:
    CommsDataEvent(int message, int wParam) : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam) {}
    int wParam() const { return m_wParam; }

private:
    int m_wParam;
};

class ICommsServer
{
public:
    virtual ~ICommsServer() = default;

    // A user id > 0, or an error code: -8, -15, -16 (protocol not available), other <= 0.
    virtual std::int32_t RegisterUser(std::int32_t kind, std::int32_t reserved1, std::int32_t reserved2,
                                      const QString& clientName) = 0;
    // 0 = removed; the user's loop objects and queued samples go with it.
    virtual std::int32_t DeleteUser(std::int32_t user) = 0;
    virtual std::int32_t GetServerVersion() = 0;
    // 0 = found and filled.
    virtual std::int32_t GetNamedSettings(const QString& name, CommsSettingsRecord& out) = 0;
    // 0 = applied as the current settings.
    virtual std::int32_t SetSettings(const CommsSettingsRecord& in) = 0;
    virtual std::int32_t GetSettings(CommsSettingsRecord& out) = 0;
    // 0 = queued; the outcome is awaited with PollReply.
    virtual std::int32_t QueueRead(std::int32_t user, const QString& nodeAddress,
                                   const ObjectRecord& record) = 0;
    virtual std::int32_t QueueWrite(std::int32_t user, const QString& nodeAddress,
                                    const ObjectRecord& record) = 0;
    // As RegisterUser; loop data are announced to `window` by posting a CommsDataEvent
    // of type `message` with wParam 60.
    virtual std::int32_t RegisterNotifyUser(std::int32_t kind, QObject* window, std::int32_t message,
                                            const QString& clientName) = 0;
    // 0 = the object is polled every periodMs.
    virtual std::int32_t AddToLoop(std::int32_t user, std::int32_t reserved, const QString& nodeAddress,
                                   const ObjectRecord& record, std::int32_t periodMs) = 0;
    virtual std::int32_t RemoveFromLoop(std::int32_t user, std::int32_t reserved, const QString& nodeAddress,
                                        const ObjectRecord& record) = 0;
    // 0 = one sample delivered (value and time stamp on the shared clock); -101 = queue
    // empty; any other value = error code of the object named by address and record.
    virtual std::int32_t GetLoopSample(std::int32_t user, std::int32_t& ignored, QString& nodeAddress,
                                       ObjectRecord& record) = 0;
    // True once the queued request has finished; kind 17 = read done, 18 = write
    // done; status 1 = success, else the error code.
    virtual bool PollReply(std::int32_t user, std::int32_t& replyKind, std::int32_t& status) = 0;
    // 0 = stored under the name.
    virtual std::int32_t SetNamedSettings(const QString& name, const CommsSettingsRecord& in) = 0;
    virtual void GetReplyRecord(std::int32_t user, ObjectRecord& out) = 0;
    // Our own addition: how many sample slots of a loop object got no sample (a read that
    // came late or failed). 0, or -104 when the object is not on the user's loop. A server
    // that does not count them reports none.
    virtual std::int32_t GetLoopSlotsDropped(std::int32_t /*user*/, const QString& /*nodeAddress*/,
                                             const ObjectRecord& /*record*/, std::int64_t& dropped)
    {
        dropped = 0;
        return 0;
    }
    // Our own addition: the caller stopped waiting for its queued read or write. The
    // request is dropped, or its reply thrown away when it comes, so that the user can
    // queue the next one at once. 0, or -11 for an unknown user.
    virtual std::int32_t AbandonReply(std::int32_t /*user*/) { return 0; }
    // Our own addition: the set stored under `name` becomes the current settings, whole,
    // with the drive model that a settings record has no room for. 0, or the code of the
    // failing step. A server without it applies the set's record.
    virtual std::int32_t ApplyNamedCommsSettings(const QString& name)
    {
        CommsSettingsRecord record;
        if (const std::int32_t code = GetNamedSettings(name, record); code != 0)
            return code;
        return SetSettings(record);
    }
};

// Checks that a node answers over the chosen protocol.
class INodeCheck
{
public:
    virtual ~INodeCheck() = default;
    virtual void StartCheck(const QString& nodeAddress) = 0;
    // Called every 10 ms until done; result 0 = the node cannot be reached.
    virtual void PollCheck(std::int32_t& result, bool& done) = 0;
};

// The modal dialog that edits a named comms settings set.
class ICommsSettingsDialog
{
public:
    virtual ~ICommsSettingsDialog() = default;
    // flags 0x4000 while a recording runs (the protocol cannot change then). Returns 1
    // when the settings were changed and must be applied.
    virtual std::int32_t ShowCommsSettings(QWidget* owner, const QString& settingsName,
                                           std::int32_t flags) = 0;
};

// What the comms server plugin's root object offers.
class ICommsServerProvider
{
public:
    virtual ~ICommsServerProvider() = default;
    // The one server of this process, shared by every user; owned by the plugin.
    virtual ICommsServer* server() = 0;
    virtual std::unique_ptr<INodeCheck> createNodeCheck() = 0;
    virtual std::unique_ptr<ICommsSettingsDialog> createSettingsDialog() = 0;
};

#define ICommsServerProvider_iid "com.dornwick.varnesk.ICommsServerProvider/1.0"
Q_DECLARE_INTERFACE(ICommsServerProvider, ICommsServerProvider_iid)

// Client side: find the components through the plugin folder by class identifier.
namespace CommsComponents {
// The server, or nullptr when no plugin serves its class identifier.
ICommsServer* createServer();
// Throw ComError (class not registered) when no plugin serves the class identifier.
std::unique_ptr<INodeCheck> createNodeCheck();
std::unique_ptr<ICommsSettingsDialog> createSettingsDialog();
} // namespace CommsComponents
