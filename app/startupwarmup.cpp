#include "startupwarmup.h"

#include "platform/folders.h"

#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace {

// Maps each shared object in `folder` into the process. The handles are kept for the
// life of the process: the plugin loader opens the same files again later and finds
// them in place.
void PreloadFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.so")}, QDir::Files))
        ::dlopen(QFile::encodeName(dir.filePath(name)).constData(), RTLD_LAZY | RTLD_LOCAL);
}

} // namespace

StartupWarmUp::StartupWarmUp()
{
    m_thread = std::thread([application = m_application.get_future()]() mutable {
        FcInit();
        const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        PreloadFolder(plugins + QStringLiteral("/imageformats"));
        PreloadFolder(plugins + QStringLiteral("/iconengines"));
        PreloadFolder(Folders::pluginFolder());
        // The font list belongs to the application's font database, which is safe to
        // fill from any thread once the application object exists.
        if (application.get())
            QFontDatabase::families();
    });
}

StartupWarmUp::~StartupWarmUp()
{
    finish();
}

void StartupWarmUp::finish()
{
    if (!m_told) {
        m_told = true;
        m_application.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void StartupWarmUp::applicationReady()
{
    if (m_told)
        return;
    m_told = true;
    m_application.set_value(true);
}
