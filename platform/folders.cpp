#include "folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString fromEnvironment(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::cleanPath(value.isEmpty() ? fallback : value);
}

// A folder of the prefix the running executable belongs to: the build tree and an install
// have the same shape, so the program runs from either, wherever the prefix lies.
QString besideExecutable(const char* relative)
{
    // Without an application object yet, the kernel still knows the executable.
    const QString bin = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return bin + QLatin1Char('/') + QLatin1String(relative);
}

// Appends the language level (when there is one) and creates the folder.
QString made(QString base, const QString& language)
{
    if (!language.isEmpty())
        base += QLatin1Char('/') + language;
    return QDir().mkpath(base) ? base : QString();
}

} // namespace

namespace Folders {

QString installFolder()
{
    return fromEnvironment("VARNESK_INSTALL_DIR", besideExecutable(VARNESK_BIN_TO_DATADIR));
}

QString pluginFolder()
{
    return fromEnvironment("VARNESK_PLUGIN_DIR", besideExecutable(VARNESK_BIN_TO_PLUGINDIR));
}

QString userFolder(const QString& language)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return made(data + QLatin1Char('/') + QLatin1String(kCompany) + QLatin1Char('/') +
                    QLatin1String(kProgram),
                language);
}

QString commonFolder(const QString& language)
{
    return made(fromEnvironment("VARNESK_COMMON_DIR", QStringLiteral("/var/lib/dornwick/varnesk")), language);
}

QString helpFolder(const QString& language)
{
    const QString help = installFolder() + QStringLiteral("/help/");
    if (!language.isEmpty() && QDir(help + language).exists())
        return help + language + QLatin1Char('/');
    return help + QStringLiteral("english/");
}

QString userConfigFile(const QString& name)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + kCompany;
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QString tempFolder()
{
    return QDir::tempPath();
}

QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? tempFolder() : runtime;
}

} // namespace Folders
