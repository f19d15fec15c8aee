// A comms server plugin that reports version 1.1.5, older than the program accepts.
#include "components/commsserver/commsserver.h"

#include <QObject>

namespace {

// An ICommsServer whose only informative answer is its version; every other call does nothing with
// its arguments and returns a fixed value, or nothing.
class OldServer final : public ICommsServer
{
public:
    std::int32_t RegisterUser(std::int32_t, std::int32_t, std::int32_t, const QString&) override
    {
        return -1;
    }
    std::int32_t DeleteUser(std::int32_t) override { return -1; }
    // The version packed one part per byte, high to low, giving 1.1.5.
    std::int32_t GetServerVersion() override { return 0x010105; }
    std::int32_t GetNamedSettings(const QString&, CommsSettingsRecord&) override { return -1; }
    std::int32_t SetSettings(const CommsSettingsRecord&) override { return -1; }
    std::int32_t GetSettings(CommsSettingsRecord&) override { return -1; }
    std::int32_t QueueRead(std::int32_t, const QString&, const ObjectRecord&) override { return -1; }
    std::int32_t QueueWrite(std::int32_t, const QString&, const ObjectRecord&) override { return -1; }
    std::int32_t RegisterNotifyUser(std::int32_t, QObject*, std::int32_t, const QString&) override
    {
        return -1;
    }
    std::int32_t AddToLoop(std::int32_t, std::int32_t, const QString&, const ObjectRecord&,
                           std::int32_t) override
    {
        return -1;
    }
    std::int32_t RemoveFromLoop(std::int32_t, std::int32_t, const QString&, const ObjectRecord&) override
    {
        return -1;
    }
    std::int32_t GetLoopSample(std::int32_t, std::int32_t&, QString&, ObjectRecord&) override { return -101; }
    bool PollReply(std::int32_t, std::int32_t&, std::int32_t&) override { return true; }
    std::int32_t SetNamedSettings(const QString&, const CommsSettingsRecord&) override { return -1; }
    void GetReplyRecord(std::int32_t, ObjectRecord&) override {}
};

} // namespace

// A Qt plugin object whose metadata names the provider interface and reads oldserver.json;
// server() hands out the one OldServer it owns.
class OldServerPlugin final : public QObject, public ICommsServerProvider
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ICommsServerProvider_iid FILE "oldserver.json")
    Q_INTERFACES(ICommsServerProvider)

public:
    // Returns a pointer to the member, so the server lives exactly as long as the plugin object.
    ICommsServer* server() override { return &m_server; }
    // No node check or settings dialog is offered: both factories return null.
    std::unique_ptr<INodeCheck> createNodeCheck() override { return nullptr; }
    std::unique_ptr<ICommsSettingsDialog> createSettingsDialog() override { return nullptr; }

private:
    OldServer m_server;
};

#include "oldserver.moc"
