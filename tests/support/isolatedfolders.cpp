/*
 * Builds the per-process test sandbox: one temporary root folder, kept alive by a function-local
 * static, with a subfolder for each environment variable that names a home, XDG, common or
 * temporary folder. The install folder, the plugin folder and the loopback flag keep any value the
 * caller set, and otherwise get build-tree defaults.
 */
#include "isolatedfolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testsupport {
namespace {

std::unique_ptr<QTemporaryDir>& root()
{
    // A static holder keeps the QTemporaryDir, and so its folder, until the process ends. A second
    // isolateFolders() call replaces it, and the earlier root is removed.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setFolder(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    // mkpath runs first so the folder exists. The folder is then restricted to its owner before
    // its path is exported.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

void isolateFolders()
{
    root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varnesk-test-XXXXXX"));
    const QString base = root()->path();
    setFolder("HOME", base + QStringLiteral("/home"));
    setFolder("XDG_CONFIG_HOME", base + QStringLiteral("/config"));
    setFolder("XDG_DATA_HOME", base + QStringLiteral("/data"));
    setFolder("XDG_CACHE_HOME", base + QStringLiteral("/cache"));
    setFolder("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    setFolder("VARNESK_COMMON_DIR", base + QStringLiteral("/common"));
    setFolder("TMPDIR", base + QStringLiteral("/tmp"));
    // The install and plugin folders are the build tree's unless the caller chose others.
    if (qEnvironmentVariableIsEmpty("VARNESK_INSTALL_DIR"))
        qputenv("VARNESK_INSTALL_DIR", VARNESK_BUILD_DATA_DIR);
    if (qEnvironmentVariableIsEmpty("VARNESK_PLUGIN_DIR"))
        qputenv("VARNESK_PLUGIN_DIR", VARNESK_BUILD_PLUGIN_DIR);
    if (qEnvironmentVariableIsEmpty("VARNESK_LOOPBACK_ONLY"))
        qputenv("VARNESK_LOOPBACK_ONLY", "1");
}

QString isolatedRoot()
{
    // Empty until isolateFolders() has run.
    return root() ? root()->path() : QString();
}

} // namespace testsupport
