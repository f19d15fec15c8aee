#include "plugin.h"

#include "dlgcommssettings.h"
#include "localcommsserver.h"
#include "nodecheck.h"
#include "platform/clock.h"

#include <QCoreApplication>

namespace {

CommsServerPlugin* g_plugin = nullptr;

} // namespace

CommsServerPlugin::CommsServerPlugin() = default;

CommsServerPlugin::~CommsServerPlugin()
{
    if (g_plugin == this)
        g_plugin = nullptr;
}

void CommsServerPlugin::shutdown()
{
    if (g_plugin)
        g_plugin->m_server.reset();
}

ICommsServer* CommsServerPlugin::server()
{
    // Made on first use, on the caller's (the GUI) thread, so that its I/O thread only
    // runs in processes that talk to drives.
    if (!m_server) {
        m_server = std::make_unique<LocalCommsServer>(Clock::system());
        // The plugin outlives the application object and the statics its I/O thread
        // uses (the clock): stop that thread while the application still exists.
        g_plugin = this;
        qAddPostRoutine(&CommsServerPlugin::shutdown);
    }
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
