#include "folders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString fromEnvironment(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::cleanPath(value.isEmpty() ? fallback : value);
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
    return fromEnvironment("VARNESK_INSTALL_DIR", QStringLiteral(VARNESK_INSTALL_DATADIR));
}

QString pluginFolder()
{
    return fromEnvironment("VARNESK_PLUGIN_DIR", QStringLiteral(VARNESK_INSTALL_PLUGINDIR));
}

QString userFolder(const QString& language)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return made(data + QLatin1Char('/') + QLatin1String(kCompany) + QLatin1Char('/') + QLatin1String(kProgram),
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
