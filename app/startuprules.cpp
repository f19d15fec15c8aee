/*
 * Implements the start-up rules that need no window: command-line parsing, choosing a language
 * library, the single-instance lock, the D-Bus activation file and the comms-server version check.
 * The functions stand apart except for a few shared helpers: chooseLanguage uses normaliseVersion,
 * writeActivationFile uses activationFilePath and makeFileWritable, and commsServerProblem uses
 * versionText. InstanceLock owns its QLockFile for its whole life and releases it in its
 * destructor.
 */
#include "startuprules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLockFile>
#include <QPluginLoader>
#include <QStandardPaths>

namespace StartupRules {

Registration classifyRegistration(const QString& text)
{
    if (text == QLatin1String("/REGSERVER") || text == QLatin1String("/regserver"))
        return Registration::Register;
    if (text == QLatin1String("/UNREGSERVER") || text == QLatin1String("/unregserver"))
        return Registration::Unregister;
    return Registration::None;
}

QString commandLineText(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' '));
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Taken from the raw argument before the leading marks are stripped, so "--nosplash",
        // "-nosplash" and "/nosplash" all match, but a bare "nosplash" becomes the file to open.
        const bool isSwitch = a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('-'));
        QString name = a;
        while (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        // A path that starts with "/" is a file, not a switch, unless it names one.
        if (isSwitch && name.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
            result.automation = true;
        else if (isSwitch && name.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0)
            result.automation = true;
        else if (isSwitch && name.compare(QLatin1String("nosplash"), Qt::CaseInsensitive) == 0)
            result.noSplash = true;
        else if (a == QLatin1String("--smoke-test") && i + 1 < arguments.size())
            result.smokeTestOutput = arguments[++i];
        else if (a == QLatin1String("--widget-map") && i + 1 < arguments.size())
            result.widgetMapFile = arguments[++i];
        else if (a == QLatin1String("--exit-when-shown"))
            result.exitWhenShown = true;
        else if (a.startsWith(QLatin1Char('-')))
            continue; // Qt's own options and unknown switches are not files
        else if (result.fileToOpen.isEmpty())
            result.fileToOpen = a;
    }
    // Applied after the loop, so automation suppresses the splash whatever the order of the
    // arguments.
    if (result.automation)
        result.noSplash = true;
    return result;
}

QString normaliseVersion(const QString& version)
{
    QString v = version;
    v.remove(QLatin1Char(' '));
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    return v;
}

LanguageChoice chooseLanguage(const std::vector<LanguageCandidate>& candidates, const QString& programVersion)
{
    // Starts from the default with an empty path, so with no qualifying candidate the result is
    // "English" and no library.
    LanguageChoice choice{QString::fromLatin1(kDefaultLanguage), {}};
    const QString wanted = normaliseVersion(programVersion);
    for (const LanguageCandidate& c : candidates) {
        const QString description = c.strings.value(QLatin1String("FileDescription")).toString();
        const QString version = c.strings.value(QLatin1String("FileVersion")).toString();
        if (description.compare(QLatin1String(kLanguageDescription), Qt::CaseInsensitive) != 0)
            continue;
        if (normaliseVersion(version) != wanted)
            continue;
        choice = {c.strings.value(QLatin1String("Comments")).toString(), c.path};
    }
    return choice;
}

std::vector<LanguageCandidate> listLanguageLibraries(const QString& folder)
{
    std::vector<LanguageCandidate> result;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.absoluteFilePath(name);
        // Reading the metadata does not load the library.
        const QJsonObject meta = QPluginLoader(path).metaData();
        if (meta.isEmpty())
            continue;
        // The strings come from the "MetaData" object inside the plugin metadata. A library
        // without it gets an empty object, so its description is empty and it never qualifies.
        result.push_back({path, meta.value(QLatin1String("MetaData")).toObject()});
    }
    return result;
}

InstanceLock::InstanceLock(const QString& folder)
    : m_path(QDir(folder).absoluteFilePath(QLatin1String(kName))), m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead owner makes the lock stale, never its age: a first instance that has
    // run for hours keeps it.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::acquire()
{
    // The lock file cannot be created in a missing folder, so the folder is made first. tryLock(0)
    // returns at once instead of waiting for another instance to let go.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_lock->tryLock(0);
}

void InstanceLock::release()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool InstanceLock::held() const
{
    return m_lock->isLocked();
}

QString dbusServicesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dbus-1/services");
}

QString activationFilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kAutomationService) + QStringLiteral(".service");
}

bool writeActivationFile(const QString& folder, const QString& executable)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString path = activationFilePath(folder);
    if (!makeFileWritable(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray text = "[D-BUS Service]\nName=" + QByteArray(kAutomationService) + "\nExec=\"" +
                            QFile::encodeName(executable) + "\" -Automation\n";
    // Returns false on a short write or a failed flush.
    return file.write(text) == text.size() && file.flush();
}

bool removeActivationFile(const QString& folder)
{
    const QString path = activationFilePath(folder);
    // A file that is already absent counts as success, so removing twice returns true both times.
    return !QFile::exists(path) || QFile::remove(path);
}

QString versionText(std::int32_t packed)
{
    // Example: 0x020605 gives "2.6.5". The major number keeps 16 bits, while minor and build keep
    // 8 bits each.
    return QString::asprintf("%d.%d.%d", (packed >> 16) & 0xFFFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

std::optional<QString> commsServerProblem(bool present, std::int32_t version, std::int32_t required)
{
    if (!present)
        return QStringLiteral("ERROR: The QRCommsServer component could not be found on this system. "
                              "Please install QRCommsServer V%1 or later.")
            .arg(versionText(required));
    // The packed integers are compared, so major outweighs minor and minor outweighs build, as
    // long as each part fits its field.
    if (version < required)
        return QStringLiteral("ERROR: The installed QRCommsServer component is V%1. "
                              "Please install QRCommsServer V%2 or later.")
            .arg(versionText(version), versionText(required));
    return std::nullopt;
}

bool makeFileWritable(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return true;
    if (info.isWritable())
        return true;
    // Adds the write bits to the existing permissions. The return of setPermissions is not
    // checked; the refreshed info decides the result.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    info.refresh();
    return info.isWritable();
}

} // namespace StartupRules
