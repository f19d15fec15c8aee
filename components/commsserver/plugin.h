#pragma once

#include "commsserver.h"

#include <QObject>

#include <memory>

class LocalCommsServer;

// The comms server plugin's root object: one server per process on the system clock,
// node checks over it, and the settings dialog.
class CommsServerPlugin final : public QObject, public ICommsServerProvider
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ICommsServerProvider_iid FILE "commsserver.json")
    Q_INTERFACES(ICommsServerProvider)

public:
    CommsServerPlugin();
    ~CommsServerPlugin() override;

    ICommsServer* server() override;
    std::unique_ptr<INodeCheck> createNodeCheck() override;
    std::unique_ptr<ICommsSettingsDialog> createSettingsDialog() override;

private:
    static void shutdown();

    std::unique_ptr<LocalCommsServer> m_server;
};
