#include "plugin.h"

#include "dlgcommssettings.h"
#include "localcommsserver.h"
#include "nodecheck.h"
#include "platform/clock.h"

CommsServerPlugin::CommsServerPlugin() = default;

CommsServerPlugin::~CommsServerPlugin() = default;

ICommsServer* CommsServerPlugin::server()
{
    // Made on first use, on the caller's (the GUI) thread, so that its I/O thread only
    // runs in processes that talk to drives.
    if (!m_server)
        m_server = std::make_unique<LocalCommsServer>(Clock::system());
    return m_server.get();
}

std::unique_ptr<INodeCheck> CommsServerPlugin::createNodeCheck()
{
    return std::make_unique<NodeCheck>(*server());
}

std::unique_ptr<ICommsSettingsDialog> CommsServerPlugin::createSettingsDialog()
{
    return std::make_unique<CommsSettingsDialogObject>();
}
